#pragma once
// The current player's progress spread over the levels, as the levels and awards
// screens show it.
#include <string>

namespace Tamo {
class Graphics;
}  // namespace Tamo

class HovLevel;

// Each existing level in order gets what is left of the progress, up to its
// capacity, or -1 (locked) once nothing is left; what is left is tested before the
// capacity, so a level its predecessors exactly fill is open with 0. Returns the
// index of the first level at which the rest turns negative, 9 when none does.
int SpreadLevelProgress();

// The tip of a level's pips: how many stars the level still needs to open the next
// level (to complete the fair, for the last one).
std::string LevelStarsTip(const HovLevel& level);

// The level's progress pips, 30 pixels apart, centred on centreX: earned ones with
// their top at y, open ones 2 pixels up and left (they are the larger picture).
void DrawLevelPips(Tamo::Graphics& g, const HovLevel& level, int centreX, int y);
