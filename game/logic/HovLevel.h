#pragma once
// First form of a level definition: its number. The level files fill the rest.
#include "framework/widgets/Widget.h"

class HovLevel : public Tamo::Widget {
public:
    explicit HovLevel(int number) : number(number) {}
    int GetNumber() const { return number; }

private:
    int number;
};
