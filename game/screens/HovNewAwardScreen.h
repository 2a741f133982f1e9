#pragma once
// One announcement after a game: a pop-up at the bottom of the window with a title,
// a wrapped text, a summary beside an award picture, a burst of sparkles at the
// picture and, for the big achievements, rising balloons with the jingle. Each
// screen walks the fixed list of checks from where the last one stopped (its check
// bits) and takes the first that applies.
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/Widget.h"
#include "game/logic/HovParticle.h"
#include "game/screens/HovScreenRoles.h"

namespace Tamo {
class ButtonWidget;
class Font;
class Graphics;
}  // namespace Tamo

class HovBoard;

class HovNewAwardScreen : public Tamo::Widget, public Tamo::ButtonListener {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovSoundHost, HovPictureHost, HovTableHost,
                                 HovNavigationHost>;

    static constexpr int kBalloonSlots = 14;

    HovNewAwardScreen(Hosts host, HovBoard* board, int checkBits);
    ~HovNewAwardScreen() override;

    bool LoadResources();
    // The award picture of kind w (none for 0) and the first `balloonCount` balloon
    // pictures; a picture that does not load shows its error box and stays null.
    void LoadAwardPictures(int w, int balloonCount);
    void FreeResources();
    bool Init();
    void Shutdown();

    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    void PaintOverlay(Tamo::Graphics& g) override;
    void ButtonClick(int id) override;
    void AddChild(Tamo::Widget* child) override;
    void RemoveChild(Tamo::Widget* child) override;

    int GetCheckBits() const { return static_cast<int>(CheckBits); }

    // Wraps text into the four lines (emptied first), each at most maxWidth (explicit "\n" breaks
    // honoured, "\h" restarts the line), each line kept within 10 pixels of the one
    // before. Returns the width of the last piece measured.
    static int WrapText(const Tamo::Font& font, const std::string& text, int maxWidth,
                        std::string (&lines)[4], int& lastLine);

    // The sparkles around the award picture, of colour rows m, o and (unless 10) t.
    void AddSparkleBurst(int m, int o, int t);
    // 10 balloons for a count of 10, 18 for 14.
    void AddBalloons(int balloonCount);

    Hosts host;
    HovBoard* board;
    Tamo::ButtonWidget* button = nullptr;
    unsigned CheckBits;
    std::string Title;
    std::string GroupLine;
    std::string Lines[4];
    std::string Summary;
    int PictureOffset = 0;
    std::unique_ptr<Tamo::MemoryImage> AwardPicture;
    // The award picture again when it is shown twice; not owned.
    Tamo::MemoryImage* SecondAwardPicture = nullptr;
    std::unique_ptr<Tamo::MemoryImage> BalloonPictures[kBalloonSlots];
    std::vector<Particle> Sparkles;
    std::vector<Particle> Balloons;
    Tamo::Font* textFont = nullptr;
    Tamo::Font* titleFont = nullptr;
    Tamo::Font* summaryFont = nullptr;
    std::unique_ptr<Tamo::MemoryImage> PopupPicture;

    // What Init chose, for the checks' tests: the award picture kind, the balloon
    // count and the text before wrapping.
    int pictureKind = 0;
    int balloonCount = 0;
    std::string text;

private:
    // Runs the checks; fills the title, text and summary of the first that applies.
    void RunChecks(int& m, int& o, int& t);
    // The popup's corner in the drawing area.
    int PopupX() const;
    int PopupY() const;
    int PopupWidth() const;
};
