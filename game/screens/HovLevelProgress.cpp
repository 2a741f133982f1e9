/*
 * Works out how far the player has come in each level from one progress total, and shows it as
 * text and as pips. SpreadLevelProgress writes the result into the shared levels, and the tip and
 * the pips read it from there, so it has to run before them.
 */
#include "game/screens/HovLevelProgress.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/widgets/HovAwardPictures.h"

// With a progress of 7 and capacities of 5, the first level gets 5, the second 2 and the third -1;
// the result is 1, where the rest fell to -3. No profile counts as 0.
int SpreadLevelProgress() {
    int rest = gCurrentProfile != nullptr ? gCurrentProfile->GetProgress() : 0;
    int reached = -1;
    for (int i = 0; i < HovLevel::kLevelCount; ++i) {
        HovLevel* level = HovLevel::GetLevel(i);
        if (level == nullptr)
            continue;
        level->SetProgress(rest < 0 ? -1 : std::min(rest, level->GetCapacity()));
        rest -= level->GetCapacity();
        if (rest < 0 && reached == -1)
            reached = i;
    }
    return reached == -1 ? HovLevel::kLevelCount - 1 : reached;
}

std::string LevelStarsTip(const HovLevel& level) {
    const int capacity = level.GetCapacity();
    // A locked level holds -1 and needs its full capacity, not one more.
    const int r = level.GetProgress() > 0 ? capacity - level.GetProgress() : capacity;
    const int n = level.GetIndex() + 1;
    const std::string stars = GetString(HovTexts::kStarCountNone + r);
    // The singular text comes first and the plural directly after it, so 0 or 1 is added to the
    // text's number.
    const int plural = r == 1 ? 0 : 1;
    if (level.GetIndex() < HovLevel::kLevelCount - 1)
        return FormatText(HovTexts::kStarToOpen + plural, n, stars, n + 1);
    return FormatText(HovTexts::kStarToComplete + plural, n, stars);
}

void DrawLevelPips(Tamo::Graphics& g, const HovLevel& level, int centreX, int y) {
    const int capacity = level.GetCapacity();
    // Half of 30 for each pip: five pips start at centreX - 75 and the last at centreX + 45.
    int x = centreX - 15 * capacity;
    for (int i = 0; i < capacity; ++i, x += 30) {
        if (i < level.GetProgress()) {
            if (HovAwardPictures::EarnedPip != nullptr)
                g.DrawImage(HovAwardPictures::EarnedPip, x, y);
        } else if (HovAwardPictures::OpenPip != nullptr) {
            g.DrawImage(HovAwardPictures::OpenPip, x - 2, y - 2);
        }
    }
}
