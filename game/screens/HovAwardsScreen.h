#pragma once
// The current player's achievements: the profile block (completion trophies,
// portrait, name and opponent group) and, five levels a page on two pages, each
// level's name, best score, widest win, progress pips and four award icons, with a
// tool tip for each icon. Its class pictures are the game's shared award pictures.
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Listeners.h"
#include "game/screens/HovPageSnapshot.h"
#include "game/screens/HovScreenHost.h"
#include "game/widgets/HovToolTipScreen.h"

namespace Tamo {
class ImageFont;
}  // namespace Tamo

class HovAwardsScreen : public HovToolTipScreen, public Tamo::ButtonListener {
public:
    static constexpr int kPageCount = 2;
    static constexpr int kRowsPerPage = 5;

    // A page of 0 or more is used as it is; a negative one is the page of the level
    // the profile's progress has reached (the progress is spread into the levels).
    HovAwardsScreen(int page, HovScreenHost* host);
    ~HovAwardsScreen() override;

    // The shared award pictures (HovAwardPictures), one load step each; a missing one
    // shows text 4 with its path and makes the result false. Loading thread.
    static bool LoadClassResources(HovScreenHost& host);
    static void FreeClassResources();

    // Spreads the current profile's progress over the levels in order: each gets what
    // is left, up to its capacity, or -1 (locked) once nothing is left. Returns the
    // index of the first level where the rest turns negative, 9 when none.
    static int SpreadProgress();

    // The fonts, the page pictures and the background; false after the error box of
    // a missing picture, or without a font.
    bool LoadResources();
    void FreeResources();
    bool Init();
    void Shutdown();

    void SetPageButtonLabel();
    // Renders the current page into the snapshot.
    void RenderPageSnapshot();
    // The width of the profile line (text 282) in the title font.
    int MeasureProfileLine() const;

    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    bool GetToolTip(int x, int y, std::string& text, int& heading, bool& below) override;
    void ButtonClick(int id) override;

    int GetPage() const { return page; }
    const HovPageSnapshot& GetSnapshot() const { return snapshot; }
    Tamo::ButtonWidget* GetCloseButton() const { return closeButton; }
    Tamo::ButtonWidget* GetPageButton() const { return pageButton; }

private:
    void DrawProfileBlock(Tamo::Graphics& g) const;
    void DrawRow(Tamo::Graphics& g, int row) const;
    bool GetRowToolTip(int x, int y, std::string& text) const;

    HovScreenHost* host;
    Tamo::ButtonWidget* closeButton = nullptr;
    Tamo::ButtonWidget* pageButton = nullptr;
    int page = 0;
    HovPageSnapshot snapshot;
    Tamo::ImageFont* rowFont = nullptr;
    Tamo::ImageFont* titleFont = nullptr;
    std::unique_ptr<Tamo::MemoryImage> pagePictures[kPageCount];
    std::unique_ptr<Tamo::MemoryImage> background;
};
