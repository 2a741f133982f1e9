#include "platform/window/headless/HeadlessScript.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace Platform::Window::Headless {

namespace {

// Smallest and largest number of arguments each command takes.
struct Arity {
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
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long long value = std::strtoull(word.c_str(), nullptr, 10);
    if (value > 0xFFFFFFFFull)
        return false;
    tick = static_cast<uint32_t>(value);
    return true;
}

std::string Trim(const std::string& s) {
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
        ++number;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string tickWord;
        ScriptLine parsed;
        words >> tickWord >> parsed.command;
        auto command = Commands().find(parsed.command);
        if (!ParseTick(tickWord, parsed.tick) || command == Commands().end()) {
            error = "script line " + std::to_string(number) + ": " + line;
            lines.clear();
            return false;
        }
        std::getline(words, parsed.rest);
        // One blank separates the command from a text; the rest is the text as typed.
        if (!parsed.rest.empty() && parsed.rest[0] == ' ')
            parsed.rest.erase(0, 1);
        std::istringstream argWords(parsed.rest);
        for (std::string arg; argWords >> arg;)
            parsed.args.push_back(arg);
        if (parsed.args.size() < command->second.least ||
            parsed.args.size() > command->second.most) {
            error = "script line " + std::to_string(number) + " (arguments): " + line;
            lines.clear();
            return false;
        }
        lines.push_back(std::move(parsed));
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.tick < b.tick; });
    return true;
}

}  // namespace Platform::Window::Headless
