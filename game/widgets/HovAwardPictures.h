#pragma once
// The game's shared award pictures: progress pips, award icons and trophies. The
// awards screen's class loader fills them; the title, levels, options and player
// screens and the card table draw them. Null until loaded: callers skip a null one.
#include "framework/graphics/MemoryImage.h"

struct HovAwardPictures {
    static constexpr int kAwardIconCount = 4;
    static constexpr int kMissingIconCount = 6;
    static constexpr int kTrophyCount = 4;
    // All of them: the loader's step count.
    static constexpr int kPictureCount = 2 + kAwardIconCount + kMissingIconCount + 2 * kTrophyCount;

    // A progress unit earned, and one still open.
    static inline Tamo::MemoryImage* EarnedPip = nullptr;
    static inline Tamo::MemoryImage* OpenPip = nullptr;
    // Index i: award i + 1 earned (level flag bits 8, 0x10, 0x20, 0x40).
    static inline Tamo::MemoryImage* AwardIcons[kAwardIconCount] = {};
    // Index 0..2: awards 1..3 not earned; 3..5: the three-wins award not earned with a
    // current streak of 0, 1, 2 wins.
    static inline Tamo::MemoryImage* MissingIcons[kMissingIconCount] = {};
    // Completion trophies, index 2 k + opponent group for the (k + 1)-th; and the same
    // in small size.
    static inline Tamo::MemoryImage* Trophies[kTrophyCount] = {};
    static inline Tamo::MemoryImage* SmallTrophies[kTrophyCount] = {};

    // Deletes every picture and clears the slots.
    static void FreeAll() {
        auto release = [](Tamo::MemoryImage*& picture) {
            delete picture;
            picture = nullptr;
        };
        release(EarnedPip);
        release(OpenPip);
        for (auto* table : {AwardIcons, Trophies, SmallTrophies})
            for (int i = 0; i < kTrophyCount; ++i)
                release(table[i]);
        for (Tamo::MemoryImage*& picture : MissingIcons)
            release(picture);
    }
};
static_assert(HovAwardPictures::kAwardIconCount == HovAwardPictures::kTrophyCount,
              "FreeAll walks the icon and trophy tables together");
