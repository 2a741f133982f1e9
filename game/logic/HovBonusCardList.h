#pragma once
// A stack of bonus cards: the board's bonus draw, used, event and extra stacks and
// every seat's bonus piles. Its cards lie on top of each other with the top two
// shown; it shows the card count or, on a category pile, the worth of its cards, and
// raises tutorial tips when cards arrive.
#include <vector>

#include "framework/util/Point.h"
#include "framework/widgets/Widget.h"
#include "game/logic/BonusKinds.h"

namespace Tamo {
class Graphics;
}

class HovBonusCard;
class HovGameHost;

class HovBonusCardList : public Tamo::Widget {
public:
    static constexpr int kNoValue = -99999;
    // The fills of a worth label behind its black digits, as red, green and blue: worth
    // nothing (a red light enough for the digits to keep 4.5:1), from deck 1, any other.
    static constexpr int kWorthFills[3][3] = {{238, 52, 44}, {210, 170, 31}, {197, 197, 197}};

    // The host is the running game's (none in tests that need no table).
    HovBonusCardList(bool faceDown, bool showCount, bool kindTips, bool tipsEnabled,
                     HovGameHost* host = nullptr);
    // Hands every card still held to the application for deletion.
    ~HovBonusCardList() override;

    void AddChild(Tamo::Widget* child) override;
    void RemoveChild(Tamo::Widget* child) override;
    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    void PaintOverlay(Tamo::Graphics& g) override;

    int GetKind() const { return Kind; }
    void SetKind(int kind) { Kind = kind; }
    // The worth at position i (0 or 1); 0 when none.
    int GetValue(int i) const;
    void SetValue(int i, int value, bool fromDeck1);
    void SetFollower(Tamo::Widget* follower) { Follower = follower; }
    void SetTipsEnabled(bool on) { TipsEnabled = on; }
    void SetArrivalTipMuted(bool on) { ArrivalTipMuted = on; }

    int GetCount() const { return static_cast<int>(Cards.size()); }
    HovBonusCard* GetCard(int i) const;
    void AddCard(HovBonusCard* card, bool withTips);
    HovBonusCard* TakeCard(int i);
    // The last card of the kind; -1 none.
    int FindLastOfKind(int kind) const;
    void ClearOwners();
    bool Shuffle();
    Tamo::Point GetCardPosition(bool atTop) const;
    void FinishMoves();
    int GetWidth() const;
    int GetHeight() const;
    void Layout();

private:
    // The count shows unless a follower with cards covers it; a category pile shows
    // its worth labels.
    bool WantsOverlay() const;
    // The follower lies on the top card's place.
    void PlaceFollower();
    void DrawWorthLabel(Tamo::Graphics& g, int right, int baseline, int position);

    HovGameHost* Host;
    bool FaceDown;
    bool ShowCount;
    Tamo::Widget* Follower = nullptr;
    bool KindTips;
    bool TipsEnabled;
    bool ArrivalTipMuted = false;
    std::vector<HovBonusCard*> Cards;
    int Kind = HovBonusKinds::kNone;
    int Values[2] = {kNoValue, kNoValue};
    bool ValueFlags[2] = {false, false};
};
