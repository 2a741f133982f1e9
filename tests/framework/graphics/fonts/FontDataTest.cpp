// The font description language: every command, the exact error boxes, images of
// layers, and the older strip-plus-metrics form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/FontData.h"
#include "tests/framework/graphics/fonts/FontTestSupport.h"

namespace Tamo {
namespace {

// Each test starts with a white glyphs.tga of 20 x 10 pixels, and the rectangle tests depend on
// exactly that size.
class FontDataTest : public ::testing::Test, public FontTest::FontFixtureBase {
protected:
    FontDataTest() { WriteWhiteImage("glyphs.tga", 20, 10); }
    // The font goes before the fixture base, and with it the host the font was loaded through, is
    // destroyed.
    ~FontDataTest() override { data.reset(); }

    // Runs the description from f.txt in a fresh FontData.
    bool Load(const std::string& description) {
        // A FontData can be loaded once only, so each call makes a new one, and references taken
        // from Layer before it dangle afterwards. The error list is emptied too, so its count
        // belongs to this load alone.
        Write("f.txt", description);
        data = std::make_unique<FontData>();
        host->errors.clear();
        return data->LoadFromFile(host.get(), "f.txt");
    }
    // Layers are filed under their names in capitals, so a layer created as Main is asked for as
    // MAIN. An unknown name throws.
    FontLayerDef& Layer(const std::string& name) { return *data->layerMap.at(name); }
    // Builds the whole box for f.txt. The command is the text as written, without its semicolon.
    std::string Box(const std::string& message, int line, const std::string& command) {
        return "Font Descriptor Error in f.txt\r\n" + message + " on Line " + std::to_string(line) +
               ":\r\n\r\n" + command;
    }

    std::unique_ptr<FontData> data;
};

TEST_F(FontDataTest, AnUnknownCommandShowsTheExactBox) {
    EXPECT_FALSE(Load("SetDefaultPointSize 12;\n# note;\nNoSuchThing 1 2;\nCreateLayer L;\n"));
    EXPECT_FALSE(data->loaded);
    ASSERT_EQ(host->errors.size(), 1u);
    EXPECT_EQ(host->errors[0],
              "Font Descriptor Error in f.txt\r\nUnknown Command on Line 3:"
              "\r\n\r\nNoSuchThing 1 2");
    // Commands before the failure keep their effects; none after it runs.
    EXPECT_EQ(data->defaultPointSize, 12);
    EXPECT_TRUE(data->layers.empty());
}

TEST_F(FontDataTest, LoadFromFileReturnsTheLoadedFlag) {
    EXPECT_TRUE(Load("CreateLayer Main;\n"));
    EXPECT_TRUE(data->loaded);
    // The second call returns false although the font is loaded, so its result reports that call
    // and not the state of the object.
    EXPECT_FALSE(data->LoadFromFile(host.get(), "f.txt"));  // once only
    EXPECT_FALSE(Load("Bogus;\n"));
    EXPECT_FALSE(data->loaded);
    // A missing file shows nothing.
    data = std::make_unique<FontData>();
    host->errors.clear();
    EXPECT_FALSE(data->LoadFromFile(host.get(), "absent.txt"));
    EXPECT_TRUE(host->errors.empty());
}

struct ErrorCase {
    const char* name;
    const char* description;  // the failing command is on its last line
    const char* message;
};

TEST_F(FontDataTest, FailingCommandsShowTheirMessage) {
    // In the rectangle cases the image is 20 x 10: 10 + 11 is 21, one past the right edge, and 1 +
    // 10 is 11, one below the bottom. The negative sizes need their own check, because 5 - 2 is 3
    // and would pass a test of the far edge alone.
    const ErrorCase cases[] = {
        {"too few parameters", "CreateLayer", "Invalid Number of Parameters"},
        {"too many parameters", "SetDefaultPointSize 1 2", "Invalid Number of Parameters"},
        {"define for an int", "Define N 5;\nSetDefaultPointSize N", "Invalid Paramater Type"},
        {"list for an int", "SetDefaultPointSize (5)", "Invalid Paramater Type"},
        {"immediate define name", "Define 5x 1", "Invalid Paramater Type"},
        {"draw mode 2", "CreateLayer L;\nLayerSetDrawMode L 2", "Invalid Paramater Type"},
        {"draw mode -1", "CreateLayer L;\nLayerSetDrawMode L -1", "Invalid Paramater Type"},
        {"three colour parts", "CreateLayer L;\nLayerSetColorMult L (1 1 1)",
         "Invalid Paramater Type"},
        {"offset of three", "CreateLayer L;\nLayerSetOffset L (1 2 3)", "Invalid Paramater Type"},
        {"size mismatch", "CreateLayer L;\nLayerSetCharWidths L ('a' 'b') (1)",
         "List Size Mismatch"},
        {"map before image", "CreateLayer L;\nLayerSetImageMap L ('a') ((0 0 1 1))",
         "Layer image not set"},
        {"missing image", "CreateLayer L;\nLayerSetImage L 'none.tga'", "Failed to Load Image"},
        {"rect one past the edge",
         "CreateLayer L;\nLayerSetImage L glyphs.tga;\nLayerSetImageMap L ('a') ((10 0 11 10))",
         "Image rectangle out of bounds"},
        {"rect below the image",
         "CreateLayer L;\nLayerSetImage L glyphs.tga;\nLayerSetImageMap L ('a') ((0 1 1 10))",
         "Image rectangle out of bounds"},
        {"negative glyph width",
         "CreateLayer L;\nLayerSetImage L glyphs.tga;\nLayerSetImageMap L ('a') ((5 0 -2 4))",
         "Image rectangle out of bounds"},
        {"negative glyph height",
         "CreateLayer L;\nLayerSetImage L glyphs.tga;\nLayerSetImageMap L ('a') ((0 5 2 -1))",
         "Image rectangle out of bounds"},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_FALSE(Load(c.description)) << c.name;
        ASSERT_FALSE(host->errors.empty()) << c.name;
        const std::string text = c.description;
        // Takes the last line as the failing command. Without a line feed rfind returns npos, and
        // adding 1 wraps it to 0, so the whole description is used.
        const std::string last = text.substr(text.rfind('\n') + 1);
        const int line = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        // A command may show more than one box, and the last is the one compared.
        EXPECT_EQ(host->errors.back(), Box(c.message, line, last)) << c.name;
    }
}

// The tokenizer refuses the 33rd level before Define runs, so the message is the tokenizer's and
// not one about parameters.
TEST_F(FontDataTest, NestingDeeperThan32Fails) {
    const std::string ok = "Define X " + std::string(32, '(') + "1" + std::string(32, ')');
    EXPECT_TRUE(Load(ok));
    const std::string deep = "Define X " + std::string(33, '(') + "1" + std::string(33, ')');
    EXPECT_FALSE(Load(deep));
    EXPECT_EQ(host->errors, (std::vector<std::string>{Box("Unexpected List Start", 1, deep)}));
}

// One bad name gives two boxes for a single command, in this order: first the failed lookup of the
// layer, then the parameter that could not be read because of it.
TEST_F(FontDataTest, AnUndefinedLayerAlsoFailsItsParameter) {
    EXPECT_FALSE(Load("LayerSetAscent Nope 3"));
    EXPECT_EQ(host->errors, (std::vector<std::string>{
                                Box("Undefined Layer", 1, "LayerSetAscent Nope 3"),
                                Box("Invalid Paramater Type", 1, "LayerSetAscent Nope 3")}));
}

// Layer names ignore case as well: the layer is created as a, then addressed as A and a.
TEST_F(FontDataTest, CommandWordsInAnyCase) {
    ASSERT_TRUE(Load("createlayer a;\nLAYERSETASCENT A 7;\nlAyErSeThEiGhT a 9;\n"));
    EXPECT_EQ(Layer("A").ascent, 7);
    EXPECT_EQ(Layer("A").height, 9);
}

TEST_F(FontDataTest, LayerFieldCommands) {
    ASSERT_TRUE(
        Load("SetDefaultPointSize 0x10;\n"
             "CreateLayer Main;\n"
             "LayerRequireTags Main ('bold' 'Big');\n"
             "LayerExcludeTags Main ('small');\n"
             "LayerPointRange Main 8 -1;\n"
             "LayerSetPointSize Main 12;\n"
             "LayerSetDrawMode Main 1;\n"
             "LayerSetAscentPadding Main 2;\n"
             "LayerSetLineSpacingOffset Main -3;\n"
             "LayerSetOffset Main (4 -5);\n"
             "LayerSetSpacing Main 6;\n"
             "LayerSetBaseOrder Main -7;\n"
             "LayerSetCharOrders Main ('a' 'b') (1 2);\n"));
    // The names and tags were written in mixed case and are stored in capitals, so later
    // comparisons need no folding of their own.
    FontLayerDef& layer = Layer("MAIN");
    // Integers may be hexadecimal: 0x10 is 16.
    EXPECT_EQ(data->defaultPointSize, 16);
    EXPECT_EQ(layer.requiredTags, (std::vector<std::string>{"BOLD", "BIG"}));
    EXPECT_EQ(layer.excludedTags, (std::vector<std::string>{"SMALL"}));
    EXPECT_EQ(layer.minPointSize, 8);
    EXPECT_EQ(layer.maxPointSize, -1);
    EXPECT_EQ(layer.pointSize, 12);
    EXPECT_EQ(layer.drawMode, 1);
    EXPECT_EQ(layer.ascentPadding, 2);
    EXPECT_EQ(layer.lineSpacingOffset, -3);
    EXPECT_EQ(layer.offsetX, 4);
    EXPECT_EQ(layer.offsetY, -5);
    EXPECT_EQ(layer.spacing, 6);
    EXPECT_EQ(layer.baseOrder, -7);
    // Glyphs are indexed by character, and the two lists are matched by position, so a gets 1 and
    // b gets 2.
    EXPECT_EQ(layer.glyphs['a'].order, 1);
    EXPECT_EQ(layer.glyphs['b'].order, 2);
    EXPECT_EQ(layer.owner, data.get());
}

// A define is refused where a command takes a single integer, as an error case above shows, but
// the list readers resolve names. Keys stands for a whole list, and W for 5 inside one.
TEST_F(FontDataTest, ListsAcceptDefinesWhereIntsDoNot) {
    ASSERT_TRUE(
        Load("Define W 5;\nDefine Keys ('a' 'b');\nCreateLayer L;\n"
             "LayerSetCharWidths L Keys (W 0x3);\n"));
    EXPECT_EQ(Layer("L").glyphs['a'].width, 5);
    EXPECT_EQ(Layer("L").glyphs['b'].width, 3);
}

TEST_F(FontDataTest, KerningKeepsTheLowEightBitsSigned) {
    ASSERT_TRUE(Load("CreateLayer L;\nLayerSetKerningPairs L ('AV' 'T.' 'xy') (200 -3 0x17F);\n"));
    // 200 is 0xC8, which as a signed byte is 200 - 256, that is -56. 0x17F loses its high bits and
    // leaves 0x7F, 127.
    EXPECT_EQ(Layer("L").glyphs['A'].kerning['V'], -56);
    EXPECT_EQ(Layer("L").glyphs['T'].kerning['.'], -3);
    EXPECT_EQ(Layer("L").glyphs['x'].kerning['y'], 127);
    // The value is kept with the first character and indexed by the second, so AV sets nothing for
    // VA.
    EXPECT_EQ(Layer("L").glyphs['V'].kerning['A'], 0);
}

// A wrong item does not end the loop: the items after it still take effect, and the command fails
// once at the end. Callers therefore find the good values in place although the load failed.
TEST_F(FontDataTest, BadItemsAreSkippedAndTheCommandFailsAfterwards) {
    EXPECT_FALSE(Load("SetCharMap ('a' 'bc' 'd') ('x' 'y' 'z')"));
    EXPECT_EQ(data->charMap['a'], 'x');
    EXPECT_EQ(data->charMap['d'], 'z');
    // Characters start out mapped to themselves, and the skipped item left b so.
    EXPECT_EQ(data->charMap['b'], 'b');
    EXPECT_EQ(host->errors.back(),
              Box("Invalid Paramater Type", 1, "SetCharMap ('a' 'bc' 'd') ('x' 'y' 'z')"));

    EXPECT_FALSE(Load("CreateLayer L;\nLayerSetCharWidths L ('a' 'bb' 'c') (1 2 3)"));
    EXPECT_EQ(Layer("L").glyphs['a'].width, 1);
    EXPECT_EQ(Layer("L").glyphs['c'].width, 3);

    // The offset of b has one part where two are needed, so b keeps 0 while c, after it, is set.
    EXPECT_FALSE(Load("CreateLayer L;\nLayerSetCharOffsets L ('a' 'b' 'c') ((1 2) (3) (4 5))"));
    EXPECT_EQ(Layer("L").glyphs['a'].offsetX, 1);
    EXPECT_EQ(Layer("L").glyphs['b'].offsetX, 0);
    EXPECT_EQ(Layer("L").glyphs['c'].offsetY, 5);
}

TEST_F(FontDataTest, ImageMapSetsRectanglesAndTheDefaultHeight) {
    ASSERT_TRUE(
        Load("CreateLayer L;\nLayerSetImage L glyphs.tga;\n"
             "LayerSetCharOffsets L ('b') ((0 3));\n"
             "CreateHorzSpanRectList R (2 1 99 8) (3 4);\n"
             "LayerSetImageMap L ('a' 'b') R;\n"
             "LayerSetCharOffsets L ('a') ((0 9));\n"));
    FontLayerDef& layer = Layer("L");
    // The span list starts at x 2 and lays the widths 3 and 4 side by side, so b starts at 2 + 3,
    // that is 5. The y of 1 and the height of 8 come from the given rectangle; its width of 99 is
    // not used.
    EXPECT_EQ(layer.glyphs['a'].sourceRect, Rect(2, 1, 3, 8));
    EXPECT_EQ(layer.glyphs['b'].sourceRect, Rect(5, 1, 4, 8));
    // b's offset counted; a's later offset does not change it.
    EXPECT_EQ(layer.defaultHeight, 11);
    // The command stores its result as a define, which is how the next one can take R as its list
    // of rectangles.
    EXPECT_EQ(data->defineMap.count("R"), 1u);
    EXPECT_EQ(DescParser::ValueToText(*data->FindDefine("r")), "((2, 1, 3, 8), (5, 1, 4, 8))");
}

// Unlike a bad item in the other lists, a rectangle outside the image ends the command: 19 + 2 is
// 21 in an image 20 wide. The glyph before it stays set, and c is not reached.
TEST_F(FontDataTest, AnOutOfBoundsRectangleStopsAtOnce) {
    EXPECT_FALSE(
        Load("CreateLayer L;\nLayerSetImage L glyphs.tga;\n"
             "LayerSetImageMap L ('a' 'b' 'c') ((0 0 2 2) (19 0 2 2) (4 0 2 2))"));
    EXPECT_EQ(Layer("L").glyphs['a'].sourceRect, Rect(0, 0, 2, 2));
    EXPECT_EQ(Layer("L").glyphs['c'].sourceRect, Rect());
    EXPECT_EQ(host->errors.size(), 1u);
}

TEST_F(FontDataTest, LayerImagesAreSharedAndPalettised) {
    // Image names are taken from the description's folder.
    WriteWhiteImage("sub/Glyphs.tga", 20, 10);
    Write("sub/x.txt", "CreateLayer L;\nLayerSetImage L 'glyphs.tga';\n");
    data = std::make_unique<FontData>();
    // The path has a backslash, and the image name differs in case from the file, so both have to
    // be resolved for the load to succeed.
    ASSERT_TRUE(data->LoadFromFile(host.get(), "sub\\x.txt"));
    Image* image = Layer("L").image.GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 20);
    auto* memoryImage = dynamic_cast<MemoryImage*>(image);
    ASSERT_NE(memoryImage, nullptr);
    // An all-white picture needs few colours, so its conversion to a palette succeeds.
    EXPECT_TRUE(memoryImage->HasPalette());

    // A second description of the same image shares it.
    FontData other;
    Write("sub/g.txt", "CreateLayer M;\nLayerSetImage M glyphs.tga;\n");
    ASSERT_TRUE(other.LoadFromFile(host.get(), "sub\\g.txt"));
    // Compares pointers, not pixels: the second font must get the same image object, not an equal
    // copy.
    EXPECT_EQ(other.layerMap.at("M")->image.GetImage(), image);
}

// The one failure here that shows a box and still lets the load go on and succeed. The second
// layer joins the list, but the name keeps pointing to the first, so the later ascent of 5 goes to
// layer 0.
TEST_F(FontDataTest, ADuplicateLayerNameLoadsOnWithBothLayers) {
    EXPECT_TRUE(Load("CreateLayer L;\nLayerSetAscent L 4;\nCreateLayer l;\nLayerSetAscent L 5;\n"));
    EXPECT_EQ(host->errors,
              (std::vector<std::string>{Box("Layer Already Exists", 3, "CreateLayer l")}));
    ASSERT_EQ(data->layers.size(), 2u);
    EXPECT_EQ(data->layers[0]->ascent, 5);
    EXPECT_EQ(data->layers[1]->ascent, 0);
}

TEST_F(FontDataTest, CreateLayerFromCopiesEveryField) {
    ASSERT_TRUE(
        Load("CreateLayer A;\nLayerSetImage A glyphs.tga;\nLayerSetAscent A 6;\n"
             "LayerSetCharWidths A ('q') (4);\nCreateLayerFrom B A;\nLayerSetAscent B 1;\n"));
    // Changing B after the copy leaves A alone, so the fields are copied and not shared, while the
    // image is one object for both.
    EXPECT_EQ(Layer("B").ascent, 1);
    EXPECT_EQ(Layer("A").ascent, 6);
    EXPECT_EQ(Layer("B").glyphs['q'].width, 4);
    EXPECT_EQ(Layer("B").image.GetImage(), Layer("A").image.GetImage());
    EXPECT_EQ(Layer("B").owner, data.get());
}

struct ColourCase {
    const char* value;
    bool ok;
    Color colour;
};

TEST_F(FontDataTest, Colours) {
    // A single number is packed with alpha on top, so 0x80FF0000 is red at alpha 128, yet a plain
    // 0 comes out opaque. In a list each part is multiplied by 255 and cut off: 0.5 gives 127 and
    // 0.1 gives 25. Parts stop at 65535 either way, and a fifth one is ignored.
    const ColourCase cases[] = {
        {"0", true, Color(0, 0, 0, 255)},
        {"0x80FF0000", true, Color(255, 0, 0, 128)},
        {"(1 0.5 0 1)", true, Color(255, 127, 0, 255)},
        // Unclamped, so a multiplier can brighten and an addend can darken.
        {"(2 -1 0.1 1 9)", true, Color(510, -255, 25, 255)},
        {"(1000000 -1000000 0 0)", true, Color(65535, -65535, 0, 0)},
        {"(1 1 1)", false, Color()},
        {"(1 x 1 1)", false, Color()},
        {"red", false, Color()},
    };
    for (const ColourCase& c : cases) {
        // The description matters little here; it provides a loaded FontData whose tokenizer and
        // colour reader can be called directly.
        ASSERT_TRUE(Load("CreateLayer L")) << c.value;
        ListDataElement tokens;
        ASSERT_TRUE(data->TokenizeLine(c.value, tokens, false));
        Color colour;
        EXPECT_EQ(data->ReadColour(tokens[0], colour), c.ok) << c.value;
        // After a failure the colour is not checked, so callers should not count on its value.
        if (c.ok) {
            EXPECT_EQ(colour, c.colour) << c.value;
        }
    }
}

// B and C hold values, not references to A, so redefining A as 9 at the end changes neither. The
// text inside the list of B lost its quotes on resolving, while D, a single text, was copied with
// them.
TEST_F(FontDataTest, DefinesStoreResolvedListsAndCopies) {
    ASSERT_TRUE(
        Load("Define A (1 2);\nDefine B (A 'x' 3);\nDefine C A;\nDefine D 'q';\n"
             "Define A 9;\n"));
    EXPECT_EQ(DescParser::ValueToText(*data->FindDefine("B")), "((1, 2), x, 3)");
    EXPECT_EQ(DescParser::ValueToText(*data->FindDefine("C")), "(1, 2)");
    EXPECT_EQ(DescParser::ValueToText(*data->FindDefine("D")), "'q'");
    EXPECT_EQ(DescParser::ValueToText(*data->FindDefine("A")), "9");
}

// The message from resolving stands alone; Define adds no second box about its parameter type, as
// a command with an undefined layer does.
TEST_F(FontDataTest, AFailingDefineReportsOnlyItsOwnMessage) {
    EXPECT_FALSE(Load("Define B (Missing)"));
    EXPECT_EQ(host->errors, (std::vector<std::string>{Box("Unable to Dereference \"Missing\"", 1,
                                                          "Define B (Missing)")}));
}

TEST_F(FontDataTest, ADoublingDefineStopsAtTheBound) {
    std::string description = "Define D0 (1 1);\n";
    for (int i = 1; i <= 20; ++i)
        description += "Define D" + std::to_string(i) + " (D" + std::to_string(i - 1) + " D" +
                       std::to_string(i - 1) + ");\n";
    EXPECT_FALSE(Load(description));
    EXPECT_EQ(host->errors.size(), 1u);
    // Requires the message to follow the first line of the box directly, without spelling out the
    // command below it.
    EXPECT_EQ(host->errors[0].find("Unable to Dereference \"D14\" on Line 16:"),
              std::string("Font Descriptor Error in f.txt\r\n").size());
}

class StripFontTest : public ::testing::Test, public FontTest::FontFixtureBase {};

TEST_F(StripFontTest, MetricsCutTheStripAndMapMissingCapitals) {
    // The strip is declared before the font, so it outlives the font, whose layer points at this
    // very image.
    MemoryImage strip;
    strip.SetSize(30, 12);
    // The first two numbers are the width of the blank and the ascent; pairs of a character and
    // its width follow, split by blanks or line ends alike.
    Write("Metrics.TXT", "4 9\r\na 5\r\nB 6 c 7\r\n");
    FontData data;
    ASSERT_TRUE(data.BuildFromImage(&strip, "metrics.txt"));
    EXPECT_TRUE(data.loaded);
    FontLayerDef& layer = *data.layerMap.at("");
    EXPECT_EQ(layer.image.GetImage(), &strip);
    EXPECT_EQ(layer.glyphs[' '].width, 4);
    EXPECT_EQ(layer.ascent, 9);
    EXPECT_EQ(layer.defaultHeight, 12);
    // The glyphs lie side by side in the order of the file, each as tall as the strip: widths 5, 6
    // and 7 give the left edges 0, 5 and 11.
    EXPECT_EQ(layer.glyphs['a'].sourceRect, Rect(0, 0, 5, 12));
    EXPECT_EQ(layer.glyphs['B'].sourceRect, Rect(5, 0, 6, 12));
    EXPECT_EQ(layer.glyphs['c'].sourceRect, Rect(11, 0, 7, 12));
    EXPECT_EQ(layer.glyphs['c'].width, 7);
    // A letter with no glyph borrows its other case, in both directions: A is drawn as a, and b as
    // B. D has neither and stays itself.
    EXPECT_EQ(data.charMap['A'], 'a');
    EXPECT_EQ(data.charMap['b'], 'B');
    EXPECT_EQ(data.charMap['C'], 'c');
    EXPECT_EQ(data.charMap['D'], 'D');
    // As with LoadFromFile, a font that is loaded refuses to be built again.
    EXPECT_FALSE(data.BuildFromImage(&strip, "metrics.txt"));
}

TEST_F(StripFontTest, ANegativeWidthEndsTheStripAndAMissingFileLoadsNothing) {
    MemoryImage strip;
    strip.SetSize(30, 12);
    // The width of -2 ends the reading, so c is not reached even though its own entry is good. The
    // glyphs before it remain and the font still counts as loaded.
    Write("m.txt", "4 9 a 5 b -2 c 7");
    FontData data;
    ASSERT_TRUE(data.BuildFromImage(&strip, "m.txt"));
    EXPECT_EQ(data.layerMap.at("")->glyphs['a'].width, 5);
    EXPECT_EQ(data.layerMap.at("")->glyphs['b'].width, 0);
    EXPECT_EQ(data.layerMap.at("")->glyphs['c'].width, 0);

    FontData missing;
    EXPECT_FALSE(missing.BuildFromImage(&strip, "nope.txt"));
    EXPECT_FALSE(missing.loaded);
}

// The count starts at 0, so two AddRefs make 2 and the first Release leaves 1. The object deletes
// itself at 0, so it has to come from new and cannot be looked at after the last Release.
TEST(FontDataCounting, TheLastReleaseDeletes) {
    auto* data = new FontData;
    data->AddRef();
    data->AddRef();
    data->Release();
    EXPECT_EQ(data->referenceCount, 1);
    data->Release();  // deletes; ASan would notice a leak or a double delete
}

}  // namespace
}  // namespace Tamo
