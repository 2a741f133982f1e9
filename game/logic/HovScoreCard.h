#pragma once
// First form of a seat's score card: a widget with its summary lines (each ending
// in a line feed). The score card's own issue fills in the counting and drawing.
#include <string>

#include "framework/widgets/Widget.h"

class HovScoreCard : public Tamo::Widget {
public:
    std::string GetSummaryText() const { return summaryText; }

    std::string summaryText;
};
