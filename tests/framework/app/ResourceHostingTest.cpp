// The resource manager of a whole application: descriptions read from disk, pictures
// through the real image loader into shared images (on the headless display where
// the test has one), bitmap and system fonts, and sounds through a sound manager
// that remembers what was set on each slot.
#include "framework/app/ResourceHosting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/graphics/fonts/SysFont.h"
#include "framework/resources/ArchiveFormat.h"
#include "framework/resources/ImageLib.h"
#include "framework/resources/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/SoundManager.h"
#include "platform/system/Clock.h"
#include "platform/window/Window.h"
#include "tests/framework/app/AppTestSupport.h"
#include "tests/framework/resources/ImageFixtures.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

// Slots that remember the file, volume factor and pan set on them. As the real
// manager, it is given names without extension; here only name + ".wav" is tried,
// and it must be a RIFF file, so a wrong path fails as it would for real.
class SlotSoundManager : public SoundManager {
public:
    // The defaults are the neutral values, so a slot whose volume and pan were never set reads as
    // 1.0 and 0.
    struct Slot {
        std::string path;
        double volume = 1.0;
        int pan = 0;
    };
    bool IsReady() override { return true; }
    int FindOrLoadSound(const std::string&) override { return -1; }
    bool LoadSoundFile(uint32_t id, const std::string& path) override {
        if (TamoTest::ReadWholeFile(path + ".wav").compare(0, 4, "RIFF") != 0)
            return false;
        // A whole new slot is put in, so an id that is loaded again loses the volume and pan of
        // its former sound. They have to be set after loading.
        slots[id] = Slot{path};
        return true;
    }
    void UnloadSound(uint32_t id) override { slots.erase(id); }
    void SetEffectsVolume(double) override {}
    bool SetSoundVolumeFactor(uint32_t id, double factor) override {
        // Indexing adds a slot if the id has none, and such a slot then counts as loaded and as
        // taken. Callers load the sound first.
        slots[id].volume = factor;
        return true;
    }
    bool SetSoundPanOffset(uint32_t id, int pan) override {
        slots[id].pan = pan;
        return true;
    }
    SoundInstance* CreateInstance(uint32_t) override { return nullptr; }
    void UnloadAllSounds() override { slots.clear(); }
    void DiscardAllInstances() override {}
    double GetMixerVolume() override { return 1.0; }
    void SetMixerVolume(double) override {}
    void Idle() override {}
    void SetOwnerWindow(Platform::Window::WindowHandle, bool) override {}
    void StopAllInstances() override {}
    int FindVacantSoundId() override {
        // The lowest free id wins: with 0 and 2 taken the answer is 1. An unloaded id is handed
        // out again, and -1 means that all 256 are in use.
        for (int id = 0; id < 256; ++id)
            if (slots.count(static_cast<uint32_t>(id)) == 0)
                return id;
        return -1;
    }
    int CountLoadedSounds() override { return static_cast<int>(slots.size()); }

    // All answers about loaded sounds come from this map, so the tests can read it directly to see
    // what the resource manager did.
    std::map<uint32_t, Slot> slots;
};

class ResourceApp : public TamoAppBase {
public:
    ResourceApp() { productName = "ResourceTest"; }
    // Error texts are gathered instead of being shown, so a failing load brings up no box in the
    // middle of a test.
    void ShowErrorBox(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> errors;
};

// A picture whose blue byte is i and whose other bytes vary with the position.
ImageTest::Picture Opaque(int width, int height) {
    ImageTest::Picture p{width, height, {}};
    // Pixel 3 is worked out as 3 * 0x010307 = 0x030915, cut to 0x030900, with 3 put into blue:
    // 0xFF030903. Blue alone repeats after 256 pixels, but the other bytes go on changing, so a
    // shifted row or cel shows up in the larger pictures too.
    for (int i = 0; i < width * height; ++i)
        p.pixels.push_back(0xFF000000u | static_cast<uint32_t>(i * 0x010307 & 0xFFFF00) |
                           static_cast<uint32_t>(i & 0xFF));
    return p;
}

// A grey ramp in blue, whatever alpha.
ImageTest::Picture Mask(int width, int height, int start) {
    ImageTest::Picture p{width, height, {}};
    // Blue is (start + 7 * i) modulo 256, with red and green at 0. Pixel 5 of a mask that starts
    // at 3 has 3 + 35 = 38, or 0x26, and this is the value the tests expect to find as alpha.
    for (int i = 0; i < width * height; ++i)
        p.pixels.push_back(0xFF000000u | static_cast<uint32_t>((start + i * 7) & 0xFF));
    return p;
}

class ResourceHostingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        ASSERT_TRUE(Platform::Window::Initialize(Platform::Window::Backend::Headless));
        app = std::make_unique<ResourceApp>();
        sounds = new SlotSoundManager;
        // The application owns the sound manager from here on. The plain pointer is kept only to
        // look at the slots and must not be used once the application is gone.
        app->soundManager.reset(sounds);
        std::filesystem::create_directories(home.Path("work/data"));
        // The sizes are chosen for the alpha tests: mask.png fits a.png exactly, small.png is too
        // narrow for it, grid.png covers one of four cels of strip.png, and whole.png is twice as
        // wide and high as the mask.
        ImageTest::WritePng(Work("data/a.png"), Opaque(8, 4));
        ImageTest::WritePng(Work("data/mask.png"), Mask(8, 4, 3));
        ImageTest::WritePng(Work("data/small.png"), Mask(4, 4, 3));
        ImageTest::WritePng(Work("data/strip.png"), Opaque(128, 32));
        ImageTest::WritePng(Work("data/grid.png"), Mask(32, 32, 11));
        ImageTest::WritePng(Work("data/whole.png"), Mask(16, 8, 5));
        // Two colours are few enough for a palette, which the test of the palette wishes relies
        // on.
        ImageTest::WritePng(
            Work("data/few.png"),
            ImageTest::Picture{2, 2, {0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFF00FF00}});
        // Only the alpha companion of "glow.png" exists.
        ImageTest::WritePng(Work("data/_glow.png"), Mask(4, 2, 100));
        TamoTest::WriteTga(Work("data/glyphs.tga"), 64, 16,
                           std::vector<uint32_t>(64 * 16, 0xFFFFFFFF));
        // Both glyph rectangles lie inside the 64 x 16 sheet. Bold is made from Main but asks for
        // the tag BOLD, so a font without that tag would use one layer and a font with it uses
        // two.
        TamoTest::WriteWholeFile(
            Work("data/font.txt"),
            "CreateLayer Main;\nLayerSetImage Main glyphs.tga;\nLayerSetAscent Main 10;\n"
            "LayerSetImageMap Main ('A' 'B') ((0 0 4 12) (4 0 5 12));\n"
            "LayerSetCharWidths Main ('A' 'B') (5 6);\n"
            "CreateLayerFrom Bold Main;\nLayerRequireTags Bold ('BOLD');\n");
        // The length 12 is given because the text holds four zero bytes. Without it the string
        // would end after RIFF.
        TamoTest::WriteWholeFile(Work("data/click.wav"), std::string("RIFF\0\0\0\0WAVE", 12));
    }
    void TearDown() override {
        // Holds on shared pictures go before the application deletes the pictures.
        held.clear();
        app.reset();
        Platform::Window::Shutdown();
    }

    // Files are written by their full path here, while the descriptions and the manager name them
    // relative to this directory, as in res.xml or data/a.png.
    std::string Work(const std::string& name) { return home.Path("work/" + name); }

    // Reads the group g from a description file on disk.
    bool Describe(const std::string& body) {
        // The default path is put before the names in the body, so a.png is read as data/a.png and
        // error texts show it that way. This only reads the description; pictures, sounds and
        // fonts come with LoadWholeGroup.
        TamoTest::WriteWholeFile(Work("res.xml"),
                                 "<ResourceDescription>\n<Group name=\"g\">\n"
                                 "<SetDefaults path=\"data/\"></SetDefaults>\n" +
                                     body + "\n</Group>\n</ResourceDescription>\n");
        return Manager().ReadDescriptionFile("res.xml");
    }

    void MakeDisplay() { ASSERT_EQ(TamoTest::AttachHeadlessDisplay(*app), RESULT_OK); }

    // A manager of its own that has read the group h, under the default path data/,
    // from a file and loaded it; its error tells how the load went.
    std::unique_ptr<ResourceManager> LoadedManager(const std::string& body) {
        auto manager = std::make_unique<ResourceManager>(app->resourceHost.get());
        // The file written here has no SetDefaults element, so the path has to be set before the
        // description is read.
        manager->defaultPath = "data/";
        TamoTest::WriteWholeFile(Work("h.xml"), "<ResourceDescription><Group name=\"h\">" + body +
                                                    "</Group></ResourceDescription>");
        EXPECT_TRUE(manager->ReadDescriptionFile("h.xml")) << manager->GetErrorText();
        // The result is dropped because failing groups are loaded through here as well. Callers
        // look at HadError or the error text instead.
        manager->LoadWholeGroup("h");
        return manager;
    }

    ResourceManager& Manager() { return *app->resourceManager; }

    MemoryImage* Picture(const std::string& id) {
        // The hold is kept until TearDown, so the plain pointer returned here stays valid for the
        // whole test. It is null if the picture is not a MemoryImage.
        held.push_back(Manager().RequireImage(id));
        return dynamic_cast<MemoryImage*>(ResourceImageOf(held.back().get()));
    }

    TamoTest::TempHome home;
    std::unique_ptr<ResourceApp> app;
    SlotSoundManager* sounds = nullptr;
    std::vector<std::unique_ptr<ResourceImage>> held;
};

TEST_F(ResourceHostingTest, ADescriptionAndItsPicturesMayComeFromAnArchive) {
    std::vector<ArchiveFormat::PackedFile> files;
    auto pack = [&](const std::string& name, const std::string& bytes) {
        files.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end()), 7});
    };
    // The names are packed with backslashes but asked for with forward slashes below, so the
    // archive lookup has to treat both alike.
    pack("packed\\res.xml",
         "<ResourceDescription><Group name=\"p\"><Image path=\"packed/pic.png\" nopal />"
         "</Group></ResourceDescription>");
    // The picture goes to disk only to get its PNG bytes. It lies outside the directory packed, so
    // the name packed/pic.png can be answered by the archive alone.
    ImageTest::WritePng(Work("pic.png"), Opaque(8, 4));
    pack("packed\\pic.png", TamoTest::ReadWholeFile(Work("pic.png")));
    std::vector<uint8_t> archive;
    ASSERT_TRUE(ArchiveFormat::BuildArchive(files, archive));
    TamoTest::WriteWholeFile(Work("check.wad"), std::string(archive.begin(), archive.end()));
    // The pointer published here is still set when the test ends, so the object must outlive the
    // test body.
    static PakInterface own;
    PublishArchiveInterface(&own);
    ASSERT_TRUE(GetArchiveInterface()->AddArchive("check.wad"));

    ASSERT_TRUE(Manager().ReadDescriptionFile("packed/res.xml")) << Manager().GetErrorText();
    ASSERT_TRUE(Manager().LoadWholeGroup("p")) << Manager().GetErrorText();
    MemoryImage* image = Picture("pic");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 8);
    EXPECT_EQ(image->PixelData()[3], Opaque(8, 4).pixels[3]);
}

TEST_F(ResourceHostingTest, AnAlphaImageGivesThePictureItsAlpha) {
    ASSERT_TRUE(Describe("<Image path=\"a.png\" alphaimage=\"mask.png\" nopal />"))
        << Manager().GetErrorText();
    ASSERT_TRUE(Manager().LoadWholeGroup("g")) << Manager().GetErrorText();
    MemoryImage* image = Picture("a");
    ASSERT_NE(image, nullptr);
    const ImageTest::Picture colour = Opaque(8, 4);
    const ImageTest::Picture mask = Mask(8, 4, 3);
    const uint32_t* words = image->PixelData();
    // The mask's blue byte moves to the top and the colour keeps its lower 24 bits. Pixel 5 has
    // the colour 0x050F05 and the mask value 0x26, which gives 0x26050F05.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(words[i], (colour.pixels[i] & 0xFFFFFF) | (mask.pixels[i] & 0xFF) << 24) << i;
    EXPECT_TRUE(image->hasAlpha);
}

TEST_F(ResourceHostingTest, AnAlphaGridGivesEveryCelTheSameAlpha) {
    // 128 x 32 in 4 columns: the grid is one 32 x 32 cel.
    ASSERT_TRUE(
        Describe("<Image path=\"strip.png\" cols=\"4\" alphagrid=\"grid.png\" nopal "
                 "anim=\"loop\" framedelay=\"5\" />"))
        << Manager().GetErrorText();
    ASSERT_TRUE(Manager().LoadWholeGroup("g")) << Manager().GetErrorText();
    MemoryImage* image = Picture("strip");
    ASSERT_NE(image, nullptr);
    // Only the columns are described. The rows come out as 1, and the animation counts 4 * 1 cels.
    EXPECT_EQ(image->celColumns, 4);
    EXPECT_EQ(image->celRows, 1);
    ASSERT_NE(image->animation, nullptr);
    EXPECT_EQ(image->animation->kind, CelAnimation::LOOP);
    EXPECT_EQ(image->animation->frameDelay, 5);
    EXPECT_EQ(image->animation->celCount, 4);
    const ImageTest::Picture colour = Opaque(128, 32);
    const ImageTest::Picture grid = Mask(32, 32, 11);
    const uint32_t* words = image->PixelData();
    for (int cel = 0; cel < 4; ++cel)
        for (int y = 0; y < 32; y += 5)
            for (int x = 0; x < 32; x += 3) {
                // Each cel starts 32 pixels further right in the strip but reads the same grid
                // pixel. For cel 2, x 3 and y 5 the strip index is 640 + 64 + 3 = 707, while the
                // grid index is 163 for every cel. Its mask value is 11 + 163 * 7 = 1152, or 128
                // modulo 256.
                const int i = y * 128 + cel * 32 + x;
                ASSERT_EQ(words[i], (colour.pixels[i] & 0xFFFFFF) | (grid.pixels[y * 32 + x] & 0xFF)
                                                                        << 24)
                    << cel << " " << x << " " << y;
            }
}

TEST_F(ResourceHostingTest, GridSizesOfZeroAreOneCel) {
    ASSERT_TRUE(
        Describe("<Image path=\"whole.png\" rows=\"0\" cols=\"0\" alphagrid=\"mask.png\" "
                 "/>"))
        << Manager().GetErrorText();
    // The mask is 8 x 4, the picture 16 x 8: one cel of the whole picture.
    EXPECT_FALSE(Manager().LoadWholeGroup("g"));
    // The error shows that the zeros were not used as divisors: the cel is taken as 16 x 8, which
    // the 8 x 4 mask does not fit.
    EXPECT_EQ(Manager().GetErrorText(),
              "GridAlphaImage size mismatch between data/whole.png and data/mask.png");
    // A second manager is used because the first one now carries an error. Here the picture and
    // the mask are both 8 x 4, so a single cel fits, and a negative column count is treated like
    // zero.
    auto fresh = LoadedManager(
        "<Image path=\"a.png\" id=\"w\" rows=\"0\" cols=\"-2\" alphagrid=\"mask.png\" />");
    ASSERT_FALSE(fresh->HadError()) << fresh->GetErrorText();
    // The hold has to stay alive as long as the image pointer taken from it is used.
    std::unique_ptr<ResourceImage> hold = fresh->RequireImage("w");
    auto* image = dynamic_cast<MemoryImage*>(ResourceImageOf(hold.get()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->celRows, 1);
    EXPECT_EQ(image->celColumns, 1);
    // Pixel 5 of the mask has the blue value 3 + 5 * 7 = 38, which must come back as the alpha.
    EXPECT_EQ(image->PixelData()[5] >> 24, static_cast<uint32_t>(Mask(8, 4, 3).pixels[5] & 0xFF));
}

TEST_F(ResourceHostingTest, SizeMismatchesNameBothFiles) {
    // Each element fails for one reason only. With 4 columns and 2 rows the strip has cels of 32 x
    // 16, half as high as the 32 x 32 grid, although the width fits.
    const struct {
        std::string element;
        std::string error;
    } cases[] = {
        {"<Image path=\"a.png\" alphaimage=\"small.png\" />",
         "AlphaImage size mismatch between data/a.png and data/small.png"},
        {"<Image path=\"strip.png\" cols=\"4\" rows=\"2\" alphagrid=\"grid.png\" />",
         "GridAlphaImage size mismatch between data/strip.png and data/grid.png"},
        {"<Image path=\"a.png\" alphaimage=\"none.png\" />", "Failed to load image: data/none.png"},
        {"<Image path=\"absent.png\" />", "Failed to load image: data/absent.png"},
    };
    for (const auto& c : cases) {
        auto fresh = LoadedManager(c.element);
        // A group that failed is not entered among the loaded ones.
        EXPECT_EQ(fresh->loadedGroups.count("h"), 0u) << c.element;
        EXPECT_EQ(fresh->GetErrorText(), c.error);
        // The managers all use the application's shared pictures, and a.png and its like recur
        // between the cases. Clearing them makes every round load from disk instead of finding
        // what an earlier one left.
        app->DeleteAllSharedImages();
    }
}

TEST_F(ResourceHostingTest, TheComposeColourTintsAPictureMadeFromItsAlphaAlone) {
    ASSERT_TRUE(Describe("<Image path=\"glow.png\" alphacolor=\"FF0000\" nopal />"));
    ASSERT_TRUE(Manager().LoadWholeGroup("g")) << Manager().GetErrorText();
    MemoryImage* image = Picture("glow");
    ASSERT_NE(image, nullptr);
    // The first pixel of _glow.png has the blue value 100, or 0x64, which becomes the alpha. The
    // colour FF0000 fills the rest.
    EXPECT_EQ(image->PixelData()[0], 0x64FF0000u);
    // The compose colour is a global that the load changes for one picture. It must be white again
    // afterwards, or the next picture made from alpha alone would be tinted red as well.
    EXPECT_EQ(gAlphaComposeColor.load(), 0xFFFFFFu);
}

// One row of the table: the attribute is put into the element as it stands, and an empty one asks
// for nothing.
struct PixelsCase {
    const char* name;
    const char* attribute;
    bool uses3D;
    bool releaseWish;
};

// The test library finds this function through the argument's namespace and prints the case by its
// name instead of as raw bytes.
void PrintTo(const PixelsCase& c, std::ostream* os) {
    *os << c.name;
}

class ReleasePixels : public ResourceHostingTest,
                      public ::testing::WithParamInterface<PixelsCase> {};

TEST_P(ReleasePixels, FollowTheDisplayMode) {
    MakeDisplay();
    // The mode is set before the group is loaded, because the attributes for 2D and 3D are weighed
    // against it during the load.
    app->display->Set3D(GetParam().uses3D);
    ASSERT_TRUE(
        Describe(std::string("<Image path=\"a.png\" nopal ") + GetParam().attribute + " />"));
    ASSERT_TRUE(Manager().LoadWholeGroup("g")) << Manager().GetErrorText();
    MemoryImage* image = Picture("a");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->purgeWish, GetParam().releaseWish);
    app->display->Set3D(false);
}

// Plain nobits asks for the release in both modes, while nobits3d and nobits2d do so only in the
// mode they name. The last argument turns the row's name into the test name, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReleasePixels,
                         ::testing::Values(PixelsCase{"None2D", "", false, false},
                                           PixelsCase{"NoBits2D", "nobits", false, true},
                                           PixelsCase{"NoBits3D", "nobits", true, true},
                                           PixelsCase{"NoBits3dIn2D", "nobits3d", false, false},
                                           PixelsCase{"NoBits3dIn3D", "nobits3d", true, true},
                                           PixelsCase{"NoBits2dIn2D", "nobits2d", false, true},
                                           PixelsCase{"NoBits2dIn3D", "nobits2d", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourceHostingTest, SurfaceAndPaletteWishes) {
    MakeDisplay();
    ASSERT_TRUE(
        Describe("<Image path=\"few.png\" id=\"onSurface\" ddsurface />\n"
                 "<Image path=\"few.png\" id=\"inMemory\" variant=\"copy\" />"))
        << Manager().GetErrorText();
    // Both elements read the same file. The variant gives the second one a shared picture of its
    // own, so the wishes of the first do not reach it.
    ASSERT_TRUE(Manager().LoadWholeGroup("g")) << Manager().GetErrorText();

    // Opaque: made into a surface, so the palette is only wished for.
    auto* surface = dynamic_cast<DDImage*>(Picture("onSurface"));
    ASSERT_NE(surface, nullptr);
    EXPECT_NE(surface->CurrentSurface(), nullptr);
    // Once the surface holds the picture, the pixels in memory may be given up.
    EXPECT_TRUE(surface->purgeWish);
    EXPECT_TRUE(surface->paletteWish);
    // Without ddsurface the two colours become a palette at once.
    auto* memory = dynamic_cast<DDImage*>(Picture("inMemory"));
    ASSERT_NE(memory, nullptr);
    EXPECT_NE(memory, surface);
    EXPECT_EQ(memory->CurrentSurface(), nullptr);
    EXPECT_TRUE(memory->HasPalette());
    // A picture with partial alpha stays in memory.
    auto fresh = LoadedManager(
        "<Image path=\"a.png\" id=\"soft\" alphaimage=\"mask.png\" ddsurface nopal />");
    ASSERT_FALSE(fresh->HadError()) << fresh->GetErrorText();
    std::unique_ptr<ResourceImage> hold = fresh->RequireImage("soft");
    auto* soft = dynamic_cast<DDImage*>(ResourceImageOf(hold.get()));
    ASSERT_NE(soft, nullptr);
    // The mask values run from 3 to 220, so every pixel is partly transparent and no surface is
    // made. The pixels then have to stay in memory, and so the purge wish is off as well.
    EXPECT_EQ(soft->CurrentSurface(), nullptr);
    EXPECT_FALSE(soft->purgeWish);
}

TEST_F(ResourceHostingTest, SoundsTakeTheirVolumeAndPanFromTheDescription) {
    ASSERT_TRUE(
        Describe("<Sound path=\"click\" volume=\"0.5\" pan=\"-300\" />\n"
                 "<Sound path=\"click\" id=\"plain\" />"));
    // One file under two ids fills two slots, so volume and pan can differ between them.
    ASSERT_TRUE(Manager().LoadWholeGroup("g")) << Manager().GetErrorText();
    const int id = Manager().RequireSound("click");
    ASSERT_EQ(sounds->slots.count(static_cast<uint32_t>(id)), 1u);
    // The path reaches the sound manager with the default directory in front and still without an
    // extension, which LoadSoundFile adds.
    EXPECT_EQ(sounds->slots[id].path, "data/click");
    EXPECT_DOUBLE_EQ(sounds->slots[id].volume, 0.5);
    EXPECT_EQ(sounds->slots[id].pan, -300);
    const int plain = Manager().RequireSound("plain");
    EXPECT_NE(plain, id);
    // An element without these attributes leaves its slot at the neutral values, untouched by the
    // settings of the other sound.
    EXPECT_DOUBLE_EQ(sounds->slots[plain].volume, 1.0);
    EXPECT_EQ(sounds->slots[plain].pan, 0);

    EXPECT_EQ(Manager().ReleaseGroup("g"), 1);
    // Releasing the group unloads both slots. After that a sound of the group is refused with an
    // exception and not loaded again behind the caller's back.
    EXPECT_TRUE(sounds->slots.empty());
    EXPECT_THROW(Manager().RequireSound("click"), ResourceManagerException);
}

TEST_F(ResourceHostingTest, FontsAreReadDescribedReferencedAndSystem) {
    ASSERT_TRUE(
        Describe("<Font path=\"font.txt\" id=\"text\" tags=\"bold\" />\n"
                 "<Font path=\"!ref:text\" id=\"copy\" />\n"
                 "<Font path=\"!sys:Sans\" id=\"sys\" size=\"10\" bold shadow />"))
        << Manager().GetErrorText();
    // Reading the description makes no fonts yet, so asking for one before the load must throw.
    EXPECT_THROW(Manager().RequireFont("text"), ResourceManagerException);
    ASSERT_TRUE(Manager().LoadWholeGroup("g")) << Manager().GetErrorText();

    auto* text = dynamic_cast<ImageFont*>(ResourceFontOf(Manager().RequireFont("text")));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsLoaded());
    // The tag is written in small letters in the description but kept in capitals, which is how
    // the layer Bold asks for it.
    EXPECT_EQ(text->tags, std::vector<std::string>{"BOLD"});
    EXPECT_TRUE(text->activeLayersValid);
    // Main needs no tag and Bold has its tag, so both are active.
    EXPECT_EQ(text->activeLayers.size(), 2u);
    auto* copy = dynamic_cast<ImageFont*>(ResourceFontOf(Manager().RequireFont("copy")));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, text);
    // The referring font is an object of its own, but it shares the layers and glyphs read from
    // font.txt instead of reading them again.
    EXPECT_EQ(copy->fontData, text->fontData);
    auto* sys = dynamic_cast<SysFont*>(ResourceFontOf(Manager().RequireFont("sys")));
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(sys->drawShadow);
    EXPECT_FALSE(sys->doubleDraw);
}

TEST_F(ResourceHostingTest, AFontWithoutItsDescriptionFails) {
    ASSERT_TRUE(Describe("<Font path=\"nofont.txt\" />"));
    EXPECT_FALSE(Manager().LoadWholeGroup("g"));
    // The error names the path with the default directory in front, as it was looked for.
    EXPECT_EQ(Manager().GetErrorText(), "Failed to load font: data/nofont.txt");
}

}  // namespace
}  // namespace Tamo
