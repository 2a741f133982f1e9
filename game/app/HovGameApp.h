#pragma once
// The game's application object: start-up, the loading thread's procedure and its
// hand-over, the font and picture tables, the screens, the game start and end, the
// music and the profiles' place in the settings.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/app/TamoAppBase.h"
#include "game/app/HovLoaders.h"
#include "game/app/HovMusic.h"
#include "game/logic/TextNumbers.h"
#include "game/screens/HovScreenHost.h"

namespace Tamo {
class ArchiveFileHandle;
class ImageFont;
class MemoryImage;
}  // namespace Tamo

class HovAwardsScreen;
class HovBoard;
class HovCreditsScreen;
class HovDeleteScreen;
class HovLevel;
class HovLevelsScreen;
class HovMenuScreen;
class HovNewAwardScreen;
class HovOptionsScreen;
class HovPlayerScreen;
class HovProfile;
class HovProfilesScreen;
class HovQuitScreen;
class HovResultsScreen;
class HovSplashScreen;
class HovTitleScreen;
class HovTutorial;

// The two data stamps, chosen by the build (the marker file and the data file carry
// the same numbers).
#ifndef HOV_MARKER_STAMP
#define HOV_MARKER_STAMP 0
#endif
#ifndef HOV_DATA_STAMP
#define HOV_DATA_STAMP 0
#endif

class HovGameApp : public Tamo::TamoAppBase, public HovScreenHost {
public:
    HovGameApp();
    ~HovGameApp() override;

    // ---- Overrides of the application base ----
    void ResourcesLoadedEarly() override;
    void ResourcesLoaded() override;
    void LoadResources() override;
    void SaveSettings() override;
    void SettingsLoaded() override;
    void BeforeDisplaySetup() override;
    void Shutdown() override;
    void HandleCommandLineOption(const std::string& name, const std::string& value) override;
    void Initialize() override;
    void ChangeWindowedMode(bool windowedMode) override;
    void AppActivated() override;
    void AppDeactivated() override;
    bool HandleDebugKey(int keyCode) override;

    // ---- The hosts' operations ----
    void ShowGameErrorBox(const std::string& text) override { ShowErrorBox(text); }
    void ShowGameNotice(const std::string& text) override;
    void DeleteLater(Tamo::DeletableObject* object) override { ScheduleDeletion(object); }
    std::string DataFolder() const override;
    bool ReadFileToBuffer(const std::string& path, Tamo::Buffer& buffer) override;
    bool WriteFile(const std::string& path, const void* data, int byteCount) override;
    bool DeleteGameFile(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    void AdvanceLoadProgress() override { ++loadingStepsDone; }
    // Font N of the table (N = 23 .. 32, the number of the text naming its file);
    // null while not loaded.
    Tamo::ImageFont* GetFont(int textNumber) const override;
    void PlayGameSound(int id) override { PlaySoundById(id); }
    void PlayNextMusic(int index) override;
    Tamo::MemoryImage* LoadGameImage(const std::string& fileName, bool scanAlpha,
                                     bool lookForAlpha) override {
        return LoadImage(fileName, scanAlpha, lookForAlpha, "");
    }
    Tamo::MemoryImage* DuplicateGameImage(Tamo::Image* source) override {
        return DuplicateImage(source);
    }
    bool IsAppActive() const override { return active; }
    void ShowTip(int trigger) override;
    void SetTipHighlight(const Tamo::Rect& rect, bool centred) override;
    Tamo::Font* GetToolTipFont() const override;
    std::string GetToolTipHeading(int number) const override;
    Tamo::Point GetDrawingAreaSize() const override { return Tamo::Point(width, height); }
    HovTutorial* GetTipOverlay() const override { return tipOverlay; }
    double LoadingProgress() override { return GetLoadingProgress(); }
    bool IsShutdownRequested() const override { return shutdownRequested; }
    void FailStart() override;
    void LeaveResults() override;
    Tamo::Widget* ScreenBeneathTips(bool inGame, bool& clearsDim) const override;
    Tamo::Widget* ToolTipScreenBeneathTips() const override;
    void ShutDownApplication() override { Shutdown(); }
    Tamo::Image* GetTablePicture(int textNumber) const override;
    Tamo::ImageFont* GetButtonLabelFont() const override { return buttonLabelFont; }
    std::string GetVersionText() const override { return productVersion; }
    void WriteSettings() override { SaveSettings(); }
    double GetMusicVolumeSetting() const override { return musicVolume; }
    double GetSfxVolumeSetting() const override { return sfxVolume; }
    void ApplyMusicVolume(double volume) override { SetMusicVolume(volume); }
    void ApplySfxVolume(double volume) override { SetSfxVolume(volume); }
    bool IsWindowedMode() const override { return windowed; }
    void ChangeScreenMode(bool windowedMode) override { ChangeWindowedMode(windowedMode); }
    Tamo::SoundInstance* CreateSoundInstance(int id) override;

    // ---- Fonts and pictures ----
    // The file of font N: the path format with the font folder and text N.
    static std::string FontFileName(int textNumber);
    static constexpr int kFontCount = 10;
    // The default font during start-up, then the loading thread's nine in order.
    static constexpr int kFontOrder[kFontCount] = {
        HovTexts::kDefaultFont,     HovTexts::kButtonFont, HovTexts::kSmallFont,
        HovTexts::kNameFont,        HovTexts::kGroupFont,  HovTexts::kTextFont,
        HovTexts::kProfileListFont, HovTexts::kTitleFont,  HovTexts::kStatusFont,
        HovTexts::kLabelFont};
    // Roles in the font table: the tool tips always take font 26; the button labels
    // font 26 unless text 240 names font 23's role.
    Tamo::ImageFont* defaultFont = nullptr;
    Tamo::ImageFont* buttonLabelFont = nullptr;
    Tamo::ImageFont* toolTipFont = nullptr;
    // The picture of text 42 (palette form) and those of texts 43 .. 50.
    Tamo::MemoryImage* palettePicture = nullptr;
    Tamo::MemoryImage* tablePictures[8] = {};

    // ---- Stamps ----
    // Whether a stamp file's first line (without its line end) is at least minLength
    // long and its characters first .. last read with atoi rules as the stamp.
    static bool StampLineMatches(const std::string& line, int minLength, int first, int last,
                                 int32_t stamp);

    // ---- Screens ----
    HovBoard* GetBoard() const override { return board; }
    HovSplashScreen* GetSplashScreen() const { return splashScreen; }
    HovTitleScreen* GetTitleScreen() const override { return titleScreen; }
    HovProfilesScreen* GetProfilesScreen() const override { return profilesScreen; }
    HovPlayerScreen* GetPlayerScreen() const { return playerScreen; }
    HovLevelsScreen* GetLevelsScreen() const { return levelsScreen; }
    HovAwardsScreen* GetAwardsScreen() const { return awardsScreen; }
    HovOptionsScreen* GetOptionsScreen() const { return optionsScreen; }
    HovCreditsScreen* GetCreditsScreen() const { return creditsScreen; }
    HovResultsScreen* GetResultsScreen() const { return resultsScreen; }
    HovNewAwardScreen* GetNewAwardScreen() const { return newAwardScreen; }
    HovDeleteScreen* GetDeleteScreen() const override { return deleteScreen; }
    HovMenuScreen* GetMenuScreen() const { return menuScreen; }
    HovQuitScreen* GetQuitScreen() const { return quitScreen; }
    HovTutorial* GetGameTutorial() const override { return gameTutorial; }
    bool IsAnyScreenOpen() const override;

    void ShowSplashScreen(bool show) override;
    void ShowTitleScreen(bool show) override;
    bool ShowProfilesScreen(bool show) override;
    void ShowPlayerScreen(bool show, int slot, bool raiseTip) override;
    void ShowLevelsScreen(bool show) override;
    void ShowAwardsScreen(bool show, int page) override;
    void ShowOptionsScreen(bool show) override;
    void ShowCreditsScreen(bool show) override;
    bool ShowResultsScreen(bool show) override;
    bool ShowNewAwardScreen(bool show, int checkBits) override;
    bool ShowGameTutorial(bool show);
    void ShowDeleteScreen(bool show, const std::string& text) override;
    void ShowMenuScreen(bool show) override;
    void ShowQuitScreen(bool show) override;

    // ---- Game ----
    bool StartGame(HovLevel* level) override;
    void EndGame() override;
    void ReleaseGameResources();

    // ---- Music ----
    bool IsTitleMusicPlaying() const override { return music.IsTitleMusicPlaying(); }
    int GetTrackLength() const override { return music.GetTrackLength(); }
    float GetTrackPosition() const override { return music.GetTrackPosition(musicInterface.get()); }
    void SuspendGameTutorial(bool suspended) override;
    void InvalidateGameTutorial() override;

    // ---- Profiles ----
    HovProfile* GetCurrentProfile() const override;
    bool SaveProfile(HovProfile* profile) override;

    HovLoaders loaders;
    HovMusic music;

protected:
    // Shows the message, raises the abort flag and asks for exit code 1.
    void Fail(const std::string& message);
    // Makes font N and files it in the table; false (after Fail) when its
    // description did not load.
    bool LoadFont(int textNumber);
    // Opens text file `fileText`, checks its first line as a stamp; Fail when not.
    bool CheckStampFile(int fileText, int minLength, int first, int last, int32_t stamp,
                        int archive);
    bool LoadPicture(int fileText, Tamo::MemoryImage*& into);
    // Loads song `id` from the music folder; the error box and the abort flag when
    // it does not load.
    bool LoadTrack(int id, const MusicTrack& track);
    void ReadMusicListAndStartTitleMusic();
    // The note added to a failure that an archive which did not load explains.
    std::string MissingArchiveNote(int archive) const;
    // Ends a game and closes every screen and both tip overlays; the level pictures
    // go. Nothing the second time.
    void CloseGame();
    // A tip overlay's Shutdown, removal and deletion.
    void CloseTutorial(HovTutorial*& tutorial);

    bool archiveAdded[2] = {false, false};
    std::unique_ptr<Tamo::ImageFont> fonts[kFontCount];

    HovSplashScreen* splashScreen = nullptr;
    HovTitleScreen* titleScreen = nullptr;
    HovProfilesScreen* profilesScreen = nullptr;
    HovPlayerScreen* playerScreen = nullptr;
    HovLevelsScreen* levelsScreen = nullptr;
    HovAwardsScreen* awardsScreen = nullptr;
    HovOptionsScreen* optionsScreen = nullptr;
    HovCreditsScreen* creditsScreen = nullptr;
    HovResultsScreen* resultsScreen = nullptr;
    HovNewAwardScreen* newAwardScreen = nullptr;
    HovTutorial* tipOverlay = nullptr;
    HovTutorial* gameTutorial = nullptr;
    HovDeleteScreen* deleteScreen = nullptr;
    HovMenuScreen* menuScreen = nullptr;
    HovQuitScreen* quitScreen = nullptr;
    HovBoard* board = nullptr;
};
