// The renderer on a 3-D display: what it sends to the device (read back from the
// device's record), how images become texture pieces, and how failures end 3-D.
#include "framework/graphics/display/D3DInterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/util/Globals.h"
#include "platform/display/DisplayTesting.h"
#include "platform/render3d/DeviceTesting.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/graphics/FakeImageHost.h"
#include "tests/framework/graphics/display/FakeDisplayHost.h"

namespace Tamo {
namespace {

namespace Window = Platform::Window;
namespace Headless = Platform::Window::Headless;
namespace Dd = Platform::Display;
namespace DT = Platform::Display::Testing;
namespace RT = Platform::Render3D::Testing;
namespace R3 = Platform::Render3D;

// The tests draw through the screen image or directly through D3DInterface, then check the
// primitives recorded by the device, pixels of the draw surface, or the texture pieces in an
// image's textureData. Open must run first: it builds the display and gives its renderer to the
// shared image host, which passes texture read-backs on to it. Faults are injected into the
// display layer, and a drawing failure travels through Direct3DErrorText to the next PresentFrame,
// which gives up 3-D. Images must drop their textures before the display goes.
const Color kWhite(255, 255, 255);

// Images that keep their pixels in the renderer's textures, as under a 3-D display.
class TexturingHost : public FakeImageHost {
public:
    bool Uses3D() const override { return true; }
    // Without a renderer there are no textures to read, so the read-back reports failure.
    bool ReadImageTexturesBack(MemoryImage* image, uint32_t* words) override {
        return renderer != nullptr && renderer->ReadTexturesBack(image, words);
    }
    // Borrowed from the display; each Open replaces it.
    D3DInterface* renderer = nullptr;
};

class RendererTest : public ::testing::Test {
protected:
    // No display is made here, because each test picks its device profile through Open.
    void SetUp() override {
        ASSERT_TRUE(Window::Initialize(Window::Backend::Headless));
        Headless::Desktop desktop;
        desktop.width = 1280;
        desktop.height = 1024;
        desktop.workArea = {0, 0, 1280, 1024};
        desktop.refreshRate = 60;
        Headless::SetDesktop(desktop);
        DT::Reset();
        RT::RecordPrimitives(true);
    }

    // The renderer is still null if a test ended before Open got that far, and then there are no
    // textures to drop. Direct3DErrorText is a global, so it is cleared to keep one test's failure
    // out of the next.
    void TearDown() override {
        // Images go before the display that holds their textures.
        for (auto& image : owned)
            if (renderer != nullptr)
                renderer->DropImageTextures(image.get());
        owned.clear();
        display.reset();
        RT::RecordPrimitives(false);
        DT::Reset();
        Direct3DErrorText.clear();
        Window::Shutdown();
    }

    // A windowed 3-D display; faults set before it apply to its set-up.
    void Open(DT::CapsProfile profile = DT::CapsProfile::Standard) {
        // The profile has to be in place before InitDisplay, which takes the renderer's limits and
        // formats from the device.
        DT::Faults faults;
        faults.capsProfile = profile;
        DT::SetFaults(faults);
        window = MakeDisplayWindow();
        display = std::make_unique<DDInterface>();
        display->host = &host;
        display->Set3D(true);
        ASSERT_EQ(display->InitDisplay(window, true), RESULT_OK) << display->errorText;
        renderer = display->Renderer();
        images.renderer = renderer;
        // Switching recording on again begins an empty record, so set-up drawing is not counted;
        // the tests use the same call to restart between draws.
        RT::RecordPrimitives(true);
    }

    // Makes an image of one repeated word. The fixture owns it until TearDown, and the returned
    // pointer stays good while the vector grows, since only the owning pointers move.
    MemoryImage* Image(int width, int height, uint32_t word) {
        auto image = std::make_unique<MemoryImage>(&images);
        std::vector<uint32_t> words(static_cast<size_t>(width) * height, word);
        image->CopyPixelsIn(words.data(), width, height, true);
        owned.push_back(std::move(image));
        return owned.back().get();
    }

    DDImage* Screen() { return display->ScreenImage(); }

    // Reads the draw surface, not the screen, so a test sees its drawing without presenting. The
    // pitch is in bytes, hence the division by 4 for a word index, and the top byte is dropped.
    uint32_t ScreenPixel(int x, int y) {
        Dd::SurfaceDesc d;
        EXPECT_EQ(display->DrawSurface()->Lock(nullptr, &d, Dd::DDLOCK_WAIT, nullptr), Dd::DD_OK);
        uint32_t v = static_cast<uint32_t*>(d.surface)[y * d.pitch / 4 + x] & 0xFFFFFF;
        display->DrawSurface()->Unlock(nullptr);
        return v;
    }

    FakeDisplayHost host;
    TexturingHost images;
    Window::WindowHandle window = 0;
    std::unique_ptr<DDInterface> display;
    D3DInterface* renderer = nullptr;
    std::vector<std::unique_ptr<MemoryImage>> owned;
};

// The limits are static members of D3DInterface, so each Open overwrites those of the device
// before it and they must be checked before the next turn.
TEST_F(RendererTest, LimitsAndFormatsComeFromTheDevice) {
    struct Case {
        DT::CapsProfile profile;
        int minWidth, maxWidth, aspect;
        bool palettised;
    };
    using P = DT::CapsProfile;
    const Case cases[] = {
        {P::Standard, 1, 1024, 65536, true},  // 2048 held at 1024; aspect 0 is no limit
        {P::NoMaximum, 64, 64, 1, true},      // no maximum: 64 x 64, aspect 1
        {P::MinimumZero, 1, 1024, 65536, true},
        {P::Small64, 64, 64, 1, true},
        {P::NoAlphaPalette, 1, 1024, 65536, false},
    };
    for (const Case& c : cases) {
        Open(c.profile);
        EXPECT_EQ(D3DInterface::minTextureWidth, c.minWidth);
        // Each profile listed has the same minimum both ways, so one column serves for width and
        // height.
        EXPECT_EQ(D3DInterface::minTextureHeight, c.minWidth);
        EXPECT_EQ(D3DInterface::maxTextureWidth, c.maxWidth);
        EXPECT_EQ(D3DInterface::maxTextureAspect, c.aspect);
        EXPECT_EQ((D3DInterface::supportedFormats & TEXTURE_KIND_PALETTE8) != 0, c.palettised);
        EXPECT_EQ(D3DInterface::supportedFormats & 7, 7);
        // Open makes a new window and display each time, so both are taken down by hand here, the
        // display first.
        display.reset();
        Window::DestroyWindow(window);
    }
    Open(P::A4R4G4B4Only);
    // Compared as a whole: this device must offer that one format and nothing besides.
    EXPECT_EQ(D3DInterface::supportedFormats, TEXTURE_KIND_A4R4G4B4);
}

TEST_F(RendererTest, PieceSizesFollowTheTableAndTheLayoutCutsTheImage) {
    Open();
    // Left is the extent to cover, right the piece width chosen. It is not plain rounding: 65 goes
    // up to 128, but 129 also takes 128 and leaves a column for another piece, and 600 takes 64
    // where 640 takes 512.
    const int rows[][2] = {{0, 1},    {3, 4},     {65, 128},  {129, 128},  {300, 256},
                           {600, 64}, {640, 512}, {800, 256}, {1000, 1024}};
    for (const auto& row : rows) {
        int w = 0, h = 0;
        D3DInterface::ChoosePieceSize(row[0], 1, false, 0, w, h);
        EXPECT_EQ(w, row[1]) << row[0];
    }
    TexturePieceSet set;
    MemoryImage* large = Image(800, 600, 0xFF102030);
    set.Layout(large);
    // 800 is three pieces of 256 and a rest of 32; 600 is nine of 64 and a rest of 24, which takes
    // a piece 32 high. Pieces are stored row by row, so 36 opens the last row and 39 is the
    // bottom-right corner.
    EXPECT_EQ(set.columns, 4);
    EXPECT_EQ(set.rows, 10);
    EXPECT_EQ(set.pieces[0].width, 256);
    EXPECT_EQ(set.pieces[0].height, 64);
    EXPECT_EQ(set.pieces[3].width, 32);
    EXPECT_EQ(set.pieces[3].height, 64);
    EXPECT_EQ(set.pieces[36].width, 256);
    EXPECT_EQ(set.pieces[36].height, 32);
    EXPECT_EQ(set.pieces[39].width, 32);
    EXPECT_EQ(set.pieces[39].height, 32);
    // The image's size in units of the full piece: 800 / 256 and 600 / 64.
    EXPECT_FLOAT_EQ(set.uScale, 3.125f);
    EXPECT_FLOAT_EQ(set.vScale, 9.375f);
    TexturePieceSet one;
    one.Layout(Image(100, 100, 0xFF000000));
    ASSERT_EQ(one.pieces.size(), 1u);
    EXPECT_EQ(one.pieces[0].width, 128);
    // A 64 x 64 device cuts everything into 64 x 64.
    display.reset();
    // Layout follows the limits of the device opened last, so the same image is now cut
    // differently.
    Open(DT::CapsProfile::Small64);
    TexturePieceSet small;
    small.Layout(large);
    for (const TexturePiece& piece : small.pieces) {
        EXPECT_EQ(piece.width, 64);
        EXPECT_EQ(piece.height, 64);
    }
}

TEST_F(RendererTest, PrimitivesGoOutWithTheirHalfPixelCorners) {
    Open();
    MemoryImage* image = Image(10, 10, 0xFFFFFFFF);
    struct Case {
        const char* what;
        std::function<void()> draw;
        uint32_t type;
        std::vector<std::pair<float, float>> corners;
    };
    // Direct3D puts pixel centres on whole coordinates, so quads are shifted by half a pixel to
    // lay their edges between pixels: an image at 5, 7 of 10 x 10 spans 4.5 to 14.5 and 6.5 to
    // 16.5. The strip's corners run top left, bottom left, top right, bottom right. A line keeps
    // whole coordinates and gets a third point half a pixel past its end.
    const Case cases[] = {
        {"image part",
         [&] { Screen()->DrawImage(image, 5, 7, Rect(0, 0, 10, 10), kWhite, DRAWMODE_NORMAL); },
         R3::D3DPT_TRIANGLESTRIP,
         {{4.5f, 6.5f}, {4.5f, 16.5f}, {14.5f, 6.5f}, {14.5f, 16.5f}}},
        {"rectangle",
         [&] { renderer->FillRect(Rect(10, 10, 5, 5), Color(1, 2, 3), DRAWMODE_NORMAL); },
         R3::D3DPT_TRIANGLESTRIP,
         {{9.5f, 9.5f}, {9.5f, 14.5f}, {14.5f, 9.5f}, {14.5f, 14.5f}}},
        {"line",
         [&] { renderer->DrawLine(10, 10, 20, 10, kWhite, DRAWMODE_NORMAL); },
         R3::D3DPT_LINESTRIP,
         {{10, 10}, {20, 10}, {20.5f, 10.5f}}},
    };
    for (const Case& c : cases) {
        RT::RecordPrimitives(true);
        c.draw();
        auto recorded = RT::RecordedPrimitives();
        ASSERT_EQ(recorded.size(), 1u) << c.what;
        EXPECT_EQ(recorded[0].type, c.type) << c.what;
        ASSERT_EQ(recorded[0].vertices.size(), c.corners.size()) << c.what;
        for (size_t i = 0; i < c.corners.size(); ++i) {
            EXPECT_FLOAT_EQ(recorded[0].vertices[i].x, c.corners[i].first) << c.what << i;
            EXPECT_FLOAT_EQ(recorded[0].vertices[i].y, c.corners[i].second) << c.what << i;
            // A factor of 1 means the corners are already screen coordinates, without perspective.
            EXPECT_FLOAT_EQ(recorded[0].vertices[i].rhw, 1.0f);
        }
    }
}

TEST_F(RendererTest, PolygonsAreClippedIntoFans) {
    Open();
    const Point triangle[3] = {{10, 10}, {30, 10}, {10, 30}};
    // The clip ends at x = 20, so it removes the corner at 30, 10 and cuts the two edges meeting
    // there, giving two new corners for the one lost.
    const Rect clip(0, 0, 20, 100);
    RT::RecordPrimitives(true);
    renderer->FillPolygon(triangle, 3, &clip, Color(), 0, 0, 0);
    auto recorded = RT::RecordedPrimitives();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].type, R3::D3DPT_TRIANGLEFAN);
    EXPECT_EQ(recorded[0].vertices.size(), 4u) << "one corner outside gives a quadrilateral";
    RT::RecordPrimitives(true);
    // A polygon wholly outside must send nothing, not an empty fan.
    const Rect away(100, 100, 10, 10);
    renderer->FillPolygon(triangle, 3, &away, Color(), 0, 0, 0);
    EXPECT_TRUE(RT::RecordedPrimitives().empty());

    TexturedVertex a, b;
    a.diffuse = 0xFF000000;
    b.diffuse = 0xFFFFFFFF;
    // Channels are interpolated one by one and truncated: half of 255 is 127.5 and becomes 0x7F.
    // The second pair runs downwards, from 200 to 100, and a quarter of the way is 175, or 0xAF.
    EXPECT_EQ(D3DInterface::InterpolateVertex(a, b, 0.5f).diffuse, 0xFF7F7F7Fu);
    a.diffuse = 0xFFC8C8C8;
    b.diffuse = 0xFF646464;
    EXPECT_EQ(D3DInterface::InterpolateVertex(a, b, 0.25f).diffuse, 0xFFAFAFAFu);
}

TEST_F(RendererTest, TransformedPartsAreStripsInsideTheClipAndFansAcrossIt) {
    Open();
    MemoryImage* image = Image(10, 10, 0xFFFFFFFF);
    struct Case {
        const char* what;
        Rect clip;
        uint32_t type;
        size_t primitives, vertices;
    };
    // The quad spans 4.5 to 14.5. A clip ending at x = 12 takes off both right corners and puts
    // two new ones on the cut, so the count stays 4 and only the fan type tells that clipping took
    // place.
    const Case cases[] = {
        {"inside", Rect(0, 0, 100, 100), R3::D3DPT_TRIANGLESTRIP, 1, 4},
        {"one corner out", Rect(0, 0, 12, 100), R3::D3DPT_TRIANGLEFAN, 1, 4},
        {"wholly outside", Rect(50, 50, 10, 10), 0, 0, 0},
    };
    for (const Case& c : cases) {
        RT::RecordPrimitives(true);
        Screen()->DrawImageClipped(image, 5, 5, Rect(0, 0, 10, 10), c.clip, kWhite,
                                   DRAWMODE_NORMAL);
        auto recorded = RT::RecordedPrimitives();
        ASSERT_EQ(recorded.size(), c.primitives) << c.what;
        // With nothing recorded there is no first entry to look at; the type in that row is not
        // used.
        if (c.primitives == 0)
            continue;
        EXPECT_EQ(recorded[0].type, c.type) << c.what;
        EXPECT_EQ(recorded[0].vertices.size(), c.vertices) << c.what;
    }
    // A stretch doubles the quad and filters linearly unless asked to be quick.
    RT::RecordPrimitives(true);
    renderer->DrawImageStretched(image, Rect(0, 0, 20, 20), Rect(0, 0, 10, 10), nullptr, kWhite,
                                 DRAWMODE_NORMAL, false, false);
    auto stretched = RT::RecordedPrimitives();
    ASSERT_EQ(stretched.size(), 1u);
    // The fourth corner is the bottom right one: 20 less the half pixel.
    EXPECT_FLOAT_EQ(stretched[0].vertices[3].x, 19.5f);
    EXPECT_TRUE(stretched[0].linear);
}

TEST_F(RendererTest, ImagesBecomeTheKindTheirPixelsNeed) {
    Open();
    MemoryImage* opaque = Image(4, 4, 0xFF336699);
    MemoryImage* holed = Image(4, 4, 0xFF336699);
    // One fully transparent pixel is enough to need alpha. The flags are scanned after the write,
    // so that they reflect it when the texture kind is chosen.
    holed->PixelData()[5] = 0;
    holed->MarkPixelsChanged();
    holed->ScanAlphaFlags();
    ASSERT_TRUE(renderer->PrepareImageTextures(opaque));
    ASSERT_TRUE(renderer->PrepareImageTextures(holed));
    EXPECT_EQ(opaque->textureData->kind, TEXTURE_KIND_R5G6B5);
    EXPECT_EQ(holed->textureData->kind, TEXTURE_KIND_A8R8G8B8);
    MemoryImage* indexed = Image(4, 4, 0xFF336699);
    // Conversion comes before the textures are prepared, so the image goes straight to a
    // palettised kind.
    ASSERT_TRUE(indexed->ConvertToPalette());
    ASSERT_TRUE(renderer->PrepareImageTextures(indexed));
    EXPECT_EQ(indexed->textureData->kind, TEXTURE_KIND_PALETTE8);

    // New pixels refill the same surfaces; a new size lays the image out again.
    Dd::Surface* first = holed->textureData->pieces[0].surface;
    holed->PixelData()[0] = 0x80FFFFFF;
    holed->MarkPixelsChanged();
    ASSERT_TRUE(renderer->PrepareImageTextures(holed));
    EXPECT_EQ(holed->textureData->pieces[0].surface, first);
    std::vector<uint32_t> bigger(100 * 100, 0x80FFFFFF);
    // 100 x 100 no longer fits the piece made for 4 x 4, so the layout must be redone, giving one
    // piece 128 wide.
    holed->CopyPixelsIn(bigger.data(), 100, 100, true);
    ASSERT_TRUE(renderer->PrepareImageTextures(holed));
    ASSERT_EQ(holed->textureData->pieces.size(), 1u);
    EXPECT_EQ(holed->textureData->pieces[0].width, 128);
}

TEST_F(RendererTest, EdgeTexelsRepeatTheImagesLastColumnAndRow) {
    Open();
    // An image of 100 in a piece of 128 leaves texels 100 to 127 beyond its edge, which is where
    // the repeat can be seen.
    MemoryImage* image = Image(100, 100, 0xFF000000);
    uint32_t* bits = image->PixelData();
    // At the corner, 99, 99, the row's colour is written last and wins; the checks below read at
    // 5, well away from it.
    for (int i = 0; i < 100; ++i) {
        bits[i * 100 + 99] = 0x80FF0000;  // last column
        bits[99 * 100 + i] = 0x8000FF00;  // last row
    }
    image->MarkPixelsChanged();
    ASSERT_TRUE(renderer->PrepareImageTextures(image));
    ASSERT_EQ(image->textureData->kind, TEXTURE_KIND_A8R8G8B8);
    Dd::Surface* piece = image->textureData->pieces[0].surface;
    Dd::SurfaceDesc d;
    ASSERT_EQ(piece->Lock(nullptr, &d, Dd::DDLOCK_WAIT, nullptr), Dd::DD_OK);
    auto texel = [&](int x, int y) {
        return static_cast<uint32_t*>(d.surface)[y * d.pitch / 4 + x];
    };
    // Linear filtering at the border reads the neighbouring texel, so without the repeat it would
    // blend the edge with empty ones.
    EXPECT_EQ(texel(100, 5), 0x80FF0000u);
    EXPECT_EQ(texel(5, 100), 0x8000FF00u);
    EXPECT_EQ(texel(101, 5), 0u) << "only one column repeats";
    piece->Unlock(nullptr);
}

TEST_F(RendererTest, PurgedImagesComeBackFromTheirTexturesAcrossARelease) {
    Open(DT::CapsProfile::A4R4G4B4Only);
    MemoryImage* image = Image(8, 8, 0x80FF8040);
    // Must be set before the textures are prepared, as that is the step that gives up the image's
    // own pixels.
    image->purgeWish = true;
    ASSERT_TRUE(renderer->PrepareImageTextures(image));
    ASSERT_EQ(image->textureData->kind, TEXTURE_KIND_A4R4G4B4);
    EXPECT_FALSE(image->HasBits()) << "a purging image keeps only its textures";
    // Reading back keeps the alpha nibble: the image stays translucent.
    std::vector<uint32_t> words(64);
    ASSERT_TRUE(renderer->ReadTexturesBack(image, words.data()));
    // Four bits a channel keep 8, F, 8 and 4 of 0x80FF8040. Coming back, the alpha nibble is
    // doubled to 0x88, while the colour nibbles are followed by zeros: F0, 80, 40.
    EXPECT_EQ(words[9], 0x88F08040u);
    // A release (fall-back to 2-D, new screen mode) takes the pixels back first.
    renderer->ReleaseAll();
    EXPECT_EQ(image->textureData, nullptr);
    ASSERT_TRUE(image->HasBits());
    EXPECT_EQ(image->bits[9], 0x88F08040u);
    // The 64 pixels end at index 63; the guard word behind them must be there after the restore.
    EXPECT_EQ(image->bits[64], kPixelGuardWord);
}

TEST_F(RendererTest, AFailedDrawIsStoredOnceAndEnds3DAtTheNextPresentation) {
    Open();
    MemoryImage* image = Image(300, 10, 0xFFFFFFFF);  // two pieces: two draws each time
    DT::Faults faults;
    faults.failDrawPrimitiveNth = 1;
    faults.failDrawPrimitiveCode = Dd::DDERR_SURFACELOST;
    DT::SetFaults(faults);
    Screen()->DrawImage(image, 0, 0, Rect(0, 0, 300, 10), kWhite, DRAWMODE_NORMAL);
    // The stored text joins the failing call with the name of its error code, and the host is
    // given the same text as a setting.
    EXPECT_EQ(Direct3DErrorText, "DrawPrimitive (Tri) 1: DDERR_SURFACELOST");
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.writes[0], "Test3D\\RuntimeError=DrawPrimitive (Tri) 1: DDERR_SURFACELOST");
    // Every primitive failing with the same text writes the setting no more.
    faults.failDrawPrimitiveNth = 0;
    DT::SetFaults(faults);
    for (int i = 0; i < 3; ++i)
        renderer->ReportD3DError("DrawPrimitive (Tri) 1", Dd::DDERR_SURFACELOST);
    EXPECT_EQ(host.writes.size(), 1u);
    // The failure is acted on only here: the draws above left the display in 3-D, and now the
    // present fails and 3-D is off.
    EXPECT_FALSE(display->PresentFrame(nullptr));
    EXPECT_FALSE(display->Is3D());
}

TEST_F(RendererTest, TextOverTheFrameKeepsAFailureForThePresentation) {
    Open();
    MemoryImage* image = Image(4, 4, 0xFFFFFFFF);
    DT::Faults faults;
    faults.failDrawPrimitiveNth = 1;
    DT::SetFaults(faults);
    Screen()->DrawImage(image, 0, 0, Rect(0, 0, 4, 4), kWhite, DRAWMODE_NORMAL);
    ASSERT_FALSE(Direct3DErrorText.empty());
    // This ends the frame's drawing early. It must not clear the error text, or the present below
    // would miss the failure and stay in 3-D.
    renderer->EndFrameForText();  // a system font draws next
    EXPECT_FALSE(Direct3DErrorText.empty());
    EXPECT_FALSE(display->PresentFrame(nullptr));
    EXPECT_FALSE(display->Is3D());
}

TEST_F(RendererTest, NothingDrawsWhileMinimisedOrWithoutARenderTarget) {
    Open();
    // Scenes may already have been counted during set-up, so the checks compare with this starting
    // value.
    int scenes = DT::GetCounters().scenes;
    host.minimised = true;
    renderer->FillRect(Rect(0, 0, 4, 4), kWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(DT::GetCounters().scenes, scenes) << "a minimised window opens no scene";
    host.minimised = false;
    DT::Faults faults;
    faults.failSetRenderTarget = Dd::DDERR_SURFACELOST;
    DT::SetFaults(faults);
    renderer->FillRect(Rect(0, 0, 4, 4), kWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(DT::GetCounters().scenes, scenes);
    // The failure is noted on the display and kept out of Direct3DErrorText, which is what would
    // end 3-D at the next present.
    EXPECT_TRUE(display->renderTargetFailed);
    EXPECT_TRUE(Direct3DErrorText.empty()) << "a failed target is not a renderer error";
    DT::SetFaults({});
    // With the faults gone the very next draw must work, with no reset between: one more scene and
    // a red pixel.
    renderer->FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), DRAWMODE_NORMAL);
    EXPECT_EQ(DT::GetCounters().scenes, scenes + 1);
    EXPECT_EQ(ScreenPixel(1, 1), 0xFF0000u);
}

TEST_F(RendererTest, ATextureThatCannotBeMadeDrawsNothingAndIsTriedAgain) {
    Open();
    MemoryImage* image = Image(4, 4, 0xFF00FF00);
    DT::Faults faults;
    // Aimed at surfaces made with the texture capability, so the failure strikes while the image's
    // texture is being made.
    faults.failCreateSurfaceCaps = Dd::DDSCAPS_TEXTURE;
    DT::SetFaults(faults);
    RT::RecordPrimitives(true);
    Screen()->DrawImage(image, 0, 0, Rect(0, 0, 4, 4), kWhite, DRAWMODE_NORMAL);
    EXPECT_TRUE(RT::RecordedPrimitives().empty());
    // The data object exists, but its kind stays none, so the image does not pass for prepared and
    // the next draw tries again.
    EXPECT_EQ(image->textureData->kind, TEXTURE_KIND_NONE);
    DT::SetFaults({});
    Screen()->DrawImage(image, 0, 0, Rect(0, 0, 4, 4), kWhite, DRAWMODE_NORMAL);
    // The record has run since before the failed draw, which added nothing, so the one entry is
    // the second draw.
    EXPECT_EQ(RT::RecordedPrimitives().size(), 1u);
    EXPECT_EQ(ScreenPixel(2, 2), 0x00FF00u);
}

TEST_F(RendererTest, APaletteRebuildGivesKeptPiecesTheNewColoursAndReleasesTheOld) {
    Open();
    MemoryImage* image = Image(4, 4, 0xFF0000FF);
    ASSERT_TRUE(image->ConvertToPalette());
    Screen()->DrawImage(image, 0, 0, Rect(0, 0, 4, 4), kWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(ScreenPixel(1, 1), 0x0000FFu);
    // Counted after the first draw, so it includes this image's palette.
    const int palettes = DT::GetCounters().livePalettes;
    // The image has a single colour, held in entry 0, so changing the entry recolours it without
    // touching its pixel indices.
    image->palette[0] = 0xFFFF0000;
    image->MarkPixelsChanged();
    display->PresentFrame(nullptr);
    Screen()->DrawImage(image, 0, 0, Rect(0, 0, 4, 4), kWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(ScreenPixel(1, 1), 0xFF0000u);
    // An unchanged count shows that the rebuilt palette replaced the old one instead of being
    // added to it.
    EXPECT_EQ(DT::GetCounters().livePalettes, palettes);
    renderer->DropImageTextures(image);
    // The device lets go of the last texture it drew with at its next untextured draw.
    renderer->FillRect(Rect(0, 0, 1, 1), kWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(DT::GetCounters().livePalettes, palettes - 1);
}

}  // namespace
}  // namespace Tamo
