#pragma once
// The tip overlay: the menus' one (level -1, tip file 0) or the running game's (the
// level's tip file). It reads its tips from the tip file, picks the one to show when
// its trigger has fired and it is not seen yet, pauses the game while it shows,
// darkens around a highlight, points at it and pages through a series of tips with
// its buttons; its check box stops a tip from coming back or starts all tips over.
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/util/Rect.h"
#include "framework/widgets/Listeners.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovProfile.h"
#include "game/screens/HovScreenRoles.h"
#include "game/widgets/HovToolTipScreen.h"

namespace Tamo {
class ArchiveFileHandle;
class ButtonWidget;
class Checkbox;
class Font;
class Graphics;
}  // namespace Tamo

// One tip as the tip file gives it.
struct TipRecord {
    static constexpr int kNone = -99;
    int TipId = kNone;
    int Trigger = kNone;
    int PrevTrigger = kNone;
    int NextTrigger = kNone;
    int HiddenAfterTip = kNone;
    int GamesPlayed = kNone;
    int MinProgress = 0;
    bool PageButtons = false;
    bool AlwaysShown = false;
    bool Chained = false;
    bool DimScreen = true;
    bool Seen = false;
    std::string Text;
    std::string CheckboxLabel;
    int CheckboxAction = 0;
    Tamo::Rect BoxRect{kNone, 0, 0, 0};
    Tamo::Rect PointerLine{kNone, 0, 0, 0};
    Tamo::Rect HighlightRect{kNone, 0, 0, 0};
    std::string PictureName;
};

class HovTutorial : public HovToolTipScreen,
                    public Tamo::ButtonListener,
                    public Tamo::CheckboxListener {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovSoundHost, HovFileHost, HovPictureHost,
                                 HovTableHost, HovTipOverlayHost>;

    static constexpr int kResourceSteps = 2;
    static constexpr int kLineCount = 16;
    // Line kinds of a laid-out tip.
    enum LineKind { kPlain, kHeading, kBullet, kIndented, kIndentedTwice, kParagraph };
    // The highlight's x that stands for the area SetHighlightRect set.
    static constexpr int kSetHighlight = -100;
    static constexpr int kAutomaticPointer = -100;

    HovTutorial(Hosts screenHost, int level);
    ~HovTutorial() override;

    // The class pictures (the tip frame and fill, in palette form), one load step
    // each; a missing one shows text 4 with its path and makes the result false.
    // Ends by clearing TipShownFlags. Loading thread.
    static bool LoadResources(HovPictureHost& screenHost);
    static void FreeResources();
    // The per-run flags of fired triggers.
    static void ResetTipShownFlags();

    // Fonts, bounds, buttons and check box, then the tip file; false when a font is
    // missing or the file had an error.
    bool Init();
    void Shutdown();
    // The tip file of this overlay, read into Records.
    bool LoadTipFile();
    // Reads a tip file into records; every error shows its box (texts 6, 196) and
    // makes the result false, the records read so far stay.
    static bool ReadTips(Tamo::ArchiveFileHandle* file, const std::string& fileName,
                         HovPictureHost& host, std::vector<std::unique_ptr<TipRecord>>& records);

    int GetLevel() const { return Level; }
    void SetSuspended(bool value) { Suspended = value; }
    bool IsSuspended() const { return Suspended; }
    // The highlight for tips whose highlight x is -100, 6 pixels around the area;
    // centred: x is in window coordinates.
    void SetHighlightRect(int x, int y, int w, int h, bool centre);
    // a: the overlay and button 1 off; b: the check box off; c: buttons 2 and 3
    // hidden; d, e: button 2, button 3 off (grey).
    void UpdateButtons(bool a, bool b, bool c, bool d, bool e);

    // ---- Seen state over all records ----
    void MarkTipSeen(int id, HovProfile* profile);
    void ResetSeenTips(HovProfile* profile);
    void ClearAlwaysShownSeen();
    void RearmTip(int id);
    void RearmTrigger(int trigger);
    int CountOpenTips(int id) const;
    int CountAlwaysShownTips(int id) const;
    int CountUnseenByTrigger(int trigger) const;
    int CountAlwaysShownByTrigger(int trigger) const;
    void LoadSeenTips(const HovProfile* profile);

    // Picks the next tip to show, when none is shown and the overlay is not suspended.
    void RefreshTip();
    // Lays out the current tip into the lines and sizes its box.
    void ParseMarkup();
    // The layout of a tip text into at most 16 lines of at most maxWidth: texts,
    // kinds and widths. Any font.
    // Returns the index of the last line used.
    static int LayOutLines(const Tamo::Font& font, const std::string& text, int maxWidth,
                           std::string (&texts)[kLineCount], int (&kinds)[kLineCount],
                           int (&widths)[kLineCount]);

    void Invalidate() override;
    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    bool GetToolTip(int x, int y, std::string& text, int& heading, bool& below) override;
    void ButtonClick(int id) override;
    void CheckboxChanged(int id, bool checked) override;

    // The highlight of the current tip in drawing-area coordinates (x -99: none).
    Tamo::Rect CurrentHighlight() const;

    Hosts host;
    Tamo::Font* textFont = nullptr;
    Tamo::Font* headingFont = nullptr;
    Tamo::ButtonWidget* buttons[3] = {nullptr, nullptr, nullptr};
    Tamo::Checkbox* checkbox = nullptr;
    int Level;
    bool Suspended = false;
    bool InRecord = false;
    bool DimApplied = false;
    bool InvalidateGuard = false;
    TipRecord* CurrentTip = nullptr;
    std::unique_ptr<Tamo::MemoryImage> TipPicture;
    Tamo::Rect TipBox;
    Tamo::Rect HighlightArea;
    std::vector<std::unique_ptr<TipRecord>> Records;
    std::string LineTexts[kLineCount];
    int LineWidths[kLineCount] = {};
    int LineKinds[kLineCount] = {};

private:
    // The progress the tips compare with: the profile's in the menus, the level's in
    // a game.
    int Progress() const;
    int Offset() const { return (width - 800) / 2; }
    void DrawPointer(Tamo::Graphics& g, const Tamo::Rect& h) const;
};
