#pragma once
// A project on the table: a sorted, fanned pile collecting cards of one category and
// one deck from all seats until the category's set is complete. It shows each card's
// owner mark above it and answers whether a card may join and whether it is complete.
#include "game/logic/HovCardList.h"

class HovPlayer;

class HovCardProject : public HovCardList {
public:
    // The host is the running game's (none in tests that need no table).
    explicit HovCardProject(HovGameHost* host = nullptr);

    void Draw(Tamo::Graphics& g) override;
    void MouseEntered() override;
    void MouseLeft() override;
    void MousePressedButton(int x, int y, int button, int clickCount) override;
    bool HitTestPoint(int x, int y) override;
    void Layout(bool widen) override;
    void AddCard(HovCard* card, bool atTop) override;

    bool IsComplete() const;
    int CountOwnedBy(const HovPlayer* seat) const;
    // Whether a card of this category, index and deck may join; an empty project
    // takes any card unless onlyStarted.
    bool Accepts(int category, int index, int deck, bool onlyStarted) const;
    // Whether the project, of that category and deck, would be complete for the card.
    bool IsCompleteFor(int category, int index, int deck) const;
    bool IsEnabled() const { return Enabled; }
    bool IsHovered() const { return Hovered; }
    void SetEnabled(bool on);
    // Every card not owned by the seat gets the running counter as its number.
    void NumberCards(const HovPlayer* seat, int& counter);

private:
    // Whether the project holds cards of the category and deck.
    bool Holds(int category, int deck) const;
    bool HasIndex(int index) const;

    bool Enabled = false;
    bool Hovered = false;
};
