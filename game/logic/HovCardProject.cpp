/*
 * Builds the rules of a shared project on top of the sorted, face-up fan of HovCardList. The first
 * card fixes the category and deck; Accepts and IsCompleteFor compare later cards with it through
 * Holds. AddCard itself tests nothing, so callers have to ask Accepts first. SetEnabled switches
 * the mouse handling and the selection frame together.
 */
#include "game/logic/HovCardProject.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovGameHost.h"
#include "game/logic/TipNumbers.h"

HovCardProject::HovCardProject(HovGameHost* host) : HovCardList(true, false, false, host) {}

bool HovCardProject::IsComplete() const {
    if (Cards.empty())
        return false;
    const int c = Cards.front()->GetCategory();
    const int size = CategoryTables.SetSizes[c];
    // A set size of 3 needs three cards; a size of 0 with four cards per category needs four.
    // Counting is enough in the second case as long as Accepts has kept repeated indexes out.
    const int need = size > 1 ? size : CategoryTables.CardsPerCategory[c];
    return GetCount() >= need;
}

int HovCardProject::CountOwnedBy(const HovPlayer* seat) const {
    int owned = 0;
    for (const HovCard* card : Cards)
        if (card->GetOwner() == seat)
            ++owned;
    return owned;
}

bool HovCardProject::Holds(int category, int deck) const {
    return !Cards.empty() && Cards.front()->GetCategory() == category &&
           Cards.front()->GetDeck() == deck;
}

bool HovCardProject::HasIndex(int index) const {
    for (const HovCard* card : Cards)
        if (card->GetIndexInCategory() == index)
            return true;
    return false;
}

bool HovCardProject::Accepts(int category, int index, int deck, bool onlyStarted) const {
    if (Cards.empty())
        return !onlyStarted;
    if (!Holds(category, deck))
        return false;
    const int s = CategoryTables.SetSizes[category];
    // With a set size the index does not matter, only free room; without one, each index may join
    // once.
    if (s > 0)
        return GetCount() < s;
    return !HasIndex(index);
}

bool HovCardProject::IsCompleteFor(int category, int index, int deck) const {
    if (!Holds(category, deck))
        return false;
    const int s = CategoryTables.SetSizes[category];
    if (s > 0)
        return GetCount() >= s;
    // Without a set size, this asks whether the card's own index is already there, not whether the
    // whole set is.
    return HasIndex(index);
}

void HovCardProject::SetEnabled(bool on) {
    Enabled = on;
    mouseVisible = on;
    SetDisabled(!on);
    mouseInsets.top = on ? -33 : 0;
}

void HovCardProject::NumberCards(const HovPlayer* seat, int& counter) {
    // The counter is the caller's and runs on: starting at 4, three cards of other seats get 4, 5
    // and 6, and 7 is left for the next project. The seat's own cards keep the number they had.
    for (HovCard* card : Cards)
        if (card->GetOwner() != seat)
            card->SetSelectionNumber(counter++);
    if (Manager() != nullptr)
        Manager()->RefreshMouseOver();
}

void HovCardProject::Layout(bool widen) {
    HovCardList::Layout(widen);
    // Together with the fan step of 11 this makes 25 per card, the step HitTestPoint uses above
    // the cards.
    for (int i = 0; i < GetCount(); ++i)
        Cards[static_cast<size_t>(i)]->SetTabX(14 * i);
}

void HovCardProject::AddCard(HovCard* card, bool atTop) {
    HovCardList::AddCard(card, atTop);
    if (GetCount() == 1 && Host != nullptr)
        Host->ShowTip(HovTips::kFirstProjectCardTrigger);
}

void HovCardProject::Draw(Tamo::Graphics& g) {
    HovCardList::Draw(g);
    if (!Enabled)
        return;
    g.SetColor(HovCard::SelectionFrameColor(Host, Hovered));
    const int lift = Cards.empty() ? 0 : Cards.front()->GetLift();
    g.SetClipRect(-3, lift - 3, width + 6, height + 6);
    HovCard::DrawLargeSelectionFrame(g, width, height, lift);
}

void HovCardProject::MouseEntered() {
    wantsHandCursor = true;
    Hovered = true;
    for (HovCard* card : Cards)
        card->SetHighlighted(true);
}

void HovCardProject::MouseLeft() {
    wantsHandCursor = false;
    ApplyCursor(false);
    Hovered = false;
    for (HovCard* card : Cards)
        card->SetHighlighted(false);
}

void HovCardProject::MousePressedButton(int, int, int, int) {
    HovBoard* board = Host != nullptr ? Host->GetBoard() : nullptr;
    if (board != nullptr)
        board->StartPileReveal(this);
}

// Above the cards only the strip over the held ones reacts: three cards reach to x = 80, and an
// empty project has no strip.
bool HovCardProject::HitTestPoint(int px, int py) {
    if (py < 0)
        return !Cards.empty() && px <= GetCount() * 25 + 5;
    return true;
}
