#pragma once
// The game classes' resource loaders in named, fixed slots. A slot holds the step
// count its class counts, a load and a free; the load order and the free order are
// the game's own, kept apart. A slot whose owner has not filled it loads nothing but
// still advances its fixed steps, so the step total is right from the start.
#include <functional>

enum class HovLoader {
    // Start-up: the splash pictures needed before the loading thread.
    SplashEarly,
    // The loading thread, in load order.
    SplashLate,
    Player,
    Profiles,
    Levels,  // the level files, then the level tab pictures
    Awards,
    CardList,
    ScoreCardFont,
    Board,
    Tutorial,
    CardBack,
    BonusFixed,
    // A game's level-dependent pictures, in load order.
    CardFaces,
    BonusLevel,
    ScoreCardPictures,
    Count
};

struct HovLoaderSlot {
    // Steps the loader counts (AdvanceLoadProgress once each).
    int steps = 0;
    // For a loader whose steps depend on the level: counts them when asked, in place
    // of `steps`.
    std::function<int()> count;
    // Empty: nothing to load; the steps are advanced all the same.
    std::function<bool()> load;
    // Frees what is still loaded: it may run more than once (the splash pictures go
    // when the splash is hidden and again at exit).
    std::function<void()> free;
};

class HovLoaders {
public:
    HovLoaders();

    HovLoaderSlot& operator[](HovLoader which) { return slots[static_cast<int>(which)]; }
    const HovLoaderSlot& operator[](HovLoader which) const {
        return slots[static_cast<int>(which)];
    }

    // The loading thread's loaders in order.
    static constexpr HovLoader kLoadOrder[] = {
        HovLoader::SplashLate, HovLoader::Player,   HovLoader::Profiles,      HovLoader::Levels,
        HovLoader::Awards,     HovLoader::CardList, HovLoader::ScoreCardFont, HovLoader::Board,
        HovLoader::Tutorial,   HovLoader::CardBack, HovLoader::BonusFixed,
    };
    // The level-dependent loaders of a game start, in order.
    static constexpr HovLoader kLevelOrder[] = {HovLoader::CardFaces, HovLoader::BonusLevel,
                                                HovLoader::ScoreCardPictures};
    // What the destructor frees, in order (the level parts only while a level is
    // active, each beside its class's fixed part).
    static constexpr HovLoader kFreeOrder[] = {
        HovLoader::CardBack,   HovLoader::CardFaces,     HovLoader::BonusFixed,
        HovLoader::BonusLevel, HovLoader::ScoreCardFont, HovLoader::ScoreCardPictures,
        HovLoader::CardList,   HovLoader::Player,        HovLoader::Board,
        HovLoader::Levels,     HovLoader::Tutorial,      HovLoader::Awards,
        HovLoader::SplashLate, HovLoader::Profiles,
    };

    // The steps of one loader, and of a list of loaders.
    int StepsOf(HovLoader which) const;
    int CountSteps(const HovLoader* first, const HovLoader* last) const;
    // Runs one loader: its load, or `advance` once per fixed step when it is empty.
    bool Run(HovLoader which, const std::function<void()>& advance) const;
    void Free(HovLoader which) const;
    // Runs the loaders of the list in order while `aborted` answers false; a loader
    // that fails calls `failed` (which raises the abort) and the rest are skipped.
    void RunInOrder(const HovLoader* first, const HovLoader* last,
                    const std::function<bool()>& aborted, const std::function<void()>& failed,
                    const std::function<void()>& advance) const;

private:
    HovLoaderSlot slots[static_cast<int>(HovLoader::Count)];
};
