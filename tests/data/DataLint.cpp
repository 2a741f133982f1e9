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

// Every caller's arguments, as the Parts pass them. A text without an entry is passed
// through the formatter bare or not at all, so it holds no conversion.
const std::map<int, std::string>& Signatures() {
    static const std::map<int, std::string> table = {
        // Built-in: paths, file formats and messages.
        {2, "s"},
        {3, "ss"},
        {4, "s"},
        {5, "s"},
        {6, "ds"},
        {9, "ddddd"},
        {10, "s"},
        {20, "sd"},
        {21, "sd"},
        {38, "dds"},
        {39, "dds"},
        {40, "ddds"},
        {95, "sdsdc"},
        {98, "sds"},
        {109, "s"},
        {115, "s"},
        {117, "sd"},
        {118, "sd"},
        {119, "s"},
        {120, "sd"},
        {168, "sd"},
        {169, "s"},
        {170, "s"},
        {171, "s"},
        {172, "sd"},
        {173, "sd"},
        {174, "sd"},
        {175, "sd"},
        {176, "sd"},
        {177, "sd"},
        {178, "sd"},
        {179, "sd"},
        {180, "sd"},
        {182, "sd"},
        {194, "ss"},
        {195, "sd"},
        {196, "ds"},
        {220, "sd"},
        {221, "sd"},
        {222, "d"},
        {223, "c"},
        {227, "sd"},
        {228, "sd"},
        {229, "s"},
        // Suffixes and screens.
        {245, "s"},
        {246, "s"},
        {247, "s"},
        {248, "s"},
        {249, "s"},
        {258, "ss"},
        {272, "s"},
        {273, "ds"},
        {274, "d"},
        {282, "ss"},
        {283, "ds"},
        {284, "d"},
        {286, "d"},
        {287, "d"},
        {288, "d"},
        {304, "s"},
        {305, "s"},
        // Results and announcements.
        {314, "s"},
        {315, "s"},
        {316, "ss"},
        {317, "ss"},
        {318, "sss"},
        {320, "d"},
        {322, "s"},
        {323, "ds"},
        {324, "ds"},
        {325, "ds"},
        {326, "sds"},
        {327, "sds"},
        {328, "ds"},
        {329, "ds"},
        {330, "d"},
        {331, "sds"},
        {332, "ds"},
        {333, "sds"},
        {336, "sds"},
        {337, "s"},
        {338, "s"},
        {339, "s"},
        {340, "s"},
        {341, "sd"},
        {342, "s"},
        {344, "ds"},
        {345, "ds"},
        {347, "ds"},
        {348, "d"},
        {349, "ds"},
        {350, "s"},
        {351, "ds"},
        {353, "s"},
        {355, "ss"},
        {357, "ss"},
        {362, "s"},
        // The card table.
        {386, "d"},
        {387, "d"},
        {388, "d"},
        {389, "d"},
        {390, "d"},
        {391, "d"},
        {392, "d"},
        {393, "ds"},
        {398, "s"},
        {400, "sd"},
        {401, "d"},
        {402, "ds"},
        {403, "sds"},
        {404, "ds"},
        {405, "s"},
        {408, "d"},
        {409, "ss"},
        {410, "ss"},
        {411, "ss"},
        {412, "ss"},
        {414, "ss"},
        {415, "s"},
        {417, "sss"},
        {419, "sss"},
        {420, "ssss"},
        {422, "sss"},
        {423, "sd"},
        {424, "d"},
        {425, "sd"},
        {426, "sssds"},
        {427, "sssds"},
        {428, "sssdd"},
        {431, "s"},
        {432, "s"},
        {433, "d"},
        {434, "s"},
        {435, "s"},
        {437, "d"},
        {438, "d"},
        {439, "d"},
        {441, "ds"},
        {443, "s"},
        {444, "ssds"},
        {445, "s"},
        {446, "sss"},
        {447, "sss"},
        // Tool tips.
        {487, "dsd"},
        {488, "dsd"},
        {489, "ds"},
        {490, "ds"},
        {491, "ds"},
        {492, "ds"},
        {493, "dd"},
        {494, "dd"},
        {495, "ds"},
        {496, "ds"},
        {497, "d"},
        {498, "d"},
        {499, "d"},
        {500, "d"},
        {501, "ds"},
        {502, "d"},
        {507, "sdss"},
        {508, "sdss"},
        {518, "s"},
        {519, "s"},
        {520, "ss"},
        {521, "ss"},
        {523, "s"},
        {526, "ss"},
        {527, "ssd"},
        {528, "sd"},
        {529, "sd"},
        {530, "ds"},
        {531, "ds"},
        {532, "sds"},
        {533, "sds"},
        {534, "s"},
        {535, "sdsd"},
        {536, "sdsd"},
        {537, "ds"},
        {538, "sds"},
        {540, "s"},
        {541, "s"},
        {542, "dss"},
        {543, "dss"},
        {544, "ddss"},
        {545, "ds"},
        {546, "ds"},
        {547, "dsd"},
        {548, "s"},
        {549, "ds"},
        {550, "ds"},
        {551, "ds"},
        {552, "ds"},
        {553, "ss"},
        {554, "sss"},
        {555, "sss"},
        {557, "sss"},
        {558, "sss"},
    };
    return table;
}

}  // namespace DataLint
