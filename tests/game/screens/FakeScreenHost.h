/*
 * Plays the application's part for the screens under test: it answers their questions from public
 * fields that a test can set beforehand, and keeps their requests for the test to read afterwards.
 * Screen switches go through one helper into an ordered log, so a test can check their sequence as
 * well as their presence. Volumes and the window mode are stored when applied and given back by
 * the matching getters. The constructor fills the global text table first, because the fonts find
 * their files through it. Fonts, pictures and sound instances are owned by the host, so pointers
 * taken from it must not outlive it.
 */
#pragma once
// A screen host for the screen tests: the logic tests' fake host, plus a log of the
// screen switches and settings the screens ask for, the game's real fonts (read from
// the generated assets), button pictures of fixed sizes and a recording sound.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/ImageHost.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/resources/PakInterface.h"
#include "framework/sound/SoundInstance.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenHost.h"
#include "tests/game/logic/FakeGameHost.h"
#include "tests/game/logic/RepositoryData.h"
#include "tests/support/DrawingFakes.h"

namespace TamoTest {

// A playing instance that keeps what was done to it.
class RecordingSoundInstance : public Tamo::SoundInstance {
public:
    explicit RecordingSoundInstance(int id) : id(id) {}
    // Only sets a flag. The host keeps owning the instance, so a test can still look at it after
    // the code under test has discarded it.
    void Discard() override { discarded = true; }
    void SetVolumeFactor(double) override {}
    void SetPanOffset(int) override {}
    // Keeps the latest value and does not add up successive shifts.
    void ShiftPitch(double value) override { semitones = value; }
    void SetInstanceVolume(double) override {}
    void SetInstancePan(int) override {}
    bool StartPlayback(bool loop, bool discard) override {
        started = true;
        looping = loop;
        discardWhenDone = discard;
        return true;
    }
    void StopPlayback() override {}
    // Nothing resets the flag, so an instance counts as sounding from its first start on, even
    // after StopPlayback.
    bool IsSounding() override { return started; }
    bool IsDiscarded() override { return discarded; }
    double GetInstanceVolume() override { return 1.0; }

    int id;
    double semitones = 0.0;
    bool started = false;
    bool looping = false;
    bool discardWhenDone = false;
    bool discarded = false;
};

// An image font that notes each line it is asked to draw.
class NotingFont : public Tamo::ImageFont {
public:
    // Copies a real font, so text measured with it keeps the real sizes and the layout is that of
    // the game; just the drawing is replaced.
    explicit NotingFont(const Tamo::ImageFont& font) : Tamo::ImageFont(font) {}
    void DrawString(Tamo::Graphics&, int x, int y, const std::string& text,
                    const Tamo::Color& color, const Tamo::Rect& clip) override {
        // The Graphics is left untouched, so the text appears in this list and not among the calls
        // of a recording image. The clip rectangle is kept in the field that holds the rectangle
        // of other calls.
        drawn.push_back(
            {"DrawString", clip, color, nullptr, text, x, y, Tamo::DRAWMODE_NORMAL, {}});
    }
    std::vector<TamoTest::DrawnCall> drawn;
};

class FakeScreenHost : public BasicFakeGameHost<HovScreenHost> {
public:
    // The text table is global and may still hold the texts of an earlier host. It is emptied and
    // the built-in texts are put back before the repository's texts are read. A failed read
    // becomes a message box entry, where tests that check the boxes will see it.
    explicit FakeScreenHost(std::string folder = "") : BasicFakeGameHost(std::move(folder)) {
        HovText::ClearTexts();
        HovText::BuildBuiltInTexts();
        if (!LoadRepositoryTexts(*this))
            boxes.push_back("no texts in " + RepositoryDataFolder());
        // The small and big buttons and the check box, at the generated sizes.
        for (int n = HovTexts::kCheckboxPicture; n <= 50; ++n)
            tablePictures[n] = std::make_unique<Picture>(n == 42  ? 52
                                                         : n < 47 ? 100
                                                                  : 188,
                                                         n == 42  ? 26
                                                         : n < 47 ? 40
                                                                  : 44);
    }

    // ---- Fonts: the generated ones, each read on first use ----
    Tamo::ImageFont* GetFont(int n) const override {
        // A number listed in missingFonts gives null even if the font was loaded or replaced
        // before, which lets a test play a missing font at any moment.
        if (missingFonts.count(n) != 0 || n < HovTexts::kFirstFont || n > HovTexts::kLastFont)
            return nullptr;
        // The reference points into the cache, so the font made below stays there. ReplaceFont
        // fills the same slot, and a replacement is therefore returned as it is; it also destroys
        // the font it replaces, so pointers fetched earlier become invalid.
        auto& font = fonts[n];
        // The font number is also the number of the text that names its file, so the text table
        // must be loaded before the first call.
        if (font == nullptr)
            font = std::make_unique<Tamo::ImageFont>(static_cast<Tamo::ImageHost*>(nullptr),
                                                     std::string(TAMO_ASSET_DIR) + "/" +
                                                         GetString(HovTexts::kFontFolder) + "/" +
                                                         GetString(n));
        return font.get();
    }
    // Font n becomes `font` (one that notes its drawing, say).
    void ReplaceFont(int n, std::unique_ptr<Tamo::ImageFont> font) { fonts[n] = std::move(font); }

    void ShowSplashScreen(bool show) override {
        // The log entry comes before the callback, so anything the callback logs follows "splash
        // off".
        Log("splash", show);
        // As the application does: the splash pictures go with the splash.
        if (!show && onSplashHidden)
            onSplashHidden();
    }
    void ShowTitleScreen(bool show) override { Log("title", show); }
    HovTutorial* GetTipOverlay() const override { return tipOverlay; }

    bool ShowProfilesScreen(bool show) override {
        Log("profiles", show);
        return show;
    }
    // The slot is logged for hiding too, as in "player off 0", while " tip" is added when a tip is
    // asked for.
    void ShowPlayerScreen(bool show, int slot, bool raiseTip) override {
        Log("player", show, " " + std::to_string(slot) + (raiseTip ? " tip" : ""));
    }
    void ShowLevelsScreen(bool show) override { Log("levels", show); }
    void ShowAwardsScreen(bool show, int page) override {
        Log("awards", show, " " + std::to_string(page));
    }
    void ShowOptionsScreen(bool show) override {
        Log("options", show);
        // As the application does: the options raise the pause when they open.
        PauseOnShow(show, optionsShown);
    }
    void ShowCreditsScreen(bool show) override { Log("credits", show); }
    // The text is logged when the screen opens; closing gives plain "delete off".
    void ShowDeleteScreen(bool show, const std::string& text) override {
        Log("delete", show, show ? " " + text : "");
    }
    void ShowMenuScreen(bool show) override {
        Log("menu", show);
        PauseOnShow(show, menuShown);
    }
    void ShowQuitScreen(bool show) override { Log("quit", show); }
    void EndGame() override { log.push_back("end game"); }
    double LoadingProgress() override { return progress; }
    bool IsShutdownRequested() const override { return shutdownRequested; }
    // From here on IsShutdownRequested answers true, so code that asks after a failed start sees
    // the request.
    void FailStart() override {
        log.push_back("start failed");
        shutdownRequested = true;
    }
    bool ShowResultsScreen(bool show) override {
        Log("results", show);
        // Clearing resultsComesUp lets a test play a results screen that fails to open. The
        // request is logged either way, and hiding returns false.
        return show && resultsComesUp;
    }
    void LeaveResults() override { log.push_back("leave results"); }
    // The widget is handed out when the caller's inGame matches beneathInGame, otherwise null. The
    // dim flag is written in both cases.
    Tamo::Widget* ScreenBeneathTips(bool inGame, bool& clearsDim) const override {
        clearsDim = beneathClearsDim;
        return inGame == beneathInGame ? beneath : nullptr;
    }
    Tamo::Widget* ToolTipScreenBeneathTips() const override { return toolTipBeneath; }
    bool ShowNewAwardScreen(bool show, int checkBits) override {
        Log("award", show, show ? " " + std::to_string(checkBits) : "");
        return show && awardComesUp;
    }
    HovTitleScreen* GetTitleScreen() const override { return titleScreen; }
    HovProfilesScreen* GetProfilesScreen() const override { return profilesScreen; }
    HovDeleteScreen* GetDeleteScreen() const override { return deleteScreen; }
    HovTutorial* GetGameTutorial() const override { return gameTutorial; }
    bool IsAnyScreenOpen() const override { return anyScreenOpen; }
    void ShutDownApplication() override { log.push_back("shut down"); }

    Tamo::Image* GetTablePicture(int n) const override {
        // Looks the number up without inserting, so an unknown picture gives null and leaves the
        // map unchanged.
        auto found = tablePictures.find(n);
        return found != tablePictures.end() ? found->second.get() : nullptr;
    }
    Tamo::ImageFont* GetButtonLabelFont() const override { return GetFont(HovTexts::kButtonFont); }
    std::string GetVersionText() const override { return "1.0.0"; }

    void WriteSettings() override {
        // Records whose settings were written: the id of the current profile, or -1 without one.
        // The size of the list tells how often it happened.
        settingsWritten.push_back(gCurrentProfile != nullptr ? gCurrentProfile->GetId() : -1);
    }
    double GetMusicVolumeSetting() const override { return musicVolume; }
    double GetSfxVolumeSetting() const override { return sfxVolume; }
    void ApplyMusicVolume(double volume) override { musicVolume = volume; }
    void ApplySfxVolume(double volume) override { sfxVolume = volume; }
    bool IsWindowedMode() const override { return windowed; }
    void ChangeScreenMode(bool value) override {
        // Logged even when the mode stays the same, so a needless switch shows up in a test.
        log.push_back(value ? "windowed" : "full screen");
        windowed = value;
    }
    Tamo::SoundInstance* CreateSoundInstance(int id) override {
        // The vector holds pointers, so the returned instance keeps its address when later ones
        // make the vector grow.
        instances.push_back(std::make_unique<RecordingSoundInstance>(id));
        return instances.back().get();
    }

    // The screen switches and other operations, in order ("menu off", "options on").
    std::vector<std::string> log;
    std::set<int> missingFonts;
    std::map<int, std::unique_ptr<Tamo::Image>> tablePictures;
    HovTutorial* tipOverlay = nullptr;
    HovTutorial* gameTutorial = nullptr;
    HovTitleScreen* titleScreen = nullptr;
    HovProfilesScreen* profilesScreen = nullptr;
    HovDeleteScreen* deleteScreen = nullptr;
    bool anyScreenOpen = false;
    std::vector<int> settingsWritten;
    double musicVolume = 0.3;
    double sfxVolume = 1.0;
    bool windowed = false;
    std::vector<std::unique_ptr<RecordingSoundInstance>> instances;
    int pauses = 0;
    std::function<void()> onSplashHidden;
    double progress = 0.0;
    bool shutdownRequested = false;
    bool awardComesUp = true;
    Tamo::Widget* beneath = nullptr;
    bool beneathInGame = false;
    bool beneathClearsDim = true;
    Tamo::Widget* toolTipBeneath = nullptr;

private:
    // The extra text is appended as it is, so callers supply the leading space: "awards", false
    // and " 0" give "awards off 0".
    void Log(const std::string& screen, bool show, const std::string& extra = "") {
        log.push_back(screen + (show ? " on" : " off") + extra);
    }
    // Counts changes and not calls. Showing the options twice and then the menu takes the count to
    // 1, 1 and 2; hiding a screen that is not shown leaves it alone. Each screen has its own flag,
    // so one cannot take back the other's pause.
    void PauseOnShow(bool show, bool& shown) {
        if (show != shown)
            pauses += show ? 1 : -1;
        shown = show;
    }
    bool optionsShown = false;
    bool menuShown = false;
    mutable std::map<int, std::unique_ptr<Tamo::ImageFont>> fonts;
};

}  // namespace TamoTest
