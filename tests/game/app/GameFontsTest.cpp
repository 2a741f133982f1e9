// The game's ten generated fonts, read as the game reads them, and the font table
// of the game's application.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/fonts/FontData.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/resources/PakInterface.h"
#include "game/app/HovGameApp.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "tests/support/TempHome.h"

namespace {

// The built-in texts are what the fonts' names come from.
const char* BuiltInText(int n) {
    // Builds the texts only while the table is not yet filled that far, so any test can call this
    // first and later calls reuse what is there.
    if (HovText::gFillPosition < HovText::kBuiltInCount)
        HovText::BuildBuiltInTexts();
    return GetString(n);
}

// Collects the error boxes instead of showing them.
class FontsApp : public Tamo::TamoAppBase {
public:
    void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
    std::vector<std::string> boxes;
};

// The using-declaration makes LoadFont public, so a test can load a single font without a whole
// loading run.
class RecordingHovGameApp : public HovGameApp {
public:
    using HovGameApp::LoadFont;
    void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
    std::vector<std::string> boxes;
};

// `number` is the text that holds the font's file name. Both bounds are allowed heights.
struct HeightRange {
    int number;
    int low;
    int high;
};

// The line heights the game's layouts are drawn for.
constexpr HeightRange kHeights[] = {
    {23, 14, 16}, {24, 11, 13}, {25, 10, 14}, {26, 14, 16}, {27, 13, 15},
    {28, 12, 18}, {29, 16, 18}, {30, 18, 22}, {31, 12, 21}, {32, 16, 20},
};

bool Drawn(int code) {
    // Leaves out 127 to 159, the control codes between the two printable ranges of Latin-1. That
    // leaves 95 + 96 = 191 characters.
    return (code >= 32 && code <= 126) || (code >= 0xA0 && code <= 0xFF);
}

class GameFonts : public ::testing::Test {
protected:
    TamoTest::TempHome home;
    FontsApp app;
};

TEST_F(GameFonts, EveryFontLoadsWithWidthsAndRectanglesInsideItsImage) {
    for (const HeightRange& range : kHeights) {
        // Reads the generated files directly from the asset folder, with no archive involved; the
        // archives have a test of their own below.
        std::string path = std::string(TAMO_ASSET_DIR) + "/" + BuiltInText(HovTexts::kFontFolder) +
                           "/" + BuiltInText(range.number);
        SCOPED_TRACE(path);
        Tamo::ImageFont font(&app, path);
        ASSERT_TRUE(font.IsLoaded());
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(app.boxes.empty()) << app.boxes.front();
        EXPECT_GE(font.Height(), range.low);
        EXPECT_LE(font.Height(), range.high);
        EXPECT_GT(font.Ascent(), 0);
        EXPECT_LT(font.Ascent(), font.Height());

        ASSERT_EQ(font.fontData->layers.size(), 1u);
        const Tamo::FontLayerDef& layer = *font.fontData->layers[0];
        EXPECT_EQ(layer.pointSize, 0);
        Tamo::Image* image = layer.image.GetImage();
        ASSERT_NE(image, nullptr);
        // The counter is an int: a char could not pass its own largest value, and the loop would
        // not end.
        for (int code = 32; code <= 255; ++code) {
            if (!Drawn(code))
                continue;
            SCOPED_TRACE(code);
            // Codes from 128 up turn negative where char is signed. The glyph table below is
            // therefore indexed with `code`, not with `c`.
            char c = static_cast<char>(code);
            EXPECT_GT(font.CharWidth(c), 0);
            const Tamo::Rect& r = layer.glyphs[code].sourceRect;
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_GE(r.width, 0);
            EXPECT_GE(r.height, 0);
            // The right and bottom edges are exclusive, so a glyph may end exactly at the image's
            // border.
            EXPECT_LE(r.x + r.width, image->Width());
            EXPECT_LE(r.y + r.height, image->Height());
            // Only blanks are empty.
            if (code != ' ' && code != 0xA0) {
                EXPECT_GT(r.width * r.height, 0);
            }
        }
        // The kerning pairs were read: every face kerns some pair inwards.
        int kerned = 0;
        // Counts the negative amounts over all pairs. Kerning that was skipped in reading would
        // leave zeros and a count of 0.
        for (const Tamo::GlyphInfo& glyph : layer.glyphs)
            for (int8_t amount : glyph.kerning)
                kerned += amount < 0 ? 1 : 0;
        EXPECT_GT(kerned, 10);
    }
}

TEST_F(GameFonts, TheArchivesServeEveryFontUnderItsGameName) {
    // The archives are added by bare file name, so the working directory must be the game's folder
    // first.
    ASSERT_EQ(chdir(TAMO_GAME_DIR), 0);
    // The default font alone is in the first archive.
    ASSERT_TRUE(Tamo::gPakInterface->AddArchive(BuiltInText(HovTexts::kFirstArchive)));
    {
        Tamo::ImageFont font(&app, HovGameApp::FontFileName(HovTexts::kDefaultFont));
        EXPECT_TRUE(font.IsLoaded());
        // This font is only in the second archive. The failed load raises no error box by itself,
        // as the empty list at the end shows.
        Tamo::ImageFont missing(&app, HovGameApp::FontFileName(HovTexts::kFirstFont));
        EXPECT_FALSE(missing.IsLoaded());
    }
    ASSERT_TRUE(Tamo::gPakInterface->AddArchive(BuiltInText(HovTexts::kSecondArchive)));
    for (int number = HovTexts::kFirstFont; number <= HovTexts::kLastFont; ++number) {
        SCOPED_TRACE(number);
        Tamo::ImageFont font(&app, HovGameApp::FontFileName(number));
        EXPECT_TRUE(font.IsLoaded());
    }
    EXPECT_TRUE(app.boxes.empty());
}

TEST(HovGameAppFonts, FileNamesComeFromThePathFormatFolderAndFontText) {
    HovText::BuildBuiltInTexts();
    EXPECT_EQ(HovGameApp::FontFileName(26), "fonts\\Default.txt");
    EXPECT_EQ(HovGameApp::FontFileName(23), "fonts\\Button.txt");
    EXPECT_EQ(HovGameApp::FontFileName(32), "fonts\\Label.txt");
}

TEST(HovGameAppFonts, TheTableFilesEveryFontUnderItsNumber) {
    TamoTest::TempHome home;
    ASSERT_EQ(chdir(TAMO_GAME_DIR), 0);
    RecordingHovGameApp app;
    ASSERT_TRUE(Tamo::gPakInterface->AddArchive(BuiltInText(HovTexts::kFirstArchive)));
    ASSERT_TRUE(Tamo::gPakInterface->AddArchive(BuiltInText(HovTexts::kSecondArchive)));
    // Loads in the application's own order, which need not be that of the numbers. The loop below
    // then checks each slot by number.
    for (int number : HovGameApp::kFontOrder)
        ASSERT_TRUE(app.LoadFont(number)) << number;
    EXPECT_TRUE(app.boxes.empty());
    EXPECT_FALSE(app.shutdownRequested);
    for (int number = HovTexts::kFirstFont; number <= HovTexts::kLastFont; ++number) {
        SCOPED_TRACE(number);
        EXPECT_NE(app.GetFont(number), nullptr);
    }
    // The numbers just outside the table must give null, not a neighbouring slot.
    EXPECT_EQ(app.GetFont(HovTexts::kFirstFont - 1), nullptr);
    EXPECT_EQ(app.GetFont(HovTexts::kLastFont + 1), nullptr);
}

TEST(HovGameAppFonts, AFontThatDoesNotLoadStopsLoadingWithTheFontMessage) {
    // A folder without the archives: font 23, the first one, cannot load.
    TamoTest::TempHome home;
    RecordingHovGameApp app;
    EXPECT_FALSE(app.LoadFont(HovTexts::kButtonFont));
    ASSERT_EQ(app.boxes.size(), 1u);
    // The font message as the game words it, then the archive that is missing.
    EXPECT_EQ(
        app.boxes[0],
        FormatText(BuiltInText(HovTexts::kFontLoadFailed), {std::string("fonts\\Button.txt")}) +
            "\n\nThe archive " + home.Path("work/data.wad") + " is missing or damaged.");
    // The expected text above is built with the same format, so a format without a place for the
    // name would still match. This looks for the file name itself.
    EXPECT_NE(app.boxes[0].find("fonts\\Button.txt"), std::string::npos);
    // LoadFont does not end the program: it asks for a shutdown with exit code 1 and returns
    // false.
    EXPECT_TRUE(app.shutdownRequested);
    EXPECT_EQ(Tamo::TamoAppBase::RequestedExitCode(), 1);
    EXPECT_EQ(app.GetFont(HovTexts::kButtonFont), nullptr);
}

TEST(HovGameAppFonts, AnAbortBeforeLoadingLoadsNothing) {
    TamoTest::TempHome home;
    RecordingHovGameApp app;
    app.shutdownRequested = true;
    app.LoadResources();
    EXPECT_TRUE(app.boxes.empty());
    // A total of 0 shows that the request is looked at before the steps are even counted.
    EXPECT_EQ(app.loadingStepsTotal, 0);
}

}  // namespace
