/*
 * Holds cards in a vector whose order is also their drawing order, from the lowest at index 0 to
 * the topmost at the end. AddCard and TakeCard change the vector and the child widgets together
 * and then lay the pile out, either as a stack or as a fan. The offsets 11, 13, 6 and 4 recur in
 * GetWidth, GetHeight, Layout, GetCardPosition, Shuffle and PaintOverlay and have to agree there.
 */
#include "game/logic/HovCardList.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCheck.h"
#include "game/logic/HovGameHost.h"
#include "game/logic/HovPileOrder.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/widgets/PlaceKeeping.h"

Tamo::Font* HovCardList::PileCountFont = nullptr;

bool HovCardList::LoadResources(HovPictureHost* app) {
    PileCountFont = app->GetFont(HovTexts::kSmallFont);
    app->AdvanceLoadProgress();
    return PileCountFont != nullptr;
}

void HovCardList::FreeResources() {
    PileCountFont = nullptr;
}

HovCardList::HovCardList(bool sorted, bool faceDown, bool stacked, HovGameHost* host)
    : Host(host), Sorted(sorted), FaceDown(faceDown), Stacked(stacked) {
    mouseVisible = false;
}

HovCardList::~HovCardList() {
    // Detaches the cards first, so that none is still a child of this pile when it goes to
    // Discard.
    RemoveAllChildren(false, false);
    for (HovCard* card : Cards)
        HovPileOrder::Discard(Host, card);
    Cards.clear();
}

void HovCardList::AddChild(Tamo::Widget* child) {
    HovPlaceKeeping::AddChild(*this, child);
}

void HovCardList::RemoveChild(Tamo::Widget* child) {
    HovPlaceKeeping::RemoveChild(*this, child);
}

void HovCardList::Update() {
    HovPileOrder::ContainerUpdate(*this);
}

HovCard* HovCardList::GetCard(int i) const {
    HOV_EXPECT(i >= 0 && i < GetCount(), "a pile position out of range");
    return Cards[static_cast<size_t>(i)];
}

bool HovCardList::AreApart(const HovCard* a, const HovCard* b) {
    return a->GetCategory() != b->GetCategory() || a->GetDeck() != b->GetDeck();
}

void HovCardList::AddCard(HovCard* card, bool atTop) {
    AddChild(card);
    card->SetFaceDown(FaceDown);
    if (Sorted) {
        size_t at = 0;
        // A sorted pile ignores atTop. Equal ids are passed over, so a new card lands behind its
        // equals: 5 put into 3, 5, 8 goes to index 2.
        while (at < Cards.size() && Cards[at]->GetId() <= card->GetId())
            ++at;
        Cards.insert(Cards.begin() + static_cast<long>(at), card);
        // The card is already in the vector here, so the last index is size() - 1 and the card
        // that now follows it is at + 1.
        if (at == 0)
            LowerChild(card);
        else if (at == Cards.size() - 1)
            RaiseChild(card);
        else
            PlaceChildBehind(card, Cards[at + 1]);
    } else if (atTop) {
        Cards.push_back(card);
        RaiseChild(card);
    } else {
        Cards.insert(Cards.begin(), card);
        LowerChild(card);
    }
    if (Stacked)
        HovPileOrder::ShowTopTwo(Cards);
    Layout(false);
}

HovCard* HovCardList::TakeCard(int i) {
    HOV_EXPECT(i >= 0 && i < GetCount(), "a pile position out of range");
    HovCard* card = Cards[static_cast<size_t>(i)];
    RemoveChild(card);
    card->SetFaceDown(false);
    Cards.erase(Cards.begin() + i);
    // The taken card may have been hidden below the top two, so it is shown again, as is the card
    // now second from the top. With five cards and the top one taken, that is index 2 of the
    // remaining four.
    if (Stacked) {
        card->SetVisible(true);
        if (Cards.size() >= 2)
            Cards[Cards.size() - 2]->SetVisible(true);
    }
    Layout(true);
    return card;
}

int HovCardList::GetWidth() const {
    const int count = GetCount();
    if (count == 0)
        return 0;
    if (Stacked)
        return count == 1 ? HovCard::CardWidth : HovCard::CardWidth + 6;
    int apart = 0;
    for (int i = 1; i < count; ++i)
        if (AreApart(Cards[static_cast<size_t>(i - 1)], Cards[static_cast<size_t>(i)]))
            ++apart;
    // Two cards of one category and deck followed by one of another give CardWidth + 22 + 13.
    return HovCard::CardWidth + 11 * (count - 1) + 13 * apart;
}

int HovCardList::GetHeight() const {
    return HovCard::CardHeight + (Stacked && GetCount() > 1 ? 4 : 0);
}

void HovCardList::Layout(bool widen) {
    const int count = GetCount();
    if (Stacked) {
        // An unsorted stack moves only its top two cards: with five cards the loop starts at 3. A
        // sorted stack goes over all of them.
        const int first = !Sorted && count > 2 ? count - 2 : 0;
        for (int i = first; i < count; ++i)
            Cards[static_cast<size_t>(i)]->AnimateTo(0, 0);
        if (count > 1)
            Cards.back()->AnimateTo(6, 4);
    } else {
        int at = 0;
        for (int i = 0; i < count; ++i) {
            Cards[static_cast<size_t>(i)]->AnimateTo(at, 0);
            at += 11;
            if (i + 1 < count &&
                AreApart(Cards[static_cast<size_t>(i)], Cards[static_cast<size_t>(i + 1)]))
                at += 13;
        }
    }
    // The extra 57 pixels that TakeCard asks for last until a layout without widen, such as the
    // one in AddCard.
    SetBounds(x, y, GetWidth() + (widen ? 57 : 0), GetHeight());
}

Tamo::Point HovCardList::GetCardPosition(const HovCard* card, bool atTop) const {
    const int count = GetCount();
    int n = 0;
    if (Sorted) {
        // The same search as in AddCard; if the two differed, a card would be sent to one place
        // and laid out at another.
        while (n < count && Cards[static_cast<size_t>(n)]->GetId() <= card->GetId())
            ++n;
    } else {
        n = atTop ? count : 0;
    }
    // Only a card that would lie on top of others gets the offset; the first card of a stack lies
    // at the origin.
    if (Stacked)
        return count > 0 && n == count ? Tamo::Point(6, 4) : Tamo::Point(0, 0);
    // Counts the gaps before position n, then the one between its left neighbour and the new card.
    // Behind three cards with a gap before the third, which the new card matches, x is 33 + 13 =
    // 46.
    int apart = 0;
    for (int i = 1; i < n; ++i)
        if (AreApart(Cards[static_cast<size_t>(i - 1)], Cards[static_cast<size_t>(i)]))
            ++apart;
    if (n > 0 && AreApart(Cards[static_cast<size_t>(n - 1)], card))
        ++apart;
    return Tamo::Point(11 * n + 13 * apart, 0);
}

bool HovCardList::Shuffle() {
    if (Sorted)
        return false;
    const int n = GetCount();
    if (n <= 1)
        return true;
    HovPileOrder::Shuffle(Cards);
    // Shuffling changes only the vector, so the child widgets have to be brought into the new
    // order as well.
    HovPileOrder::Restack(*this, Cards);
    if (Stacked)
        HovPileOrder::PlaceShuffledStack(Cards, 6, 4);
    return true;
}

void HovCardList::FinishMoves() {
    // A card handed to another container leaves this list; walk a copy.
    const std::vector<HovCard*> cards = Cards;
    for (HovCard* card : cards)
        card->StepMove(true);
}

void HovCardList::NumberCards(bool on) {
    for (int i = 0; i < GetCount(); ++i)
        Cards[static_cast<size_t>(i)]->SetSelectionNumber(on ? i : -1);
    if (Manager() != nullptr)
        Manager()->RefreshMouseOver();
}

// Looks for runs of neighbouring cards of one category and deck, so it relies on the pile being
// sorted that way. A run is tried only from a card with index 0 whose category has a chain depth
// of 0 on the score card.
int HovCardList::FindSet(const HovScoreCard* scoreCard, int& count) const {
    const int total = GetCount();
    for (int start = 0; start < total; ++start) {
        const HovCard* first = Cards[static_cast<size_t>(start)];
        const int c = first->GetCategory();
        if (first->GetIndexInCategory() != 0 || scoreCard->GetChainDepth(c) != 0)
            continue;
        const int s = CategoryTables.SetSizes[c];
        const int d = first->GetDeck();
        int n = 1;
        // Without a set size, the set needs each index of the category once. Indexes 0, 0, 1, 2
        // with a need of 3 give count 3: the second 0 is skipped, so the set is not always the
        // count cards right after start. The test sits inside the loop, so a need of 1 would never
        // be met.
        if (s == 0) {
            const int need = CategoryTables.CardsPerCategory[c];
            for (int i = start + 1; i < total; ++i) {
                const HovCard* card = Cards[static_cast<size_t>(i)];
                if (card->GetCategory() != c || card->GetDeck() != d)
                    break;
                if (card->GetIndexInCategory() == n) {
                    ++n;
                    if (n == need) {
                        count = n;
                        return start;
                    }
                }
            }
        } else {
            for (int i = start + 1; i < total; ++i) {
                const HovCard* card = Cards[static_cast<size_t>(i)];
                if (card->GetCategory() != c || card->GetDeck() != d)
                    break;
                ++n;
            }
            // With a nonzero counter for this deck and category the whole run counts, even a
            // single card. Otherwise at least s cards are needed and exactly s are reported: five
            // cards with s = 3 give 3.
            if (scoreCard->GetCounter(d, c) != 0) {
                count = n;
                return start;
            }
            if (n >= s) {
                count = s;
                return start;
            }
        }
    }
    count = 0;
    return -1;
}

void HovCardList::Draw(Tamo::Graphics&) {
    if (Stacked && FaceDown && GetCount() > 0)
        QueueOverlay(0);
}

void HovCardList::PaintOverlay(Tamo::Graphics& g) {
    if (PileCountFont == nullptr || GetCount() == 0)
        return;
    const std::string text = FormatText(HovTexts::kPileCount, GetCount());
    const int textWidth = PileCountFont->StringWidth(text);
    int tx = HovCard::CardWidth - textWidth - 5;
    int ty = HovCard::CardHeight - PileCountFont->Height() + PileCountFont->Ascent() - 4;
    // From two cards on, the top card lies 6 right and 4 down, and the number moves with it.
    if (GetCount() > 1) {
        tx += 6;
        ty += 4;
    }
    ty += Cards.back()->GetLift();
    // The face-down case.
    tx -= 2;
    ty -= 1;
    const Tamo::Point onScreen = GetScreenPosition();
    g.SetFont(PileCountFont);
    g.SetColor(Tamo::Color(255, 255, 255));
    g.DrawString(text, tx + onScreen.x - x, ty + onScreen.y - y);
}
