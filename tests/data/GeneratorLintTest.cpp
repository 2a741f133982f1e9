// The picture generator's sources: every colour comes from its one palette table, and
// words are drawn only as the logos (the game's and the maker's names) and in the
// credits; the faces and marks carry numerals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempHome.h"

namespace {

// The cairo calls that take a colour, and the index of their red argument.
struct ColourCall {
    const char* name;
    int red;
};
const ColourCall kColourCalls[] = {{"cairo_set_source_rgb", 1},
                                   {"cairo_set_source_rgba", 1},
                                   {"cairo_pattern_add_color_stop_rgb", 2},
                                   {"cairo_pattern_add_color_stop_rgba", 2}};

// The arguments of the call that opens at `open` (the '('), split at the top level.
std::vector<std::string> Arguments(const std::string& source, std::size_t open) {
    std::vector<std::string> arguments(1);
    int depth = 0;
    for (std::size_t i = open; i < source.size(); ++i) {
        char c = source[i];
        if (c == '(' && depth++ == 0)
            continue;
        if (c == ')' && --depth == 0)
            break;
        if (c == ',' && depth == 1)
            arguments.emplace_back();
        else
            arguments.back() += c;
    }
    for (std::string& argument : arguments)
        argument = std::regex_replace(argument, std::regex("^\\s+|\\s+$"), "");
    return arguments;
}

// Every colour literal of a generator source outside its palette table (the block from
// "namespace Pal {" to its closing line), each as "line N: text".
std::vector<std::string> ColourLiterals(const std::string& source) {
    std::vector<std::string> found;
    std::string outside;  // the source with the palette block blanked, lines kept
    std::size_t begin = source.find("namespace Pal {");
    std::size_t end = source.find("}  // namespace Pal", begin);
    outside = source;
    if (begin != std::string::npos && end != std::string::npos)
        for (std::size_t i = begin; i < end; ++i)
            if (outside[i] != '\n')
                outside[i] = ' ';
    auto lineOf = [&](std::size_t at) {
        return "line " +
               std::to_string(1 + std::count(outside.begin(), outside.begin() + at, '\n'));
    };
    // Six hex digits, a Hex() call, or three fractions (0 to 1) in braces: a colour
    // written out; braces of larger numbers are points and sizes. (Hex's own
    // definition, "Rgb Hex(", is the palette's tool.)
    const std::string fraction = "(?:0?\\.[0-9]+|1\\.0*)";
    const std::regex written("\\b0x[0-9A-Fa-f]{6}\\b|\\bHex\\s*\\(|\\{\\s*" + fraction +
                             "\\s*,\\s*" + fraction + "\\s*,\\s*" + fraction + "\\s*[,}]");
    for (auto it = std::sregex_iterator(outside.begin(), outside.end(), written);
         it != std::sregex_iterator(); ++it) {
        std::size_t at = it->position();
        if (at >= 4 && outside.compare(at - 4, 4, "Rgb ") == 0)
            continue;
        found.push_back(lineOf(at) + ": " + it->str());
    }
    // A cairo colour call takes the channels of a named colour (or a mix of them).
    for (const ColourCall& call : kColourCalls) {
        const std::regex name(std::string("\\b") + call.name + "\\s*\\(");
        for (auto it = std::sregex_iterator(outside.begin(), outside.end(), name);
             it != std::sregex_iterator(); ++it) {
            std::size_t open = it->position() + it->length() - 1;
            std::vector<std::string> arguments = Arguments(outside, open);
            const char channels[] = {'r', 'g', 'b'};
            for (int k = 0; k < 3; ++k) {
                std::size_t at = call.red + k;
                const std::string& argument = at < arguments.size() ? arguments[at] : "";
                if (argument.size() < 2 ||
                    argument.substr(argument.size() - 2) != std::string(".") + channels[k])
                    found.push_back(lineOf(it->position()) + ": " + call.name + " with " +
                                    (argument.empty() ? "no colour" : argument));
            }
        }
    }
    return found;
}

// Every call that draws words other than the logos, numerals or the credits, each as
// "line N: text". A call draws words when its canvas (the first argument, "<canvas>.cr")
// is not the credits' or the review sheet's, and its text (the fourth) is neither a
// number nor the name of the game (text 8) or of its maker (text 7).
std::vector<std::string> StrayWords(const std::string& source) {
    std::vector<std::string> found;
    const std::regex call("\\bWords\\s*\\(");
    const std::regex allowedText("std::to_string\\(.*\\)|\"[0-9+]*\"|T\\(c\\.in, [78]\\)");
    const std::regex allowedCanvas("(credits|sheet)\\.cr");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), call);
         it != std::sregex_iterator(); ++it) {
        std::size_t open = it->position() + it->length() - 1;
        // The routine's own definition declares its parameters.
        if (it->position() >= 5 && source.compare(it->position() - 5, 5, "void ") == 0)
            continue;
        std::vector<std::string> arguments = Arguments(source, open);
        if (arguments.size() < 4)
            continue;
        if (std::regex_match(arguments[0], allowedCanvas) ||
            std::regex_match(arguments[3], allowedText))
            continue;
        found.push_back(
            "line " +
            std::to_string(1 + std::count(source.begin(), source.begin() + it->position(), '\n')) +
            ": " + arguments[0] + " draws " + arguments[3]);
    }
    return found;
}

TEST(GeneratorLint, WordsOnlyInTheLogosAndTheCredits) {
    const std::string path = TamoTest::SourceDir() + "/tools/assetgen/Pictures.cpp";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ASSERT_NE(bytes.str().find("void Words("), std::string::npos) << path;
    for (const std::string& stray : StrayWords(bytes.str()))
        ADD_FAILURE() << "Pictures.cpp " << stray;
}

TEST(GeneratorLint, EveryStrayWordIsFound) {
    const struct {
        const char* source;
        std::size_t found;
    } kCases[] = {
        {"void Words(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& t);\n"
         "Words(logo.cr, f, 150, T(c.in, 8), 400, 330, Pal::Cream);\n"
         "Words(maker.cr, f, 48, T(c.in, 7), 400, 360, Pal::Cream);\n"
         "Words(medal.cr, f, 22, std::to_string(i), 48, 48, Pal::Bark);\n"
         "Words(face.cr, f, 12, \"+\", 22, 47, Pal::Bark);\n"
         "Words(credits.cr, f, 17, line, 400, y, Pal::Cream);\n",
         0},
        {"Words(loading.cr, f, 40, \"Welcome\", 400, 470, Pal::Cream);\n", 1},
        {"Words(face.cr, f, 11, T(c.in, 302), 4, 60, Pal::Bark);\n", 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(StrayWords(c.source).size(), c.found);
    }
}

TEST(GeneratorLint, ColoursComeFromThePalette) {
    const std::filesystem::path folder = TamoTest::SourceDir() + "/tools/assetgen";
    int read = 0;
    bool palette = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // The drawing sources: those that draw with cairo.
        if (bytes.str().find("cairo") == std::string::npos)
            continue;
        ++read;
        palette = palette || bytes.str().find("namespace Pal {") != std::string::npos;
        for (const std::string& literal : ColourLiterals(bytes.str()))
            ADD_FAILURE() << entry.path().filename().string() << " " << literal;
    }
    EXPECT_GT(read, 0);
    EXPECT_TRUE(palette) << "no palette table in " << folder;
}

// Each way of writing a colour out is found; the palette's own names and mixes are not.
TEST(GeneratorLint, EveryWrittenColourIsFound) {
    const struct {
        const char* source;
        std::size_t found;
    } kCases[] = {
        {"namespace Pal {\nconstexpr Rgb Leaf = Hex(0x6FA34A);\n}  // namespace Pal\n"
         "Set(cr, Mix(Pal::Leaf, Pal::Cream, 0.5));\n",
         0},
        {"Set(cr, Hex(0x123456));\n", 2},
        {"constexpr Rgb Hex(uint32_t v) {\n", 0},
        {"const PopupSpec kPopups[] = {{183, 184, 466, 560}};\n", 0},
        {"Rgb pink = {1.0, 0.8, 0.9};\n", 1},
        {"for (double y : {20.0, 27.0, 34.0})\n", 0},
        {"std::tuple{12.0, 8.0, 1.0}, {24.0, 20.0, 0.7}\n", 0},
        {"cairo_set_source_rgb(cr, 0.2, 0.3, 0.4);\n", 3},
        {"cairo_set_source_rgba(cr, c.r, c.g, 0.4, alpha);\n", 1},
        {"cairo_pattern_add_color_stop_rgb(p, 0, Pal::Sky.r, Pal::Sky.g, Pal::Sky.b);\n", 0},
        {"cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);\n", 3},
        {"uint32_t mask = 0xFF000000u | v & 0xFFFFFF;\n", 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ColourLiterals(c.source).size(), c.found);
    }
}

}  // namespace
