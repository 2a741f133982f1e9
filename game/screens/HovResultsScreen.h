#pragma once
// The pop-up that ends a game: the places revealed last to first with each seat's
// score card, frame, label, portrait, name and score, a headline saying who won, and
// a burst of sparkles from the winning places. Its button leads on once the winner
// is known and the sparkles have died out.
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
class MemoryImage;
}  // namespace Tamo

class HovBoard;

class HovResultsScreen : public Tamo::Widget, public Tamo::ButtonListener {
public:
    // The roles of the application this screen takes.
    using Hosts = HovScreenRoles<HovToolTipHost, HovSoundHost, HovPictureHost, HovTableHost>;

    HovResultsScreen(Hosts host, HovBoard* board);
    ~HovResultsScreen() override;

    bool LoadResources();
    void FreeResources();
    void Layout();
    bool Init();
    void Shutdown();

    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    void PaintOverlay(Tamo::Graphics& g) override;
    void ButtonClick(int id) override;
    void AddChild(Tamo::Widget* child) override;
    void RemoveChild(Tamo::Widget* child) override;

    // What the screen's own drawing shows: it changes only as the countdown's
    // extenders grow and as places, scores and summaries come in.
    std::string DrawnState() const;
    // The background, overlay, headline and places, as drawn into the picture.
    void DrawContent(Tamo::Graphics& g);

    // The headline for the state of the places.
    std::string HeadlineText() const;
    // The place a revealed place i shows: ties share the better place.
    int SharedPlace(int i) const;
    // The sparkles rising from the frame of place i.
    void AddBurst(int place);

    Hosts host;
    HovBoard* board;
    Tamo::ButtonWidget* button = nullptr;
    Tamo::Font* headlineFont = nullptr;
    Tamo::Font* labelFont = nullptr;
    std::unique_ptr<Tamo::MemoryImage> overlayPicture;
    std::unique_ptr<Tamo::MemoryImage> backgroundPicture;
    std::unique_ptr<Tamo::MemoryImage> winnerFramePicture;
    std::unique_ptr<Tamo::MemoryImage> placeFramePicture;
    std::vector<Particle> Effects;
    bool EffectStarted = false;
    // The screen asks for a repaint at every update. At rest a draw pass leaves it
    // out (its drawing's key is DrawnState); drawn again with the state unchanged
    // (under the sparkles, a tip, an award screen) it copies a picture of its
    // drawing. The first draw of a state is drawn whole, the next makes the picture.
    std::unique_ptr<Tamo::MemoryImage> picture;
    std::string pictureState;
    bool pictureMade = false;
};
