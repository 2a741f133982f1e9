#pragma once
// What the data lint's tables share: the game's 560 texts as the game fills them (the
// built-in texts from data/texts/builtin.txt, the two text files read by the text-file
// rules), the generated fonts by text number, the level files read by the level-file
// rules, and the files the build packed into the archives.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "game/app/HovMusic.h"
#include "game/logic/HovLevel.h"
#include "game/logic/TextFormat.h"
#include "tests/support/TempHome.h"

class HovTutorial;
namespace TamoTest {
class FakeScreenHost;
}

namespace DataLint {

inline constexpr int kTextCount = 564;
inline constexpr int kBuiltInCount = 240;
inline constexpr int kLongestName = 31;

// The folder the data files are read from: the source tree's data/, or while a
// ScopedDataFolder lives, the copy it names (a test's broken copy).
std::string DataFolder();
class ScopedDataFolder {
public:
    explicit ScopedDataFolder(const std::string& folder);
    ~ScopedDataFolder();
    ScopedDataFolder(const ScopedDataFolder&) = delete;
    ScopedDataFolder& operator=(const ScopedDataFolder&) = delete;

private:
    std::string previous_;
};

// The generated file at a path under the asset folder ('\\' or '/' separators): while a
// ScopedAssetOverlay lives and its folder holds the file, the overlay's (a test's
// broken copy of it), else the build's.
std::string AssetPath(const std::string& relative);
class ScopedAssetOverlay {
public:
    explicit ScopedAssetOverlay(const std::string& folder);
    ~ScopedAssetOverlay();
    ScopedAssetOverlay(const ScopedAssetOverlay&) = delete;
    ScopedAssetOverlay& operator=(const ScopedAssetOverlay&) = delete;

private:
    std::string previous_;
};

// The message of every failure a check reports, held back from the running test: a
// check run on a broken copy must fail, and with the message that names the fault.
std::vector<std::string> FailuresOf(const std::function<void()>& check);
// Whether one of them holds `part`.
bool AnyHolds(const std::vector<std::string>& failures, const std::string& part);

// Reads a file of the data folder, or an empty text.
std::string ReadData(const std::string& relative);
// Splits at LF; the last line may lack its LF.
std::vector<std::string> Lines(const std::string& text);

// Undoes the C escapes of builtin.txt (\\, \n, \t, \"); false on any other escape.
bool Unescape(const std::string& text, std::string& out);

// The texts with every problem found while reading them; problems empty when the files
// are as the game expects them.
struct TextTable {
    std::vector<std::string> texts = std::vector<std::string>(kTextCount);
    std::vector<std::string> problems;
};
const TextTable& Texts();
// The same, read again from the data folder now (for broken copies).
TextTable ReadTexts();
inline const std::string& Text(int n) {
    return Texts().texts[n];
}

// A key matches a key text when both agree ignoring case over the key's own length.
bool KeyMatches(const std::string& key, const std::string& keyText);
// The first of the key texts first..last that the key matches, or 0.
int MatchKey(const std::string& key, int first, int last);

// Reads data/<relative> line by line as every data file of the game is read: LF only,
// '#' and empty lines skipped, key and value split at the first text 0. Calls line
// with each line's number, key and value; a missing file, a CR and a line without a
// separator go to problems.
void ForEachKeyLine(const std::string& relative, std::vector<std::string>& problems,
                    const std::function<void(int, const std::string&, const std::string&)>& line);

// The arguments each caller passes a text, one letter per argument (s text, d number,
// c character): the table the lint checks every text's conversions against.
const std::map<int, std::string>& Signatures();
// The longest arguments of a signature: 31-character texts, 11-digit numbers, 'W'.
std::vector<HovTextArgument> LongestArguments(const std::string& signature);
// The conversions of a format as signature letters; false on any conversion other than
// %s, %d, %c and %%.
bool Conversions(const std::string& format, std::string& signature);

// The game's names for its text numbers (game/logic/TextNumbers.h): each line
// "inline constexpr int kName = N;  // "text"" names text N and claims its text (C
// escapes; a claim ending in "..." claims the text's beginning). A problem for every
// name whose number is outside the table or named before, whose claim differs from the
// text, and for every numbered line without a claim. A name given by other names (a
// range's end) is not a line of this kind.
std::vector<std::string> TextNameProblems(const std::string& header,
                                          const std::vector<std::string>& texts);

// Fills the game's text table (GetString) with the texts above, for the game's
// readers; tests that clear the table call it again.
void UseGameTexts();

// Level `number` (1..10) read by the game's own reader, which checks the limits the
// game relies on: every error box it shows goes to problems, and so does a key that is
// only an initial part of its key text. keys holds the key texts the file sets.
struct LevelFile {
    std::unique_ptr<HovLevel> level;
    bool accepted = false;  // what ParseLevelFile answered
    std::set<int> keys;
    std::vector<std::string> problems;
};
LevelFile ReadLevel(int number);

// The music list read by the game's own reader: each track with its slot (-1 listed,
// 0 the title music, 1 the jingle), and every error box the reader showed.
struct ListedTrack {
    MusicTrack track;
    int slot = -1;
};
struct MusicList {
    std::vector<ListedTrack> tracks;
    std::vector<std::string> problems;
};
MusicList ReadMusicList();

// Tip file `number` (0..10) of the data folder read by the game's own tip overlay: its
// Init opens the file by the path the game builds and reads it with the game's reader.
// Every error box it shows goes to problems, and so does a key that is only an initial
// part of its key text. The overlay has the real fonts and its small buttons their
// generated size, so that its ParseMarkup sizes each box as the game does.
struct TipFile {
    TipFile();
    TipFile(TipFile&&) noexcept;
    ~TipFile();
    std::unique_ptr<TamoTest::FakeScreenHost> host;
    std::unique_ptr<HovTutorial> overlay;  // after the host, so it goes first
    std::vector<std::string> problems;
};
TipFile ReadTipFile(int number);

// Serves the generated fonts by text number, measured as the game measures them.
class FontShelf {
public:
    Tamo::ImageFont& Font(int number);
    int Width(int number, const std::string& text) { return Font(number).StringWidth(text); }

private:
    class Host : public Tamo::TamoAppBase {
    public:
        void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
        std::vector<std::string> boxes;
    };
    TamoTest::TempHome home_;
    Host host_;
    std::map<int, std::unique_ptr<Tamo::ImageFont>> fonts_;
};

// The names packed into an archive (lower case, '\' separators).
std::vector<std::string> ArchiveNames(const std::string& archive);
std::string LookupForm(const std::string& path);

}  // namespace DataLint
