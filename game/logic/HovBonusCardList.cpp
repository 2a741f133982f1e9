/*
 * Keeps bonus cards both as widget children and in the Cards vector, bottom card first; AddCard
 * and TakeCard change the two together, then lay out the stack and shift its follower. Layout
 * moves only the top two cards, so deeper ones stay where they were. Draw paints nothing itself
 * but queues the overlay, in which PaintOverlay writes the card count or the worth labels over the
 * cards. Labels pick their entry of Values by card position, so the caller must keep SetValue in
 * step with the stack's contents.
 */
#include "game/logic/HovBonusCardList.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/util/Rect.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCheck.h"
#include "game/logic/HovGameHost.h"
#include "game/logic/HovPileOrder.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TipNumbers.h"
#include "game/widgets/PlaceKeeping.h"

namespace {

constexpr int kCategoryKinds = HovBonusKinds::kCategoryLimit;

}  // namespace

HovBonusCardList::HovBonusCardList(bool faceDown, bool showCount, bool kindTips, bool tipsEnabled,
                                   HovGameHost* host)
    : Host(host),
      FaceDown(faceDown),
      ShowCount(showCount),
      KindTips(kindTips),
      TipsEnabled(tipsEnabled) {
    mouseVisible = false;
}

HovBonusCardList::~HovBonusCardList() {
    // The cards leave the widget tree before they are discarded, so the base destructor finds no
    // child that was already given away.
    RemoveAllChildren(false, false);
    for (HovBonusCard* card : Cards)
        HovPileOrder::Discard(Host, card);
    Cards.clear();
    Follower = nullptr;
}

void HovBonusCardList::AddChild(Tamo::Widget* child) {
    HovPlaceKeeping::AddChild(*this, child);
}

void HovBonusCardList::RemoveChild(Tamo::Widget* child) {
    HovPlaceKeeping::RemoveChild(*this, child);
}

void HovBonusCardList::Update() {
    HovPileOrder::ContainerUpdate(*this);
}

// No value reads as 0 here, so a caller cannot tell it from a real worth of 0; the painting code
// compares Values with kNoValue directly.
int HovBonusCardList::GetValue(int i) const {
    HOV_EXPECT(i >= 0 && i < 2, "a worth position out of range");
    return Values[i] == kNoValue ? 0 : Values[i];
}

void HovBonusCardList::SetValue(int i, int value, bool fromDeck1) {
    HOV_EXPECT(i >= 0 && i < 2, "a worth position out of range");
    if (i < 0 || i >= 2)
        return;
    Values[i] = value;
    ValueFlags[i] = fromDeck1;
}

HovBonusCard* HovBonusCardList::GetCard(int i) const {
    HOV_EXPECT(i >= 0 && i < GetCount(), "a stack position out of range");
    return Cards[static_cast<size_t>(i)];
}

// The offset grows with the stack but stops at two cards: the follower sits at the stack's corner
// when it is empty, 4 pixels down and right with one card, and 8 with two or more.
void HovBonusCardList::PlaceFollower() {
    if (Follower == nullptr)
        return;
    const int m = std::min(GetCount(), 2);
    Follower->MoveTo(x + 4 * m, y + 4 * m);
}

// The card must be in Cards before the calls that follow, since visibility, layout and the
// follower's place are worked out from the vector. Tips come last and need withTips, TipsEnabled
// and a host. Muting or the bonus deal phase drops only the arrival tip; the kind tip and the
// highlight still follow.
void HovBonusCardList::AddCard(HovBonusCard* card, bool withTips) {
    AddChild(card);
    card->SetFaceDown(FaceDown);
    Cards.push_back(card);
    RaiseChild(card);
    HovPileOrder::ShowTopTwo(Cards);
    Layout();
    PlaceFollower();
    HovGameHost* host = Host;
    if (!withTips || !TipsEnabled || host == nullptr)
        return;
    HovBoard* board = host->GetBoard();
    if (!ArrivalTipMuted && !(board != nullptr && board->IsBonusDealPhase()))
        host->ShowTip(HovTips::kBonusArrivalTrigger);
    if (KindTips) {
        const int index = card->GetPictureIndex();
        host->ShowTip(index < kCategoryKinds ? HovTips::kCategoryBonusTrigger
                                             : HovTips::kFirstKindTrigger + index);
    }
    const Tamo::Point onScreen = card->GetScreenPosition();
    host->SetTipHighlight(Tamo::Rect(onScreen.x, onScreen.y, card->width - 2, card->height - 2),
                          true);
}

// The card comes back face up and visible, because it may have been face down or hidden deep in
// the stack. It is no longer in Cards, so the destructor will not discard it.
HovBonusCard* HovBonusCardList::TakeCard(int i) {
    HOV_EXPECT(i >= 0 && i < GetCount(), "a stack position out of range");
    HovBonusCard* card = Cards[static_cast<size_t>(i)];
    RemoveChild(card);
    card->SetFaceDown(false);
    card->SetVisible(true);
    Cards.erase(Cards.begin() + i);
    // The new second card may have been hidden until now. After the top of four cards is taken,
    // three remain and the one at index 1 must show.
    if (Cards.size() >= 2)
        Cards[Cards.size() - 2]->SetVisible(true);
    Layout();
    PlaceFollower();
    return card;
}

int HovBonusCardList::FindLastOfKind(int kind) const {
    for (int i = GetCount() - 1; i >= 0; --i)
        if (Cards[static_cast<size_t>(i)]->GetKind() == kind)
            return i;
    return -1;
}

void HovBonusCardList::ClearOwners() {
    for (HovBonusCard* card : Cards)
        card->SetOwnerSeat(-1);
}

bool HovBonusCardList::Shuffle() {
    if (GetCount() <= 1)
        return true;
    // The vector is shuffled first, as the two calls after it work from its new order. The offset
    // of 4 matches the one Layout gives the top card.
    HovPileOrder::Shuffle(Cards);
    HovPileOrder::Restack(*this, Cards);
    HovPileOrder::PlaceShuffledStack(Cards, 4, 4);
    return true;
}

Tamo::Point HovBonusCardList::GetCardPosition(bool atTop) const {
    return !Cards.empty() && atTop ? Tamo::Point(4, 4) : Tamo::Point(0, 0);
}

void HovBonusCardList::FinishMoves() {
    // A card handed to another stack leaves this one; walk a copy.
    const std::vector<HovBonusCard*> cards = Cards;
    for (HovBonusCard* card : cards)
        card->StepMove(true);
}

// An empty stack is 0 wide but still one card high, as GetHeight does not test for it.
int HovBonusCardList::GetWidth() const {
    if (Cards.empty())
        return 0;
    return HovBonusCard::BonusCardWidth + (Cards.size() > 1 ? 4 : 0);
}

int HovBonusCardList::GetHeight() const {
    return HovBonusCard::BonusCardHeight + (Cards.size() > 1 ? 4 : 0);
}

void HovBonusCardList::Layout() {
    const int count = GetCount();
    // With five cards the loop visits indexes 3 and 4 only. Both are sent to the corner, then the
    // top one is redirected to (4, 4); a single card stays at the corner.
    for (int i = count > 2 ? count - 2 : 0; i < count; ++i)
        Cards[static_cast<size_t>(i)]->AnimateTo(0, 0);
    if (count > 1)
        Cards.back()->AnimateTo(4, 4);
    SetBounds(x, y, GetWidth(), GetHeight());
}

bool HovBonusCardList::WantsOverlay() const {
    // A follower that is not a bonus stack fails the cast and counts as covering, so it hides the
    // count for as long as it is set.
    const auto* followerStack = dynamic_cast<const HovBonusCardList*>(Follower);
    const bool followerEmpty =
        Follower == nullptr || (followerStack != nullptr && followerStack->GetCount() == 0);
    return Kind < kCategoryKinds || (!Cards.empty() && ShowCount && followerEmpty);
}

void HovBonusCardList::Draw(Tamo::Graphics&) {
    if (WantsOverlay())
        QueueOverlay(0);
}

void HovBonusCardList::DrawWorthLabel(Tamo::Graphics& g, int right, int baseline, int position) {
    Tamo::Font* font = HovCardList::PileCountFont;
    const int v = Values[position];
    const std::string text = FormatText(HovTexts::kWorth, v);
    const int w = font->StringWidth(text);
    // The text ends at column right. With right 60 and a width of 20 it starts at 41, the fill
    // covers 41 to 61, and the side borders stand at 40 and 62.
    const int l = right - w + 1;
    const int top = baseline - font->Ascent() + 3;
    const int b = top + font->Height() - 3;
    // A worth of 0 or less takes the first fill even when its deck flag is set.
    const int* fill = kWorthFills[v <= 0 ? 0 : ValueFlags[position] ? 1 : 2];
    g.SetColor(Tamo::Color(fill[0], fill[1], fill[2]));
    g.FillRect(l, top, w + 1, font->Height() - 3);
    g.SetColor(Tamo::Color(241, 250, 9));
    g.DrawLine(l, top - 1, l + w, top - 1);
    g.DrawLine(l, b, l + w, b);
    g.DrawLine(l - 1, top, l - 1, b - 1);
    g.DrawLine(l + w + 1, top, l + w + 1, b - 1);
    // The corners of the box, rounded off.
    g.DrawLine(l, top, l, top);
    g.DrawLine(l + w, top, l + w, top);
    g.DrawLine(l, b - 1, l, b - 1);
    g.DrawLine(l + w, b - 1, l + w, b - 1);
    g.SetColor(Tamo::Color(0, 0, 0));
    g.DrawString(text, l, baseline + 2);
}

void HovBonusCardList::PaintOverlay(Tamo::Graphics& g) {
    Tamo::Font* font = HovCardList::PileCountFont;
    if (font == nullptr || !WantsOverlay())
        return;
    const int count = GetCount();
    const int more = count > 1 ? 4 : 0;
    // The labels rise with the lifted top card, and more shifts them by the same 4 pixels as that
    // card.
    const int y0 = Cards.empty() ? 0 : Cards.back()->GetLift();
    const Tamo::Point onScreen = GetScreenPosition();
    g.Translate(onScreen.x - x, onScreen.y - y);
    g.SetFont(font);
    if (Kind >= kCategoryKinds) {
        const std::string text = FormatText(HovTexts::kStackCount, count);
        const int tx = HovBonusCard::BonusCardWidth - font->StringWidth(text) - 7 + more;
        const int ty =
            y0 + HovBonusCard::BonusCardHeight - font->Height() + font->Ascent() - 5 + more;
        g.SetColor(Tamo::Color(255, 255, 255));
        g.DrawString(text, tx, ty);
    } else if (count > 0) {
        const int baseline =
            y0 + HovBonusCard::BonusCardHeight - font->Height() + font->Ascent() - 7 + more;
        // The top card's worth at the right edge, the one below it at the left; a
        // third card from the top carries no label.
        const int top = count - 1;
        // Values is indexed from the bottom of the stack. One card shows entry 0 at the right; two
        // show entry 1 at the right and entry 0 at the left; three show only entry 1, at the left.
        if (top < 2 && Values[top] != kNoValue)
            DrawWorthLabel(g, HovBonusCard::BonusCardWidth - 9 + more, baseline, top);
        const int second = count - 2;
        if (second >= 0 && second < 2 && Values[second] != kNoValue) {
            // The label is placed by its right edge, so the text width is added first; the text
            // then starts at column 5 + more whatever its length.
            const int w = font->StringWidth(FormatText(HovTexts::kWorth, Values[second]));
            DrawWorthLabel(g, w + 4 + more, baseline, second);
        }
    }
    // Undoes the shift made above, so the caller gets its origin back; the early return leaves
    // before any shift.
    g.Translate(-(onScreen.x - x), -(onScreen.y - y));
}
