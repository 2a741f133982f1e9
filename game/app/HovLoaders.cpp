/*
 * Keeps the progress arithmetic of resource loading and calls each slot's functions. The
 * constructor sets fixed step counts, so a total can be taken before any slot is filled.
 * RunInOrder walks a list through Run, and the caller's callbacks alone carry progress and the
 * abort state.
 */
#include "game/app/HovLoaders.h"

HovLoaders::HovLoaders() {
    // The steps each class counts: card back 1, fixed bonus cards 11, score-card
    // font 1, levels 21, splash 1, awards 20, card list 1, seats 42, board 5, tips 2,
    // the profile slots 1. A game's level pictures count once their owners fill them.
    (*this)[HovLoader::CardBack].steps = 1;
    (*this)[HovLoader::BonusFixed].steps = 11;
    (*this)[HovLoader::ScoreCardFont].steps = 1;
    (*this)[HovLoader::Levels].steps = 21;
    (*this)[HovLoader::SplashLate].steps = 1;
    (*this)[HovLoader::Awards].steps = 20;
    (*this)[HovLoader::CardList].steps = 1;
    (*this)[HovLoader::Player].steps = 42;
    (*this)[HovLoader::Board].steps = 5;
    (*this)[HovLoader::Tutorial].steps = 2;
    (*this)[HovLoader::Profiles].steps = 1;
}

int HovLoaders::StepsOf(HovLoader which) const {
    const HovLoaderSlot& slot = (*this)[which];
    // A count function wins over the fixed number, even when it answers 0.
    return slot.count ? slot.count() : slot.steps;
}

int HovLoaders::CountSteps(const HovLoader* first, const HovLoader* last) const {
    int total = 0;
    for (const HovLoader* which = first; which != last; ++which)
        total += StepsOf(*which);
    return total;
}

bool HovLoaders::Run(HovLoader which, const std::function<void()>& advance) const {
    const HovLoaderSlot& slot = (*this)[which];
    // A filled slot has to advance its own steps, since `advance` is not called for it here.
    if (slot.load)
        return slot.load();
    // An empty Board slot calls `advance` five times and still reports success.
    for (int i = 0, steps = StepsOf(which); i < steps; ++i)
        advance();
    return true;
}

void HovLoaders::Free(HovLoader which) const {
    const HovLoaderSlot& slot = (*this)[which];
    if (slot.free)
        slot.free();
}

void HovLoaders::RunInOrder(const HovLoader* first, const HovLoader* last,
                            const std::function<bool()>& aborted,
                            const std::function<void()>& failed,
                            const std::function<void()>& advance) const {
    for (const HovLoader* which = first; which != last; ++which) {
        if (aborted())
            return;
        // A failure does not leave the loop by itself: unless `failed` makes `aborted` answer
        // true, the next loader still runs.
        if (!Run(*which, advance))
            failed();
    }
}
