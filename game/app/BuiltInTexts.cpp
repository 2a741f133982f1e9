#include "game/app/BuiltInTexts.h"

namespace HovTexts {

namespace {

struct Entry {
    int number;
    const char* text;
};

// The font files are generated from data/fonts/<name>.font under the same names
// (data/CMakeLists.txt); the default font travels in the first archive, the rest
// in the second.
constexpr Entry kTexts[] = {
    {3, "%s\\%s"},       {5, "The font %s could not be loaded. Please reinstall the game."},
    {13, "main.wad"},    {14, "data.wad"},
    {22, "fonts"},       {23, "Button.txt"},
    {24, "Small.txt"},   {25, "Name.txt"},
    {26, "Default.txt"}, {27, "Group.txt"},
    {28, "Text.txt"},    {29, "List.txt"},
    {30, "Title.txt"},   {31, "Status.txt"},
    {32, "Label.txt"},   {64, "Loading ..."},
};

}  // namespace

const char* BuiltInText(int n) {
    for (const Entry& entry : kTexts)
        if (entry.number == n)
            return entry.text;
    return "";
}

}  // namespace HovTexts
