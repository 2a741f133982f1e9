/*
 * Exercises loading and freeing of the two tip pictures, which are static and so outlive a single
 * test. Each test registers pictures with a fake host, loads, then checks the pictures, the shown
 * flags and what the host recorded.
 */
#include "game/screens/HovTutorial.h"

#include <gtest/gtest.h>

#include "framework/graphics/MemoryImage.h"
#include "tests/game/screens/FakeScreenHost.h"

namespace {

class TutorialResources : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early. The first test has already freed by then, so a
    // second free must be harmless.
    void TearDown() override { HovTutorial::FreeResources(); }
    TamoTest::FakeScreenHost host;
};

TEST_F(TutorialResources, TheTipPicturesLoadInPaletteFormAndTheShownFlagsClear) {
    host.images["tips\\tipframe"] = {24, 24};
    host.images["tips\\tipfill"] = {2, 64};
    // Set beforehand so that the 0 expected after loading proves a reset.
    TipShownFlags[7] = 1;
    EXPECT_TRUE(HovTutorial::LoadResources(host));
    EXPECT_EQ(host.loadedImages, (std::vector<std::string>{"tips\\tipframe", "tips\\tipfill"}));
    EXPECT_EQ(host.steps, HovTutorial::kResourceSteps);
    // ASSERT, since the palette checks dereference both pointers.
    ASSERT_NE(HovToolTipScreen::TipFrameImage, nullptr);
    ASSERT_NE(HovToolTipScreen::TipFillImage, nullptr);
    EXPECT_TRUE(HovToolTipScreen::TipFrameImage->HasPalette());
    EXPECT_TRUE(HovToolTipScreen::TipFillImage->HasPalette());
    EXPECT_EQ(TipShownFlags[7], 0);
    EXPECT_TRUE(host.boxes.empty());

    HovTutorial::FreeResources();
    EXPECT_EQ(HovToolTipScreen::TipFrameImage, nullptr);
    EXPECT_EQ(HovToolTipScreen::TipFillImage, nullptr);
}

TEST_F(TutorialResources, AMissingPictureShowsItsPathAndTheOtherStillLoads) {
    host.images["tips\\tipfill"] = {2, 64};
    TipShownFlags[3] = 1;
    EXPECT_FALSE(HovTutorial::LoadResources(host));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].find("tips\\tipframe"), std::string::npos) << host.boxes[0];
    EXPECT_EQ(HovToolTipScreen::TipFrameImage, nullptr);
    EXPECT_NE(HovToolTipScreen::TipFillImage, nullptr);
    // The failed picture still counts: two steps, one picture loaded.
    EXPECT_EQ(host.steps, 2);
    EXPECT_EQ(TipShownFlags[3], 0);
}

}  // namespace
