// Level files come from archives and disk and may be damaged or hand-edited: reading
// one must never crash or leave the level outside the data model, and a file the
// reader accepts must keep every limit the game relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/logic/BadLines.h"
#include "game/logic/HovLevel.h"
#include "tests/fuzz/FuzzDataFile.h"
#include "tests/game/logic/FakeGameHost.h"

namespace {

// No category needs itself through any chain.
bool Acyclic(const HovLevel& level, int c, int depth) {
    const int n = level.GetCategoryCount();
    if (depth > n)
        return false;
    for (int k = 0; k < n; ++k) {
        if (level.GetCategoryRelation(c * n + k) != 0 && !Acyclic(level, k, depth + 1))
            return false;
    }
    return true;
}

void CheckAccepted(const HovLevel& level) {
    const int n = level.GetCategoryCount();
    if (n == 0)
        return;
    if (level.GetPlaysPerTurn() < 1 || level.GetScoreTarget() < 1 || level.GetGameMode() < 0 ||
        level.GetGameMode() > 2 || level.GetProjectCount() < 0 || level.GetProjectCount() > 4 ||
        level.GetKind7BonusValue() < 0 || level.GetKind7BonusValue() > 1)
        std::abort();
    long long cards = 0;
    for (int c = 0; c < n; ++c) {
        int s = level.GetSetSize(c);
        int k = level.GetCategoryCards(c);
        int need = s > 0 ? s : k;
        if (need < 2 || need > 4 || (s > 0 && k != 1))
            std::abort();
        if (level.GetCategoryEffect(c) < 0 || level.GetCategoryEffect(c) > 9)
            std::abort();
        const std::string& name = level.GetCardImageName(c);
        if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST"
                                                   "UVWXYZ0123456789_-") != std::string::npos)
            std::abort();
        if (!Acyclic(level, c, 0))
            std::abort();
        cards +=
            static_cast<long long>(level.GetCopiesPerDeck(c) + level.GetCopiesPerDeck(n + c)) * k;
    }
    if (cards < 4LL * level.GetHandSize() + 4 || cards > 457)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TamoTest::FakePictureHost host;
    HovLevel level(0);
    bool good = false;
    {
        TamoFuzz::FuzzDataFile file(data, size);
        good = HovLevel::ParseLevelFile(&host, file.handle, &level, "level1.txt");
    }
    // A false result always showed why, a true one never did; a damaged file shows a
    // few lines and one box for the rest.
    if (good != host.boxes.empty() || host.boxes.size() > HovBadLines::kShownLines + 1)
        std::abort();
    if (level.GetCategoryCount() < 0 || level.GetCategoryCount() > HovLevel::kMaxCategories)
        std::abort();
    if (good && level.GetName().empty())
        std::abort();
    if (good)
        CheckAccepted(level);
    return 0;
}
