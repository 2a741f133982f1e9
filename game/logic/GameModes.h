#pragma once
// The game's names for a level's game mode (the level file's `GameMode`), which the
// data lint holds the level files to.
namespace HovGameModes {

inline constexpr int kPlainTable = 0;   // sets go onto each seat's own score card
inline constexpr int kMarketStall = 1;  // the Market Basket's holder fills the stall
inline constexpr int kShowBeds = 2;     // cards are planted into the shared show beds
inline constexpr int kModeCount = 3;

}  // namespace HovGameModes
