#include "game/logic/HovLevel.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/PakInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/BadLines.h"
#include "game/logic/BonusKinds.h"
#include "game/logic/GameModes.h"
#include "game/logic/HovGameHost.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovSounds.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"

namespace {

// The class's resources.
HovLevel* gLevels[HovLevel::kLevelCount] = {};
Tamo::MemoryImage* gTabImages[HovLevel::kLevelCount] = {};
Tamo::MemoryImage* gLockedImage = nullptr;
// Each tab picture with the open tab's constant tint already applied: drawn plainly
// it gives what the tinted draw of the picture gives, for a fraction of the cost, as
// a glowing tab repaints many times a second.
std::unique_ptr<Tamo::MemoryImage> gTintedTabImages[HovLevel::kLevelCount];
constexpr int kTabTint = 245;
// The resting frame's alpha: kGlowFaintest at no glow, kGlowBrightest at full glow.
constexpr int kGlowFaintest = 64;
constexpr int kGlowBrightest = kGlowFaintest + 176;
// Where the frame shows through each of those pictures and the locked one: a pulse
// shows only there and on the frame around the picture, as rounded corners let the
// frame through only near the edges. Set with the pictures.
HovLevel::SeeThrough gTintedSeeThrough[HovLevel::kLevelCount];
HovLevel::SeeThrough gLockedSeeThrough;

std::unique_ptr<Tamo::MemoryImage> TintedCopy(Tamo::MemoryImage& picture) {
    if (!picture.HasPalette() && !picture.HasBits())
        return nullptr;
    auto copy = std::make_unique<Tamo::MemoryImage>();
    copy->SetSize(picture.Width(), picture.Height());
    uint32_t* words = copy->PixelData();
    const size_t n = static_cast<size_t>(picture.Width()) * picture.Height();
    // As the tinting draw scales each channel of the source: (tint * c) >> 8.
    for (size_t i = 0; i < n; ++i) {
        const uint32_t w = picture.SourceWord(i);
        uint32_t out = w & 0xFF000000u;
        for (int shift : {0, 8, 16})
            out |= ((kTabTint * ((w >> shift) & 0xFF)) >> 8) << shift;
        words[i] = out;
    }
    copy->MarkPixelsChanged();
    return copy;
}
int gTabWidth = 0;
int gTabHeight = 0;

const std::string kEmpty;

Tamo::MemoryImage* TintedTabImage(int index) {
    return index >= 0 && index < HovLevel::kLevelCount ? gTintedTabImages[index].get() : nullptr;
}

bool InCategory(int c) {
    return c >= 0 && c < HovLevel::kMaxCategories;
}

// A decimal integer as the C library's atoi reads it (blanks, a sign, digits up to the
// first other character; none gives 0), held within int instead of overflowing.
int ReadDecimal(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text++ - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    value = negative ? -value : value;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

// Names formatted into picture paths: plain words only, so a file on disk cannot
// reach outside the data folders.
bool IsSafeName(const std::string& name) {
    if (name.empty())
        return false;
    for (char ch : name) {
        bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        bool digit = ch >= '0' && ch <= '9';
        if (!letter && !digit && ch != '_' && ch != '-')
            return false;
    }
    return true;
}

}  // namespace

// The reader of one level file and the limits checked over what it read. A limit on one
// value is checked on the line that sets it; a limit over several keys after the file,
// reported on the last line that set the rule's first key (0 when no line did).
struct HovLevelReader {
    HovPictureHost* host;
    HovLevel& level;
    const std::string& fileName;
    HovBadLines badLines{[this](const std::string& message) {
                             if (host != nullptr)
                                 host->ShowGameErrorBox(message);
                         },
                         fileName, HovTexts::kBadLine};
    bool result = true;
    int lineNumber = 0;
    // The last line that set each key; 0: none did.
    int keyLine[HovLevel::kKeyCount] = {};
    // The category count the list lines were applied with; 0: none was (with no
    // categories a list line changes nothing).
    int listsCount = 0;
    // Keys with a line refused for its value: the limits over several keys that read
    // them are not asked again, so one fault gives one message.
    bool refused[HovLevel::kKeyCount] = {};

    int& LineOf(int key) { return keyLine[key - HovLevel::kFirstKey]; }

    void Error(int line) {
        badLines.Report(line);
        result = false;
    }

    static bool IsListKey(int key) {
        return key >= HovTexts::kCardImageNamesKey && key <= HovTexts::kScoreCardPlacesKey;
    }

    // The single int keys' limits: false when the value breaks them.
    static bool IntAllowed(int key, int value) {
        switch (key) {
            case HovTexts::kCapacityKey:  // the star pips of the levels page
                return value >= 0 && value <= 4;
            case HovTexts::kCategoryCountKey:  // every per-category table holds 6
                return value >= 0 && value <= HovLevel::kMaxCategories;
            case HovTexts::kKind7BonusValueKey:  // face index kind + value, texts + value
                return value == 0 || value == 1;
            case HovTexts::kPlaysPerTurnKey:  // with 0 the draw pile stops shrinking
                return value >= 1;
            case HovTexts::kGameModeKey:
                return value >= 0 && value < HovGameModes::kModeCount;
            case HovTexts::kProjectCountKey:  // layout and number words
                return value >= 0 && value <= 4;
            case HovTexts::kScoreTargetKey:  // the threat rating divides by it
                return value >= 1;
            case HovTexts::kSetTargetKey:
                return value >= 0 && value <= HovLevel::kMaxCategories;
            case HovTexts::kProgressBonusKey:
            case HovTexts::kDeck1SetRewardExtraKey:
                return value >= 0;
            default:
                // Counts, turn sizes and scores are unsigned where they are used.
                if (key >= HovTexts::kBonusCardsPerCategoryKey && key <= HovTexts::kSetBonusKey)
                    return value >= 0;
                return true;
        }
    }

    int* IntField(int key) {
        switch (key) {
            case HovTexts::kCapacityKey:
                return &level.Capacity;
            case HovTexts::kProgressBonusKey:
                return &level.ProgressBonus;
            case HovTexts::kCategoryCountKey:
                return &level.CategoryCount;
            case HovTexts::kBonusCardsPerCategoryKey:
                return &level.BonusCardsPerCategory;
            case HovTexts::kKind6BonusCountKey:
                return &level.Kind6BonusCount;
            case HovTexts::kKind7BonusCountKey:
                return &level.Kind7BonusCount;
            case HovTexts::kKind7BonusValueKey:
                return &level.Kind7BonusValue;
            case HovTexts::kKind9BonusCountKey:
                return &level.Kind9BonusCount;
            case HovTexts::kKind10BonusCountKey:
                return &level.Kind10BonusCount;
            case HovTexts::kKind11BonusCountKey:
                return &level.Kind11BonusCount;
            case HovTexts::kKind12BonusCountKey:
                return &level.Kind12BonusCount;
            case HovTexts::kKind13BonusCountKey:
                return &level.Kind13BonusCount;
            case HovTexts::kKind14BonusCountKey:
                return &level.Kind14BonusCount;
            case HovTexts::kBonusCardsPerPlayerKey:
                return &level.BonusCardsPerPlayer;
            case HovTexts::kHandSizeKey:
                return &level.HandSize;
            case HovTexts::kPlaysPerTurnKey:
                return &level.PlaysPerTurn;
            case HovTexts::kSecondPhaseCountKey:
                return &level.SecondPhaseCount;
            case HovTexts::kTurnParameterKey:
                return &level.TurnParameter;
            case HovTexts::kAllCategoriesBonusKey:
                return &level.AllCategoriesBonus;
            case HovTexts::kSetBonusKey:
                return &level.SetBonus;
            case HovTexts::kGameModeKey:
                return &level.GameMode;
            case HovTexts::kProjectCountKey:
                return &level.ProjectCount;
            case HovTexts::kScoreTargetKey:
                return &level.ScoreTarget;
            case HovTexts::kSetTargetKey:
                return &level.SetTarget;
            case HovTexts::kBonusProgressThresholdKey:
                return &level.BonusProgressThreshold;
            case HovTexts::kScoringProgressThresholdKey:
                return &level.ScoringProgressThreshold;
            case HovTexts::kOpponentProgressThresholdKey:
                return &level.OpponentProgressThreshold;
            case HovTexts::kOpponentProgressThreshold2Key:
                return &level.OpponentProgressThreshold2;
            case HovTexts::kComputerRiskScaleKey:
                return &level.ComputerRiskScale;
            case HovTexts::kDeck1SetRewardExtraKey:
                return &level.Deck1SetRewardExtra;
            default:
                return nullptr;
        }
    }

    std::string* StringList(int key) {
        switch (key) {
            case HovTexts::kCardImageNamesKey:
                return level.CardImageNames;
            case HovTexts::kScoreCardImageNamesKey:
                return level.ScoreCardImageNames;
            case HovTexts::kCategoryNamesKey:
                return level.CategoryNames;
            case HovTexts::kCategoryNames2Key:
                return level.CategoryNames2;
            case HovTexts::kCategoryNames3Key:
                return level.CategoryNames3;
            default:
                return nullptr;
        }
    }

    // Reads `count` ints of the value into `into`; false on a separator too few or too
    // many. Missing elements read as 0.
    static bool ReadIntList(const std::string& value, int* into, int count) {
        const std::string separator = GetString(HovTexts::kListSeparator);
        std::size_t at = 0;
        bool good = true;
        for (int i = 0; i < count; ++i) {
            into[i] = ReadDecimal(value.c_str() + at);
            std::size_t next = separator.empty() ? std::string::npos : value.find(separator, at);
            if (i == count - 1) {
                if (next != std::string::npos)
                    good = false;
            } else if (next == std::string::npos) {
                good = false;
                at = value.size();
            } else {
                at = next + 1;
            }
        }
        return good;
    }

    // Key 166: N groups of four; a group whose inner separator is missing keeps the
    // rest of its values.
    static bool ReadGroups(const std::string& value, int* into, int groups) {
        const std::string separator = GetString(HovTexts::kListSeparator);
        std::size_t at = 0;
        bool good = true;
        for (int g = 0; g < groups; ++g) {
            for (int j = 0; j < 4; ++j) {
                into[4 * g + j] = ReadDecimal(value.c_str() + at);
                std::size_t next =
                    separator.empty() ? std::string::npos : value.find(separator, at);
                if (g == groups - 1 && j == 3) {
                    if (next != std::string::npos)
                        good = false;
                } else if (next == std::string::npos) {
                    good = false;
                    at = value.size();
                    break;
                } else {
                    at = next + 1;
                }
            }
        }
        return good;
    }

    static bool ReadStringList(const std::string& value, std::string* into, int count) {
        const std::string separator = GetString(HovTexts::kListSeparator);
        std::size_t at = 0;
        bool good = true;
        std::string last;
        for (int i = 0; i < count; ++i) {
            if (at > value.size()) {
                into[i] = last;
                continue;
            }
            std::size_t next = separator.empty() ? std::string::npos : value.find(separator, at);
            if (i == count - 1) {
                if (next != std::string::npos)
                    good = false;
                into[i] = last = value.substr(at);
            } else if (next == std::string::npos) {
                good = false;
                into[i] = last = value.substr(at);
                at = value.size() + 1;
            } else {
                into[i] = last = value.substr(at, next - at);
                at = next + 1;
            }
        }
        return good;
    }

    // The key of a line: the lowest-numbered key text the line's key is a prefix of.
    static int FindKey(const std::string& key) {
        for (int n = HovLevel::kFirstKey; n <= HovLevel::kLastKey; ++n) {
            if (HovText::IsKeyPrefix(key, GetString(n)))
                return n;
        }
        return 0;
    }

    // Applies one line; false when it is bad (syntax or a limit on its values).
    bool ApplyLine(int key, const std::string& value) {
        const int n = level.CategoryCount;
        if (key == HovTexts::kNameKey) {
            level.Name = value;
            return true;
        }
        if (key == HovTexts::kDescriptionKey) {
            level.Description = value;
            return true;
        }
        if (key == HovTexts::kEndsOnConditionKey) {
            level.EndsOnConditionFlag = ReadDecimal(value.c_str()) != 0;
            return true;
        }
        if (int* field = IntField(key)) {
            int number = ReadDecimal(value.c_str());
            // Lists applied for one count cannot describe another: the deck-1 copies
            // and the relations are laid out by it.
            if (key == HovTexts::kCategoryCountKey && listsCount != 0 && number != listsCount)
                return false;
            if (!IntAllowed(key, number))
                return false;
            *field = number;
            return true;
        }
        // With no categories every list is accepted and changes nothing.
        if (n == 0)
            return true;
        listsCount = n;
        if (std::string* names = StringList(key)) {
            bool good = ReadStringList(value, names, n);
            if (key == HovTexts::kCardImageNamesKey) {
                for (int c = 0; c < n; ++c)
                    good = good && IsSafeName(names[c]);
            }
            return good;
        }
        switch (key) {
            case HovTexts::kCategoryEffectsKey: {
                bool good = ReadIntList(value, level.CategoryEffects, n);
                // The sparkle picture has ten colour rows.
                for (int c = 0; c < n; ++c)
                    good = good && level.CategoryEffects[c] >= 0 && level.CategoryEffects[c] <= 9;
                return good;
            }
            case HovTexts::kCardsPerCategoryKey: {
                bool good = ReadIntList(value, level.CardsPerCategory, n);
                level.DeckSize = 0;
                for (int c = 0; c < n; ++c)
                    level.DeckSize += level.CardsPerCategory[c];
                return good;
            }
            case HovTexts::kSetSizesKey:
                return ReadIntList(value, level.SetSizes, n) && NoneNegative(level.SetSizes, n);
            case HovTexts::kSetRewardsKey:
                return ReadIntList(value, level.SetRewards, n) && NoneNegative(level.SetRewards, n);
            case HovTexts::kCopiesPerDeckKey:
                return ReadIntList(value, level.CopiesPerDeck, 2 * n) &&
                       NoneNegative(level.CopiesPerDeck, 2 * n);
            case HovTexts::kCategoryRelationsKey:
                return ReadIntList(value, level.CategoryRelations, n * n) &&
                       RelationsAcyclic(level.CategoryRelations, n);
            case HovTexts::kScoreCardLayoutKey:
                return ReadIntList(value, level.ScoreCardLayout, 6 * n);
            case HovTexts::kScoreCardPlacesKey:
                return ReadGroups(value, level.ScoreCardPlaces, n);
            default:
                return false;
        }
    }

    static bool NoneNegative(const int* values, int count) {
        for (int i = 0; i < count; ++i) {
            if (values[i] < 0)
                return false;
        }
        return true;
    }

    // No category needs itself, through any chain of others.
    static bool RelationsAcyclic(const int* relations, int n) {
        int state[HovLevel::kMaxCategories] = {};  // 0 new, 1 on the walk, 2 done
        struct Walk {
            const int* relations;
            int n;
            int* state;
            bool Visit(int c) {
                if (state[c] != 0)
                    return state[c] == 2;
                state[c] = 1;
                for (int k = 0; k < n; ++k) {
                    if (relations[c * n + k] != 0 && !Visit(k))
                        return false;
                }
                state[c] = 2;
                return true;
            }
        } walk{relations, n, state};
        for (int c = 0; c < n; ++c) {
            if (!walk.Visit(c))
                return false;
        }
        return true;
    }

    void ReadLines(Tamo::ArchiveFileHandle* file) {
        std::string line;
        while (HovText::ReadDataLine(file, lineNumber, line)) {
            if (line.empty())
                continue;
            std::string keyText;
            std::string value;
            if (!HovText::SplitDataLine(line, keyText, value)) {
                Error(lineNumber);
                continue;
            }
            int key = FindKey(keyText);
            if (key == 0) {
                Error(lineNumber);
                continue;
            }
            LineOf(key) = lineNumber;
            if (!ApplyLine(key, value)) {
                refused[key - HovLevel::kFirstKey] = true;
                Error(lineNumber);
            }
        }
    }

    // The limits over several keys, and the single-value limits whose key no line set.
    // A level without categories is never dealt (its tab shows open and does not
    // react), so none of the game's limits applies to it.
    bool Clean(std::initializer_list<int> keys) const {
        for (int key : keys) {
            if (refused[key - HovLevel::kFirstKey])
                return false;
        }
        return true;
    }

    void CheckLevel() {
        // A file without these (an empty one, say) would give a nameless tab that holds
        // no progress, which moves a new player on to the next level.
        if (LineOf(HovTexts::kCategoryCountKey) == 0 || level.Name.empty())
            Error(0);
        const int n = level.CategoryCount;
        if (n == 0)
            return;
        for (int key = HovTexts::kCapacityKey; key <= HovTexts::kDeck1SetRewardExtraKey; ++key) {
            int* field = IntField(key);
            if (field != nullptr && LineOf(key) == 0 && !IntAllowed(key, *field))
                Error(0);
        }
        // The picture names are formatted into paths: a level without them has no faces
        // (a line read before the count set none).
        bool namesSet = true;
        for (int c = 0; c < n; ++c)
            namesSet = namesSet && IsSafeName(level.CardImageNames[c]);
        if (!namesSet && Clean({HovTexts::kCardImageNamesKey}))
            Error(LineOf(HovTexts::kCardImageNamesKey));
        {
            // Rows and the payout hold 4 cards, the search assumes 2; a set of 1 makes a
            // project that is never complete. Sets are of one card: the search counts
            // equal indexes.
            bool needs = true;
            bool oneCardSets = true;
            long long cards = 0;
            for (int c = 0; c < n; ++c) {
                int s = level.SetSizes[c];
                int k = level.CardsPerCategory[c];
                int need = s > 0 ? s : k;
                needs = needs && need >= 2 && need <= 4;
                oneCardSets = oneCardSets && (s <= 0 || k == 1);
                cards += static_cast<long long>(level.CopiesPerDeck[c]) * k +
                         static_cast<long long>(level.CopiesPerDeck[n + c]) * k;
            }
            const bool setsClean = Clean({HovTexts::kCardsPerCategoryKey, HovTexts::kSetSizesKey});
            if (!needs && setsClean)
                Error(LineOf(HovTexts::kSetSizesKey));
            if (!oneCardSets && setsClean)
                Error(LineOf(HovTexts::kSetSizesKey));
            // The deal takes four hands and the first refill four cards; the search's
            // multiset holds 459 = a hand and two more.
            if ((cards < 4LL * level.HandSize + 4 || cards > 457) &&
                Clean({HovTexts::kHandSizeKey, HovTexts::kCardsPerCategoryKey,
                       HovTexts::kCopiesPerDeckKey}))
                Error(LineOf(HovTexts::kCopiesPerDeckKey));
        }
        // The bonus deal, when bonus cards come into play at some progress.
        if (level.BonusProgressThreshold >= 0 && level.BonusProgressThreshold <= level.Capacity) {
            long long stack = static_cast<long long>(n) * level.BonusCardsPerCategory +
                              level.Kind6BonusCount + level.Kind7BonusCount +
                              level.Kind9BonusCount + level.Kind10BonusCount +
                              level.Kind11BonusCount + level.Kind12BonusCount +
                              level.Kind13BonusCount + level.Kind14BonusCount;
            if (stack < 4LL * level.BonusCardsPerPlayer &&
                Clean({HovTexts::kCapacityKey, HovTexts::kBonusCardsPerCategoryKey,
                       HovTexts::kKind6BonusCountKey, HovTexts::kKind7BonusCountKey,
                       HovTexts::kKind9BonusCountKey, HovTexts::kKind10BonusCountKey,
                       HovTexts::kKind11BonusCountKey, HovTexts::kKind12BonusCountKey,
                       HovTexts::kKind13BonusCountKey, HovTexts::kKind14BonusCountKey,
                       HovTexts::kBonusCardsPerPlayerKey, HovTexts::kBonusProgressThresholdKey}))
                Error(LineOf(HovTexts::kBonusCardsPerCategoryKey));
        }
        // Kinds that the mode never resolves would stick on the event stack.
        const int counts[] = {level.Kind6BonusCount,  level.Kind7BonusCount,
                              level.Kind9BonusCount,  level.Kind10BonusCount,
                              level.Kind11BonusCount, level.Kind12BonusCount,
                              level.Kind13BonusCount, level.Kind14BonusCount};
        const int kinds[] = {HovBonusKinds::kSeedCatalogue, HovBonusKinds::kBorrow,
                             HovBonusKinds::kExtraPick,     HovBonusKinds::kRainDelay,
                             HovBonusKinds::kAphids,        HovBonusKinds::kExtraPlanting,
                             HovBonusKinds::kCutting,       HovBonusKinds::kFrost};
        bool kindsFit = true;
        for (int i = 0; i < 8; ++i) {
            if (counts[i] != 0 && !KindInMode(kinds[i], level.GameMode))
                kindsFit = false;
        }
        if (!kindsFit && Clean({HovTexts::kKind6BonusCountKey, HovTexts::kKind7BonusCountKey,
                                HovTexts::kKind9BonusCountKey, HovTexts::kKind10BonusCountKey,
                                HovTexts::kKind11BonusCountKey, HovTexts::kKind12BonusCountKey,
                                HovTexts::kKind13BonusCountKey, HovTexts::kKind14BonusCountKey,
                                HovTexts::kGameModeKey}))
            Error(LineOf(HovTexts::kGameModeKey));
    }

    static bool KindInMode(int kind, int mode) {
        switch (mode) {
            case HovGameModes::kPlainTable:
                return kind == HovBonusKinds::kSeedCatalogue || kind == HovBonusKinds::kBorrow ||
                       kind == HovBonusKinds::kExtraPick || kind == HovBonusKinds::kRainDelay ||
                       kind == HovBonusKinds::kAphids;
            case HovGameModes::kMarketStall:
                return kind == HovBonusKinds::kExtraPick;
            case HovGameModes::kShowBeds:
                return kind >= HovBonusKinds::kExtraPick && kind <= HovBonusKinds::kFrost;
            default:
                return false;
        }
    }
};

HovLevel::HovLevel(int index, HovGameHost* host) : Host(host), Index(index) {}

// ---- Class resources ----

bool HovLevel::LoadLevels(HovGameHost* host) {
    bool result = true;
    for (int i = 0; i < kLevelCount; ++i) {
        // The table owns the levels until FreeLevels hands them to the deletion.
        gLevels[i] = new HovLevel(i, host);
    }
    for (int i = 0; i < kLevelCount; ++i) {
        std::string name =
            FormatText(HovTexts::kLevelFileFormat, GetString(HovTexts::kLevelsFolder), i + 1);
        Tamo::ArchiveFileHandle* file =
            Tamo::gPakInterface->Open(name, GetString(HovTexts::kOpenMode));
        if (file == nullptr) {
            host->ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, name));
            result = false;
        } else {
            if (!ParseLevelFile(host, file, gLevels[i], name))
                result = false;
            Tamo::gPakInterface->Close(file);
        }
        host->AdvanceLoadProgress();
    }
    return result;
}

void HovLevel::FreeLevels() {
    for (HovLevel*& level : gLevels) {
        if (level == nullptr)
            continue;
        if (gActiveLevel == level)
            gActiveLevel = nullptr;
        if (level->Host != nullptr)
            level->Host->DeleteLater(level);
        else
            delete level;
        level = nullptr;
    }
}

bool HovLevel::LoadImages(HovPictureHost& host) {
    bool result = true;
    auto load = [&](const std::string& name, Tamo::MemoryImage*& into) {
        into = host.LoadGameImage(name, true, true);
        if (into == nullptr) {
            host.ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, name));
            result = false;
        }
        host.AdvanceLoadProgress();
    };
    for (int i = 0; i < kLevelCount; ++i) {
        load(FormatText(HovTexts::kTabPictureFormat, GetString(HovTexts::kLevelsFolder), i + 1),
             gTabImages[i]);
        gTintedTabImages[i] = gTabImages[i] != nullptr ? TintedCopy(*gTabImages[i]) : nullptr;
    }
    load(FormatText(HovTexts::kLockedPicture, GetString(HovTexts::kLevelsFolder)), gLockedImage);
    if (gLockedImage != nullptr) {
        gTabWidth = gLockedImage->Width();
        gTabHeight = gLockedImage->Height();
    }
    gLockedSeeThrough = FindSeeThrough(gLockedImage);
    for (int i = 0; i < kLevelCount; ++i)
        gTintedSeeThrough[i] = FindSeeThrough(gTintedTabImages[i].get());
    return result;
}

void HovLevel::FreeImages() {
    for (Tamo::MemoryImage*& image : gTabImages) {
        delete image;
        image = nullptr;
    }
    for (auto& tinted : gTintedTabImages)
        tinted.reset();
    delete gLockedImage;
    gLockedImage = nullptr;
    gLockedSeeThrough = {};
    for (SeeThrough& each : gTintedSeeThrough)
        each = {};
}

bool HovLevel::ParseLevelFile(HovPictureHost* host, Tamo::ArchiveFileHandle* file, HovLevel* level,
                              const std::string& fileName) {
    HovLevelReader reader{host, *level, fileName};
    reader.ReadLines(file);
    reader.CheckLevel();
    reader.badLines.Finish();
    return reader.result;
}

HovLevel* HovLevel::GetLevel(int index) {
    return index >= 0 && index < kLevelCount ? gLevels[index] : nullptr;
}

Tamo::Image* HovLevel::GetTabImage(int index) {
    return index >= 0 && index < kLevelCount ? gTabImages[index] : nullptr;
}

Tamo::Image* HovLevel::GetTintedTabImage(int index) {
    return TintedTabImage(index);
}

Tamo::Image* HovLevel::GetLockedImage() {
    return gLockedImage;
}

int HovLevel::GetTabWidth() {
    return gTabWidth;
}

int HovLevel::GetTabHeight() {
    return gTabHeight;
}

// ---- One level ----

int HovLevel::GetCategoryCards(int c) const {
    assert(InCategory(c));
    return InCategory(c) ? CardsPerCategory[c] : 0;
}

int HovLevel::GetSetSize(int c) const {
    assert(InCategory(c));
    return InCategory(c) ? SetSizes[c] : 0;
}

int HovLevel::GetSetReward(int c, int deck) const {
    assert(InCategory(c));
    if (!InCategory(c))
        return 0;
    return SetRewards[c] + (deck == 1 ? Deck1SetRewardExtra : 0);
}

int HovLevel::GetCopiesPerDeck(int i) const {
    assert(i >= 0 && i < 2 * kMaxCategories);
    return i >= 0 && i < 2 * kMaxCategories ? CopiesPerDeck[i] : 0;
}

int HovLevel::GetCategoryRelation(int i) const {
    assert(i >= 0 && i < kMaxCategories * kMaxCategories);
    return i >= 0 && i < kMaxCategories * kMaxCategories ? CategoryRelations[i] : 0;
}

const std::string& HovLevel::GetCardImageName(int c) const {
    return InCategory(c) ? CardImageNames[c] : kEmpty;
}

const std::string& HovLevel::GetScoreCardImageName(int c) const {
    return InCategory(c) ? ScoreCardImageNames[c] : kEmpty;
}

const std::string& HovLevel::GetCategoryName(int c) const {
    return InCategory(c) ? CategoryNames[c] : kEmpty;
}

const std::string& HovLevel::GetCategoryName2(int c) const {
    return InCategory(c) ? CategoryNames2[c] : kEmpty;
}

const std::string& HovLevel::GetCategoryName3(int c) const {
    return InCategory(c) ? CategoryNames3[c] : kEmpty;
}

int HovLevel::GetCategoryEffect(int c) const {
    assert(InCategory(c));
    return InCategory(c) ? CategoryEffects[c] : 0;
}

const int* HovLevel::GetScoreCardPlaces(int c) const {
    assert(InCategory(c));
    return ScoreCardPlaces + 4 * (InCategory(c) ? c : 0);
}

// ---- The tab ----

void HovLevel::SetTabIndex(int n) {
    TabIndex = n;
    SetDisabled(n == -1);
    mouseVisible = n != -1;
    Hovered = false;
    Lift = 0;
    // Laid out anew (shown, hidden, opened): the next update repaints the whole tab.
    LastLook.reset();
}

void HovLevel::MouseEntered() {
    if (TabIndex == -1)
        return;
    wantsHandCursor = true;
    Hovered = true;
}

void HovLevel::MouseLeft() {
    if (TabIndex == -1)
        return;
    wantsHandCursor = false;
    ApplyCursor(false);
    Hovered = false;
}

void HovLevel::MousePressedButton(int, int, int, int) {
    if (TabIndex == -1 || Host == nullptr)
        return;
    Host->PlayGameSound(HovSounds::kClick);
    Host->StartGame(this);
}

void HovLevel::Update() {
    if ((Host != nullptr && !Host->IsAppActive()) || PauseCounter > 0)
        return;
    Tamo::WidgetManager* widgets = Manager();
    if (widgets != nullptr && (widgets->updateCount & 1) != 0) {
        if (Hovered && Lift > -kMaxLift)
            --Lift;
        else if (!Hovered && Lift < 0)
            ++Lift;
    }
    Widget::Update();
    // Draw keeps to the frame around the tab picture's size, lifted: a repaint of
    // another tab's frame leaves this one out.
    drawingReach = Tamo::Insets(kFrame, kFrame + kMaxLift, kFrame + gTabWidth - width,
                                kFrame + gTabHeight - height);
    // Every update repaints the tab: the glow moves its frame's colour a little at
    // each, and the frame shows each step as it comes.
    const Look look = CurrentLook();
    const int w = gTabWidth;
    const int h = gTabHeight;
    // Where at most the frame's colour changed, on a picture opaque but for its
    // edges, the four strips around the picture's opaque part (the picture is
    // drawn at 1, 1 + lift) are repainted.
    const auto [inset, inside] = ShownPicture().second;
    const bool onlyFrame = LastLook && look == *LastLook;
    LastLook = look;
    if (onlyFrame && inset >= 0) {
        const int y = look.lift;
        const int top = kFrame + 1 + inset;     // rows -kFrame .. inset
        const int bottom = kFrame - 1 + inset;  // rows h + 1 - inset .. h + kFrame - 1
        InvalidateArea(Tamo::Rect(-kFrame, -kFrame + y, w + 2 * kFrame, top));
        InvalidateArea(Tamo::Rect(-kFrame, h + 1 - inset + y, w + 2 * kFrame, bottom));
        InvalidateArea(Tamo::Rect(-kFrame, 1 + inset + y, top, h - 2 * inset));
        InvalidateArea(Tamo::Rect(w + 1 - inset, 1 + inset + y, bottom, h - 2 * inset));
        if (inside.width > 0 && inside.height > 0)
            InvalidateArea(Tamo::Rect(1 + inside.x, 1 + inside.y + y, inside.width, inside.height));
        return;
    }
    // Else the tab and its frame, which reaches past the tab's rectangle (kFrame on
    // each side, and up by the highest lift): that much is repainted, not the
    // screen around it.
    InvalidateArea(
        Tamo::Rect(-kFrame, -kFrame - kMaxLift, w + 2 * kFrame, h + 2 * kFrame + kMaxLift));
}

Tamo::Color HovLevel::FrameColor() const {
    Tamo::Color frame(235, 240, 31, 255);
    if (!Hovered)
        frame.alpha = LevelTabPulse * (kGlowBrightest - kGlowFaintest) / 255 + kGlowFaintest;
    if (TabIndex == -1)
        frame = Tamo::Color(197, 197, 197, frame.alpha);
    return frame;
}

HovLevel::Look HovLevel::CurrentLook() const {
    return Look{Lift, Hovered, ShownPicture().first};
}

std::pair<const Tamo::Image*, HovLevel::SeeThrough> HovLevel::ShownPicture() const {
    if (IsLocked())
        return {gLockedImage, gLockedSeeThrough};
    if (Tamo::MemoryImage* tinted = TintedTabImage(Index))
        return {tinted,
                Index >= 0 && Index < kLevelCount ? gTintedSeeThrough[Index] : SeeThrough{}};
    return {GetTabImage(Index), {}};
}

HovLevel::SeeThrough HovLevel::FindSeeThrough(const Tamo::MemoryImage* picture) {
    const int width = gTabWidth, height = gTabHeight;
    if (picture == nullptr || picture->Width() != width || picture->Height() != height ||
        (!picture->HasPalette() && !picture->HasBits()))
        return {};
    const auto opaque = [&](int x, int y) {
        return (picture->SourceWord(static_cast<size_t>(y) * static_cast<size_t>(width) +
                                    static_cast<size_t>(x)) >>
                24) == 255;
    };
    // As Update repaints: the strips, and the whole tab with the lift.
    const auto strips = [&](int inset) {
        return static_cast<long>(width + 2 * kFrame) * (2 * kFrame + 2 * inset) +
               static_cast<long>(2 * kFrame + 2 * inset) * (height - 2 * inset);
    };
    SeeThrough best;
    long fewest = static_cast<long>(width + 2 * kFrame) * (height + 2 * kFrame + kMaxLift);
    for (int inset = 0; inset <= kMostOpaqueInset && 2 * inset < std::min(width, height); ++inset) {
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = inset; y < height - inset; ++y)
            for (int x = inset; x < width - inset; ++x)
                if (!opaque(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        const Tamo::Rect inside =
            right < 0 ? Tamo::Rect() : Tamo::Rect(left, top, right - left + 1, bottom - top + 1);
        const long pixels = strips(inset) + static_cast<long>(inside.width) * inside.height;
        if (pixels < fewest) {
            fewest = pixels;
            best = SeeThrough{inset, inside};
        }
        // Further in the strips only grow.
        if (right < 0)
            break;
    }
    return best;
}

void HovLevel::Draw(Tamo::Graphics& g) {
    const int w = gTabWidth;
    const int h = gTabHeight;
    const int y = Lift;
    g.SetClipRect(-kFrame, -kFrame + y, w + 2 * kFrame, h + 2 * kFrame);
    g.SetColor(FrameColor());
    g.FillRect(3, -3 + y, w - 6, 4);
    g.FillRect(2, 1 + y, w - 4, 2);
    g.FillRect(3, h - 1 + y, w - 6, 4);
    g.FillRect(2, h - 3 + y, w - 4, 2);
    g.FillRect(-3, 3 + y, w + 6, h - 6);
    // The corners: per row from the top bar down to the body, the part left of the
    // bars (and its mirror images), so nothing is covered twice at partial alpha.
    struct CornerRow {
        int row;
        int from;
        int to;
    };
    constexpr CornerRow kCorner[] = {{-2, 0, 2}, {-1, -1, 2}, {0, -2, 2}, {1, -3, 1}, {2, -3, 1}};
    for (const CornerRow& c : kCorner) {
        g.DrawLine(c.from, c.row + y, c.to, c.row + y);
        g.DrawLine(w - 1 - c.to, c.row + y, w - 1 - c.from, c.row + y);
        g.DrawLine(c.from, h - 1 - c.row + y, c.to, h - 1 - c.row + y);
        g.DrawLine(w - 1 - c.to, h - 1 - c.row + y, w - 1 - c.from, h - 1 - c.row + y);
    }
    Tamo::Image* tab = GetTabImage(Index);
    if (IsLocked()) {
        if (gLockedImage != nullptr)
            g.DrawImage(gLockedImage, 1, 1 + y);
    } else if (Tamo::MemoryImage* tinted = TintedTabImage(Index)) {
        g.DrawImage(tinted, 1, 1 + y);
    } else if (tab != nullptr) {
        g.SetTintImages(true);
        g.SetColor(Tamo::Color(kTabTint, kTabTint, kTabTint));
        g.DrawImage(tab, 1, 1 + y);
        g.SetTintImages(false);
    }
    if (Hovered && tab != nullptr) {
        g.SetTintImages(true);
        g.SetDrawMode(Tamo::DRAWMODE_ADDITIVE);
        g.SetColor(Tamo::Color(30, 30, 30));
        g.DrawImage(tab, 1, 1 + y);
        g.SetDrawMode(Tamo::DRAWMODE_NORMAL);
        g.SetTintImages(false);
    }
}
