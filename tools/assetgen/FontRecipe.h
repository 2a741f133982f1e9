#pragma once
// The hand-written input of one game font: which face, which style, at how many
// pixels. One "key = value" per line; '#' starts a comment line.
#include <string>

namespace AssetGen {

struct FontRecipe {
    // The face's family and style names as the font file gives them
    // ("Liberation Sans", "Bold").
    std::string family;
    std::string style = "Regular";
    // The em size in pixels.
    int pixels = 0;
    // The description's default point size; the em size when not given.
    int pointSize = 0;
    // Added to every advance, in pixels: loose or tight setting.
    int tracking = 0;
    // Glyphs hinted and drawn to whole pixels, without grey edges ("hinting = mono"):
    // for text that is drawn over copies of itself, where grey edges blur into them.
    bool mono = false;
    // The input's own comment lines, carried into the description's header.
    std::string comment;
};

// False with a message naming the line when the text is not a valid recipe.
bool ParseFontRecipe(const std::string& text, FontRecipe& recipe, std::string& error);

}  // namespace AssetGen
