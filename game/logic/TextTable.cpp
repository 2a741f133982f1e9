/*
 * Keeps the game's texts in one numbered table and reads the line-based data files. The table
 * fills in a fixed order: the built-in records, then the startup file, then the main file, and
 * gFillPosition carries the next free number from one stage to the next. The built-in stage has to
 * come first, because the separator that SplitDataLine looks for, the line key, the text folder
 * and the open mode are themselves fetched with GetString. LoadTextFile and ReadDataEntries share
 * ReadDataLine and SplitDataLine, so both accept the same line syntax.
 */
#include "game/logic/TextTable.h"

#include <cstring>
#include <mutex>
#include <set>

#include "framework/resources/PakInterface.h"
#include "framework/util/StringHelpers.h"
#include "game/logic/BuiltInTextCodec.h"
#include "game/logic/BuiltInTextData.h"
#include "game/logic/HovPictureHost.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"

namespace HovText {

// Defined together and in this order, so that the error text is built before the
// text store (and destroyed after it).
std::string gStartupErrorText;
std::string gTextTable[kTextCount];
int gFillPosition = 0;

namespace {

// Line buffers hold 1023 characters and the terminator.
constexpr int kLineBuffer = 1024;

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool StaysInFolder(const std::string& name) {
    // The ".." test looks anywhere in the name, so a plain name such as "a..b" is refused too.
    return !name.empty() && name != "." && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos;
}

bool IsKeyPrefix(const std::string& key, const std::string& word) {
    // This length check keeps word[i] in range in the loop below.
    if (key.size() > word.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (FoldCase(key[i]) != FoldCase(word[i]))
            return false;
    return true;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    // A prefix of the same length is the whole word, so the sizes decide the rest.
    return a.size() == b.size() && IsKeyPrefix(a, b);
}

int CompareIgnoringCase(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so that characters above 127 sort after the ASCII ones even
        // where char is signed.
        unsigned char x = static_cast<unsigned char>(FoldCase(a[i]));
        unsigned char y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With the common part equal, the shorter text sorts first: "ab" against "ABC" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool ReadDataLine(Tamo::ArchiveFileHandle* file, int& lineNumber, std::string& line) {
    line.clear();
    if (Tamo::gPakInterface->AtEnd(file))
        return false;
    // Counted before the read, so the number stays in step with the file even when nothing is read
    // or the line is skipped.
    ++lineNumber;
    char buffer[kLineBuffer];
    if (Tamo::gPakInterface->ReadLine(buffer, kLineBuffer, file) == nullptr)
        return true;
    line = buffer;
    std::size_t feed = line.find('\n');
    if (feed != std::string::npos)
        line.resize(feed);
    // Only a '#' in the first column makes a comment; after a space it is ordinary text.
    if (!line.empty() && line[0] == '#')
        line.clear();
    return true;
}

int ReadDataEntries(Tamo::ArchiveFileHandle* file,
                    const std::function<void(int, const std::string&, const std::string&)>& entry,
                    const std::function<void(int)>& bad) {
    int lineNumber = 0;
    int last = 0;
    std::string line;
    while (ReadDataLine(file, lineNumber, line)) {
        // The read that finds the end after a last line feed is no line.
        if (line.empty() && Tamo::gPakInterface->AtEnd(file))
            break;
        last = lineNumber;
        if (line.empty())
            continue;
        std::string key;
        std::string value;
        if (SplitDataLine(line, key, value))
            entry(lineNumber, key, value);
        else
            bad(lineNumber);
    }
    return last;
}

bool SplitDataLine(const std::string& line, std::string& key, std::string& value) {
    const std::string separator = GetString(HovTexts::kSeparator);
    // An empty separator would be found at position 0 of any line, so it is treated as not found
    // and the line is refused.
    std::size_t at = separator.empty() ? std::string::npos : line.find(separator);
    if (at == std::string::npos)
        return false;
    key = line.substr(0, at);
    value = line.substr(at + 1);
    return true;
}

void BuildBuiltInTexts() {
    for (int i = 0; i < HovTextData::kRecordCount; ++i) {
        const HovTextData::Record& record = HovTextData::kRecords[i];
        // The length is passed explicitly so that a zero byte in the stored data does not end the
        // text early.
        std::string text(record.bytes, static_cast<std::size_t>(record.length));
        HovTextCodec::Transform(text, record.number);
        gTextTable[record.number] = std::move(text);
    }
    // Set directly rather than counted, since the records carry their own numbers and may come in
    // any order.
    gFillPosition = kBuiltInCount;
}

void ClearTexts() {
    for (std::string& text : gTextTable)
        text.clear();
    gFillPosition = 0;
}

bool LoadTextFile(Tamo::ArchiveFileHandle* file, const std::string& fileName, HovPictureHost& host,
                  int first, int end) {
    bool good = true;
    // Reports and clears `good`, which also stops the read loop before its next line.
    auto error = [&](const std::string& message) {
        host.ShowGameErrorBox(message);
        good = false;
    };
    // Catches files loaded out of order or twice; no line is read then, and the end check below
    // may report as well.
    if (gFillPosition != first)
        error(FormatText(HovTexts::kWrongEntry, gFillPosition, first, 1, fileName));

    const std::string textKey = GetString(HovTexts::kTextKey);
    int lineNumber = 0;
    std::string line;
    while (good && ReadDataLine(file, lineNumber, line)) {
        if (line.empty())
            continue;
        std::string key;
        std::string raw;
        // The key may be shortened and in either case, as it only has to be a prefix of the
        // expected key.
        if (!SplitDataLine(line, key, raw) || !IsKeyPrefix(key, textKey)) {
            error(FormatText(HovTexts::kBadLine, lineNumber, fileName));
            break;
        }
        if (gFillPosition >= kTextCount) {
            error(FormatText(HovTexts::kPastTheTable, gFillPosition, lineNumber, fileName));
            break;
        }
        std::string value;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // A backslash followed by 'n' becomes one line feed, so the eight characters One\nTwo
            // give seven. A backslash before anything else, or at the very end, is kept.
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
                value += '\n';
                ++i;
            } else {
                value += raw[i];
            }
        }
        // The new value is still stored after this error. An entry that was filled with an empty
        // text does not count as filled.
        if (!gTextTable[gFillPosition].empty())
            error(FormatText(HovTexts::kEntryFilledTwice, gFillPosition, lineNumber, fileName));
        gTextTable[gFillPosition++] = std::move(value);
    }
    // A file with too few or too many entries fails here. After an early stop this usually adds a
    // second message, giving the last line read.
    if (gFillPosition != end)
        error(FormatText(HovTexts::kWrongEntry, gFillPosition, end, lineNumber, fileName));
    return good;
}

namespace {

bool LoadTextsFrom(HovPictureHost& host, int fileText, int first, int end) {
    std::string fileName =
        FormatText(HovTexts::kPathFormat, GetString(HovTexts::kTextFolder), GetString(fileText));
    Tamo::ArchiveFileHandle* file =
        Tamo::gPakInterface->Open(fileName, GetString(HovTexts::kOpenMode));
    if (file == nullptr) {
        host.ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, fileName));
        return false;
    }
    // The result is kept until after Close, so the file is closed whether loading worked or not.
    bool result = LoadTextFile(file, fileName, host, first, end);
    Tamo::gPakInterface->Close(file);
    return result;
}

}  // namespace

// Must run after BuildBuiltInTexts and before LoadMainTexts, as the fill position has to equal the
// first number of the range.
bool LoadStartupTexts(HovPictureHost& host) {
    return LoadTextsFrom(host, HovTexts::kStartupTextFile, HovTexts::kFirstStartupText,
                         HovTexts::kFirstMainText);
}

bool LoadMainTexts(HovPictureHost& host) {
    return LoadTextsFrom(host, HovTexts::kMainTextFile, HovTexts::kFirstMainText, kTextCount);
}

}  // namespace HovText

const char* GetString(int n) {
    // The pointer refers to the table's own string, so it holds only until that entry is filled
    // again or cleared.
    if (n >= 0 && n < HovText::kTextCount)
        return HovText::gTextTable[n].c_str();
    static std::mutex lock;
    static std::set<int> logged;
    // The lock covers the set of logged numbers; the table is read without it.
    std::lock_guard<std::mutex> guard(lock);
    if (logged.insert(n).second)
        Tamo::DebugPrint("GetString: no text %d\n", n);
    return "";
}
