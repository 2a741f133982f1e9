#pragma once
// The game's names for the numbers of its texts. The texts themselves are data
// (data/texts/, see TextTable.h) that a player may reword; the numbers are fixed by
// the code that asks for them. Each name is followed by the text it stands for as the
// data has it (C escapes; "..." ends a text shown only in part): the data lint holds
// every name to that text and to a number of its own, so a reworded or moved text
// shows here. Where code counts from a name (a font, a seat's name, a kind of card),
// the texts after it follow in the data's order.
namespace HovTexts {

// 0: separators, paths and messages
inline constexpr int kSeparator = 0;       // "="
inline constexpr int kListSeparator = 1;   // ","
inline constexpr int kTipFullStop = 2;     // "%s."
inline constexpr int kPathFormat = 3;      // "%s\\%s"
inline constexpr int kFileLoadFailed = 4;  // "The file %s could not be opened. Please reinstall..."
inline constexpr int kFontLoadFailed = 5;  // "The font %s could not be loaded. Please reinstall..."
inline constexpr int kBadLine = 6;         // "Line %d of %s could not be read."

// 7: names of the program and its files
inline constexpr int kCompanyName = 7;            // "Tamo Workshop"
inline constexpr int kProductName = 8;            // "Hov"
inline constexpr int kVersionFormat = 9;          // "%d.%d.%d.%d"
inline constexpr int kWindowTitleFormat = 10;     // "%s"
inline constexpr int kRegistryKey = 11;           // "Tamo Workshop\\Hov"
inline constexpr int kOpenMode = 12;              // "r"
inline constexpr int kFirstArchive = 13;          // "main.wad"
inline constexpr int kSecondArchive = 14;         // "data.wad"
inline constexpr int kMarkerFile = 15;            // "marker.txt"
inline constexpr int kDataCheckFile = 16;         // "stamp.txt"
inline constexpr int kProfileValueName = 19;      // "LastProfile"
inline constexpr int kProfileFileFormat = 20;     // "%sprofile%d.dat"
inline constexpr int kDamagedProfileFormat = 21;  // "%sprofile%d.damaged"

// 22: fonts: the number of the text naming a font file stands for the font
inline constexpr int kFontFolder = 22;        // "fonts"
inline constexpr int kButtonFont = 23;        // "Button.txt"
inline constexpr int kSmallFont = 24;         // "Small.txt"
inline constexpr int kNameFont = 25;          // "Name.txt"
inline constexpr int kDefaultFont = 26;       // "Default.txt"
inline constexpr int kGroupFont = 27;         // "Group.txt"
inline constexpr int kTextFont = 28;          // "Text.txt"
inline constexpr int kProfileListFont = 29;   // "List.txt"
inline constexpr int kTitleFont = 30;         // "Title.txt"
inline constexpr int kStatusFont = 31;        // "Status.txt"
inline constexpr int kLabelFont = 32;         // "Label.txt"
inline constexpr int kButtonFontChoice = 33;  // "ButtonFont"

// 34: the text files
inline constexpr int kTextFolder = 34;        // "texts"
inline constexpr int kStartupTextFile = 35;   // "startup.txt"
inline constexpr int kMainTextFile = 36;      // "main.txt"
inline constexpr int kTextKey = 37;           // "T"
inline constexpr int kEntryFilledTwice = 38;  // "Text %d is given twice (line %d of %s)."
inline constexpr int kPastTheTable = 39;      // "There is no room for text %d (line %d of %s)."
inline constexpr int kWrongEntry = 40;        // "The texts are out of step: text %d where text ..."

// 41: pictures of the game's picture table
inline constexpr int kPictureFolder = 41;      // "images"
inline constexpr int kCheckboxPicture = 42;    // "checkbox"
inline constexpr int kButtonPicture = 43;      // "button"
inline constexpr int kBigButtonPicture = 47;   // "bigbutton"
inline constexpr int kFirstArrowPicture = 51;  // "arrowleft"

// 57: the splash screen
inline constexpr int kSplashFolder = 57;          // "splash"
inline constexpr int kOptionalSplashFolder = 58;  // "splash"
inline constexpr int kClosingPicture = 59;        // "closing"
inline constexpr int kMakerPicture = 60;          // "maker"
inline constexpr int kLogoPicture = 61;           // "logo"
inline constexpr int kLoadingPicture = 62;        // "loading"
inline constexpr int kBarPicture = 63;            // "bar"
inline constexpr int kLoadingStatus = 64;         // "Loading ..."
inline constexpr int kReadyStatus = 65;           // "Ready"

// 66: music and sounds
inline constexpr int kMusicFolder = 66;     // "music"
inline constexpr int kMusicList = 67;       // "music.txt"
inline constexpr int kMusicFileKey = 68;    // "File"
inline constexpr int kMusicTitleKey = 69;   // "Title"
inline constexpr int kMusicLengthKey = 70;  // "Length"
inline constexpr int kMusicVolumeKey = 71;  // "Volume"
inline constexpr int kMusicSlotKey = 72;    // "Slot"
inline constexpr int kSoundFolder = 73;     // "sounds"

// 93: cards and bonus cards
inline constexpr int kCardFolder = 93;        // "cards"
inline constexpr int kCardBackPicture = 94;   // "back"
inline constexpr int kCardFaceFormat = 95;    // "%s\\level%d\\%s%d%c"
inline constexpr int kBonusFolder = 96;       // "bonus"
inline constexpr int kBonusBackPicture = 97;  // "back"
inline constexpr int kBonusFaceFormat = 98;   // "%s\\level%d\\%s"

// 109: menu screens, levels and their key words
inline constexpr int kBackdropFormat = 109;                 // "%s\\backdrop"
inline constexpr int kMenusFolder = 110;                    // "menus"
inline constexpr int kSliderTrackPicture = 111;             // "slidertrack"
inline constexpr int kSliderThumbPicture = 112;             // "sliderthumb"
inline constexpr int kTitleFolder = 113;                    // "menus"
inline constexpr int kTitlePicture = 114;                   // "title"
inline constexpr int kVersionLine = 115;                    // "Version %s"
inline constexpr int kLevelsFolder = 116;                   // "levels"
inline constexpr int kLevelFileFormat = 117;                // "%s\\level%d.txt"
inline constexpr int kLevelsPageFormat = 118;               // "%s\\page%d"
inline constexpr int kLockedPicture = 119;                  // "%s\\locked"
inline constexpr int kTabPictureFormat = 120;               // "%s\\tab%d"
inline constexpr int kNameKey = 121;                        // "Name"
inline constexpr int kDescriptionKey = 122;                 // "Description"
inline constexpr int kCapacityKey = 123;                    // "Capacity"
inline constexpr int kProgressBonusKey = 124;               // "ProgressBonus"
inline constexpr int kCategoryCountKey = 125;               // "CategoryCount"
inline constexpr int kBonusCardsPerCategoryKey = 126;       // "BonusCardsPerCategory"
inline constexpr int kKind6BonusCountKey = 127;             // "Kind6BonusCount"
inline constexpr int kKind7BonusCountKey = 128;             // "Kind7BonusCount"
inline constexpr int kKind7BonusValueKey = 129;             // "Kind7BonusValue"
inline constexpr int kKind9BonusCountKey = 130;             // "Kind9BonusCount"
inline constexpr int kKind10BonusCountKey = 131;            // "Kind10BonusCount"
inline constexpr int kKind11BonusCountKey = 132;            // "Kind11BonusCount"
inline constexpr int kKind12BonusCountKey = 133;            // "Kind12BonusCount"
inline constexpr int kKind13BonusCountKey = 134;            // "Kind13BonusCount"
inline constexpr int kKind14BonusCountKey = 135;            // "Kind14BonusCount"
inline constexpr int kBonusCardsPerPlayerKey = 136;         // "BonusCardsPerPlayer"
inline constexpr int kHandSizeKey = 137;                    // "HandSize"
inline constexpr int kPlaysPerTurnKey = 138;                // "PlaysPerTurn"
inline constexpr int kSecondPhaseCountKey = 139;            // "SecondPhaseCount"
inline constexpr int kTurnParameterKey = 140;               // "TurnParameter"
inline constexpr int kAllCategoriesBonusKey = 141;          // "AllCategoriesBonus"
inline constexpr int kSetBonusKey = 142;                    // "SetBonus"
inline constexpr int kGameModeKey = 143;                    // "GameMode"
inline constexpr int kProjectCountKey = 144;                // "ProjectCount"
inline constexpr int kScoreTargetKey = 145;                 // "ScoreTarget"
inline constexpr int kSetTargetKey = 146;                   // "SetTarget"
inline constexpr int kBonusProgressThresholdKey = 147;      // "BonusProgressThreshold"
inline constexpr int kScoringProgressThresholdKey = 148;    // "ScoringProgressThreshold"
inline constexpr int kOpponentProgressThresholdKey = 149;   // "OpponentProgressThreshold"
inline constexpr int kOpponentProgressThreshold2Key = 150;  // "OpponentProgressThreshold2"
inline constexpr int kComputerRiskScaleKey = 151;           // "ComputerRiskScale"
inline constexpr int kEndsOnConditionKey = 152;             // "EndsOnCondition"
inline constexpr int kDeck1SetRewardExtraKey = 153;         // "Deck1SetRewardExtra"
inline constexpr int kCardImageNamesKey = 154;              // "CardImageNames"
inline constexpr int kScoreCardImageNamesKey = 155;         // "ScoreCardImageNames"
inline constexpr int kCategoryNamesKey = 156;               // "CategoryNames"
inline constexpr int kCategoryNames2Key = 157;              // "CategoryNames2"
inline constexpr int kCategoryNames3Key = 158;              // "CategoryNames3"
inline constexpr int kCategoryEffectsKey = 159;             // "CategoryEffects"
inline constexpr int kCardsPerCategoryKey = 160;            // "CardsPerCategory"
inline constexpr int kSetSizesKey = 161;                    // "SetSizes"
inline constexpr int kSetRewardsKey = 162;                  // "SetRewards"
inline constexpr int kCopiesPerDeckKey = 163;               // "CopiesPerDeck"
inline constexpr int kCategoryRelationsKey = 164;           // "CategoryRelations"
inline constexpr int kScoreCardLayoutKey = 165;             // "ScoreCardLayout"
inline constexpr int kScoreCardPlacesKey = 166;             // "ScoreCardPlaces"

// 167: awards
inline constexpr int kAwardsFolder = 167;       // "awards"
inline constexpr int kAwardsPageFormat = 168;   // "%s\\page%d"
inline constexpr int kStarPicture = 169;        // "%s\\star"
inline constexpr int kEarnedPipPicture = 170;   // "%s\\pip"
inline constexpr int kOpenPipPicture = 171;     // "%s\\pipopen"
inline constexpr int kMedalFormat = 172;        // "%s\\medal%d"
inline constexpr int kAwardIconFormat = 173;    // "%s\\icon%d"
inline constexpr int kMissingIconFormat = 174;  // "%s\\iconopen%d"
inline constexpr int kRosetteFormat = 175;      // "%s\\rosette%d"
inline constexpr int kCupFormat = 176;          // "%s\\cup%d"
inline constexpr int kTrophyFormat = 177;       // "%s\\trophy%d"
inline constexpr int kSmallTrophyFormat = 178;  // "%s\\smalltrophy%d"
inline constexpr int kGateFormat = 179;         // "%s\\gate%d"
inline constexpr int kBalloonFormat = 180;      // "%s\\balloon%d"

// 181: credits, player, profiles, results and new-award screens
inline constexpr int kCreditsFolder = 181;          // "credits"
inline constexpr int kCreditsPageFormat = 182;      // "%s\\credits%d"
inline constexpr int kPlayerFolder = 183;           // "menus"
inline constexpr int kPlayerPicture = 184;          // "player"
inline constexpr int kProfilesFolder = 185;         // "menus"
inline constexpr int kProfilesPicture = 186;        // "profiles"
inline constexpr int kResultsFolder = 187;          // "results"
inline constexpr int kResultsOverlayPicture = 188;  // "overlay"
inline constexpr int kWinnerFramePicture = 189;     // "winner"
inline constexpr int kPlaceFramePicture = 190;      // "place"
inline constexpr int kNewAwardFolder = 191;         // "menus"
inline constexpr int kNewAwardPicture = 192;        // "newaward"

// 193: tips and their key words
inline constexpr int kTipFolder = 193;         // "tips"
inline constexpr int kTipPictureFormat = 194;  // "%s\\%s"
inline constexpr int kTipFileFormat = 195;     // "%s\\tips%d.txt"
inline constexpr int kTipNotClosed = 196;      // "Line %d of %s: the last tip is not closed wit..."
inline constexpr int kTipFramePicture = 197;   // "tipframe"
inline constexpr int kTipFillPicture = 198;    // "tipfill"
inline constexpr int kFirstTipKey = 199;       // "Tip"
inline constexpr int kLastTipKey = 218;        // "Picture"

// 219: score cards, seats and the table
inline constexpr int kScoreCardFolder = 219;      // "scorecards"
inline constexpr int kScoreCardFormat = 220;      // "%s\\card%d"
inline constexpr int kFullScoreCardFormat = 221;  // "%s\\cardfull%d"
inline constexpr int kCounterFormat = 222;        // "%d"
inline constexpr int kLabelFormat = 223;          // "%c"
inline constexpr int kLineBreak = 225;            // "\n"
inline constexpr int kSeatFolder = 226;           // "seats"
inline constexpr int kPortraitFormat = 227;       // "%s\\portrait%d"
inline constexpr int kOwnerMarkFormat = 228;      // "%s\\mark%d"
inline constexpr int kNamePlatePicture = 229;     // "%s\\nameplate"
inline constexpr int kTableFolder = 230;          // "table"
inline constexpr int kTablePicture = 231;         // "table"
inline constexpr int kSparklesPicture = 232;      // "sparkles"

// 233: delete, menu and quit screens
inline constexpr int kDeleteFolder = 233;   // "menus"
inline constexpr int kDeletePicture = 234;  // "delete"
inline constexpr int kMenuFolder = 235;     // "menus"
inline constexpr int kMenuPicture = 236;    // "menu"
inline constexpr int kQuitFolder = 237;     // "menus"
inline constexpr int kQuitPicture = 238;    // "quit"

// 240: the startup text file
inline constexpr int kButtonFontName = 240;  // "ButtonFont"
inline constexpr int kSplashStatus = 241;    // "Setting up the fair ..."
inline constexpr int kSplashReady = 242;     // "The fair is ready"

// 243: count nouns and sentence endings
inline constexpr int kEmptyWord = 243;     // ""
inline constexpr int kPluralWord = 244;    // "s"
inline constexpr int kPluralFormat = 245;  // "%ss"
inline constexpr int kFullStop = 246;      // "%s."
inline constexpr int kExclamation = 247;   // "%s!"

// 248: title screen
inline constexpr int kWelcome = 248;          // "Welcome, %s!"
inline constexpr int kShowingAgainst = 249;   // "Showing against the %s exhibitors"
inline constexpr int kGardenersButton = 250;  // "Gardeners"
inline constexpr int kPlayButton = 251;       // "Play"
inline constexpr int kAwardsButton = 252;     // "Awards"
inline constexpr int kOptionsButton = 253;    // "Options"
inline constexpr int kCreditsButton = 254;    // "Credits"
inline constexpr int kQuitButton = 255;       // "Quit"

// 256: options screen
inline constexpr int kOptionsOk = 256;           // "OK"
inline constexpr int kOptionsCancel = 257;       // "Cancel"
inline constexpr int kOptionsProfileLine = 258;  // "%s, %s exhibitors"
inline constexpr int kGameSpeedLabel = 259;      // "Game speed"
inline constexpr int kRelaxed = 260;             // "Relaxed"
inline constexpr int kBrisk = 261;               // "Brisk"
inline constexpr int kMusicLabel = 262;          // "Music"
inline constexpr int kQuiet = 263;               // "Quiet"
inline constexpr int kLoud = 264;                // "Loud"
inline constexpr int kSoundEffectsLabel = 265;   // "Sound effects"
inline constexpr int kScreenLabel = 266;         // "Screen"
inline constexpr int kInAWindow = 267;           // "In a window"
inline constexpr int kFullScreen = 268;          // "Full screen"

// 269: levels screen
inline constexpr int kLevelsBack = 269;        // "Back"
inline constexpr int kLevelsFirstPage = 270;   // "Levels 1-5"
inline constexpr int kLevelsSecondPage = 271;  // "Levels 6-10"
inline constexpr int kLevelsGroupLine = 272;   // "Against the %s exhibitors"
inline constexpr int kLevelTabLine = 273;      // "%d. %s"
inline constexpr int kLockedTabLine = 274;     // "%d. Locked"

// 275: awards screen
inline constexpr int kAwardsBack = 275;        // "Back"
inline constexpr int kAwardsFirstPage = 276;   // "Levels 1-5"
inline constexpr int kAwardsSecondPage = 277;  // "Levels 6-10"

// 278: the four fair trophies
inline constexpr int kFriendlyRosette = 278;  // "Friendly Rosette"
inline constexpr int kKeenRosette = 279;      // "Keen Rosette"
inline constexpr int kFriendlyCup = 280;      // "Friendly Cup"
inline constexpr int kKeenCup = 281;          // "Keen Cup"

// 282: awards screen rows
inline constexpr int kAwardsProfileLine = 282;      // "%s, %s exhibitors"
inline constexpr int kAwardsLevelLine = 283;        // "Level %d: %s"
inline constexpr int kAwardsLockedLevelLine = 284;  // "Level %d: Locked"
inline constexpr int kNotPlayedYet = 285;           // "Not played yet"
inline constexpr int kBestScoreInAWin = 286;        // "Best score %d, in a win"
inline constexpr int kBestScoreLine = 287;          // "Best score %d"
inline constexpr int kWidestWinLine = 288;          // "Widest win %d"

// 289: credits and player screens
inline constexpr int kCreditsBack = 289;            // "Back"
inline constexpr int kThanksPage = 290;             // "Thanks"
inline constexpr int kLicencesPage = 291;           // "Licences"
inline constexpr int kPlayerOk = 292;               // "OK"
inline constexpr int kYourNameLabel = 293;          // "Your name"
inline constexpr int kYourPortraitLabel = 294;      // "Your portrait"
inline constexpr int kHatsLabel = 295;              // "Hats"
inline constexpr int kCapsLabel = 296;              // "Caps"
inline constexpr int kFellowExhibitorsLabel = 297;  // "Your fellow exhibitors"

// 298: profiles screen
inline constexpr int kDeleteGardener = 298;         // "Delete"
inline constexpr int kSelectGardener = 299;         // "Select"
inline constexpr int kWhoIsGardening = 301;         // "Who is gardening today?"
inline constexpr int kOpponentGroupText = 302;      // "Friendly"
inline constexpr int kKeenGroupText = 303;          // "Keen"
inline constexpr int kProfileLineFormat = 304;      // "%s"
inline constexpr int kKeenProfileLineFormat = 305;  // "%s (Keen)"
inline constexpr int kNewProfileEntry = 306;        // "New gardener"

// 307: results screen
inline constexpr int kResultsContinue = 307;  // "Continue"
inline constexpr int kFirstPlaceLabel = 308;  // "1st"
inline constexpr int kResultsCounting = 312;  // "The judges are counting"
inline constexpr int kYouWin = 313;           // "First prize is yours!"
inline constexpr int kSeatWins = 314;         // "First prize: %s"
inline constexpr int kYouShareWithOne = 315;  // "You share first prize with %s!"
inline constexpr int kTwoShare = 316;         // "First prize shared: %s and %s"
inline constexpr int kYouShareWithTwo = 317;  // "You share first prize with %s and %s!"
inline constexpr int kThreeShare = 318;       // "First prize shared: %s, %s and %s"
inline constexpr int kFourWayTie = 319;       // "A four-way tie for first prize!"
inline constexpr int kScoreLine = 320;        // "Score %d"

// 321: new-award announcements
inline constexpr int kAwardContinue = 321;        // "Continue"
inline constexpr int kAwardGroupLine = 322;       // "Against the %s exhibitors"
inline constexpr int kBestScoreTitle = 323;       // "New best score on level %d: %s"
inline constexpr int kScoredAndWon = 324;         // "You scored %d point%s and won the show."
inline constexpr int kScored = 325;               // "You scored %d point%s."
inline constexpr int kBestBefore = 326;           // "%s Your best before was %d point%s."
inline constexpr int kBestBeforeNotInAWin = 327;  // "%s You had %d point%s before, but not in a..."
inline constexpr int kBestScoreSummary = 328;     // "Best score: %d point%s"
inline constexpr int kWidestWinTitle = 329;       // "Widest win on level %d: %s"
inline constexpr int kWonBy = 330;                // "You won by %d point%s."
inline constexpr int kWidestLeadBefore = 331;     // "%s Your widest lead before was %d point%s."
inline constexpr int kWidestWinSummary = 332;     // "Widest win: %d point%s"
inline constexpr int kStarsTitle = 333;           // "Star%s won on level %d: %s"
inline constexpr int kNewStar = 334;              // "A new star shines on your exhibit."
inline constexpr int kNewStars = 335;             // "New stars shine on your exhibit."
inline constexpr int kLevelFullOfStars = 336;     // "%s Level %d, %s, is full of stars!"
inline constexpr int kOneMoreStarFills = 337;     // "%s One more star fills this level."
inline constexpr int kFourMoreStarsFill = 340;    // "%s Four more stars fill this level."
inline constexpr int kThenLevelOpens = 341;       // "%s Then level %d opens."
inline constexpr int kThenFairComplete = 342;     // "%s Then the fair is complete."
inline constexpr int kNewLevelTitle = 343;        // "A new level opens!"
inline constexpr int kLevelIsOpen = 344;          // "Level %d, %s, is open. New rules are waiti..."
inline constexpr int kAllBedsTitle = 345;         // "Every bed on level %d: %s"
inline constexpr int kTopScoreTitle = 347;        // "Top score on level %d: %s"
inline constexpr int kTopScoreText = 348;         // "You reached the target score of %d."
inline constexpr int kPrizeBedsTitle = 349;       // "Prize beds on level %d: %s"
inline constexpr int kPrizeBedsText = 350;        // "Beds with prize plants in one game: %s."
inline constexpr int kThreeInARowTitle = 351;     // "Three in a row on level %d: %s"
inline constexpr int kTrophyTitle = 353;          // "The %s"
inline constexpr int kWholeFairTitle = 354;       // "The Whole Fair"
inline constexpr int kTrophyWon = 355;            // "The %s is yours: every level is full of st..."
inline constexpr int kWholeFairWon = 356;         // "Every level is full of stars. Go back for ..."
inline constexpr int kEveryAwardWon = 357;        // "Every award on every level against the %s ..."

// 358: tip buttons
inline constexpr int kTipOk = 358;  // "OK"

// 361: delete screen
inline constexpr int kDeleteQuestion = 361;  // "Delete this gardener?"
inline constexpr int kDeleteWarning = 362;   // "%s and all the awards will be gone."
inline constexpr int kDeleteButton = 363;    // "Delete"
inline constexpr int kKeepButton = 364;      // "Keep"

// 365: menu and quit screens
inline constexpr int kBackToGame = 365;   // "Back to Game"
inline constexpr int kHelpButton = 366;   // "Help"
inline constexpr int kMenuOptions = 367;  // "Options"
inline constexpr int kMenuQuit = 368;     // "Quit"
inline constexpr int kKeepPlaying = 369;  // "Keep Playing"
inline constexpr int kLeaveGame = 370;    // "Leave Game"
inline constexpr int kExitGame = 371;     // "Exit Hov"

// 372: action card names
inline constexpr int kSeedCatalogue = 372;  // "Seed Catalogue"
inline constexpr int kBorrow = 373;         // "Borrow"
inline constexpr int kExtraPick = 375;      // "Extra Pick"

// 382: deck words, and the capitalised pair that starts the shorter payout line
inline constexpr int kPlainDeck = 382;         // "plain"
inline constexpr int kPrizeDeck = 383;         // "prize"
inline constexpr int kPlainDeckCapital = 384;  // "Plain"

// 386: pile, bonus card and score card labels
inline constexpr int kPileCount = 386;            // "%d"
inline constexpr int kStackCount = 387;           // "%d"
inline constexpr int kWorth = 388;                // "+%d"
inline constexpr int kScorePoints = 389;          // "%d point"
inline constexpr int kSetScorePoints = 390;       // "%d point"
inline constexpr int kScorePointsWithSets = 391;  // "%d point"
inline constexpr int kAllBedsBonusLine = 392;     // "+%d all beds"
inline constexpr int kSummaryLine = 393;          // "%d for %s"

// 394: possessives of the two portrait series, and the player
inline constexpr int kHer = 394;         // "her"
inline constexpr int kHis = 395;         // "his"
inline constexpr int kYou = 396;         // "you"
inline constexpr int kYouCapital = 397;  // "You"

// 398: turn prompts and the table's status line
inline constexpr int kPlayCardPrefix = 398;   // "%s"
inline constexpr int kPlayABonusCard = 399;   // "Play a bonus card"
inline constexpr int kPlayOrTake = 400;       // "%s or take %d card"
inline constexpr int kTakeCards = 401;        // "Take %d card"
inline constexpr int kCompostCards = 402;     // "Compost %d card%s"
inline constexpr int kPlayOrPlant = 403;      // "%s or plant %d card%s"
inline constexpr int kPlantCards = 404;       // "Plant %d card%s in the show beds"
inline constexpr int kSeatsTurn = 405;        // "%s's turn"
inline constexpr int kBorrowPrompt = 406;     // "Borrow: click an exhibitor."
inline constexpr int kPickCards = 408;        // "Pick %d card"
inline constexpr int kPickToLend = 409;       // "%s to lend %s."
inline constexpr int kBorrowsFrom = 411;      // "%s borrows from %s."
inline constexpr int kAsksForAHand = 412;     // "%s asks %s for a hand."
inline constexpr int kRainDelayPrompt = 413;  // "Rain Delay: click an exhibitor."
inline constexpr int kRainDelayFor = 414;     // "%s: Rain Delay for %s."
inline constexpr int kTurnMissed = 415;       // "%s: Rain Delay, turn missed."
inline constexpr int kAphidsPrompt = 416;     // "Aphids: click a bed to empty."
inline constexpr int kAphidsStrip = 417;      // "%s: Aphids strip %s."
inline constexpr int kCuttingPrompt = 418;    // "Cutting: click a plant not yours."
inline constexpr int kCutYourPlant = 419;     // "%s cut your %s plant."
inline constexpr int kCuttingFrom = 420;      // "%s: a cutting from %s."
inline constexpr int kFrostPrompt = 421;      // "Frost: click a show bed."
inline constexpr int kFroze = 422;            // "%s froze %s %s."
inline constexpr int kBonusCardsFor = 423;    // "%s: set earns %d bonus card"
inline constexpr int kHumanAllBeds = 424;     // "Every bed planted! Bonus +%d."
inline constexpr int kSeatAllBeds = 425;      // "%s: every bed planted, +%d!"
inline constexpr int kSetLaid = 426;          // "%s: %s %s, +%d."
inline constexpr int kSetAdded = 427;         // "%s: %s %s, +%d."
inline constexpr int kSetWithBonus = 428;     // "%s: %s %s, %d + %d."
inline constexpr int kFillTheStall = 429;     // "Market Basket: fill the stall."
inline constexpr int kTakeBackTheRest = 430;  // "Take back what is left."
inline constexpr int kFillsTheStall = 431;    // "%s fills the market stall."
inline constexpr int kClearsTheStall = 432;   // "%s clears the market stall."
inline constexpr int kStallPickCount = 433;   // "Pick %d card"
inline constexpr int kStallPrompt = 434;      // "%s for the stall."

// 435: goal lines and the table
inline constexpr int kExhibitorsGoal = 435;   // "%s exhibitors"
inline constexpr int kNoBestScore = 436;      // "No best score yet"
inline constexpr int kBestWinGoal = 437;      // "Best win: %d"
inline constexpr int kBestGoal = 438;         // "Best: %d"
inline constexpr int kWidestWinGoal = 439;    // "Widest win: %d"
inline constexpr int kMenuLabel = 440;        // "Menu"
inline constexpr int kLevelTitle = 441;       // "Level %d: %s"
inline constexpr int kDealingYourHand = 442;  // "Dealing your hand"
inline constexpr int kDealingTo = 443;        // "Dealing to %s"
inline constexpr int kPayoutEntry = 444;      // "%s%s %d"
inline constexpr int kPayoutSeparator = 445;  // "%s, "
inline constexpr int kPayoutShort = 446;      // "Bed of %s %s: %s"
inline constexpr int kPayoutLong = 447;       // "%s %s: %s"
inline constexpr int kTableCounting = 448;    // "The judges are counting"

// 449: empty seed packet notice (three short lines)
inline constexpr int kEmptyPacketTop = 449;     // "Seed"
inline constexpr int kEmptyPacketMiddle = 450;  // "packet"
inline constexpr int kEmptyPacketBottom = 451;  // "empty"

// 452: exhibitor names, one per portrait
inline constexpr int kFirstExhibitorName = 452;  // "Basil"

// 472: counts 0-6
inline constexpr int kCountWordNone = 472;  // "none"

// 479: counts 0-4
inline constexpr int kStarCountNone = 479;  // "no"

// 484: tool-tip headings
inline constexpr int kFirstToolTipHeading = 484;  // ""

// 487: level and award tool tips
inline constexpr int kStarToOpen = 487;         // "Level %d needs %s more star to open level %d."
inline constexpr int kStarsToOpen = 488;        // "Level %d needs %s more stars to open level %d."
inline constexpr int kStarToComplete = 489;     // "Level %d needs %s more star to complete the ..."
inline constexpr int kStarsToComplete = 490;    // "Level %d needs %s more stars to complete the..."
inline constexpr int kAllBedsAward = 491;       // "Level %d award: plant all %s kinds of bed in..."
inline constexpr int kAllBedsAwardWon = 492;    // "Level %d award won: all %s kinds of bed plan..."
inline constexpr int kScoreAward = 493;         // "Level %d award: score %d or more in one game."
inline constexpr int kScoreAwardWon = 494;      // "Level %d award won: a score of %d or more."
inline constexpr int kPrizeBedsAward = 495;     // "Level %d award: prize plants in at least %s ..."
inline constexpr int kPrizeBedsAwardWon = 496;  // "Level %d award won: prize plants in at least..."
inline constexpr int kStreakAward = 497;        // "Level %d award: win three games in a row."
inline constexpr int kStreakAwardWon = 500;     // "Level %d award won: three wins in a row."
inline constexpr int kTabTip = 501;             // "Level %d: %s"
inline constexpr int kLockedTabTip = 502;       // "Level %d is still locked. Fill the level bef..."

// 503: option and pile tool tips
inline constexpr int kSpeedTip = 503;            // "How quickly your fellow exhibitors play and..."
inline constexpr int kSoundTip = 504;            // "How loud the sound effects are."
inline constexpr int kMusicTip = 505;            // "How loud the music is."
inline constexpr int kScreenTip = 506;           // "Play in a window or on the full screen."
inline constexpr int kHandTip = 507;             // "%s has %d card%s in %s hand."
inline constexpr int kBonusPileTip = 508;        // "%s has %d bonus card%s on %s pile."
inline constexpr int kSeedCatalogueTip = 509;    // "Seed Catalogue: show four cards from the se..."
inline constexpr int kBorrowTip = 510;           // "Borrow: take up to three cards that a fello..."
inline constexpr int kBorrowPileTip = 518;       // "Borrow: %s may take cards from here."
inline constexpr int kLendAHandPileTip = 519;    // "Lend a Hand: %s may take cards from here."
inline constexpr int kBorrowFromTip = 520;       // "Borrow from %s: %s may take these cards."
inline constexpr int kLendAHandFromTip = 521;    // "Lend a Hand from %s: %s may take these cards."
inline constexpr int kOfferTip = 522;            // "Cards on offer this turn."
inline constexpr int kSeatOfferTip = 523;        // "%s: cards on offer this turn."
inline constexpr int kMissTurnTip = 524;         // "Rain Delay: you miss your next turn."
inline constexpr int kMissTurnsTip = 525;        // "Rain Delay: you miss your next turns."
inline constexpr int kSeatMissesTurnTip = 526;   // "Rain Delay: %s misses %s next turn."
inline constexpr int kSeatMissesTurnsTip = 527;  // "Rain Delay: %s misses %s next %d turns."

// 528: score card tool tips
inline constexpr int kBonusCardWorthTip = 528;   // "%s bonus card: worth %d."
inline constexpr int kBonusCardsWorthTip = 529;  // "%s bonus cards: worth %d."
inline constexpr int kYourScoreTip = 530;        // "Your score: %d point%s."
inline constexpr int kYourBedsScoreTip = 531;    // "Your score from the show beds: %d point%s."
inline constexpr int kSeatScoreTip = 532;        // "%s: %d point%s."
inline constexpr int kSeatBedsScoreTip = 533;    // "%s: %d point%s from the show beds."
inline constexpr int kNoSetPoints = 534;         // "%s Sets earn no extra points on this level."
inline constexpr int kPlantAndSetPoints = 535;   // "%s That is %d point%s for plants and %d for..."
inline constexpr int kBedAndSetPoints = 536;     // "%s That is %d point%s for beds and %d for s..."
inline constexpr int kYourAllBedsTip = 537;      // "All beds bonus: +%d for planting %s kinds o..."
inline constexpr int kSeatAllBedsTip = 538;      // "%s: all beds bonus +%d for %s kinds of bed."
inline constexpr int kYourScoreCardTip = 539;    // "Your score card: every bed you plant scores..."
inline constexpr int kSeatScoreCardTip = 540;    // "The score card of %s."
inline constexpr int kNothingPlanted = 541;      // "No %s planted yet."
inline constexpr int kBedsPlanted = 542;         // "%d %s bed%s planted."
inline constexpr int kPrizeBedsPlanted = 543;    // "%d prize %s bed%s planted."
inline constexpr int kMixedBedsPlanted = 544;    // "%d + %d prize %s bed%s planted."
inline constexpr int kPlantedInSets = 545;       // "%d %s planted in sets."
inline constexpr int kPrizePlantedInSets = 546;  // "%d prize %s planted in sets."
inline constexpr int kMixedPlantedInSets = 547;  // "%d %s planted in sets, and %d prize ones."
inline constexpr int kNothingInShowBeds = 548;   // "No %s in the show beds yet."
inline constexpr int kCardsInBed = 549;          // "%d %s card"
inline constexpr int kPrizeCardsInBed = 550;     // "%d prize %s card"
inline constexpr int kFullBed = 551;             // "%d %s cards (a full bed)"
inline constexpr int kFullPrizeBed = 552;        // "%d prize %s cards (a full bed)"
inline constexpr int kBothDecks = 553;           // "%s, %s."
inline constexpr int kNeedsABed = 554;           // "%s %s need a bed of %s first"
inline constexpr int kNeedsBeds = 555;           // "%s %s need beds of %s first"
inline constexpr int kBedListSeparator = 556;    // ", "

// 557: trophy tool tips
inline constexpr int kTrophyWonTip = 557;   // "%s: %s won it against the %s exhibitors."
inline constexpr int kEveryAwardTip = 558;  // "%s: %s won every award against the %s exhibitors."
inline constexpr int kOpponentTip = 559;    // "Friendly exhibitors play gently. Keen exhibitors..."

// 560: a save that failed (the player's name and file; the settings file)
inline constexpr int kProfileNotSaved = 560;   // "%s's progress could not be saved: %s cannot b..."
inline constexpr int kSettingsNotSaved = 561;  // "The settings could not be saved: %s cannot be..."

// 562: a data file with more bad lines than boxes; a music list without the jingle's file
inline constexpr int kMoreBadLines = 562;  // "... and %d more lines of %s could not be read."
inline constexpr int kNoJingleFile = 563;  // "The music list %s names no file for the award jin..."

// 564: a payout whose bed is named without its deck
inline constexpr int kPayoutBedOnly = 564;  // "%s: %s"

// Ranges, by the names of their ends.
inline constexpr int kFirstFont = kButtonFont;
inline constexpr int kLastFont = kLabelFont;
inline constexpr int kFirstTablePicture = kButtonPicture;
inline constexpr int kFirstStartupText = kButtonFontName;
inline constexpr int kFirstMainText = kEmptyWord;
inline constexpr int kFirstLevelKey = kNameKey;
inline constexpr int kLastLevelKey = kScoreCardPlacesKey;

}  // namespace HovTexts
