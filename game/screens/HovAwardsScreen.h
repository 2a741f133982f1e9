#pragma once
// The current player's achievements: the profile block (completion trophies,
// portrait, name and opponent group) and, five levels a page on two pages, each
// level's name, best score, widest win, progress pips and four award icons, with a
// tool tip for each icon. Its class pictures are the game's shared award pictures.
#include <string>

#include "game/screens/HovPagedScreen.h"

class HovAwardsScreen : public HovPagedScreen {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovSoundHost, HovPictureHost, HovTableHost,
                                 HovNavigationHost>;

    static constexpr int kRowsPerPage = 5;

    // A page of 0 or more is used as it is; a negative one is the page of the level
    // the profile's progress has reached (the progress is spread into the levels).
    HovAwardsScreen(int page, Hosts host);
    ~HovAwardsScreen() override;

    // The shared award pictures (HovAwardPictures), one load step each; a missing one
    // shows text 4 with its path and makes the result false. Loading thread.
    static bool LoadClassResources(HovPictureHost& host);
    static void FreeClassResources();

    // Spreads the current profile's progress over the levels in order: each gets what
    // is left, up to its capacity, or -1 (locked) once nothing is left. Returns the
    // index of the first level where the rest turns negative, 9 when none.
    static int SpreadProgress();

    bool Init();
    void Shutdown();

    // The width of the profile line (text 282) in the title font.
    int MeasureProfileLine() const;

    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    bool GetToolTip(int x, int y, std::string& text, int& heading, bool& below) override;
    void ButtonClick(int id) override;

private:
    // All the roles above; the base keeps its own part of them.
    Hosts host;
    void DrawProfileBlock(Tamo::Graphics& g) const;
    void DrawRow(Tamo::Graphics& g, int row) const;
    bool GetRowToolTip(int x, int y, std::string& text) const;
    Tamo::ImageFont* RowFont() const { return Font(0); }
    Tamo::ImageFont* TitleFont() const { return Font(1); }
};
