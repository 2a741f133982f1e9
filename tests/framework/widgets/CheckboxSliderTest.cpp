// Check boxes and sliders: drawing, toggling, dragging and the value's limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/Slider.h"
#include "tests/framework/widgets/ControlFakes.h"

namespace Tamo {
namespace {

using TamoTest::Picture;
using TamoTest::RecordingImage;

// Keeps every report in order, so comparing the whole list also proves that nothing further was
// sent.
class SliderLog : public SliderListener {
public:
    void SliderChanged(int id, double value) override { changes.emplace_back(id, value); }
    std::vector<std::pair<int, double>> changes;
};

class CheckboxLog : public CheckboxListener {
public:
    void CheckboxChanged(int id, bool checked) override { changes.emplace_back(id, checked); }
    std::vector<std::pair<int, bool>> changes;
};

// The thumb can travel 200 - 20 = 180 pixels, so the value 0.5 puts its left edge at 90. It covers
// 90 to 110, and a press at 95 grabs it 5 pixels in.
TEST(SliderTest, ThumbIsGrabbedAndDraggedToTheEnd) {
    SliderLog log;
    Picture thumb(20, 10);
    Slider slider(nullptr, &thumb, 4, &log);
    slider.SetBounds(0, 0, 200, 10);
    slider.SetValue(0.5);

    RecordingImage image(800, 600);
    Graphics g(&image);
    slider.Draw(g);
    ASSERT_EQ(image.Named("DrawImage").size(), 1u);
    EXPECT_EQ(image.Named("DrawImage")[0].x, 90);

    slider.MousePressed(95, 5, 1);
    EXPECT_TRUE(slider.IsDragging());
    EXPECT_EQ(slider.grabOffsetX, 5);
    // The grab offset is taken off first: (185 - 5) / 180 is exactly 1.0.
    slider.MouseDragged(185, 5);
    EXPECT_EQ(slider.value, 1.0);
    // (250 - 5) / 180 is above 1 and is cut to 1.0. The value has not changed, so the listener
    // hears nothing.
    slider.MouseDragged(250, 5);
    EXPECT_EQ(log.changes, (std::vector<std::pair<int, double>>{{4, 1.0}})) << "nothing more at 1";
    slider.MouseReleasedAt(250, 5);
    EXPECT_FALSE(slider.IsDragging());
    EXPECT_EQ(log.changes.back(), (std::pair<int, double>{4, 1.0}));
}

TEST(SliderTest, PressOffTheThumbSetsTheValueAndTellsOnlyAtRelease) {
    SliderLog log;
    Picture thumb(20, 10);
    Slider slider(nullptr, &thumb, 4, &log);
    slider.SetBounds(0, 0, 200, 10);
    slider.SetValue(0.5);
    // At 0.5 the thumb covers 90 to 110, so this press misses it. The value then comes from the
    // full width, 50 / 200 = 0.25, and not from the 180 pixels of travel used in a drag.
    slider.MousePressed(50, 5, 1);
    EXPECT_EQ(slider.value, 0.25);
    EXPECT_TRUE(log.changes.empty());
    slider.MouseReleasedAt(50, 5);
    EXPECT_EQ(log.changes, (std::vector<std::pair<int, double>>{{4, 0.25}}));
}

TEST(SliderTest, VerticalSliderUsesHeight) {
    SliderLog log;
    Picture thumb(10, 20);
    Slider slider(nullptr, &thumb, 4, &log);
    slider.horizontal = false;
    slider.SetBounds(0, 0, 10, 200);
    // 150 / 200 = 0.75. That puts the thumb's top at 0.75 * 180 = 135, so the next press, at 140,
    // grabs it 5 pixels down.
    slider.MousePressed(5, 150, 1);
    EXPECT_EQ(slider.value, 0.75);
    slider.MousePressed(5, 140, 1);  // thumb now spans 135..155
    EXPECT_EQ(slider.grabOffsetY, 5);
}

TEST(SliderTest, TrackIsDrawnFromThreeCells) {
    SliderLog log;
    // Each of the three cells is 30 / 3 = 10 wide, so ten draws fill the 100 pixels. The row's y
    // is (10 - 6) / 2 = 2. With no thumb, every DrawImage call belongs to the track.
    Picture track(30, 6);
    Slider slider(&track, nullptr, 1, &log);
    slider.SetBounds(0, 0, 100, 10);
    RecordingImage image(800, 600);
    Graphics g(&image);
    slider.Draw(g);
    std::vector<int> xs;
    for (const auto& call : image.Named("DrawImage"))
        xs.push_back(call.x);
    EXPECT_EQ(xs, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(image.Named("DrawImage")[0].y, 2) << "centred row";
}

// A track no wider than its thumb, or a slider 0 wide, has no room to divide by.
TEST(SliderTest, NoRoomGivesZeroNotADivisionByZero) {
    SliderLog log;
    Picture thumb(20, 10);
    // With a thumb 20 wide, these widths leave a travel of 0, -10 and -20, so a check for exactly
    // zero would not be enough.
    struct Case {
        int width;
        int pressX;
    } cases[] = {{20, 10}, {10, 5}, {0, 0}};
    for (const Case& c : cases) {
        Slider slider(nullptr, &thumb, 1, &log);
        slider.SetBounds(0, 0, c.width, 10);
        slider.value = 0.0;
        slider.MousePressed(c.pressX, 5, 1);
        // Set by hand so that the drag is worked out whether or not the press counted as a grab.
        slider.dragging = true;
        slider.MouseDragged(c.pressX + 7, 5);
        EXPECT_EQ(slider.value, 0.0) << c.width;
        EXPECT_FALSE(std::isnan(slider.value));
    }
}

TEST(SliderTest, PressOnAZeroWideSliderWithoutThumbGivesZero) {
    SliderLog log;
    Slider slider(nullptr, nullptr, 1, &log);
    // Starts away from 0, so that the 0.0 below can only come from the press.
    slider.value = 0.5;
    slider.MousePressed(0, 0, 1);
    EXPECT_EQ(slider.value, 0.0);
}

TEST(SliderTest, SetValueClampsAndIgnoresNaN) {
    SliderLog log;
    Slider slider(nullptr, nullptr, 1, &log);
    slider.SetValue(0.4);
    // NaN compares false with everything, so limits tested with < and > alone would let it
    // through. The old value has to stay.
    slider.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(slider.value, 0.4);
    slider.SetValue(7.0);
    EXPECT_EQ(slider.value, 1.0);
    slider.SetValue(-3.0);
    EXPECT_EQ(slider.value, 0.0);
    // Setting the value from code sends nothing, even when the value changes; the reports in the
    // tests above come from the mouse.
    EXPECT_TRUE(log.changes.empty());
}

TEST(CheckboxTest, SetSilentlyThenClickReportsTheNewState) {
    CheckboxLog log;
    Checkbox box(nullptr, nullptr, 9, &log);
    // The second argument says whether the listener is told: false here keeps the log empty, and
    // true further down adds an entry.
    box.SetChecked(true, false);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_TRUE(log.changes.empty());
    box.MousePressed(1, 1, 1);
    EXPECT_EQ(log.changes, (std::vector<std::pair<int, bool>>{{9, false}}));
    box.MousePressed(1, 1, 2);  // the second press of a double click toggles again
    EXPECT_TRUE(box.IsChecked());
    box.SetChecked(false, true);
    EXPECT_EQ(log.changes.back(), (std::pair<int, bool>{9, false}));
}

TEST(CheckboxTest, WithoutListenerNothingIsSent) {
    Checkbox box(nullptr, nullptr, 9, nullptr);
    box.MousePressed(1, 1, 1);
    // Asks for a report although there is no listener, so both ways of changing the state, press
    // and call, meet the null pointer.
    box.SetChecked(false, true);
    EXPECT_FALSE(box.IsChecked());
}

TEST(CheckboxTest, DrawsByWhatPicturesItHas) {
    // The unchecked picture is 32 wide because one row uses it as a sheet with both states side by
    // side, the checked one starting at x = 16.
    Picture unchecked(32, 16), checked(16, 16);
    // The last row has a checked picture but no unchecked one, and then no picture is drawn at
    // all.
    struct Case {
        Image* uncheckedPicture;
        Image* checkedPicture;
        bool withRects;
        bool state;
        const char* op;
        int count;
    } cases[] = {
        {&unchecked, &checked, false, true, "DrawImage", 1},
        {&unchecked, nullptr, true, true, "DrawImage", 1},
        {nullptr, nullptr, false, true, "DrawLine", 2},
        {nullptr, nullptr, false, false, "DrawLine", 0},
        {nullptr, &checked, false, true, "DrawImage", 0},
    };
    for (const Case& c : cases) {
        Checkbox box(c.uncheckedPicture, c.checkedPicture, 1, nullptr);
        box.SetBounds(0, 0, 16, 16);
        if (c.withRects) {
            box.checkedRect = Rect(16, 0, 16, 16);
            box.uncheckedRect = Rect(0, 0, 16, 16);
        }
        box.checked = c.state;
        RecordingImage image(800, 600);
        Graphics g(&image);
        box.Draw(g);
        auto calls = image.Named(c.op);
        ASSERT_EQ(static_cast<int>(calls.size()), c.count) << c.op;
        // The row with rectangles is left out: its checked picture is null, as the sheet passed as
        // the unchecked picture serves for both states.
        if (c.count == 1 && !c.withRects) {
            EXPECT_EQ(calls[0].image, c.state ? c.checkedPicture : c.uncheckedPicture);
        }
        if (c.withRects) {
            EXPECT_EQ(calls[0].rect, Rect(16, 0, 16, 16));
        }
        // Without pictures the box is two fills, white and then dark grey, and the mark is two
        // yellow lines, drawn only when checked.
        if (std::string(c.op) == "DrawLine" && c.count == 2) {
            EXPECT_EQ(calls[0].color, Color(255, 255, 0, 255));
            EXPECT_EQ(image.Named("FillRect")[0].color, Color(255, 255, 255, 255));
            EXPECT_EQ(image.Named("FillRect")[1].color, Color(80, 80, 80, 255));
        }
    }
}

}  // namespace
}  // namespace Tamo
