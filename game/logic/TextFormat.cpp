/*
 * Fills printf-style texts with values held as strings or ints, checking each conversion before it
 * can reach snprintf, so a bad text is refused instead of reading a value of the wrong type. One
 * parser serves both the formatter and the check of a text against the table of kinds, so the two
 * accept the same conversions. A call by text number first has its argument kinds compared with
 * that table; a mismatch is recorded and logged, and formatting goes on unless the assert stops
 * the program. A refused format comes back unexpanded. The records sit behind one lock.
 */
#include "game/logic/TextFormat.h"

#include <cassert>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <set>
#include <string_view>

#include "framework/util/StringHelpers.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"

namespace {

// One conversion of a format: where it starts and ends, and its letter.
struct Conversion {
    // Index of the '%'. In "a%5d" start is 1 and end is 4, and that slice is what snprintf gets.
    std::size_t start = 0;
    std::size_t end = 0;  // one past the letter
    char letter = 0;
};

// Reads the conversion that starts at format[i] == '%'. False when it is not one of
// the allowed forms.
bool ReadConversion(const std::string& format, std::size_t i, Conversion& conversion) {
    conversion.start = i++;
    // Flags may repeat and come in any order. A leading '0' is taken here, so it does not count
    // towards the three width digits and "%0999d" passes.
    while (i < format.size() && std::string_view("-+ 0#").find(format[i]) != std::string::npos)
        ++i;
    // Reads a run of digits, possibly empty, and answers whether it is at most three long; the
    // fixed number buffer in TryFormatText relies on that limit. A '*' is no digit, so it ends up
    // as the letter and is refused.
    auto digits = [&] {
        std::size_t first = i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9')
            ++i;
        return i - first <= 3;
    };
    if (!digits())
        return false;
    if (i < format.size() && format[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    // A text that ends inside a conversion, such as "50%", has no letter and is refused.
    if (i >= format.size())
        return false;
    conversion.letter = format[i];
    conversion.end = i + 1;
    // Only the plain "%%" passes. "%5%" is refused, because the formatter writes a single '%' and
    // would ignore the width.
    if (conversion.letter == '%')
        return conversion.end == conversion.start + 2;
    // Length modifiers fail here too: "%ld" gives the letter 'l'. What passes takes either an
    // int-sized value or a string, the two kinds an argument can hold.
    return std::string_view("diuxXcs").find(conversion.letter) != std::string_view::npos;
}

// Meant for letters ReadConversion has accepted: all of them but 's' take an int, 'c' included.
char KindOf(char letter) {
    return letter == 's' ? 's' : 'i';
}

// Per text number, the kinds its callers pass.
struct Signature {
    // One character per argument in call order, so the length is also the argument count.
    const char* kinds;
    int first;
    int last = 0;  // the end of a run of texts that take the same kinds; 0: the first alone
};

// Every text the game formats, with the kinds of the values it passes (s a string,
// i a number); the content lint checks the texts against this table.
constexpr Signature kSignatures[] = {
    {"s", HovTexts::kTipFullStop},
    {"ss", HovTexts::kPathFormat},
    {"s", HovTexts::kFileLoadFailed, HovTexts::kFontLoadFailed},
    {"is", HovTexts::kBadLine},
    {"iiiii", HovTexts::kVersionFormat},
    {"s", HovTexts::kWindowTitleFormat},
    {"si", HovTexts::kProfileFileFormat, HovTexts::kDamagedProfileFormat},
    {"iis", HovTexts::kEntryFilledTwice, HovTexts::kPastTheTable},
    {"iiis", HovTexts::kWrongEntry},
    {"sisii", HovTexts::kCardFaceFormat},
    {"sis", HovTexts::kBonusFaceFormat},
    {"s", HovTexts::kBackdropFormat},
    {"s", HovTexts::kVersionLine},
    {"si", HovTexts::kLevelFileFormat, HovTexts::kLevelsPageFormat},
    {"s", HovTexts::kLockedPicture},
    {"si", HovTexts::kTabPictureFormat},
    {"si", HovTexts::kAwardsPageFormat},
    {"s", HovTexts::kStarPicture, HovTexts::kOpenPipPicture},
    {"si", HovTexts::kMedalFormat, HovTexts::kBalloonFormat},
    {"si", HovTexts::kCreditsPageFormat},
    {"ss", HovTexts::kTipPictureFormat},
    {"si", HovTexts::kTipFileFormat},
    {"is", HovTexts::kTipNotClosed},
    {"si", HovTexts::kScoreCardFormat, HovTexts::kFullScoreCardFormat},
    {"i", HovTexts::kCounterFormat, HovTexts::kLabelFormat},
    {"si", HovTexts::kPortraitFormat, HovTexts::kOwnerMarkFormat},
    {"s", HovTexts::kNamePlatePicture},
    {"s", HovTexts::kPluralFormat, HovTexts::kShowingAgainst},
    {"ss", HovTexts::kOptionsProfileLine},
    {"s", HovTexts::kLevelsGroupLine},
    {"is", HovTexts::kLevelTabLine},
    {"i", HovTexts::kLockedTabLine},
    {"ss", HovTexts::kAwardsProfileLine},
    {"is", HovTexts::kAwardsLevelLine},
    {"i", HovTexts::kAwardsLockedLevelLine},
    {"i", HovTexts::kBestScoreInAWin, HovTexts::kWidestWinLine},
    {"s", HovTexts::kProfileLineFormat, HovTexts::kKeenProfileLineFormat},
    {"s", HovTexts::kSeatWins, HovTexts::kYouShareWithOne},
    {"ss", HovTexts::kTwoShare, HovTexts::kYouShareWithTwo},
    {"sss", HovTexts::kThreeShare},
    {"i", HovTexts::kScoreLine},
    {"s", HovTexts::kAwardGroupLine},
    {"is", HovTexts::kBestScoreTitle, HovTexts::kScored},
    {"sis", HovTexts::kBestBefore, HovTexts::kBestBeforeNotInAWin},
    {"is", HovTexts::kBestScoreSummary, HovTexts::kWidestWinTitle},
    {"is", HovTexts::kWonBy},
    {"sis", HovTexts::kWidestLeadBefore},
    {"is", HovTexts::kWidestWinSummary},
    {"sis", HovTexts::kStarsTitle},
    {"sis", HovTexts::kLevelFullOfStars},
    {"s", HovTexts::kOneMoreStarFills, HovTexts::kFourMoreStarsFill},
    {"si", HovTexts::kThenLevelOpens},
    {"s", HovTexts::kThenFairComplete},
    {"is", HovTexts::kLevelIsOpen, HovTexts::kAllBedsTitle},
    {"is", HovTexts::kTopScoreTitle},
    {"i", HovTexts::kTopScoreText},
    {"is", HovTexts::kPrizeBedsTitle},
    {"s", HovTexts::kPrizeBedsText},
    {"is", HovTexts::kThreeInARowTitle},
    {"s", HovTexts::kTrophyTitle},
    {"ss", HovTexts::kTrophyWon},
    {"ss", HovTexts::kEveryAwardWon},
    {"s", HovTexts::kDeleteWarning},
    {"i", HovTexts::kPileCount, HovTexts::kAllBedsBonusLine},
    {"is", HovTexts::kSummaryLine},
    {"s", HovTexts::kPlayCardPrefix},
    {"si", HovTexts::kPlayOrTake},
    {"i", HovTexts::kTakeCards},
    {"is", HovTexts::kCompostCards},
    {"sis", HovTexts::kPlayOrPlant},
    {"is", HovTexts::kPlantCards},
    {"s", HovTexts::kSeatsTurn},
    {"i", HovTexts::kPickCards},
    {"ss", HovTexts::kPickToLend, HovTexts::kAsksForAHand},
    {"ss", HovTexts::kRainDelayFor},
    {"s", HovTexts::kTurnMissed},
    {"sss", HovTexts::kAphidsStrip},
    {"sss", HovTexts::kCutYourPlant},
    {"ssss", HovTexts::kCuttingFrom},
    {"sss", HovTexts::kFroze},
    {"si", HovTexts::kBonusCardsFor},
    {"i", HovTexts::kHumanAllBeds},
    {"si", HovTexts::kSeatAllBeds},
    {"sssis", HovTexts::kSetLaid, HovTexts::kSetAdded},
    {"sssii", HovTexts::kSetWithBonus},
    {"s", HovTexts::kFillsTheStall, HovTexts::kClearsTheStall},
    {"i", HovTexts::kStallPickCount},
    {"s", HovTexts::kStallPrompt, HovTexts::kExhibitorsGoal},
    {"i", HovTexts::kBestWinGoal, HovTexts::kWidestWinGoal},
    {"is", HovTexts::kLevelTitle},
    {"s", HovTexts::kDealingTo},
    {"ssis", HovTexts::kPayoutEntry},
    {"s", HovTexts::kPayoutSeparator},
    {"sss", HovTexts::kPayoutShort, HovTexts::kPayoutLong},
    {"isi", HovTexts::kStarToOpen, HovTexts::kStarsToOpen},
    {"is", HovTexts::kStarToComplete, HovTexts::kAllBedsAwardWon},
    {"ii", HovTexts::kScoreAward, HovTexts::kScoreAwardWon},
    {"is", HovTexts::kPrizeBedsAward, HovTexts::kPrizeBedsAwardWon},
    {"i", HovTexts::kStreakAward, HovTexts::kStreakAwardWon},
    {"is", HovTexts::kTabTip},
    {"i", HovTexts::kLockedTabTip},
    {"siss", HovTexts::kHandTip, HovTexts::kBonusPileTip},
    {"s", HovTexts::kBorrowPileTip, HovTexts::kLendAHandPileTip},
    {"ss", HovTexts::kBorrowFromTip, HovTexts::kLendAHandFromTip},
    {"s", HovTexts::kSeatOfferTip},
    {"ss", HovTexts::kSeatMissesTurnTip},
    {"ssi", HovTexts::kSeatMissesTurnsTip},
    {"si", HovTexts::kBonusCardWorthTip, HovTexts::kBonusCardsWorthTip},
    {"is", HovTexts::kYourScoreTip, HovTexts::kYourBedsScoreTip},
    {"sis", HovTexts::kSeatScoreTip, HovTexts::kSeatBedsScoreTip},
    {"s", HovTexts::kNoSetPoints},
    {"sisi", HovTexts::kPlantAndSetPoints, HovTexts::kBedAndSetPoints},
    {"is", HovTexts::kYourAllBedsTip},
    {"sis", HovTexts::kSeatAllBedsTip},
    {"s", HovTexts::kSeatScoreCardTip, HovTexts::kNothingPlanted},
    {"iss", HovTexts::kBedsPlanted, HovTexts::kPrizeBedsPlanted},
    {"iiss", HovTexts::kMixedBedsPlanted},
    {"is", HovTexts::kPlantedInSets, HovTexts::kPrizePlantedInSets},
    {"isi", HovTexts::kMixedPlantedInSets},
    {"s", HovTexts::kNothingInShowBeds},
    {"is", HovTexts::kCardsInBed, HovTexts::kFullPrizeBed},
    {"ss", HovTexts::kBothDecks},
    {"sss", HovTexts::kNeedsABed, HovTexts::kNeedsBeds},
    {"sss", HovTexts::kTrophyWonTip, HovTexts::kEveryAwardTip},
    {"ss", HovTexts::kProfileNotSaved},
    {"s", HovTexts::kSettingsNotSaved},
    {"is", HovTexts::kMoreBadLines},
    {"s", HovTexts::kNoJingleFile},
    {"ss", HovTexts::kPayoutBedOnly},
};

// Guards both sets below. It is not recursive, so a holder must release it before calling LogOnce.
std::mutex gLogLock;
// Keyed by the text number alone: a text already logged for its kinds stays quiet when the
// formatter then refuses it as well.
std::set<int> gLoggedNumbers;
std::set<int> gOtherKinds;

void LogOnce(int n, const char* what) {
    std::lock_guard<std::mutex> guard(gLogLock);
    if (gLoggedNumbers.insert(n).second)
        Tamo::DebugPrint("FormatText: text %d %s\n", n, what);
}

}  // namespace

// Walks the format once, each conversion but "%%" taking the next argument. Too few arguments or
// one of the wrong kind fail; surplus ones are ignored. The result is assigned only on success, so
// the caller's string is unchanged after false.
bool TryFormatText(const std::string& format, const std::vector<HovTextArgument>& arguments,
                   std::string& result) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        Conversion conversion;
        if (!ReadConversion(format, i, conversion))
            return false;
        // Stops on the letter, since the loop's own increment steps past it.
        i = conversion.end - 1;
        if (conversion.letter == '%') {
            out += '%';
            continue;
        }
        if (next >= arguments.size())
            return false;
        const HovTextArgument& argument = arguments[next++];
        // A bare conversion needs no printf: most game texts have only those.
        const bool bare = conversion.end == conversion.start + 2;
        if (conversion.letter == 's') {
            // get_if answers null when the argument holds an int, so a number is never handed to
            // %s as a pointer.
            const std::string* text = std::get_if<std::string>(&argument);
            if (text == nullptr)
                return false;
            if (bare) {
                // Up to its first NUL, as printf would take it.
                out.append(text->c_str());
                continue;
            }
            std::string spec = format.substr(conversion.start, conversion.end - conversion.start);
            // This call only measures. A string has no length limit, so the fixed buffer used for
            // numbers would not do here.
            int length = std::snprintf(nullptr, 0, spec.c_str(), text->c_str());
            if (length < 0)
                return false;
            // The extra byte takes the NUL that snprintf writes; the resize cuts it off again.
            std::string piece(static_cast<std::size_t>(length) + 1, '\0');
            std::snprintf(piece.data(), piece.size(), spec.c_str(), text->c_str());
            piece.resize(static_cast<std::size_t>(length));
            out += piece;
            continue;
        }
        const int* number = std::get_if<int>(&argument);
        if (number == nullptr)
            return false;
        // A NUL ends the text, as it would a C string.
        if (conversion.letter == 'c' && static_cast<char>(*number) == '\0') {
            // The rest of the format is dropped unread, padding of this conversion included:
            // "A%cB%d" with 0 gives "A" and true, even without a second argument.
            result = std::move(out);
            return true;
        }
        if (bare && (conversion.letter == 'd' || conversion.letter == 'i')) {
            // A 32-bit int needs at most 11 characters, as in "-2147483648", so to_chars cannot
            // run out of room and its error is not looked at.
            char digits[16];
            auto [end, error] = std::to_chars(digits, digits + sizeof digits, *number);
            out.append(digits, end);
            continue;
        }
        std::string spec = format.substr(conversion.start, conversion.end - conversion.start);
        // The longest case is about "%#.999x": "0x" and 999 digits make 1001 characters, plus the
        // NUL.
        char buffer[1100];
        // Three digits of width or precision always fit.
        int length = std::snprintf(buffer, sizeof buffer, spec.c_str(), *number);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer)
            return false;
        out.append(buffer, static_cast<std::size_t>(length));
    }
    result = std::move(out);
    return true;
}

// A failure is silent here: the caller gets the format back with its conversions still in it.
std::string FormatText(const std::string& format, const std::vector<HovTextArgument>& arguments) {
    std::string result;
    if (!TryFormatText(format, arguments, result))
        return format;
    return result;
}

// Both ends of a run count, and the first matching row wins. Null means the number is not listed,
// which the callers treat as a text without arguments.
const char* TextSignature(int n) {
    for (const Signature& signature : kSignatures)
        if (n >= signature.first && n <= (signature.last != 0 ? signature.last : signature.first))
            return signature.kinds;
    return nullptr;
}

// Compares by position: against "is", "%d" alone passes because trailing values may go unused, but
// "%s" alone fails because the first value is a number. The reason is written only on failure and
// may be null.
bool CheckTextAgainstSignature(int n, const std::string& text, std::string* why) {
    const char* signature = TextSignature(n);
    auto fail = [&](const std::string& reason) {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    if (signature == nullptr) {
        // Even "%%" fails for an unlisted text.
        if (text.find('%') != std::string::npos)
            return fail("holds '%' but takes no arguments");
        return true;
    }
    const std::string kinds = signature;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        Conversion conversion;
        if (!ReadConversion(text, i, conversion))
            return fail("a conversion the formatter refuses at " + std::to_string(i));
        i = conversion.end - 1;
        if (conversion.letter == '%')
            continue;
        if (next >= kinds.size())
            return fail("more conversions than the callers' " + kinds);
        if (KindOf(conversion.letter) != kinds[next])
            return fail("conversion " + std::to_string(next + 1) + " is not of kind " +
                        kinds[next]);
        // Counts only conversions that take a value, so "%%" does not shift the position given in
        // a message.
        ++next;
    }
    return true;
}

// Formats the text of a number from the string table. The caller's argument kinds are checked
// against the signature, and the text's own conversions against the arguments, so either can fail
// alone.
std::string FormatTableText(int n, const std::vector<HovTextArgument>& arguments) {
    const char* signature = TextSignature(n);
    std::string kinds;
    for (const HovTextArgument& argument : arguments)
        kinds += std::holds_alternative<int>(argument) ? 'i' : 's';
    // Count and order must both match: a string then an int gives "si", which differs from "is".
    // An unlisted number expects no arguments.
    if (kinds != (signature == nullptr ? "" : signature)) {
        {
            // The inner block frees the lock before LogOnce takes it; holding it across that call
            // would lock the same mutex twice on one thread.
            std::lock_guard<std::mutex> guard(gLogLock);
            gOtherKinds.insert(n);
        }
        LogOnce(n, "called with other kinds than its signature");
        // A negated string literal is false, so this fires whenever it is reached. With NDEBUG it
        // vanishes and the call goes on, which can still succeed if the text's conversions suit
        // the arguments.
        assert(!"FormatText: the arguments differ from the text's signature");
    }
    std::string format = GetString(n);
    std::string result;
    if (!TryFormatText(format, arguments, result)) {
        LogOnce(n, "refused by the formatter");
        return format;
    }
    return result;
}

// Hands out a copy made under the lock, so the caller can read it while other threads format.
// Numbers come in ascending order, each once.
std::vector<int> TextsCalledWithOtherKinds() {
    std::lock_guard<std::mutex> guard(gLogLock);
    return std::vector<int>(gOtherKinds.begin(), gOtherKinds.end());
}
