#include "tests/data/DataLint.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "framework/resources/PakInterface.h"

namespace DataLint {

std::string ReadData(const std::string& relative) {
    std::ifstream in(TamoTest::SourceDir() + "/data/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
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
    if (key.size() > keyText.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(key[i])) !=
            std::tolower(static_cast<unsigned char>(keyText[i])))
            return false;
    return true;
}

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
        ++lineNumber;
        if (text.empty() || text[0] == '#')
            continue;
        std::size_t separator = text.find(Texts().texts[0]);
        if (separator == std::string::npos) {
            problems.push_back(relative + " line " + std::to_string(lineNumber) + ": no separator");
            continue;
        }
        line(lineNumber, text.substr(0, separator), text.substr(separator + 1));
    }
}

namespace {

// The text-file rules of the game: '#' and empty lines skipped, key (text 37 or an
// initial part of it) and '=' (text 0), backslash-n a line feed, exactly the range's
// number of text lines.
void ReadTextFile(const std::string& name, int first, int end, TextTable& table) {
    std::string bytes = ReadData("texts/" + name);
    if (bytes.find('\r') != std::string::npos)
        table.problems.push_back(name + ": CR in the file");
    int n = first;
    int lineNumber = 0;
    for (const std::string& line : Lines(bytes)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t separator = line.find(table.texts[0]);
        std::string where = name + " line " + std::to_string(lineNumber);
        if (separator == std::string::npos ||
            !KeyMatches(line.substr(0, separator), table.texts[37])) {
            table.problems.push_back(where + ": no key of text 37");
            continue;
        }
        if (line.size() > 1023)
            table.problems.push_back(where + ": longer than 1023 characters");
        if (n >= end) {
            table.problems.push_back(where + ": more texts than " + std::to_string(end - first));
            break;
        }
        std::string value = line.substr(separator + 1), text;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
                text += '\n';
                ++i;
            } else {
                text += value[i];
            }
        }
        table.texts[n++] = text;
    }
    if (n != end)
        table.problems.push_back(name + ": ends at text " + std::to_string(n) + ", not " +
                                 std::to_string(end));
}

TextTable LoadTexts() {
    TextTable table;
    std::string bytes = ReadData("texts/builtin.txt");
    if (bytes.find('\r') != std::string::npos)
        table.problems.push_back("builtin.txt: CR in the file");
    int expected = 0;
    for (const std::string& line : Lines(bytes)) {
        std::size_t tab = line.find('\t');
        std::string where = "builtin.txt text " + std::to_string(expected);
        if (tab != 3 || !std::all_of(line.begin(), line.begin() + 3, ::isdigit) ||
            std::atoi(line.substr(0, 3).c_str()) != expected) {
            table.problems.push_back(where + ": not \"NNN<TAB>text\" in order: " + line);
            break;
        }
        if (!Unescape(line.substr(4), table.texts[expected]))
            table.problems.push_back(where + ": unknown escape");
        ++expected;
    }
    if (expected != kBuiltInCount)
        table.problems.push_back("builtin.txt holds " + std::to_string(expected) + " texts");
    ReadTextFile(table.texts[35], 240, 243, table);
    ReadTextFile(table.texts[36], 243, kTextCount, table);
    return table;
}

}  // namespace

const TextTable& Texts() {
    static const TextTable table = LoadTexts();
    return table;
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

int Level::Int(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? 0 : std::atoi(it->second.c_str());
}

std::vector<std::string> Level::Strings(const std::string& key) const {
    std::vector<std::string> out;
    auto it = values.find(key);
    if (it == values.end())
        return out;
    const std::string& separator = Text(1);
    std::size_t start = 0;
    while (true) {
        std::size_t at = it->second.find(separator, start);
        if (at == std::string::npos) {
            out.push_back(it->second.substr(start));
            return out;
        }
        out.push_back(it->second.substr(start, at - start));
        start = at + 1;
    }
}

std::vector<int> Level::Ints(const std::string& key) const {
    std::vector<int> out;
    for (const std::string& s : Strings(key))
        out.push_back(std::atoi(s.c_str()));
    return out;
}

Level ReadLevel(int number) {
    Level level;
    std::string name = "levels/level" + std::to_string(number) + ".txt";
    ForEachKeyLine(
        name, level.problems,
        [&](int lineNumber, const std::string& key, const std::string& value) {
            std::string where = name + " line " + std::to_string(lineNumber);
            int match = MatchKey(key, 121, 166);
            if (match == 0 || Text(match) != key) {
                level.problems.push_back(where + ": key " + key + " is not a level key as spelt");
                return;
            }
            if (match == 125)
                level.categoryCountLine = lineNumber;
            // Lists are sized by CategoryCount: before it, the game reads them
            // as empty.
            if (match >= 154 && level.categoryCountLine == 0)
                level.problems.push_back(where + ": " + key + " before CategoryCount");
            level.values[key] = value;
            level.lineOfKey[key] = lineNumber;
        });
    return level;
}

Tamo::ImageFont& FontShelf::Font(int number) {
    auto& font = fonts_[number];
    if (!font)
        font = std::make_unique<Tamo::ImageFont>(
            &host_, std::string(TAMO_ASSET_DIR) + "/" + Text(22) + "/" + Text(number));
    return *font;
}

std::string LookupForm(const std::string& path) {
    std::string out;
    for (char c : path)
        out += c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> ArchiveNames(const std::string& archive) {
    Tamo::PakInterface pak;
    std::vector<std::string> names;
    std::string path = std::string(TAMO_GAME_DIR) + "/" + archive;
    std::replace(path.begin(), path.end(), '/', '\\');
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
                for (char& c : letters)
                    c = c == 'i' ? 'd' : c;
                kinds[n] = letters;
            }
        return kinds;
    }();
    return table;
}

}  // namespace DataLint
