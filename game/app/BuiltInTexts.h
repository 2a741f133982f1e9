#pragma once
// The game's own texts that the program carries (entries below 240 of its text
// table), for the numbers the program uses so far: the path format, the font
// message, the two archives, the font folder and the ten font files. These are the
// values the text table carries for them.
namespace HovTexts {

inline constexpr int kPathFormat = 3;
inline constexpr int kFontLoadFailed = 5;
inline constexpr int kFirstArchive = 13;
inline constexpr int kSecondArchive = 14;
inline constexpr int kFontFolder = 22;
// Fonts are known by the number of the text naming their file: 23 to 32.
inline constexpr int kFirstFont = 23;
inline constexpr int kLastFont = 32;
inline constexpr int kDefaultFont = 26;
inline constexpr int kLoadingStatus = 64;

// The text of entry n; empty for a number not carried yet.
const char* BuiltInText(int n);

}  // namespace HovTexts
