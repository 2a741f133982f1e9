#pragma once
// The game's global state that the card game, the screens and the tips share.
// Main thread only.
#include <cstdint>

class HovLevel;

namespace Tamo {
class Widget;
}  // namespace Tamo

// Reasons the game widgets must stand still: open pause screens, a shown tip, the
// application without activity. Every game widget's Update does nothing above 0.
extern int PauseCounter;

// The speed setting (0..1), the delay factor by which every wait of the card game
// is multiplied, and the factor of card-move step counts. Set only by SetGameSpeed.
extern float gGameSpeed;
extern float gDelayFactor;
extern float gMoveFactor;
// Clamps x to 0..1: d runs from 6.0 (0) through 1.0 (0.5) to 0.25 (1); m = d up to
// 1, above it 1 + (d - 1) / 4.
void SetGameSpeed(float x);
// A wait of the card game at the current speed: `updates` times the delay factor,
// multiplied in float and truncated toward zero to whole updates.
inline int ScaledDelay(float updates) {
    return static_cast<int>(updates * gDelayFactor);
}

// The level whose pictures are loaded: the level of the running or last game.
extern HovLevel* gActiveLevel;

// One flag per tip trigger: shown during this run.
inline constexpr int kTipTriggerCount = 200;
extern uint8_t TipShownFlags[kTipTriggerCount];
// Fires trigger N: nothing when it fired already in this run; otherwise its flag is
// set and the tutorial (when given) runs its Update at once, so the tip can show in
// the same update. Numbers outside 0..199 are ignored.
void ShowTip(int trigger, Tamo::Widget* tutorial);
// Whether a tip number (a trigger or a tip id) indexes the flags.
inline bool IsTipNumber(int n) {
    return n >= 0 && n < kTipTriggerCount;
}

// The levels screen's pulse (0..255) that the level tabs read, and its direction
// (+1 or -1).
extern int LevelTabPulse;
extern int LevelTabPulseStep;
