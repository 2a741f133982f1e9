#pragma once
// The game's numbered texts: 564 entries, the first 240 carried by the program,
// 240-242 from the startup text file, 243-563 from the main text file.
#include <functional>
#include <string>

namespace Tamo {
class ArchiveFileHandle;
}

class HovPictureHost;

namespace HovText {

inline constexpr int kTextCount = 564;
inline constexpr int kBuiltInCount = 240;

// The fixed message of a failed data-stamp check: the only game text outside the
// table.
extern std::string gStartupErrorText;
inline constexpr const char* kCorruptDataMessage = "Corrupt data!";
// The text store, empty until filled, and the number of the next entry a text file
// fills.
extern std::string gTextTable[kTextCount];
extern int gFillPosition;

// Entries 0-239 from the program's hidden table; the fill position becomes 240.
void BuildBuiltInTexts();
// Empties every entry and sets the fill position to 0 (for tests).
void ClearTexts();

// Fills entries first .. end - 1 from the open file, in file order; every error is
// shown through the host and makes the result false.
bool LoadTextFile(Tamo::ArchiveFileHandle* file, const std::string& fileName, HovPictureHost& host,
                  int first, int end);
// Texts 240-242 and 243-563 from their files in the text folder.
bool LoadStartupTexts(HovPictureHost& host);
bool LoadMainTexts(HovPictureHost& host);

// The line syntax the text files, the music list, the level and tip files share.
// Reads the next line (at most 1023 characters) and counts it, whatever becomes of
// it; false at the end of the file. `line` is cut at its line feed, and empty for a
// line to skip (nothing read, an empty line or a '#' comment).
bool ReadDataLine(Tamo::ArchiveFileHandle* file, int& lineNumber, std::string& line);
// Reads the file to its end: `entry` (line number, key, value) for every key/value
// line, `bad` (line number) for a line without a separator; skipped lines call
// neither. Returns the number of the last line read.
int ReadDataEntries(Tamo::ArchiveFileHandle* file,
                    const std::function<void(int, const std::string&, const std::string&)>& entry,
                    const std::function<void(int)>& bad);
// Splits at the first separator (text 0): the key before it, the value from one
// character after where it begins. False without a separator.
bool SplitDataLine(const std::string& line, std::string& key, std::string& value);

// Whether a file name read from a data file names a file in the folder it is joined
// to: not empty, not ".", no path separator and no "..", so it cannot reach outside.
bool StaysInFolder(const std::string& name);

// Whether `key` is a prefix of `word`, ignoring the case of ASCII letters (an empty
// key is a prefix of everything).
bool IsKeyPrefix(const std::string& key, const std::string& word);
// ASCII letters only: the game's names are Windows-1252, which has more letters
// than any one locale's tolower knows.
bool EqualsIgnoringCase(const std::string& a, const std::string& b);
int CompareIgnoringCase(const std::string& a, const std::string& b);

}  // namespace HovText

// Text n of the table. Outside 0..563 (indices computed from level data): "", logged
// once per number.
const char* GetString(int n);
