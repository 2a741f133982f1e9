#pragma once
// A row of four card slots: the two table rows and each seat's card row.
#include "framework/util/Point.h"
#include "framework/widgets/Widget.h"

class HovCard;
class HovTableHost;

class HovCardArray : public Tamo::Widget {
public:
    static constexpr int kSlots = 4;

    // spacing: the distance in pixels between slot origins; the host is the running
    // game's (none in tests that need no table).
    explicit HovCardArray(int spacing, HovTableHost* host = nullptr);
    // Hands every card still held to the application for deletion.
    ~HovCardArray() override;

    void AddChild(Tamo::Widget* child) override;
    void RemoveChild(Tamo::Widget* child) override;
    void Update() override;

    // The slot must be free.
    void PutCard(HovCard* card, int slot);
    HovCard* TakeCard(int slot);
    HovCard* GetCard(int slot) const;
    int CountFilled() const;
    // The slot of the n-th filled slot (from 0) in slot order; -1 when fewer are filled.
    int GetNthFilledSlot(int n) const;
    Tamo::Point GetSlotPosition(int slot) const { return Tamo::Point(slot * Spacing, 0); }
    int GetWidth() const;
    int GetHeight() const;
    void Layout();

private:
    HovTableHost* Host;
    int SlotCount = kSlots;
    HovCard* Slots[kSlots] = {};
    int Spacing;
};
