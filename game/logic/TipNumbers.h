#pragma once
// The game's names for the numbers of its tips. A trigger is the event the code
// fires (ShowTip) and a tip file's `Trigger` waits for; a tip's `Id` is the concept it
// teaches and the profile's seen flag of that concept, which the code reads for a few.
// Each trigger is followed by the heading of the tip the data gives it, when any.
namespace HovTips {

// 0: triggers of the menus' tip overlay
inline constexpr int kPlayerScreenTrigger = 0;       // "Welcome to the fair!"
inline constexpr int kLevelsScreenTrigger = 1;       // "The levels"
inline constexpr int kAwardsScreenTrigger = 2;       // "Your awards"
inline constexpr int kOptionsScreenTrigger = 3;      // "Options"
inline constexpr int kLevelsSecondPageTrigger = 10;  // "Levels 6 to 10"

// 19: triggers of the card table
inline constexpr int kLevelRulesTrigger = 19;    // "Beds that need others", "Collections", "Payout"
inline constexpr int kLevelStartTrigger = 20;    // the level's name
inline constexpr int kDealTrigger = 21;          // "Your hand"
inline constexpr int kTurnsBeginTrigger = 22;    // (none)
inline constexpr int kYourTurnTrigger = 23;      // "Your turn"
inline constexpr int kNewCategoryTrigger = 24;   // "A new kind of bed"
inline constexpr int kBonusArrivalTrigger = 25;  // "Bonus cards"
inline constexpr int kCategoryBonusTrigger = 26;  // "Bed bonus cards"
// The first arrival of an action card or the token fires this plus the card's face
// (kind + value): 27 "Seed Catalogue", 28 "Borrow", 30 "Extra Pick" ... 36 "The Market Basket".
inline constexpr int kFirstKindTrigger = 21;
inline constexpr int kQuarterDrawnTrigger = 37;        // "Too slow or too fast?"
inline constexpr int kHalfDrawnTrigger = 38;           // (none)
inline constexpr int kThreeQuartersDrawnTrigger = 39;  // (none)
inline constexpr int kDrawPileLowTrigger = 40;         // "The seed packet is nearly empty"
inline constexpr int kDrawPileEmptyTrigger = 41;       // "The show is over"
inline constexpr int kTurnEndTrigger = 42;             // "The market stall"
inline constexpr int kEndConditionTrigger = 43;        // "The show ends"
inline constexpr int kPlacementTrigger = 44;           // "Planting"
inline constexpr int kScoreCardTrigger = 45;           // "Your score card"
inline constexpr int kFirstProjectCardTrigger = 46;    // "A new show bed"
inline constexpr int kAllCategoriesTrigger = 47;       // "Every bed planted"
inline constexpr int kHelpTrigger = 50;                // "How to play" (the in-game menu's help)

// Tip ids the code reads or sets in the profile
inline constexpr int kLevelsTip = 1;   // "The levels": the levels screen's first visit is over
inline constexpr int kSpeedTip = 4;    // "Too slow or too fast?": also seen once the speed changes
inline constexpr int kHelpTip = 5;     // the in-game help was opened
inline constexpr int kOptionsTip = 6;  // "Options": speed tips hidden at the normal speed

}  // namespace HovTips
