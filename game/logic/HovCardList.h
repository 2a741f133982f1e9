#pragma once
// An ordered pile of cards: the discard and draw piles (stacked), each seat's hand
// (sorted; fanned for the human, a face-down stack for a computer seat) and, through
// HovCardProject, the projects. It lays its cards out, inserts them sorted or at
// either end, shuffles, numbers them for the human's choice, finds complete sets and
// shows the card count of a face-down stack.
#include <vector>

#include "framework/util/Point.h"
#include "framework/widgets/Widget.h"

namespace Tamo {
class Font;
class Graphics;
}  // namespace Tamo

class HovCard;
class HovGameHost;
class HovPictureHost;
class HovScoreCard;

class HovCardList : public Tamo::Widget {
public:
    // The host is the running game's (none in tests that need no table).
    HovCardList(bool sorted, bool faceDown, bool stacked, HovGameHost* host = nullptr);
    // Hands every card still held to the application for deletion.
    ~HovCardList() override;

    // ---- Class resources ----
    static int CountResources() { return 1; }
    // Takes over the application's pile-count font (font 24); false when it has none.
    static bool LoadResources(HovPictureHost* app);
    static void FreeResources();
    static Tamo::Font* PileCountFont;

    // ---- Widget ----
    void AddChild(Tamo::Widget* child) override;
    void RemoveChild(Tamo::Widget* child) override;
    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    void PaintOverlay(Tamo::Graphics& g) override;

    virtual void Layout(bool widen);
    virtual void AddCard(HovCard* card, bool atTop);

    int GetCount() const { return static_cast<int>(Cards.size()); }
    HovCard* GetCard(int i) const;
    HovCard* TakeCard(int i);
    // Where the card would lie after AddCard (card, atTop), relative to the pile.
    Tamo::Point GetCardPosition(const HovCard* card, bool atTop) const;
    int GetWidth() const;
    int GetHeight() const;
    bool IsSorted() const { return Sorted; }
    bool IsStacked() const { return Stacked; }
    // Ten passes of taking each card out and putting it back at a random place that
    // is never the end; false for a sorted pile, which stays as it is.
    bool Shuffle();
    // Ends every running move at once, each card handed to its target.
    void FinishMoves();
    // Every card gets its position as its selection number, or none.
    void NumberCards(bool on);
    // The first index of a set that may go onto the score card, and its size in
    // count; -1 and 0 when the pile holds none.
    int FindSet(const HovScoreCard* scoreCard, int& count) const;

protected:
    // Whether two neighbouring cards of a fan are apart: another category or deck.
    static bool AreApart(const HovCard* a, const HovCard* b);

    HovGameHost* Host;
    bool Sorted;
    bool FaceDown;
    bool Stacked;
    std::vector<HovCard*> Cards;
};
