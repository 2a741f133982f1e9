#pragma once
// First form of a seat: what the results screen reads of it. The seat's own issue
// fills in the turns.
#include <string>

#include "framework/widgets/Widget.h"

namespace Tamo {
class Font;
class Image;
}  // namespace Tamo

class HovScoreCard;

class HovPlayer : public Tamo::Widget {
public:
    // The seats' name font (text 25) and name-plate picture, loaded with the seats.
    static inline Tamo::Font* NameFont = nullptr;
    static inline Tamo::Image* NamePlatePicture = nullptr;

    HovScoreCard* GetScoreCard() const { return scoreCard; }
    bool IsHuman() const { return human; }
    const std::string& GetName() const { return name; }
    Tamo::Image* GetPortrait() const { return portrait; }
    int GetScore() const { return score; }

    // Not owned here.
    HovScoreCard* scoreCard = nullptr;
    bool human = false;
    std::string name;
    Tamo::Image* portrait = nullptr;
    int score = 0;
};
