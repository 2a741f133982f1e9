/*
 * Turns recipe text into a FontRecipe in one pass over its lines. Each trimmed line is blank, a
 * comment or a key and value, and the first bad one ends the parse with a message giving its
 * number. What depends on the whole text, the required keys and the default point size, is settled
 * after the loop. The recipe is reset at the start and filled as lines are read, so after a
 * failure it may be half filled.
 */
#include "tools/assetgen/FontRecipe.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace AssetGen {

namespace {

std::string Trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // std::isspace is undefined for negative values, which bytes from 0x80 up would be where char
    // is signed; hence the cast.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Accepts only a whole number within low..high and leaves `value` alone otherwise: "12px" fails
// because strtol stops at the p. Empty text is refused first, since strtol would read it as 0, a
// valid tracking.
bool ParseNumber(const std::string& text, int low, int high, int& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || number < low || number > high)
        return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

bool ParseFontRecipe(const std::string& text, FontRecipe& recipe, std::string& error) {
    recipe = FontRecipe{};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool havePointSize = false;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string trimmed = Trim(line);
        if (trimmed.empty())
            continue;
        if (trimmed[0] == '#') {
            std::string comment = Trim(trimmed.substr(1));
            recipe.comment += (recipe.comment.empty() ? "" : "\n") + comment;
            continue;
        }
        // Only the first equals sign splits, so a value may contain more of them.
        std::size_t equals = trimmed.find('=');
        if (equals == std::string::npos) {
            error = "line " + std::to_string(number) + ": expected \"key = value\"";
            return false;
        }
        std::string key = Trim(trimmed.substr(0, equals));
        std::string value = Trim(trimmed.substr(equals + 1));
        bool ok = true;
        if (key == "face")
            recipe.family = value;
        else if (key == "style")
            recipe.style = value;
        else if (key == "pixels")
            ok = ParseNumber(value, 4, 200, recipe.pixels);
        else if (key == "point size")
            ok = havePointSize = ParseNumber(value, 1, 200, recipe.pointSize);
        else if (key == "tracking")
            ok = ParseNumber(value, -5, 10, recipe.tracking);
        else if (key == "hinting")
            ok = (recipe.mono = value == "mono") || value == "normal";
        else {
            error = "line " + std::to_string(number) + ": unknown key \"" + key + "\"";
            return false;
        }
        // The empty test is what catches "face" and "style" without a value, as neither sets `ok`.
        if (!ok || value.empty()) {
            error = "line " + std::to_string(number) + ": bad value for \"" + key + "\"";
            return false;
        }
    }
    // Zero can stand for "not given" because the lowest size accepted is 4.
    if (recipe.family.empty() || recipe.pixels == 0) {
        error = "\"face\" and \"pixels\" are required";
        return false;
    }
    if (!havePointSize)
        recipe.pointSize = recipe.pixels;
    return true;
}

}  // namespace AssetGen
