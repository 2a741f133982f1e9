#pragma once
// One playing card on the table. Its id names its deck, category and index within
// the category; it shows its face or its back, lifts under the mouse, carries a
// selection number while the human may choose it, shows its owner's mark once it
// lies in a project, and flies to a pile, a row slot or a score card, which takes it
// over on arrival.
#include <memory>
#include <vector>

#include "game/logic/HovPiece.h"

namespace Tamo {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Tamo

class HovCardArray;
class HovCardList;
class HovPictureHost;
class HovLevel;
class HovPlayer;
class HovScoreCard;
class HovTableHost;

// The card classes' copy of the active level's category tables, taken each time the
// face pictures load.
struct HovCategoryTables {
    int CategoryCount = 0;
    int CardsPerCategory[6] = {};
    int SetSizes[6] = {};
    // Entry deck x N + category.
    int CopiesPerDeck[12] = {};
    // Entry a x N + b.
    int CategoryRelations[36] = {};
    // Distinct cards in one deck.
    int DeckSize = 0;

    void CopyFrom(const HovLevel& level);
    // The category and the index within it of position j of a deck; false when j lies
    // past the deck.
    bool Locate(int j, int& category, int& index) const;
};
extern HovCategoryTables CategoryTables;

class HovCard : public HovPiece {
public:
    // The host is the running game's (none in tests that need no table).
    explicit HovCard(int id, HovTableHost* host = nullptr);
    ~HovCard() override;

    // ---- Class resources ----
    static int CountResources(bool back, bool faces);
    static bool LoadResources(HovPictureHost* app, bool back, bool faces);
    static void FreeResources(bool back, bool faces);
    // Set from the first face picture loaded and never reset.
    static int CardWidth;
    static int CardHeight;
    static Tamo::MemoryImage* CardBackPicture;
    // 2 x DeckSize pictures by card id; empty where a category has no copies in a deck.
    static std::vector<std::unique_ptr<Tamo::MemoryImage>> CardFacePictures;

    // The large frame (cards, projects) and the small one (bonus cards), in the
    // current colour, around a box w x h whose top edge lies at y = L.
    static void DrawLargeSelectionFrame(Tamo::Graphics& g, int w, int h, int L);
    static void DrawSmallSelectionFrame(Tamo::Graphics& g, int w, int h, int L);

    // ---- Widget ----
    void Draw(Tamo::Graphics& g) override;
    void PaintOverlay(Tamo::Graphics& g) override;
    void MousePressedButton(int x, int y, int button, int clickCount) override;
    bool HitTestPoint(int x, int y) override;

    int GetId() const { return Id; }
    int GetCategory() const { return Category; }
    int GetDeck() const { return Deck; }
    int GetIndexInCategory() const { return Index; }
    int GetSelectionNumber() const { return SelectionNumber; }
    HovPlayer* GetOwner() const { return Owner; }
    int GetTabX() const { return TabX; }
    bool IsFaceDown() const { return FaceDown; }
    bool HasTab() const { return HasTabFlag; }
    bool IsDrawnOnTop() const { return DrawOnTop; }

    void SetFaceDown(bool on) { FaceDown = on; }
    // For good: the card is drawn only in the overlay pass from now on.
    void SetDrawOnTop() { DrawOnTop = true; }
    void SetHighlighted(bool on) { Highlighted = on; }
    void SetOwner(HovPlayer* seat) { Owner = seat; }
    void SetMarkOwner(HovPlayer* seat) { MarkOwner = seat; }
    void SetTabX(int x) { TabX = x; }
    void SetRevealing(bool on) { Revealing = on; }
    // -1 none: the card is disabled and lets the mouse through to what lies below.
    void SetSelectionNumber(int n);
    // The hit rectangle reaches 33 pixels above the card, over the owner's mark.
    void SetTab(bool on);

    bool HasMoveTarget() const override;
    // Moves whose target takes the card on arrival; (x, y) are already reduced by the
    // screen position of the card's current parent.
    void MoveToList(HovCardList* list, int x, int y, bool atTop);
    void MoveToArraySlot(HovCardArray* row, int slot, int x, int y);
    void MoveToScoreCard(HovScoreCard* scoreCard, int x, int y);

protected:
    void ChooseSteps(float dx, float dy) override;
    bool HandOver() override;

private:
    void DrawOwnerTab(Tamo::Graphics& g);

    int Id;
    int Category = 0;
    int Deck = 0;
    int Index = 0;
    int SelectionNumber = -1;
    Tamo::Image* FacePicture = nullptr;
    Tamo::Image* BackPicture = nullptr;
    bool FaceDown = false;
    bool DrawOnTop = false;
    HovPlayer* Owner = nullptr;
    HovPlayer* MarkOwner = nullptr;
    int TabX = 0;
    bool HasTabFlag = false;
    bool Revealing = false;
    HovCardList* TargetList = nullptr;
    bool TargetAtTop = true;
    HovCardArray* TargetRow = nullptr;
    int TargetSlot = 0;
    HovScoreCard* TargetScoreCard = nullptr;
};
