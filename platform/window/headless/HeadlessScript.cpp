/*
 * Turns script text into ScriptLine records sorted by tick, refusing the whole text at the first
 * bad line. ParseScript trims each line, reads the tick and command as words, looks the command up
 * in a table of argument counts and then checks the form of the arguments. The count check must
 * come first, because ArgumentsFit reads a[0] and a[1] without looking at the size. Only the tick
 * is converted here; the arguments stay strings.
 */
#include "platform/window/headless/HeadlessScript.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace Platform::Window::Headless {

namespace {

// Smallest and largest number of arguments each command takes.
struct Arity {
    // Both bounds are inclusive: {2, 5} for "key" takes the key code, the direction and up to
    // three modifiers.
    size_t least, most;
};

const std::map<std::string, Arity>& Commands() {
    static const std::map<std::string, Arity> commands = {
        {"mouse-move", {2, 2}},  {"mouse-down", {1, 2}},     {"mouse-up", {1, 1}},
        {"wheel", {1, 1}},       {"mouse-leave", {0, 0}},    {"key", {2, 5}},
        {"text", {0, 1000}},     {"focus", {1, 1}},          {"minimize", {0, 0}},
        {"restore", {0, 0}},     {"maximize", {0, 0}},       {"close", {0, 0}},
        {"logout", {0, 0}},      {"display-change", {0, 0}}, {"monitor-off", {0, 0}},
        {"screensaver", {3, 3}}, {"box-answer", {1, 1}},     {"frame", {1, 1000}},
    };
    return commands;
}

bool ParseTick(const std::string& word, uint32_t& tick) {
    // Digits only: strtoull by itself would also take leading blanks and a sign, and would wrap
    // "-1" to a huge value.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long long value = std::strtoull(word.c_str(), nullptr, 10);
    // 4294967295 passes and 4294967296 does not. A longer run of digits saturates in strtoull and
    // is refused here too.
    if (value > 0xFFFFFFFFull)
        return false;
    tick = static_cast<uint32_t>(value);
    return true;
}

bool IsInteger(const std::string& word) {
    if (word.empty())
        return false;
    char* end = nullptr;
    // Base 0 reads the prefix: "0x1B" is 27 and "010" is 8, while "08" stops at the 8 and is
    // refused. A word with no number leaves `end` at its start, so it fails as well.
    std::strtol(word.c_str(), &end, 0);
    return *end == '\0';
}

bool IsNumber(const std::string& word) {
    if (word.empty())
        return false;
    char* end = nullptr;
    std::strtof(word.c_str(), &end);
    return *end == '\0';
}

bool IsButton(const std::string& word) {
    return word == "left" || word == "right" || word == "middle" || word == "0" || word == "1" ||
           word == "2";
}

// Whether the arguments mean something to their command: a number where one is
// read, one of the words where words are.
bool ArgumentsFit(const std::string& command, const std::vector<std::string>& a) {
    // Checks the arguments from `from` up to `to`, or to the last one given. An optional argument
    // left out therefore passes: "mouse-down left" has one argument, so all(1, 2, ...) looks at
    // none.
    auto all = [&](size_t from, size_t to, bool (*fits)(const std::string&)) {
        for (size_t i = from; i < std::min(to, a.size()); ++i)
            if (!fits(a[i]))
                return false;
        return true;
    };
    if (command == "mouse-move" || command == "screensaver" || command == "box-answer")
        return all(0, a.size(), IsInteger);
    if (command == "mouse-down")
        return IsButton(a[0]) && all(1, 2, IsInteger);
    if (command == "mouse-up")
        return IsButton(a[0]);
    if (command == "wheel")
        return IsNumber(a[0]);
    if (command == "focus")
        return a[0] == "on" || a[0] == "off" || a[0] == "1" || a[0] == "0";
    if (command == "key") {
        if (!IsInteger(a[0]) || (a[1] != "down" && a[1] != "up"))
            return false;
        // Modifiers may come in any order; the argument count already limits them to three.
        for (size_t i = 2; i < a.size(); ++i)
            if (a[i] != "shift" && a[i] != "ctrl" && a[i] != "alt")
                return false;
    }
    // The remaining commands, such as "text" and "frame", are held only to their argument count.
    return true;
}

std::string Trim(const std::string& s) {
    // Counting '\r' as a blank lets scripts with CRLF line ends parse, since getline removes only
    // the '\n'.
    size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptLine>& lines, std::string& error) {
    lines.clear();
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank lines and comments are skipped, so an error gives the line's place
        // in the text, from 1.
        ++number;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string tickWord;
        ScriptLine parsed;
        // With a single word on the line the command stays empty, is not in the table and is
        // refused below.
        words >> tickWord >> parsed.command;
        auto command = Commands().find(parsed.command);
        if (!ParseTick(tickWord, parsed.tick) || command == Commands().end()) {
            error = "line " + std::to_string(number) + ": " + line;
            lines.clear();
            return false;
        }
        // For "100 text  hi" this reads "  hi", and dropping one blank leaves " hi"; `args` gets
        // just "hi". When the command ends the line, `rest` stays empty.
        std::getline(words, parsed.rest);
        // One blank separates the command from a text; the rest is the text as typed.
        if (!parsed.rest.empty() && parsed.rest[0] == ' ')
            parsed.rest.erase(0, 1);
        std::istringstream argWords(parsed.rest);
        for (std::string arg; argWords >> arg;)
            parsed.args.push_back(arg);
        if (parsed.args.size() < command->second.least ||
            parsed.args.size() > command->second.most ||
            !ArgumentsFit(parsed.command, parsed.args)) {
            error = "line " + std::to_string(number) + ": " + line + " (the arguments do not fit)";
            // On failure the caller gets no lines at all, not those accepted so far.
            lines.clear();
            return false;
        }
        lines.push_back(std::move(parsed));
    }
    // The text need not be in tick order. A plain sort could swap a press and a release given the
    // same tick.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.tick < b.tick; });
    return true;
}

}  // namespace Platform::Window::Headless
