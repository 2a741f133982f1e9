/*
 * Runs the game's data files through the game's own readers and gathers what they complain about
 * as problem strings for tests. Two file-level roots decide where data and generated assets come
 * from, and the scoped classes swap them for a while. Key names, file names and messages come from
 * Texts(), which is read once and kept. Level and tip files are gone through twice: first for the
 * spelling of their keys, then by the game's parser, whose error boxes a fake host collects. The
 * last functions check the text names of a header and list what an archive holds.
 */
#include "tests/data/DataLint.h"

#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "framework/resources/ImageLib.h"
#include "framework/resources/PakInterface.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenParts.h"
#include "game/screens/HovTutorial.h"
#include "tests/game/logic/FakeGameHost.h"
#include "tests/game/screens/FakeScreenHost.h"

namespace DataLint {

namespace {
// Empty stands for the source tree's data folder. A folder set here replaces it whole: a file
// missing there is not looked for in the source tree.
std::string gDataRoot;
// Empty stands for no overlay. It is asked file by file, and a file it lacks comes from the
// build's assets.
std::string gAssetOverlay;
}  // namespace

std::string AssetPath(const std::string& relative) {
    std::string path = relative;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!gAssetOverlay.empty() && std::filesystem::exists(gAssetOverlay + "/" + path))
        return gAssetOverlay + "/" + path;
    return std::string(TAMO_ASSET_DIR) + "/" + path;
}

// Scopes may nest, as each one puts back the folder it found; they must end in the reverse of the
// order they began.
ScopedAssetOverlay::ScopedAssetOverlay(const std::string& folder) : previous_(gAssetOverlay) {
    gAssetOverlay = folder;
}

ScopedAssetOverlay::~ScopedAssetOverlay() {
    gAssetOverlay = previous_;
}

std::vector<std::string> FailuresOf(const std::function<void()>& check) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // Failures are caught only while the reporter's block lasts and only on this thread. A
        // fatal one leaves check early but not this function, so the failures so far are still
        // returned.
        check();
    }
    std::vector<std::string> failures;
    for (int i = 0; i < results.size(); ++i)
        if (results.GetTestPartResult(i).failed())
            failures.push_back(results.GetTestPartResult(i).message());
    return failures;
}

bool AnyHolds(const std::vector<std::string>& failures, const std::string& part) {
    for (const std::string& failure : failures)
        if (failure.find(part) != std::string::npos)
            return true;
    return false;
}

std::string DataFolder() {
    return gDataRoot.empty() ? TamoTest::SourceDir() + "/data" : gDataRoot;
}

// Texts() keeps what its first call reads, so that call has to come before the root changes.
// Otherwise a broken copy could supply the very key names and messages it is checked against.
ScopedDataFolder::ScopedDataFolder(const std::string& folder) : previous_(gDataRoot) {
    Texts();  // the real texts stay those of the source tree
    gDataRoot = folder;
}

ScopedDataFolder::~ScopedDataFolder() {
    gDataRoot = previous_;
}

std::string ReadData(const std::string& relative) {
    // Binary, so that a CR reaches the callers' checks. A missing file gives the same empty text
    // as an empty one.
    std::ifstream in(DataFolder() + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Stopping at the size means "a\n" gives one line and no empty one after it, while "a\n\nb"
    // keeps the empty line in the middle.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool Unescape(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Moves on to the escaped letter; a backslash that ends the text has none and fails. On
        // failure out keeps what was decoded so far.
        if (++i == text.size())
            return false;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case '"':
                out += '"';
                break;
            default:
                return false;
        }
    }
    return true;
}

bool KeyMatches(const std::string& key, const std::string& keyText) {
    // The key may be the shorter one, not the key text: "Hand" matches "HandSize" but not the
    // other way round. An empty key matches every key text.
    if (key.size() > keyText.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(key[i])) !=
            std::tolower(static_cast<unsigned char>(keyText[i])))
            return false;
    return true;
}

// Where a short key fits several key texts, the lowest number wins. 0 can mean no match because
// text 0 is the separator, not a key.
int MatchKey(const std::string& key, int first, int last) {
    for (int k = first; k <= last; ++k)
        if (KeyMatches(key, Texts().texts[k]))
            return k;
    return 0;
}

void ForEachKeyLine(const std::string& relative, std::vector<std::string>& problems,
                    const std::function<void(int, const std::string&, const std::string&)>& line) {
    std::string bytes = ReadData(relative);
    if (bytes.empty())
        problems.push_back(relative + ": missing or empty");
    if (bytes.find('\r') != std::string::npos)
        problems.push_back(relative + ": CR in the file");
    int lineNumber = 0;
    for (const std::string& text : Lines(bytes)) {
        // Counted before comments and empty lines are skipped, so the number is the line's place
        // in the file.
        ++lineNumber;
        if (text.empty() || text[0] == '#')
            continue;
        std::size_t separator = text.find(Texts().texts[0]);
        if (separator == std::string::npos) {
            problems.push_back(relative + " line " + std::to_string(lineNumber) + ": no separator");
            continue;
        }
        // Steps over one character, so text 0 has to be a single one. With '=' there, "HandSize=3"
        // gives "HandSize" and "3", and any later '=' stays in the value.
        line(lineNumber, text.substr(0, separator), text.substr(separator + 1));
    }
}

namespace {

// Opens a file of the data folder as the game opens its files.
Tamo::ArchiveFileHandle* OpenData(const std::string& relative) {
    // The caller closes the handle; null is treated as a missing file.
    return Tamo::gPakInterface->Open(DataFolder() + "/" + relative, "r");
}

// Texts first..end - 1 read by the game's own text-file reader into the game's table;
// every error box it shows is a problem, and so is a CR (the files are LF only).
void ReadTextFile(const std::string& name, int first, int end, TextTable& table) {
    if (ReadData("texts/" + name).find('\r') != std::string::npos)
        table.problems.push_back(name + ": CR in the file");
    TamoTest::FakePictureHost host;
    Tamo::ArchiveFileHandle* file = OpenData("texts/" + name);
    if (file == nullptr) {
        table.problems.push_back(name + ": missing");
        return;
    }
    HovText::LoadTextFile(file, name, host, first, end);
    Tamo::gPakInterface->Close(file);
    for (const std::string& box : host.boxes)
        table.problems.push_back(name + ": " + box);
    // The reader fills the game's global table, so the range is copied out from there, even when
    // error boxes came up.
    for (int n = first; n < end; ++n)
        table.texts[n] = HovText::gTextTable[n];
}

}  // namespace

// Leaves the game's global table filled from the current data folder; UseGameTexts puts the kept
// texts back.
TextTable ReadTexts() {
    TextTable table;
    std::string bytes = ReadData("texts/builtin.txt");
    if (bytes.find('\r') != std::string::npos)
        table.problems.push_back("builtin.txt: CR in the file");
    int expected = 0;
    for (const std::string& line : Lines(bytes)) {
        std::size_t tab = line.find('\t');
        std::string where = "builtin.txt text " + std::to_string(expected);
        // The tab is tested first, which guarantees the three characters the next tests read. The
        // eighth line must begin with "007" and a tab, since counting starts at 0.
        if (tab != 3 || !std::all_of(line.begin(), line.begin() + 3, ::isdigit) ||
            std::atoi(line.substr(0, 3).c_str()) != expected) {
            table.problems.push_back(where + ": not \"NNN<TAB>text\" in order: " + line);
            // One lost or extra line would put every later number out of step, so the first such
            // fault ends the reading.
            break;
        }
        if (!Unescape(line.substr(4), table.texts[expected]))
            table.problems.push_back(where + ": unknown escape");
        ++expected;
    }
    // Also speaks up after an early stop: a bad line at text 12 is reported here as 12 texts.
    if (expected != kBuiltInCount)
        table.problems.push_back("builtin.txt holds " + std::to_string(expected) + " texts");
    // The game's reader needs its own built-in texts (the key, the separator).
    HovText::ClearTexts();
    HovText::BuildBuiltInTexts();
    // The names of both text files are built-in texts themselves, so builtin.txt must be read
    // before them. The two ranges, 240 to 242 and 243 to 563, complete the table.
    ReadTextFile(table.texts[35], 240, 243, table);
    ReadTextFile(table.texts[36], 243, kTextCount, table);
    return table;
}

const TextTable& Texts() {
    // Read on the first call, from the data folder in force at that moment; later changes of
    // folder do not reach it.
    static const TextTable table = ReadTexts();
    return table;
}

void UseGameTexts() {
    // Fetched before the clearing, because a first call to Texts() clears and refills the game's
    // table itself.
    const TextTable& table = Texts();
    HovText::ClearTexts();
    for (int n = 0; n < kTextCount; ++n)
        HovText::gTextTable[n] = table.texts[n];
    // Set by hand, since the loop writes the slots directly.
    HovText::gFillPosition = kTextCount;
}

bool Conversions(const std::string& format, std::string& signature) {
    signature.clear();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (++i == format.size())
            return false;
        char c = format[i];
        if (c == '%')
            continue;
        // Widths and flags are refused too: "%5d" fails at the 5, while "%s has %d%%" gives "sd".
        if (c != 's' && c != 'd' && c != 'c')
            return false;
        signature += c;
    }
    return true;
}

std::vector<HovTextArgument> LongestArguments(const std::string& signature) {
    std::vector<HovTextArgument> arguments;
    for (char c : signature) {
        if (c == 's')
            arguments.emplace_back(std::string(kLongestName, 'W'));
        else if (c == 'd')
            arguments.emplace_back(-2147483647 - 1);
        else
            arguments.emplace_back('W');
    }
    return arguments;
}

LevelFile ReadLevel(int number) {
    // The parser below looks its key texts up in the game's global table, which other tests may
    // have cleared.
    UseGameTexts();
    std::string name = "levels/level" + std::to_string(number) + ".txt";
    LevelFile read;
    // Levels are numbered from 1 in file names but from 0 in the game's class.
    read.level = std::make_unique<HovLevel>(number - 1);
    std::vector<std::string>& problems = read.problems;
    if (ReadData(name).find('\r') != std::string::npos)
        problems.push_back(name + ": CR in the file");
    Tamo::ArchiveFileHandle* file = OpenData(name);
    if (file == nullptr) {
        problems.push_back(name + ": missing");
        return read;
    }
    // The game takes any initial part of a key; the shipped files spell them whole, so
    // that a later key text can never capture them.
    int lineNumber = 0;
    std::string line, key, value;
    while (HovText::ReadDataLine(file, lineNumber, line)) {
        // Lines that do not split, and unknown keys below, are passed over here; judging them is
        // left to the parser's own pass.
        if (line.empty() || !HovText::SplitDataLine(line, key, value))
            continue;
        int match = MatchKey(key, HovLevel::kFirstKey, HovLevel::kLastKey);
        if (match == 0)
            continue;
        // Recorded under the key text's number even when the spelling is wrong, so keys tells what
        // the file sets as the game sees it.
        read.keys.insert(match);
        // An exact comparison, so a key that differs only in case is reported as well as a
        // shortened one.
        if (Text(match) != key)
            problems.push_back(name + " line " + std::to_string(lineNumber) + ": key " + key +
                               " is not spelt as its key text");
    }
    Tamo::gPakInterface->Close(file);
    TamoTest::FakePictureHost host;
    // Opened afresh, as the first pass has read the other handle to its end.
    file = OpenData(name);
    read.accepted = HovLevel::ParseLevelFile(&host, file, read.level.get(), name);
    Tamo::gPakInterface->Close(file);
    for (const std::string& box : host.boxes)
        problems.push_back(name + ": " + box);
    return read;
}

MusicList ReadMusicList() {
    UseGameTexts();
    MusicList list;
    std::string name = "music/" + Text(67);
    if (ReadData(name).find('\r') != std::string::npos)
        list.problems.push_back(name + ": CR in the file");
    Tamo::ArchiveFileHandle* file = OpenData(name);
    if (file == nullptr) {
        list.problems.push_back(name + ": missing");
        return list;
    }
    HovMusic music;
    music.ReadMusicList(
        file, name, [&](const std::string& box) { list.problems.push_back(name + ": " + box); });
    Tamo::gPakInterface->Close(file);
    for (const MusicTrack& track : music.listed)
        list.tracks.push_back({track, -1});
    // The listed tracks come first, then the two fixed slots; a slot with an empty file name
    // counts as not given.
    for (int slot = 0; slot < 2; ++slot)
        if (!music.fixed[slot].fileName.empty())
            list.tracks.push_back({music.fixed[slot], slot});
    return list;
}

// Defined here because the header only declares HovTutorial and FakeScreenHost, and a unique_ptr
// needs the whole type to delete its object.
TipFile::TipFile() = default;
TipFile::TipFile(TipFile&&) noexcept = default;
TipFile::~TipFile() = default;

TipFile ReadTipFile(int number) {
    TipFile read;
    // On the heap, so that the pointer the overlay keeps to its host stays good when the result is
    // moved to the caller.
    read.host = std::make_unique<TamoTest::FakeScreenHost>();
    TamoTest::FakeScreenHost& host = *read.host;
    // The small buttons as generated: their height is part of every box.
    for (int n = HovScreenParts::kSmallButton; n < HovScreenParts::kSmallButton + 4; ++n) {
        std::string path = AssetPath(Text(41) + "/" + Text(n) + ".png");
        std::unique_ptr<Tamo::ImageLib::Image> image = Tamo::ImageLib::LoadImageFile(path, false);
        if (image == nullptr) {
            // This return leaves overlay null, so a caller has to look at problems before using
            // it.
            read.problems.push_back(path + ": missing");
            return read;
        }
        host.tablePictures[n] =
            std::make_unique<TamoTest::Picture>(image->PixelWidth(), image->PixelHeight());
    }
    // Two names for one file: this is the path as the game builds it, used for the overlay's
    // messages, and the next is the path under the data folder, used for the lint's own.
    std::string name = FormatText(Text(195), {Text(HovTexts::kTipFolder), number});
    std::string relative = "tips/tips" + std::to_string(number) + ".txt";
    if (ReadData(relative).find('\r') != std::string::npos)
        read.problems.push_back(relative + ": CR in the file");
    // The shipped files spell every key whole, so that no later key text captures one.
    ForEachKeyLine(
        relative, read.problems, [&](int lineNumber, const std::string& key, const std::string&) {
            int match = MatchKey(key, 199, 218);
            if (match != 0 && Text(match) != key)
                read.problems.push_back(relative + " line " + std::to_string(lineNumber) +
                                        ": key " + key + " is not spelt as its key text");
        });
    read.overlay = std::make_unique<HovTutorial>(&host, number - 1);
    // The overlay opens its file by a path relative to the working directory. That directory
    // belongs to the whole process, so it is noted here and restored below; getcwd allocates the
    // buffer, which free releases.
    char* previous = getcwd(nullptr, 0);
    // Init is not tried when the folder cannot be entered, as it would read from the wrong place.
    bool good = chdir(DataFolder().c_str()) == 0 && read.overlay->Init();
    if (previous != nullptr && chdir(previous) != 0)
        read.problems.push_back("cannot return to " + std::string(previous));
    std::free(previous);
    // An error box already says what went wrong; this line covers a failure that showed none.
    if (!good && host.boxes.empty())
        read.problems.push_back(name + ": the overlay did not start");
    for (const std::string& box : host.boxes)
        read.problems.push_back(name + ": " + box);
    return read;
}

Tamo::ImageFont& FontShelf::Font(int number) {
    // Loaded on first use and then kept. The returned reference stays good as more fonts are
    // added, since each font has its own allocation.
    auto& font = fonts_[number];
    if (!font)
        font = std::make_unique<Tamo::ImageFont>(
            &host_, std::string(TAMO_ASSET_DIR) + "/" + Text(22) + "/" + Text(number));
    return *font;
}

std::string LookupForm(const std::string& path) {
    std::string out;
    // Archive names are compared in this form: "Images/Title.PNG" becomes "images\title.png".
    for (char c : path)
        out += c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> ArchiveNames(const std::string& archive) {
    Tamo::PakInterface pak;
    std::vector<std::string> names;
    std::string path = std::string(TAMO_GAME_DIR) + "/" + archive;
    std::replace(path.begin(), path.end(), '/', '\\');
    // An archive that cannot be added gives an empty list, the same as one without entries.
    if (!pak.AddArchive(path))
        return names;
    for (const Tamo::ArchiveEntry& entry : pak.ListEntries())
        names.push_back(LookupForm(entry.name));
    return names;
}

}  // namespace DataLint

namespace DataLint {

// Every caller's arguments, from the game's own table of signatures (TextSignature):
// 'd' for an int, 's' for a text. A text without an entry is passed through the
// formatter bare or not at all, so it holds no conversion.
const std::map<int, std::string>& Signatures() {
    static const std::map<int, std::string> table = [] {
        std::map<int, std::string> kinds;
        for (int n = 0; n < kTextCount; ++n)
            if (const char* signature = TextSignature(n)) {
                std::string letters = signature;
                // The game's table writes 'i' for a number where Conversions writes 'd'. After the
                // change "si" reads "sd", and the two can be compared as they are.
                for (char& c : letters)
                    c = c == 'i' ? 'd' : c;
                kinds[n] = letters;
            }
        return kinds;
    }();
    return table;
}

std::vector<std::string> TextNameProblems(const std::string& header,
                                          const std::vector<std::string>& texts) {
    std::vector<std::string> problems;
    // A claim may be carried to the next line when the line is long.
    static const std::regex kName(R"(inline constexpr int (k\w+) =\s*([0-9]+);([^\n]*))");
    // The delimiter "re" is needed because the pattern itself holds a bracket followed by a quote,
    // which would end a plain raw string.
    static const std::regex kClaim(R"re(\s*// "(.*)"\s*)re");
    std::map<int, std::string> named;
    bool any = false;
    for (std::sregex_iterator it(header.begin(), header.end(), kName), end; it != end; ++it) {
        any = true;
        const std::string name = (*it)[1];
        const int n = std::atoi((*it)[2].str().c_str());
        const std::string rest = (*it)[3];
        std::smatch claimed;
        // Tested before anything else, as the number is used below as an index into texts.
        if (n >= int(texts.size())) {
            problems.push_back(name + " names text " + std::to_string(n) + ", past the table");
            continue;
        }
        // emplace keeps the first name for a number, so every later one is reported against that
        // first one. Its claim is still checked.
        if (auto [at, fresh] = named.emplace(n, name); !fresh)
            problems.push_back(name + " names text " + std::to_string(n) + ", named " + at->second +
                               " before");
        std::string claim;
        if (!std::regex_match(rest, claimed, kClaim) || !Unescape(claimed[1], claim)) {
            problems.push_back(name + " claims no text");
            continue;
        }
        const std::string& text = texts[n];
        // The claim "Press..." holds for a text that begins with "Press"; rfind from position 0
        // tests just the beginning. The bare claim "..." holds for every text.
        const bool part = claim.size() >= 3 && claim.compare(claim.size() - 3, 3, "...") == 0;
        const bool holds =
            part ? text.rfind(claim.substr(0, claim.size() - 3), 0) == 0 : text == claim;
        if (!holds)
            problems.push_back(name + " claims text " + std::to_string(n) + " is \"" + claim +
                               "\"; it is \"" + text + "\"");
    }
    // Without this, a header whose lines no longer fit the pattern would pass with no name
    // checked.
    if (!any)
        problems.push_back("no text names found");
    return problems;
}

}  // namespace DataLint
