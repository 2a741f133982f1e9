/*
 * Keeps a fixed row of card slots in which a card stays at its own place when its neighbours
 * leave. PutCard and TakeCard change the child widgets and the slot table together and then call
 * Layout, which sends each held card to its slot. Cards still held at the end go to
 * HovPileOrder::Discard.
 */
#include "game/logic/HovCardArray.h"

#include "game/logic/HovCard.h"
#include "game/logic/HovCheck.h"
#include "game/logic/HovPileOrder.h"
#include "game/widgets/PlaceKeeping.h"

HovCardArray::HovCardArray(int spacing, HovTableHost* host) : Host(host), Spacing(spacing) {
    mouseVisible = false;
}

HovCardArray::~HovCardArray() {
    RemoveAllChildren(false, false);
    for (HovCard*& card : Slots) {
        if (card != nullptr)
            HovPileOrder::Discard(Host, card);
        card = nullptr;
    }
}

void HovCardArray::AddChild(Tamo::Widget* child) {
    HovPlaceKeeping::AddChild(*this, child);
}

void HovCardArray::RemoveChild(Tamo::Widget* child) {
    HovPlaceKeeping::RemoveChild(*this, child);
}

void HovCardArray::Update() {
    HovPileOrder::ContainerUpdate(*this);
}

void HovCardArray::PutCard(HovCard* card, int slot) {
    HOV_EXPECT(slot >= 0 && slot < SlotCount, "a row slot out of range");
    HOV_EXPECT(Slots[slot] == nullptr, "a card put into a filled row slot");
    AddChild(card);
    card->SetFaceDown(false);
    Slots[slot] = card;
    Layout();
}

HovCard* HovCardArray::TakeCard(int slot) {
    HOV_EXPECT(slot >= 0 && slot < SlotCount, "a row slot out of range");
    HovCard* card = Slots[slot];
    // An empty slot is allowed: there is no child to remove, and the caller gets null.
    if (card != nullptr)
        RemoveChild(card);
    Slots[slot] = nullptr;
    Layout();
    return card;
}

HovCard* HovCardArray::GetCard(int slot) const {
    HOV_EXPECT(slot >= 0 && slot < SlotCount, "a row slot out of range");
    return Slots[slot];
}

int HovCardArray::CountFilled() const {
    int filled = 0;
    for (int i = 0; i < SlotCount; ++i)
        if (Slots[i] != nullptr)
            ++filled;
    return filled;
}

// Counts n down over the filled slots. With slots 1 and 3 filled, n = 1 passes slot 1, becomes 0
// and returns 3; n = 2 runs out of slots and gives -1.
int HovCardArray::GetNthFilledSlot(int n) const {
    for (int i = 0; i < SlotCount; ++i) {
        if (Slots[i] == nullptr)
            continue;
        if (n == 0)
            return i;
        --n;
    }
    return -1;
}

int HovCardArray::GetWidth() const {
    if (SlotCount <= 1)
        return SlotCount * HovCard::CardWidth;
    // The last card counts in full: four slots at a spacing of 60 give CardWidth + 180.
    return HovCard::CardWidth + Spacing * (SlotCount - 1);
}

int HovCardArray::GetHeight() const {
    return HovCard::CardHeight;
}

void HovCardArray::Layout() {
    for (int i = 0; i < SlotCount; ++i)
        if (Slots[i] != nullptr)
            Slots[i]->AnimateTo(i * Spacing, 0);
    SetBounds(x, y, GetWidth(), GetHeight());
}
