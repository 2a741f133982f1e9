/*
 * Holds the shared picture and font pointers, null until their owners' loaders fill them, and
 * readers that answer null for an index outside a table instead of reading past its end.
 */
#include "game/logic/HovLookups.h"

namespace HovLookups {

Tamo::Image* portraits[kPortraitCount] = {};
Tamo::Image* trophies[kTrophyCount] = {};
Tamo::Image* namePlate = nullptr;
Tamo::ImageFont* seatNameFont = nullptr;
Tamo::Image* smallPortraits[kPortraitCount] = {};

Tamo::Image* Portrait(int index) {
    return index >= 0 && index < kPortraitCount ? portraits[index] : nullptr;
}

Tamo::Image* Trophy(int index) {
    return index >= 0 && index < kTrophyCount ? trophies[index] : nullptr;
}

Tamo::Image* SmallPortrait(int index) {
    return index >= 0 && index < kPortraitCount ? smallPortraits[index] : nullptr;
}

}  // namespace HovLookups
