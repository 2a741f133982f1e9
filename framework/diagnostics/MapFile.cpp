#include "framework/diagnostics/MapFile.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "framework/diagnostics/CrashReport.h"
#include "platform/crash/Crash.h"

namespace Tamo {

namespace {

bool HexAt(const std::string& text, size_t at, size_t length, uint32_t* value) {
    // Compared without a sum that could wrap past the end of the numbers.
    if (at > text.size() || length > text.size() - at)
        return false;
    return ParseHexNumber(text.data() + at, length, value);
}

// The entry with the greatest key not above (section, offset), when it lies in the
// same section.
template <typename Map>
const typename Map::value_type* Floor(const Map& map, uint32_t section, uint32_t offset) {
    auto after = map.upper_bound({section, offset});
    if (after == map.begin())
        return nullptr;
    const auto& entry = *std::prev(after);
    return entry.first.first == section ? &entry : nullptr;
}

std::string HexText(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
}

// The end of the line that holds position at (before its "\r\n" or "\n").
size_t LineEnd(const std::string& text, size_t at) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
        end = text.size();
    return end > at && text[end - 1] == '\r' ? end - 1 : end;
}

// The module that the report names for the logical address starting at `at`: a
// frame line names it behind the address ("ssss:oooooooo <module>"); the fault's
// "Logical Address: " line has it on the "Module: " line just before. Empty when
// the report names none.
std::string ModuleNamedAt(const std::string& report, size_t at) {
    const size_t after = at + 13;
    if (after < report.size() && report[after] == ' ')
        return report.substr(after + 1, LineEnd(report, after + 1) - after - 1);
    static const std::string kAddressLine = "Logical Address: ";
    static const std::string kModuleLine = "Module: ";
    const size_t line = at - std::min(at, kAddressLine.size());
    if (line + kAddressLine.size() != at || report.compare(line, kAddressLine.size(), kAddressLine))
        return std::string();
    if (line == 0 || report[line - 1] != '\n')
        return std::string();
    const size_t lineBreak = line - 1;  // ends the line before
    const size_t previous = lineBreak == 0 ? std::string::npos : report.rfind('\n', lineBreak - 1);
    const size_t start = previous == std::string::npos ? 0 : previous + 1;
    if (report.compare(start, kModuleLine.size(), kModuleLine) != 0)
        return std::string();
    const size_t name = start + kModuleLine.size();
    return report.substr(name, LineEnd(report, name) - name);
}

}  // namespace

void MapFile::ParseLine(const std::string& s) {
    if (s.size() > 22 && s[5] == ':') {
        uint32_t section = 0, offset = 0;
        if (!HexAt(s, 1, 4, &section) || !HexAt(s, 6, 8, &offset))
            return;
        const size_t end = s.find(' ', 21);
        if (s[20] != ' ' || end == std::string::npos)
            return;
        symbols_[{section, offset}] = s.substr(21, end - 21);
        return;
    }
    if (s.compare(0, 12, "Line numbers") == 0) {
        const size_t open = s.find('(');
        if (open == std::string::npos) {
            currentSource_.clear();
            return;
        }
        const size_t close = s.rfind(')');
        currentSource_ = close == std::string::npos || close < open
                             ? s.substr(open + 1)
                             : s.substr(open + 1, close - open - 1);
        return;
    }
    if (currentSource_.empty() || s.size() != 80)
        return;
    for (size_t p = 0; p < 80; p += 20) {
        uint32_t section = 0, offset = 0;
        if (!HexAt(s, p + 7, 4, &section) || !HexAt(s, p + 12, 8, &offset))
            continue;
        int line = 0;
        for (size_t i = p; i < p + 6; ++i)
            if (s[i] >= '0' && s[i] <= '9')
                line = line * 10 + (s[i] - '0');
        lines_[{section, offset}] = {currentSource_, line};
    }
}

void MapFile::Parse(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t length = end - start;
        if (length > 0 && text[start + length - 1] == '\r')
            --length;
        ParseLine(text.substr(start, length));
        start = end + 1;
    }
}

bool MapFile::LoadFromFolder(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".map") == 0)
            names.push_back(name);
    }
    closedir(dir);
    if (names.empty())
        return false;
    std::sort(names.begin(), names.end());
    std::ifstream file(folder + "/" + names.front(), std::ios::binary);
    if (!file)
        return false;
    Parse(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
    return true;
}

bool MapFile::LoadForProgram(const std::string& programPath) {
    std::ifstream own(programPath + ".map", std::ios::binary);
    if (own) {
        Parse(std::string((std::istreambuf_iterator<char>(own)), std::istreambuf_iterator<char>()));
        return true;
    }
    const size_t slash = programPath.rfind('/');
    return LoadFromFolder(slash == std::string::npos ? "." : programPath.substr(0, slash));
}

std::string MapFile::Describe(uint32_t section, uint32_t offset) const {
    const auto* symbol = Floor(symbols_, section, offset);
    if (!symbol)
        return std::string();
    std::string text = Platform::Crash::Demangle(symbol->second);
    if (offset != symbol->first.second)
        text += "+0x" + HexText(offset - symbol->first.second);
    if (const auto* line = Floor(lines_, section, offset)) {
        text += "\r\n    " + line->second.file + " line " + std::to_string(line->second.line) +
                " +0x" + HexText(offset - line->first.second);
    }
    return text;
}

void LookupMapFileSymbol(std::string& report, const MapFile& map, const std::string& program) {
    for (size_t i = 4; i + 8 < report.size(); ++i) {
        if (report[i] != ':')
            continue;
        uint32_t section = 0, offset = 0;
        if (!HexAt(report, i - 4, 4, &section) || !HexAt(report, i + 1, 8, &offset))
            continue;
        // The map is the program's: an address in a library keeps its numbers.
        if (program.empty() || ModuleNamedAt(report, i - 4) != program)
            continue;
        const std::string text = map.Describe(section, offset);
        if (text.empty())
            continue;
        const size_t start = i - 4;
        report.replace(start, 13, text);
        // Go on with the first ':' whose section digits all lie behind the inserted
        // text, so that no part of a name is read as an address (and a name shorter
        // than the address never moves the scan back before it).
        i = start + text.size() + 3;
    }
}

}  // namespace Tamo
