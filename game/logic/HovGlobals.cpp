/*
 * Defines the shared state and the two functions that change it by rule: SetGameSpeed derives both
 * factors from one setting, and ShowTip lets each trigger through once.
 */
#include "game/logic/HovGlobals.h"

#include <algorithm>
#include <cassert>

#include "framework/widgets/Widget.h"

int PauseCounter = 0;

float gGameSpeed = 0.5f;
float gDelayFactor = 1.0f;
float gMoveFactor = 1.0f;

void SetGameSpeed(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    gGameSpeed = x;
    // x = 0.25 gives a delay factor of 3.5 and a move factor of 1.625; x = 0.75 gives 0.625 for
    // both.
    gDelayFactor = x < 0.5f ? 1.0f + 10.0f * (0.5f - x) : 1.0f - 1.5f * (x - 0.5f);
    gMoveFactor = gDelayFactor <= 1.0f ? gDelayFactor : 1.0f + (gDelayFactor - 1.0f) / 4.0f;
}

HovLevel* gActiveLevel = nullptr;

uint8_t TipShownFlags[kTipTriggerCount] = {};

void ShowTip(int trigger, Tamo::Widget* tutorial) {
    assert(IsTipNumber(trigger));
    if (!IsTipNumber(trigger) || TipShownFlags[trigger] != 0)
        return;
    // Set before Update runs, so the same trigger fired from within it returns at once.
    TipShownFlags[trigger] = 1;
    if (tutorial != nullptr)
        tutorial->Update();
}

int LevelTabPulse = 0;
int LevelTabPulseStep = -1;
