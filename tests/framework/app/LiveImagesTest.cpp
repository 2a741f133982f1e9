// The application's images: loading files into images, copies, the live set and its
// walks, the shared table with its purge, and the application as the images' host.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/window/Window.h"
#include "tests/framework/app/AppTestSupport.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

std::vector<uint32_t> Pixels(MemoryImage* image) {
    const uint32_t* words = image->PixelData();
    return std::vector<uint32_t>(words, words + image->Width() * image->Height());
}

// Records which walk step reached it.
class WalkedImage : public MemoryImage {
public:
    explicit WalkedImage(ImageHost* host) : MemoryImage(host) {}
    void Rebuild() override { steps.push_back("Rebuild"); }
    void DropNativeCopy() override { steps.push_back("DropNativeCopy"); }
    void DropDerivedData() override { steps.push_back("DropDerivedData"); }
    std::vector<std::string> steps;
};

class ImagesApp : public TamoAppBase {
public:
    ImagesApp() { productName = "ImagesTest"; }
    // Counts file loads, so sharing is visible as loads that did not happen.
    MemoryImage* LoadImage(const std::string& fileName, bool scanAlpha, bool lookForAlpha,
                           const std::string& alphaName) override {
        ++loads;
        return TamoAppBase::LoadImage(fileName, scanAlpha, lookForAlpha, alphaName);
    }
    int loads = 0;
};

class LiveImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        ASSERT_TRUE(Platform::Window::Initialize(Platform::Window::Backend::Headless));
        app = std::make_unique<ImagesApp>();
        TamoTest::WriteTga(home.Path("work/pic.tga"), 3, 2, picture);
    }
    void TearDown() override {
        app->DeleteAllSharedImages();
        app.reset();
        Platform::Window::Shutdown();
    }

    const std::vector<uint32_t> picture = {0xFF102030, 0x80405060, 0x00000000,
                                           0xFFFFFFFF, 0xFF000000, 0x01020304};
    TamoTest::TempHome home;
    std::unique_ptr<ImagesApp> app;
};

TEST_F(LiveImagesTest, LoadedImagesArePixelExactAndLive) {
    std::unique_ptr<MemoryImage> image(app->LoadImage("pic.tga", true, false, ""));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 3);
    EXPECT_EQ(image->Height(), 2);
    EXPECT_EQ(image->filePath, "pic.tga");
    EXPECT_EQ(Pixels(image.get()), picture);
    EXPECT_EQ(image->Host(), app.get());
    EXPECT_EQ(app->liveImages.count(image.get()), 1u);

    MemoryImage* raw = image.get();
    image.reset();
    EXPECT_EQ(app->liveImages.count(raw), 0u);

    EXPECT_EQ(app->LoadImage("missing.tga", true, true, ""), nullptr);
    EXPECT_TRUE(app->liveImages.empty());
}

TEST_F(LiveImagesTest, AnAlphaImageNamedByTheCallerGivesTheAlpha) {
    // The companion's blue channel becomes the picture's alpha.
    TamoTest::WriteTga(home.Path("work/mask.tga"), 3, 2,
                       {0xFF000011, 0xFF000022, 0xFF000033, 0xFF000044, 0xFF000055, 0xFF000066});
    std::unique_ptr<MemoryImage> image(app->LoadImage("pic.tga", true, false, "mask.tga"));
    ASSERT_NE(image, nullptr);
    std::vector<uint32_t> pixels = Pixels(image.get());
    const uint32_t alphas[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(pixels[i] >> 24, alphas[i]) << i;
        EXPECT_EQ(pixels[i] & 0xFFFFFF, picture[i] & 0xFFFFFF) << i;
    }
}

TEST_F(LiveImagesTest, PicturesDecodedAheadServeOnlyTheLoadTheyWereStartedFor) {
    const std::vector<uint32_t> changed = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000,
                                           0xFF111111, 0xFF222222, 0xFF333333};
    // Started with the alpha file looked for: a load that does not look for it reads
    // the file itself and gets no alpha from the companion.
    TamoTest::WriteTga(home.Path("work/_pic.tga"), 3, 2,
                       {0xFF000011, 0xFF000022, 0xFF000033, 0xFF000044, 0xFF000055, 0xFF000066});
    app->DecodeImageAhead("pic.tga", true);
    std::unique_ptr<MemoryImage> plain(app->LoadImage("pic.tga", true, false, ""));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Pixels(plain.get()), picture);
    std::unique_ptr<MemoryImage> merged(app->LoadImage("pic.tga", true, true, ""));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->filePath, "pic.tga");
    EXPECT_EQ(app->liveImages.count(merged.get()), 1u);
    EXPECT_EQ(Pixels(merged.get())[0], 0x11102030u);

    // Taken once: the next load of the same name reads the file as it is now.
    TamoTest::WriteTga(home.Path("work/_pic.tga"), 3, 2, changed);
    std::unique_ptr<MemoryImage> again(app->LoadImage("pic.tga", true, true, ""));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Pixels(again.get())[0] >> 24, 0xFFu);

    // Forgotten decodes serve nothing.
    std::remove(home.Path("work/_pic.tga").c_str());
    app->DecodeImageAhead("pic.tga", false);
    app->ForgetImagesDecodedAhead();
    TamoTest::WriteTga(home.Path("work/pic.tga"), 3, 2, changed);
    std::unique_ptr<MemoryImage> fresh(app->LoadImage("pic.tga", true, false, ""));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Pixels(fresh.get()), changed);

    // A file that does not decode ahead gives no image, as a plain load would.
    app->DecodeImageAhead("missing.tga", false);
    EXPECT_EQ(app->LoadImage("missing.tga", true, false, ""), nullptr);
    EXPECT_EQ(app->liveImages.size(), 4u);
}

// An opaque word drawn onto the transparent pixels of a new image: the plain draw's
// blend gives each channel (c x 255) >> 8.
uint32_t DrawnOntoTransparent(uint32_t word) {
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((word >> shift) & 0xFF) * 255) >> 8) << shift;
    return out;
}

TEST_F(LiveImagesTest, CopiesKeepPixelsAndCels) {
    std::vector<uint32_t> opaque;
    for (uint32_t i = 0; i < 24; ++i)
        opaque.push_back(0xFF000000 | (i * 0x0A0B0C + 0x102030));
    TamoTest::WriteTga(home.Path("work/opaque.tga"), 4, 6, opaque);
    std::unique_ptr<MemoryImage> source(app->LoadImage("opaque.tga", true, false, ""));
    ASSERT_NE(source, nullptr);
    source->celColumns = 2;
    source->celRows = 3;

    std::unique_ptr<MemoryImage> copy(TamoAppBase::DuplicateImage(source.get(), app.get()));
    EXPECT_EQ(copy->Width(), 4);
    EXPECT_EQ(copy->Height(), 6);
    EXPECT_EQ(copy->celColumns, 2);
    EXPECT_EQ(copy->celRows, 3);
    EXPECT_EQ(app->liveImages.count(copy.get()), 1u);
    std::vector<uint32_t> expected;
    for (uint32_t word : opaque)
        expected.push_back(DrawnOntoTransparent(word));
    EXPECT_EQ(Pixels(copy.get()), expected);

    std::unique_ptr<MemoryImage> part(
        TamoAppBase::CopyImageRect(source.get(), Rect(1, 2, 2, 3), app.get()));
    EXPECT_EQ(part->Width(), 2);
    EXPECT_EQ(part->Height(), 3);
    std::vector<uint32_t> expectedPart;
    for (int y = 2; y < 5; ++y) {
        for (int x = 1; x < 3; ++x)
            expectedPart.push_back(DrawnOntoTransparent(opaque[static_cast<size_t>(y * 4 + x)]));
    }
    EXPECT_EQ(Pixels(part.get()), expectedPart);
}

TEST_F(LiveImagesTest, WalksReachEveryLiveImage) {
    WalkedImage first(app.get());
    WalkedImage second(app.get());
    app->RebuildAllImages();
    app->DropAllNativeCopies();
    app->DropAllDerivedImageData();
    const std::vector<std::string> expected = {"Rebuild", "DropNativeCopy", "DropDerivedData"};
    EXPECT_EQ(first.steps, expected);
    EXPECT_EQ(second.steps, expected);
}

TEST_F(LiveImagesTest, NamesAreSharedWhateverTheirCase) {
    TamoTest::WriteTga(home.Path("work/A.tga"), 3, 2, picture);
    SharedImageHandle first;
    SharedImageHandle second;
    bool created = false;
    app->AcquireSharedImage(first, "A.tga", "", &created);
    EXPECT_TRUE(created);
    app->AcquireSharedImage(second, "a.TGA", "", &created);
    EXPECT_FALSE(created);
    ASSERT_NE(first.sharedEntry, nullptr);
    EXPECT_EQ(first.sharedEntry, second.sharedEntry);
    EXPECT_EQ(first.sharedEntry->referenceCount, 2);
    EXPECT_EQ(app->loads, 1);
    EXPECT_EQ(app->sharedImages.size(), 1u);

    // Another variant is another entry and another load.
    SharedImageHandle third;
    app->AcquireSharedImage(third, "A.tga", "Variant", &created);
    EXPECT_TRUE(created);
    EXPECT_NE(third.sharedEntry, first.sharedEntry);
    EXPECT_NE(third.GetImage(), first.GetImage());
    EXPECT_EQ(app->loads, 2);
    EXPECT_EQ(app->sharedImages.size(), 2u);
}

TEST_F(LiveImagesTest, ReleasedImagesSurviveUntilTheNextUpdate) {
    SharedImageHandle handle;
    app->AcquireSharedImage(handle, "pic.tga", "", nullptr);
    Image* image = handle.GetImage();
    ASSERT_NE(image, nullptr);
    handle.Release();
    EXPECT_TRUE(app->sharedImagesNeedCleanup);
    EXPECT_EQ(app->sharedImages.size(), 1u);

    // Acquired again before the purge: the same picture, no second load.
    bool created = true;
    app->AcquireSharedImage(handle, "PIC.TGA", "", &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(handle.GetImage(), image);
    EXPECT_EQ(app->loads, 1);

    // The purge finds the count back above 0 and keeps it.
    app->StepUpdate();
    EXPECT_FALSE(app->sharedImagesNeedCleanup);
    EXPECT_EQ(app->sharedImages.size(), 1u);
    EXPECT_EQ(app->liveImages.size(), 1u);

    handle.Release();
    app->StepUpdate();
    EXPECT_TRUE(app->sharedImages.empty());
    // Deleted: it left the live set.
    EXPECT_TRUE(app->liveImages.empty());
}

TEST_F(LiveImagesTest, PurgeKeepsWhatIsHeldAndNeedsTheFlag) {
    SharedImageHandle kept;
    SharedImageHandle dropped;
    app->AcquireSharedImage(kept, "!kept", "", nullptr);
    app->AcquireSharedImage(dropped, "!dropped", "", nullptr);
    dropped.Release();
    // Without the flag the pass does nothing, even with an entry at 0.
    app->sharedImagesNeedCleanup = false;
    app->PurgeUnusedSharedImages();
    EXPECT_EQ(app->sharedImages.size(), 2u);

    app->sharedImagesNeedCleanup = true;
    app->PurgeUnusedSharedImages();
    ASSERT_EQ(app->sharedImages.size(), 1u);
    EXPECT_EQ(app->sharedImages.begin()->first.first, "!KEPT");
    EXPECT_NE(kept.GetImage(), nullptr);
}

TEST_F(LiveImagesTest, BangNamesMakeAnEmptyImageWithoutReading) {
    SharedImageHandle handle;
    bool created = false;
    app->AcquireSharedImage(handle, "!scratch", "", &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(app->loads, 0);
    ASSERT_NE(handle.GetImage(), nullptr);
    EXPECT_EQ(handle.GetImage()->Width(), 0);
    EXPECT_EQ(app->liveImages.size(), 1u);

    // A name that does not decode still makes a counted entry, with no image.
    SharedImageHandle missing;
    app->AcquireSharedImage(missing, "nothing.png", "", &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(missing.GetImage(), nullptr);
    EXPECT_EQ(missing.sharedEntry->referenceCount, 1);
}

TEST_F(LiveImagesTest, PurgeUnderTheDisplayLockReentersItForEachImage) {
    app->display = std::make_unique<DDInterface>();
    SharedImageHandle handle;
    app->AcquireSharedImage(handle, "pic.tga", "", nullptr);
    handle.Release();
    // The image's destructor takes the display lock again inside the purge.
    app->PurgeUnusedSharedImages();
    EXPECT_TRUE(app->sharedImages.empty());
    EXPECT_TRUE(app->liveImages.empty());
}

TEST_F(LiveImagesTest, LoadingThreadAcquiresWhileTheMainThreadPurges) {
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 300; ++i) {
            SharedImageHandle handle;
            app->AcquireSharedImage(handle, i % 2 ? "!a" : "!b", "", nullptr);
            SharedImageHandle copy(handle);
            EXPECT_NE(copy.sharedEntry, nullptr);
            // An image without pixels of its own; drawing it would make zeros.
            MemoryImage scratch(app.get());
        }
        done = true;
    });
    while (!done)
        app->PurgeUnusedSharedImages();
    loader.join();
    app->PurgeUnusedSharedImages();
    EXPECT_TRUE(app->sharedImages.empty());
    EXPECT_TRUE(app->liveImages.empty());
}

TEST_F(LiveImagesTest, TheApplicationHostsItsImages) {
    const uint8_t* table = app->SaturationTableBytes();
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[254], 254);
    EXPECT_EQ(table[255], 255);
    EXPECT_EQ(table[511], 255);
    EXPECT_EQ(app->DisplayFormat(), nullptr);
    EXPECT_FALSE(app->Uses3D());
    std::vector<uint32_t> words(4, 7);
    MemoryImage image(app.get());
    EXPECT_FALSE(app->ReadImageTexturesBack(&image, words.data()));

    app->display = std::make_unique<DDInterface>();
    EXPECT_EQ(app->DisplayFormat(), nullptr);
    app->display->pixelFormat.SetFromMasks(32, 0xFF0000, 0xFF00, 0xFF);
    EXPECT_EQ(app->DisplayFormat(), &app->display->pixelFormat);
}

// With a display set up, every image the application makes is a surface image on
// it: loaded, copied and shared ones alike.
class DisplayImagesTest : public LiveImagesTest {
protected:
    void SetUp() override {
        LiveImagesTest::SetUp();
        ASSERT_EQ(TamoTest::AttachHeadlessDisplay(*app), RESULT_OK);
        for (uint32_t i = 0; i < 24; ++i)
            opaque.push_back(0xFF000000 | (i * 0x0A0B0C + 0x102030));
        TamoTest::WriteTga(home.Path("work/opaque.tga"), 4, 6, opaque);
    }
    DDImage* OnDisplay(Image* image) {
        auto* surfaceImage = dynamic_cast<DDImage*>(image);
        EXPECT_NE(surfaceImage, nullptr);
        if (surfaceImage != nullptr) {
            EXPECT_EQ(surfaceImage->display, app->display.get());
        }
        return surfaceImage;
    }
    std::vector<uint32_t> opaque;
};

TEST_F(DisplayImagesTest, LoadedImagesAreSurfaceImagesWithTheirPixels) {
    std::unique_ptr<MemoryImage> solid(app->LoadImage("opaque.tga", true, false, ""));
    ASSERT_NE(solid, nullptr);
    DDImage* solidOnDisplay = OnDisplay(solid.get());
    ASSERT_NE(solidOnDisplay, nullptr);
    EXPECT_EQ(solid->filePath, "opaque.tga");
    EXPECT_EQ(app->liveImages.count(solid.get()), 1u);
    // An opaque picture goes into a surface, and reads back the same from there.
    EXPECT_FALSE(solidOnDisplay->IsKeptInMemory());
    ASSERT_NE(solidOnDisplay->Surface(), nullptr);
    solidOnDisplay->DropMemoryCopies();
    EXPECT_EQ(Pixels(solid.get()), opaque);

    // Partial alpha keeps the picture in memory for the blending routines.
    std::unique_ptr<MemoryImage> blended(app->LoadImage("pic.tga", true, false, ""));
    DDImage* blendedOnDisplay = OnDisplay(blended.get());
    ASSERT_NE(blendedOnDisplay, nullptr);
    EXPECT_TRUE(blendedOnDisplay->IsKeptInMemory());
    EXPECT_EQ(blendedOnDisplay->Surface(), nullptr);
    EXPECT_EQ(Pixels(blended.get()), picture);
}

TEST_F(DisplayImagesTest, PicturesDecodedAheadAreSurfaceImagesWithTheirPixels) {
    app->DecodeImageAhead("opaque.tga", false);
    app->DecodeImageAhead("pic.tga", false);
    std::unique_ptr<MemoryImage> solid(app->LoadImage("opaque.tga", true, false, ""));
    std::unique_ptr<MemoryImage> blended(app->LoadImage("pic.tga", true, false, ""));
    ASSERT_NE(solid, nullptr);
    ASSERT_NE(blended, nullptr);
    DDImage* solidOnDisplay = OnDisplay(solid.get());
    DDImage* blendedOnDisplay = OnDisplay(blended.get());
    ASSERT_NE(solidOnDisplay, nullptr);
    ASSERT_NE(blendedOnDisplay, nullptr);
    // Scanned as a load that reads the file is: the opaque one goes into a surface.
    EXPECT_FALSE(solidOnDisplay->IsKeptInMemory());
    ASSERT_NE(solidOnDisplay->Surface(), nullptr);
    solidOnDisplay->DropMemoryCopies();
    EXPECT_EQ(Pixels(solid.get()), opaque);
    EXPECT_TRUE(blendedOnDisplay->IsKeptInMemory());
    EXPECT_EQ(Pixels(blended.get()), picture);
    EXPECT_EQ(blended->PixelData()[picture.size()], kPixelGuardWord);
}

TEST_F(DisplayImagesTest, CopiesAreSurfaceImagesWithTheMemoryPathsPixels) {
    std::unique_ptr<MemoryImage> source(app->LoadImage("opaque.tga", true, false, ""));
    ASSERT_NE(source, nullptr);
    source->celColumns = 2;
    source->celRows = 3;

    // The new image starts transparent, so the copy is drawn in memory exactly as
    // without a display; being opaque afterwards, it can then move into a surface.
    std::unique_ptr<MemoryImage> copy(TamoAppBase::DuplicateImage(source.get(), app.get()));
    DDImage* copyOnDisplay = OnDisplay(copy.get());
    ASSERT_NE(copyOnDisplay, nullptr);
    EXPECT_EQ(copy->Width(), 4);
    EXPECT_EQ(copy->Height(), 6);
    EXPECT_EQ(copy->celColumns, 2);
    EXPECT_EQ(copy->celRows, 3);
    std::vector<uint32_t> expected;
    for (uint32_t word : opaque)
        expected.push_back(DrawnOntoTransparent(word));
    EXPECT_EQ(Pixels(copy.get()), expected);
    ASSERT_NE(copyOnDisplay->Surface(), nullptr);
    copyOnDisplay->DropMemoryCopies();
    EXPECT_EQ(Pixels(copy.get()), expected);

    std::unique_ptr<MemoryImage> part(
        TamoAppBase::CopyImageRect(source.get(), Rect(1, 2, 2, 3), app.get()));
    ASSERT_NE(OnDisplay(part.get()), nullptr);
    std::vector<uint32_t> expectedPart;
    for (int y = 2; y < 5; ++y)
        for (int x = 1; x < 3; ++x)
            expectedPart.push_back(DrawnOntoTransparent(opaque[static_cast<size_t>(y * 4 + x)]));
    EXPECT_EQ(Pixels(part.get()), expectedPart);

    // A copy of a copy that lives in its surface reads the surface: the pixels are
    // the same again.
    std::unique_ptr<MemoryImage> second(TamoAppBase::DuplicateImage(copy.get(), app.get()));
    ASSERT_NE(OnDisplay(second.get()), nullptr);
    std::vector<uint32_t> expectedSecond;
    for (uint32_t word : expected)
        expectedSecond.push_back(DrawnOntoTransparent(word));
    EXPECT_EQ(Pixels(second.get()), expectedSecond);

    // A copy made without an application has no display to live on.
    std::unique_ptr<MemoryImage> alone(TamoAppBase::DuplicateImage(source.get(), nullptr));
    EXPECT_EQ(dynamic_cast<DDImage*>(alone.get()), nullptr);
}

TEST_F(DisplayImagesTest, AsTheFontsHostTheApplicationCopiesOntoItsDisplayAndKnowsTheScreen) {
    std::unique_ptr<MemoryImage> source(app->LoadImage("opaque.tga", true, false, ""));
    ASSERT_NE(source, nullptr);
    ImageHost* host = app.get();
    std::unique_ptr<MemoryImage> copy(DuplicateImage(source.get(), host));
    DDImage* onDisplay = OnDisplay(copy.get());
    ASSERT_NE(onDisplay, nullptr);
    EXPECT_EQ(copy->Width(), 4);

    ASSERT_NE(app->widgetManager, nullptr);
    DDImage* const kept = app->widgetManager->DestinationImage();
    app->widgetManager->SetDestinationImage(onDisplay);
    EXPECT_TRUE(host->IsScreenDestination(onDisplay));
    EXPECT_FALSE(host->IsScreenDestination(source.get()));
    app->widgetManager->SetDestinationImage(kept);
    EXPECT_FALSE(host->IsScreenDestination(onDisplay));
}

TEST_F(DisplayImagesTest, SharedImagesAreSurfaceImages) {
    SharedImageHandle loaded;
    app->AcquireSharedImage(loaded, "opaque.tga", "", nullptr);
    ASSERT_NE(OnDisplay(loaded.GetImage()), nullptr);
    EXPECT_EQ(Pixels(static_cast<MemoryImage*>(loaded.GetImage())), opaque);

    SharedImageHandle empty;
    app->AcquireSharedImage(empty, "!Scratch", "", nullptr);
    DDImage* scratch = OnDisplay(empty.GetImage());
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch->Width(), 0);
    EXPECT_EQ(app->loads, 1);

    // Released and purged: the images leave the live set and the display.
    loaded.Release();
    empty.Release();
    const int before = app->display->LiveImageCount();
    app->PurgeUnusedSharedImages();
    EXPECT_TRUE(app->sharedImages.empty());
    EXPECT_EQ(app->display->LiveImageCount(), before - 2);
}

}  // namespace
}  // namespace Tamo
