#pragma once
// The game's names for the kinds of bonus card. A card's kind picks its rules, its
// face (with its value) and its pile; the level files give the number of cards of
// each action kind (`Kind<N>BonusCount`), which the data lint holds to these names.
namespace HovBonusKinds {

// 0: category bonus cards, one kind per kind of bed of the level (its categories)
inline constexpr int kFirstCategory = 0;
inline constexpr int kCategoryLimit = 6;  // the first kind that is not a category's

// 6: action cards; the events among them go onto the event stack and are resolved by
// the seat whose turn it is, the others onto the used stack
inline constexpr int kSeedCatalogue = 6;   // shows up to four cards of the draw pile for the turn
inline constexpr int kBorrow = 7;          // event: takes up to three hand cards of a chosen seat
inline constexpr int kUnused = 8;          // no effect; never dealt
inline constexpr int kExtraPick = 9;       // one more card to take this turn
inline constexpr int kRainDelay = 10;      // event: a chosen seat misses its next turn
inline constexpr int kAphids = 11;         // event: a chosen seat's bed loses progress
inline constexpr int kExtraPlanting = 12;  // one more hand card to lay on a show bed this turn
inline constexpr int kCutting = 13;        // event: a chosen show-bed card changes hands
inline constexpr int kFrost = 14;          // event: a chosen show bed is dissolved
inline constexpr int kActionLimit = 15;    // the first kind past the action cards

// 15: the market's token, passed to the seat that fills the stall
inline constexpr int kMarketBasket = 15;
// 16: the kind of no card: an empty stack or pile
inline constexpr int kNone = 16;

}  // namespace HovBonusKinds
