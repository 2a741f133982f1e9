#pragma once
// Names for the text numbers the program's own code uses. The texts themselves
// are data (data/texts/); see TextTable.h.
namespace HovTexts {

inline constexpr int kSeparator = 0;
inline constexpr int kPathFormat = 3;
inline constexpr int kFileLoadFailed = 4;
inline constexpr int kFontLoadFailed = 5;
inline constexpr int kBadLine = 6;
inline constexpr int kCompanyName = 7;
inline constexpr int kProductName = 8;
inline constexpr int kVersionFormat = 9;
inline constexpr int kWindowTitleFormat = 10;
inline constexpr int kRegistryKey = 11;
inline constexpr int kOpenMode = 12;
inline constexpr int kFirstArchive = 13;
inline constexpr int kSecondArchive = 14;
inline constexpr int kMarkerFile = 15;
inline constexpr int kDataCheckFile = 16;
inline constexpr int kProfileValueName = 19;
inline constexpr int kProfileFileFormat = 20;
inline constexpr int kDamagedProfileFormat = 21;
inline constexpr int kFontFolder = 22;
// Fonts are known by the number of the text naming their file: 23 to 32.
inline constexpr int kFirstFont = 23;
inline constexpr int kButtonFont = 23;
inline constexpr int kDefaultFont = 26;
inline constexpr int kProfileListFont = 29;
inline constexpr int kLastFont = 32;
inline constexpr int kButtonFontChoice = 33;
inline constexpr int kTextFolder = 34;
inline constexpr int kStartupTextFile = 35;
inline constexpr int kMainTextFile = 36;
inline constexpr int kTextKey = 37;
inline constexpr int kEntryFilledTwice = 38;
inline constexpr int kPastTheTable = 39;
inline constexpr int kWrongEntry = 40;
inline constexpr int kPictureFolder = 41;
inline constexpr int kPalettePicture = 42;
inline constexpr int kFirstTablePicture = 43;
inline constexpr int kLoadingStatus = 64;
inline constexpr int kMusicFolder = 66;
inline constexpr int kMusicList = 67;
inline constexpr int kMusicFileKey = 68;
inline constexpr int kMusicTitleKey = 69;
inline constexpr int kMusicLengthKey = 70;
inline constexpr int kMusicVolumeKey = 71;
inline constexpr int kMusicSlotKey = 72;
inline constexpr int kSoundFolder = 73;
inline constexpr int kTipFolder = 193;
inline constexpr int kTipFramePicture = 197;
inline constexpr int kTipFillPicture = 198;
inline constexpr int kFirstStartupText = 240;
inline constexpr int kFirstMainText = 243;
inline constexpr int kEmptyWord = 243;
inline constexpr int kPluralWord = 244;
inline constexpr int kOpponentGroupText = 302;
inline constexpr int kProfileLineFormat = 304;
inline constexpr int kNewProfileEntry = 306;
// Tool-tip headings: text 484 + heading number.
inline constexpr int kFirstToolTipHeading = 484;
// What the player is told when a save fails.
inline constexpr int kProfileNotSaved = 560;
inline constexpr int kSettingsNotSaved = 561;
// A data file's bad lines past the boxes shown for each; no file for the jingle.
inline constexpr int kMoreBadLines = 562;
inline constexpr int kNoJingleFile = 563;

}  // namespace HovTexts
