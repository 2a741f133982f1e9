#pragma once
// The game's sounds, by the number the host plays them by (PlayGameSound). The
// numbers are the order of the sound files in the data; 0 is no sound.
namespace HovSounds {

inline constexpr int kClick = 1;            // a button, a tab, a menu entry
inline constexpr int kTick = 2;             // a box ticked, an entry chosen
inline constexpr int kUntick = 3;           // a box cleared
inline constexpr int kSpeedSample = 4;      // played while the speed slider moves
inline constexpr int kMove = 5;             // a card sets off across the table
inline constexpr int kActionCard = 6;       // an action card chosen without a sound of its own
inline constexpr int kPeek = 7;             // kind 6: a look at the draw pile
inline constexpr int kSteal = 8;            // kind 7: a card taken from a seat
inline constexpr int kExtraPlay = 9;        // kind 9: one more take
inline constexpr int kMissTurn = 10;        // kind 10 played on a seat
inline constexpr int kMissedTurn = 11;      // a seat loses its turn
inline constexpr int kHit = 12;             // a score card takes a hit
inline constexpr int kRevealCard = 13;      // a revealed card turns
inline constexpr int kRevealEnd = 14;       // the reveal is over
inline constexpr int kExtraPlacement = 15;  // kind 12: one more placement
inline constexpr int kBurst = 16;           // a row's burst, a computer seat's win
inline constexpr int kAllCategories = 17;   // every category filled
inline constexpr int kFanfare = 18;         // the human's win, an award
inline constexpr int kLevelOpens = 19;      // the next level opens
// How many sounds the game loads: 1 to kCount.
inline constexpr int kCount = 19;

}  // namespace HovSounds
