// The asset generator's font and picture steps: what they write must read back
// through the game's own parser and loader exactly as meant.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/graphics/fonts/DescParser.h"
#include "framework/resources/ImageLib.h"
#include "tests/support/TempHome.h"
#include "tools/assetgen/Cp1252.h"
#include "tools/assetgen/FontDescriptionWriter.h"
#include "tools/assetgen/FontRecipe.h"
#include "tools/assetgen/FontSheet.h"
#include "tools/assetgen/PngWriter.h"

namespace {

// Runs a file and keeps, per command, its word and the text list of parameter 1.
class ListReader : public Tamo::DescParser {
public:
    bool ExecuteCommand(Tamo::ListDataElement& command) override {
        // The count includes the command word itself, so a command with one parameter counts 2.
        if (command.Count() < 2)
            return SetError("short command");
        std::vector<std::string> items;
        if (!GetStringList(command[1], items))
            return SetError("not a text list");
        lists.push_back(items);
        return true;
    }
    // One entry per command, in file order; RoundTrip relies on this to tell its two commands
    // apart.
    std::vector<std::vector<std::string>> lists;
};

// Every text is read back through a file, so the command cutting (quotes, ';',
// '#', line feeds) takes part, not only the tokenizer.
std::vector<std::string> RoundTrip(const std::vector<std::string>& texts, std::string& error) {
    // Lives only for this call: the file is gone on return, and the lists handed back are already
    // in memory.
    TamoTest::TempHome home;
    std::string file = "Items (";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::optional<std::string> item = AssetGen::QuoteItem(texts[i]);
        // A refused text ends the trip with an empty list. That differs from the texts the callers
        // pass in, so their comparison fails and prints this error.
        if (!item) {
            error = "not quotable: " + texts[i];
            return {};
        }
        // Every item at a line start once, where '#' would begin a comment.
        file += (i % 3 == 0 ? "\n" : " ") + *item;
    }
    // The second command shows that the first one ended where it should. A quote left open among
    // the items would swallow this line, and the count of two lists below would not be met.
    file += ");\nItems ('x');\n";
    std::string path = home.Path("items.txt");
    TamoTest::WriteWholeFile(path, file);
    ListReader reader;
    if (!reader.LoadFile(path) || reader.lists.size() != 2) {
        // The reader can finish without an error of its own and still give the wrong number of
        // lists, hence the fallback text.
        error = reader.errorText.empty() ? "file not read" : reader.errorText;
        return {};
    }
    return reader.lists[0];
}

// Covers 32 to 255 without 127, which makes 223 one-byte texts in a single command. Bytes above
// 127 are negative where char is signed, so this also catches a reader that compares them as
// signed values.
TEST(AssetgenQuoting, EverySingleByteReadsBackAsItself) {
    std::vector<std::string> texts;
    for (int b = 32; b <= 255; ++b)
        if (b != 127)
            texts.emplace_back(1, static_cast<char>(b));
    std::string error;
    EXPECT_EQ(RoundTrip(texts, error), texts) << error;
}

TEST(AssetgenQuoting, PairsWithSpecialCharactersReadBackAsThemselves) {
    // Two-character texts, as kerning pairs are, plus a lone tab. They put a quote or backslash
    // next to either end of the item, where a wrong escape would close it early or late. Others
    // look like numbers, comments or list brackets. None mixes both kinds of quote, since such a
    // text is refused.
    const std::vector<std::string> texts = {
        "AV", "\\\\", "\\'", "'\\", "\"\\", "\\\"", "''", "\"\"", "a'", "'a", "\"a",      "a\"",
        ";;", "#a",   "a#",  "(,",  ")(",   "  ",   "\t", "12",   "-1", "+x", "\xA0\xFF",
    };
    std::string error;
    EXPECT_EQ(RoundTrip(texts, error), texts) << error;
}

// An item is wrapped in whichever quote mark it does not contain, so a text holding both kinds has
// no spelling. A backslash is doubled: the one-character text comes out as four characters, two
// quotes around two backslashes.
TEST(AssetgenQuoting, TextsTheReaderCannotGiveBackAreRefused) {
    EXPECT_FALSE(AssetGen::QuoteItem("").has_value());
    EXPECT_FALSE(AssetGen::QuoteItem("'\"").has_value());
    EXPECT_FALSE(AssetGen::QuoteItem("\"'").has_value());
    EXPECT_EQ(AssetGen::QuoteItem("'"), "\"'\"");
    EXPECT_EQ(AssetGen::QuoteItem("\\"), "'\\\\'");
}

TEST(AssetgenDescription, CommandsComeInTheOrderTheReaderNeeds) {
    AssetGen::FontSheetData data;
    data.comment = "first\nsecond";
    data.defaultPointSize = 13;
    data.ascent = 12;
    data.imageName = "Sheet.png";
    // The values run code, x, y, width, height, x offset, y offset, advance. 'A' is thus the 8 by
    // 9 rectangle at 1,1, drawn 3 below the line's top with an advance of 9; its bottom lands at 3
    // + 9 = 12, the ascent set above.
    data.glyphs = {{'A', 1, 1, 8, 9, 0, 3, 9}, {'V', 10, 1, 8, 9, -1, 3, 8}};
    data.kerning = {{'A', 'V', -1}, {'\'', '"', -2}};
    std::string text = AssetGen::WriteFontDescription(data);
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with this block.
    EXPECT_EQ(text.rfind("# first\n# second\nSetDefaultPointSize 13;\nCreateLayer Main;\n"
                         "LayerSetImage Main 'Sheet.png';\nLayerSetAscent Main 12;\n",
                         0),
              0u)
        << text;
    // The line height is taken when the map is set, from the offsets set before it.
    std::size_t offsets = text.find("LayerSetCharOffsets Main");
    std::size_t map = text.find("LayerSetImageMap Main");
    std::size_t widths = text.find("LayerSetCharWidths Main");
    ASSERT_NE(offsets, std::string::npos);
    EXPECT_LT(offsets, map);
    EXPECT_LT(map, widths);
    EXPECT_NE(text.find("((1 1 8 9) (10 1 8 9))"), std::string::npos) << text;
    EXPECT_NE(text.find("((0 3) (-1 3))"), std::string::npos) << text;
    // The pair of two quote marks cannot be written and is left out.
    EXPECT_NE(text.find("LayerSetKerningPairs Main\n    ('AV')\n    (-1);"), std::string::npos)
        << text;
}

TEST(AssetgenDescription, NoKerningWritesNoKerningCommand) {
    AssetGen::FontSheetData data;
    data.imageName = "x.png";
    data.glyphs = {{' ', 0, 0, 0, 0, 0, 0, 4}};
    EXPECT_EQ(AssetGen::WriteFontDescription(data).find("Kerning"), std::string::npos);
}

// errorPart is a fragment the message must contain, not the whole message, so the wording around
// it may change freely.
struct SpecCase {
    const char* name;
    const char* text;
    bool ok;
    const char* errorPart;
};

// Line numbers in the messages count from 1, and comment lines are legal input. A missing face or
// pixels entry is reported as "required", while a bad value is reported by its line.
TEST(AssetgenFontRecipe, ParsesAndRejects) {
    const SpecCase cases[] = {
        {"full", "# Role\nface = Liberation Sans\nstyle = Bold\npixels = 13\n", true, ""},
        {"CRLF and point size", "face = A B\r\npixels = 9\r\npoint size = 12\r\n", true, ""},
        {"no face", "pixels = 13\n", false, "required"},
        {"no pixels", "face = X\n", false, "required"},
        {"pixels not a number", "face = X\npixels = 1x\n", false, "line 2"},
        {"pixels too small", "face = X\npixels = 2\n", false, "line 2"},
        {"unknown key", "face = X\nsize = 3\n", false, "unknown key"},
        {"no equals", "face X\n", false, "line 1"},
        {"empty face", "face =\npixels = 12\n", false, "line 1"},
        {"mono hinting", "face = X\npixels = 12\nhinting = mono\n", true, ""},
        {"normal hinting", "face = X\npixels = 12\nhinting = normal\n", true, ""},
        {"unknown hinting", "face = X\npixels = 12\nhinting = light\n", false, "line 3"},
    };
    for (const SpecCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a value parsed by one case cannot make the next one pass.
        AssetGen::FontRecipe recipe;
        std::string error;
        EXPECT_EQ(AssetGen::ParseFontRecipe(c.text, recipe, error), c.ok);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
    AssetGen::FontRecipe recipe;
    std::string error;
    ASSERT_TRUE(AssetGen::ParseFontRecipe(
        "# Role\nface = Liberation Sans\nstyle = Bold\npixels = 13\n", recipe, error));
    EXPECT_EQ(recipe.family, "Liberation Sans");
    EXPECT_EQ(recipe.style, "Bold");
    EXPECT_EQ(recipe.pixels, 13);
    // Without a point size entry the pixel size stands in for it, here 13.
    EXPECT_EQ(recipe.pointSize, 13);
    EXPECT_EQ(recipe.comment, "Role");
    // The recipe still holds Bold from the parse above. Expecting Regular below therefore also
    // checks that parsing resets the recipe instead of adding to what it held.
    ASSERT_TRUE(
        AssetGen::ParseFontRecipe("face = A B\npixels = 9\npoint size = 12\n", recipe, error));
    EXPECT_EQ(recipe.style, "Regular");
    EXPECT_EQ(recipe.pointSize, 12);
    EXPECT_FALSE(recipe.mono);
    ASSERT_TRUE(AssetGen::ParseFontRecipe("face = A\npixels = 9\nhinting = mono\n", recipe, error));
    EXPECT_TRUE(recipe.mono);
}

// Bytes 0x80 to 0x9F are where this code page departs from Latin-1, for example 0x80 for the euro
// sign at U+20AC. Five of them are unassigned and give 0, which the sheet test below uses to
// decide which glyphs to expect.
TEST(AssetgenCp1252, MapsTheHighBytesAndLeavesTheRest) {
    EXPECT_EQ(AssetGen::Cp1252ToUnicode('A'), 0x41u);
    EXPECT_EQ(AssetGen::Cp1252ToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(AssetGen::Cp1252ToUnicode(0x92), 0x2019u);
    EXPECT_EQ(AssetGen::Cp1252ToUnicode(0x9F), 0x0178u);
    EXPECT_EQ(AssetGen::Cp1252ToUnicode(0xA0), 0xA0u);
    EXPECT_EQ(AssetGen::Cp1252ToUnicode(0xFF), 0xFFu);
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(AssetGen::Cp1252ToUnicode(static_cast<uint8_t>(b)), 0u) << b;
}

// The build's face folders, '|' between them.
std::vector<std::string> FaceFolders() {
    std::vector<std::string> folders;
    std::string list = TAMO_FACE_FOLDERS;
    std::size_t begin = 0;
    // Empty pieces are dropped: "a||b" gives "a" and "b". A list ending in '|' runs one last round
    // with begin equal to the size, adds nothing and then stops, because begin moves one past the
    // end.
    while (begin <= list.size()) {
        std::size_t end = list.find('|', begin);
        if (end == std::string::npos)
            end = list.size();
        if (end > begin)
            folders.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return folders;
}

TEST(AssetgenFaces, FindsAFaceByFamilyAndStyleOnly) {
    std::string path, error;
    ASSERT_TRUE(AssetGen::FindFaceFile(FaceFolders(), "Liberation Sans", "Bold", path, error))
        << error;
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "LiberationSans-Bold.ttf");
    // An unknown style has to fail rather than fall back to another style of the family, and the
    // message must name the style asked for.
    EXPECT_FALSE(AssetGen::FindFaceFile(FaceFolders(), "Liberation Sans", "Heavy", path, error));
    EXPECT_NE(error.find("Heavy"), std::string::npos);
    EXPECT_FALSE(AssetGen::FindFaceFile({"/nonexistent"}, "Liberation Sans", "Bold", path, error));
}

// Rectangles exclude their right and bottom edges, and gap widens the test. With gap 1, a glyph at
// x 1 and 8 wide covers 1 to 8: a neighbour on the same rows at x 9 counts as overlapping (9 <
// 10), one at x 10 does not.
bool Overlap(const AssetGen::GlyphRecord& a, const AssetGen::GlyphRecord& b, int gap) {
    return a.x < b.x + b.width + gap && b.x < a.x + a.width + gap && a.y < b.y + b.height + gap &&
           b.y < a.y + a.height + gap;
}

// The parameter is the glyph size in pixels.
class AssetgenSheet : public ::testing::TestWithParam<int> {};

TEST_P(AssetgenSheet, GlyphsArePackedApartWithNothingOutsideThem) {
    std::string face, error;
    ASSERT_TRUE(AssetGen::FindFaceFile(FaceFolders(), "Liberation Serif", "Regular", face, error));
    AssetGen::FontRecipe recipe;
    recipe.family = "Liberation Serif";
    recipe.pixels = GetParam();
    // Differs from all the pixel sizes run here, so the check of defaultPointSize cannot pass by
    // picking up the pixel size.
    recipe.pointSize = 9;
    AssetGen::FontSheet sheet;
    ASSERT_TRUE(AssetGen::RenderFontSheet(face, recipe, sheet, error)) << error;
    EXPECT_EQ(sheet.data.defaultPointSize, 9);
    // Coverage is one byte per pixel, row after row. This has to stop the test on failure, since
    // the loops below index it by y * width + x.
    ASSERT_EQ(sheet.coverage.size(), static_cast<std::size_t>(sheet.width) * sheet.height);

    // Bytes 32-126 and 0xA0-0xFF, each once, in code order; from 0x80-0x9F only
    // the defined ones.
    std::vector<int> codes;
    // Comparing the whole code list catches gaps, duplicates and wrong order at once. The expected
    // list has 95 + 27 + 96 = 218 entries.
    for (const AssetGen::GlyphRecord& g : sheet.data.glyphs)
        codes.push_back(g.code);
    std::vector<int> expected;
    for (int b = 32; b <= 255; ++b)
        if (b != 127 && AssetGen::Cp1252ToUnicode(static_cast<uint8_t>(b)) != 0)
            expected.push_back(b);
    EXPECT_EQ(codes, expected);

    std::vector<bool> inside(sheet.coverage.size(), false);
    // The deepest bottom edge of an inked glyph, measured from the top of the line; the sheet's
    // line height must equal it.
    int lowest = 0;
    const auto& glyphs = sheet.data.glyphs;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const AssetGen::GlyphRecord& g = glyphs[i];
        SCOPED_TRACE(static_cast<int>(g.code));
        EXPECT_GT(g.advance, 0);
        EXPECT_GE(g.x, 0);
        EXPECT_GE(g.y, 0);
        EXPECT_LE(g.x + g.width, sheet.width);
        EXPECT_LE(g.y + g.height, sheet.height);
        // An empty glyph such as the space owns no pixels, so it takes no part in the overlap,
        // coverage or line height checks.
        if (g.width == 0)
            continue;
        lowest = std::max(lowest, g.height + g.offsetY);
        // One empty pixel at least between two glyphs, so a filtered draw of one
        // never picks up its neighbour.
        for (std::size_t j = i + 1; j < glyphs.size(); ++j) {
            if (glyphs[j].width > 0) {
                EXPECT_FALSE(Overlap(g, glyphs[j], 1)) << static_cast<int>(glyphs[j].code);
            }
        }
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x)
                inside[static_cast<std::size_t>(y) * sheet.width + x] = true;
    }
    // Anything drawn outside the glyph rectangles is an error. The assertion stops at the first
    // stray pixel instead of reporting thousands, and turns the index back into x and y: at width
    // 256, index 513 is pixel 1,2.
    for (std::size_t p = 0; p < sheet.coverage.size(); ++p) {
        if (!inside[p]) {
            ASSERT_EQ(sheet.coverage[p], 0)
                << "pixel " << p % sheet.width << "," << p / sheet.width;
        }
    }
    EXPECT_EQ(sheet.lineHeight, lowest);

    // Glyph geometry against the baseline at the ascent: 'x' sits on it, 'g'
    // reaches below it, 'A' stands on it and a space is empty.
    auto glyph = [&](uint8_t code) {
        for (const AssetGen::GlyphRecord& g : glyphs)
            if (g.code == code)
                return g;
        // Reached only if the code is absent, which the comparison of the code lists has then
        // already reported.
        return AssetGen::GlyphRecord{};
    };
    // offsetY + height is the glyph's bottom edge from the line's top, so equality with the ascent
    // means it stands on the baseline.
    EXPECT_EQ(glyph('x').offsetY + glyph('x').height, sheet.data.ascent);
    EXPECT_GT(glyph('g').offsetY + glyph('g').height, sheet.data.ascent);
    EXPECT_EQ(glyph('A').offsetY + glyph('A').height, sheet.data.ascent);
    EXPECT_EQ(glyph(' ').width * glyph(' ').height, 0);
    EXPECT_GT(glyph('W').advance, glyph('i').advance);

    // Kerning within the reader's signed byte; a serif face kerns "AV" inwards.
    bool kernsAV = false;
    for (const AssetGen::KerningPair& pair : sheet.data.kerning) {
        // A pair with amount 0 would move nothing, so the sheet must leave it out.
        EXPECT_NE(pair.amount, 0);
        EXPECT_GE(pair.amount, -128);
        EXPECT_LE(pair.amount, 127);
        kernsAV = kernsAV || (pair.first == 'A' && pair.second == 'V' && pair.amount < 0);
    }
    EXPECT_TRUE(kernsAV);
}

// Small, common and so large that the glyphs wrap into many rows.
INSTANTIATE_TEST_SUITE_P(Sizes, AssetgenSheet, ::testing::Values(8, 13, 60));

// Whole-pixel glyphs have no grey edge: every coverage byte is 0 or 255, and the glyphs
// keep the smooth drawing's ascent and its inked glyphs.
TEST(AssetgenSheet, MonoHintingDrawsWholePixels) {
    std::string face, error;
    ASSERT_TRUE(AssetGen::FindFaceFile(FaceFolders(), "Liberation Sans", "Bold", face, error));
    AssetGen::FontRecipe recipe;
    recipe.family = "Liberation Sans";
    recipe.style = "Bold";
    recipe.pixels = 16;
    AssetGen::FontSheet smooth, mono;
    ASSERT_TRUE(AssetGen::RenderFontSheet(face, recipe, smooth, error)) << error;
    // Hinting is the sole difference between the two renderings, so whatever differs below comes
    // from it.
    recipe.mono = true;
    ASSERT_TRUE(AssetGen::RenderFontSheet(face, recipe, mono, error)) << error;
    auto greys = [](const AssetGen::FontSheet& sheet) {
        return std::count_if(sheet.coverage.begin(), sheet.coverage.end(),
                             [](uint8_t c) { return c != 0 && c != 255; });
    };
    // The smooth sheet must have grey pixels, or finding none in the mono sheet would prove
    // nothing.
    EXPECT_GT(greys(smooth), 0);
    EXPECT_EQ(greys(mono), 0);
    EXPECT_EQ(mono.data.ascent, smooth.data.ascent);
    // The loop below indexes both glyph lists with the same i, so it must not run when their
    // lengths differ.
    ASSERT_EQ(mono.data.glyphs.size(), smooth.data.glyphs.size());
    // Counts the nonzero bytes inside the glyph's rectangle. Each sheet is read through its own
    // glyph records, because rectangles may lie elsewhere in the other one.
    auto inked = [](const AssetGen::FontSheet& sheet, const AssetGen::GlyphRecord& g) {
        int count = 0;
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x)
                count += sheet.coverage[static_cast<std::size_t>(y) * sheet.width + x] != 0;
        return count;
    };
    for (std::size_t i = 0; i < mono.data.glyphs.size(); ++i) {
        SCOPED_TRACE(static_cast<int>(mono.data.glyphs[i].code));
        // Compares whether there is ink, not how much: a thin glyph must not vanish in mono, and
        // an empty one must stay empty.
        EXPECT_EQ(inked(mono, mono.data.glyphs[i]) > 0, inked(smooth, smooth.data.glyphs[i]) > 0);
    }
}

TEST(AssetgenSheetErrors, AFileThatIsNoFaceIsRefused) {
    TamoTest::TempHome home;
    std::string path = home.Path("not-a-face.ttf");
    // The file exists and can be read, so the refusal has to come from its content.
    TamoTest::WriteWholeFile(path, "plain text");
    AssetGen::FontRecipe recipe;
    recipe.family = "x";
    recipe.pixels = 12;
    AssetGen::FontSheet sheet;
    std::string error;
    EXPECT_FALSE(AssetGen::RenderFontSheet(path, recipe, sheet, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace

// A generated picture reads back through the game's loader pixel for pixel, and
// its rows go unfiltered: flat art then inflates several times faster at start-up.
TEST(AssetgenPng, APictureReadsBackExactlyWithEveryRowUnfiltered) {
    TamoTest::TempHome home;
    const int width = 37, height = 5;
    std::vector<uint8_t> rgba;
    // The first 20 columns are flat along a row and the rest change from pixel to pixel. Sums
    // above 255 wrap in the cast: x 36, channel 3, row 4 gives 264, stored as 8. Alpha is 120 to
    // 124 in the flat part, so a loader that multiplied colours by alpha would be caught.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 4; ++channel)
                rgba.push_back(
                    static_cast<uint8_t>(x < 20 ? 40 * channel + y : x * 7 + channel * y));
    const std::string path = home.Path("picture.png");
    std::string error;
    ASSERT_TRUE(AssetGen::WritePngRgba(path, width, height, rgba, error)) << error;

    std::unique_ptr<Tamo::ImageLib::Image> image = Tamo::ImageLib::LoadImageFile(path);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->PixelWidth(), width);
    ASSERT_EQ(image->PixelHeight(), height);
    for (int i = 0; i < width * height; ++i) {
        const uint8_t* p = &rgba[static_cast<std::size_t>(i) * 4];
        // Reorders the R, G, B, A bytes into 0xAARRGGBB: the first pixel 0, 40, 80, 120 becomes
        // 0x78002850. Alpha is widened to unsigned first, since shifting a value of 128 or more by
        // 24 would overflow int.
        const uint32_t expected = static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
        ASSERT_EQ(image->PixelData()[i], expected) << "pixel " << i;
    }

    // The data chunks joined and inflated: a filter byte before every row.
    const std::string file = TamoTest::ReadWholeFile(path);
    std::string compressed;
    // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte checksum, so the next one lies 12 + length further: the 13-byte header chunk at 8 is
    // followed by one at 33.
    for (std::size_t at = 8; at + 8 <= file.size();) {
        // Goes through an unsigned byte, because a signed char of 0x80 or more would spread its
        // sign over the length.
        const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(file[at + k]); };
        const std::size_t length =
            static_cast<std::size_t>(byte(0)) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        // A writer may split the data over several chunks that together form one zlib stream, so
        // they are joined before inflating.
        if (file.compare(at + 4, 4, "IDAT") == 0)
            compressed += file.substr(at + 8, length);
        at += 12 + length;
    }
    // Exactly the expected size: 5 rows of 1 + 37 * 4 = 149 bytes, 745 in all. More data than that
    // makes uncompress fail, and less is caught by the size check after it.
    std::vector<uint8_t> rows(static_cast<std::size_t>(height) * (1 + width * 4));
    uLongf size = static_cast<uLongf>(rows.size());
    ASSERT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                         static_cast<uLong>(compressed.size())),
              Z_OK);
    ASSERT_EQ(size, rows.size());
    // Filter type 0 means the row is stored as it is. The filter bytes sit at 0, 149, 298, 447 and
    // 596.
    for (int y = 0; y < height; ++y)
        EXPECT_EQ(rows[static_cast<std::size_t>(y) * (1 + width * 4)], 0) << "row " << y;
}
