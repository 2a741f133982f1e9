// Push buttons: label placement, the listener's events, fading and fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Listeners.h"
#include "tests/framework/widgets/ControlFakes.h"

namespace Tamo {
namespace {

using TamoTest::FixedFont;
using TamoTest::Picture;
using TamoTest::RecordingImage;

// Writes each event as text into one list, so that a test can compare the kinds, ids and order of
// events in a single check.
class ButtonLog : public ButtonListener {
public:
    void ButtonPressedWithClicks(int id, int clicks) override {
        events.push_back("pressed " + std::to_string(id) + " " + std::to_string(clicks));
    }
    void ButtonClick(int id) override { events.push_back("click " + std::to_string(id)); }
    void ButtonHeld(int id) override { events.push_back("held " + std::to_string(id)); }
    void ButtonEntered(int id) override { events.push_back("entered " + std::to_string(id)); }
    void ButtonLeft(int id) override { events.push_back("left " + std::to_string(id)); }
    std::vector<std::string> events;
};

class ButtonTest : public TamoTest::HostFixture {
protected:
    void SetUp() override {
        // The base runs first: it makes the fake host current and sizes the manager that the
        // button is then added to.
        HostFixture::SetUp();
        button = std::make_unique<ButtonWidget>(5, &log);
        manager->AddChild(button.get());
        button->SetBounds(0, 0, 100, 30);
    }
    void TearDown() override {
        // The button is destroyed while the fake host is still the current one; the base then sets
        // that to null.
        button.reset();
        HostFixture::TearDown();
    }
    // Declared before the button, which holds a pointer to it, so the log is destroyed after the
    // button.
    ButtonLog log;
    std::unique_ptr<ButtonWidget> button;
};

// The held look needs both flags: only then does the label move one pixel right and down, from
// (27, 19) to (28, 20). A pressed button with the mouse off it is drawn as if it were not pressed.
TEST_F(ButtonTest, DrawnFaceLabelIsPlacedAndShiftsWhenHeld) {
    FixedFont font(10, 12);
    button->SetFont(font);
    button->label = "abcd";  // 40 wide
    struct Case {
        bool pressed, over;
        int x, y;
    } cases[] = {
        {false, false, 27, 19}, {false, true, 27, 19}, {true, false, 27, 19}, {true, true, 28, 20}};
    for (const Case& c : cases) {
        // The button draws with its own copy of the font, yet the calls show up here, because the
        // copies share one list. It is emptied for each case so that the count of 1 below holds.
        font.drawn->clear();
        button->pressed = c.pressed;
        button->mouseOver = c.over;
        RecordingImage image(800, 600);
        Graphics g(&image);
        button->Draw(g);
        ASSERT_EQ(font.drawn->size(), 1u);
        EXPECT_EQ(font.drawn->at(0).x, c.x) << c.pressed << c.over;
        EXPECT_EQ(font.drawn->at(0).y, c.y) << c.pressed << c.over;
        // The face is the first fill, in colour 5.
        ASSERT_FALSE(image.calls.empty());
        EXPECT_EQ(image.calls[0].color, Color(212, 212, 212));
    }
}

TEST_F(ButtonTest, ClickNeedsTheMouseOverAndAFocusedWindow) {
    struct Case {
        bool over, windowFocus;
        bool clicked;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        log.events.clear();
        button->mouseOver = c.over;
        manager->windowHasFocus = c.windowFocus;
        // Called directly, without a press before it, so the case depends only on the two flags
        // set above.
        button->MouseReleasedButton(3, 3, 0, 1);
        EXPECT_EQ(log.events.size(), c.clicked ? 1u : 0u) << c.over << c.windowFocus;
    }
    manager->windowHasFocus = true;
}

TEST_F(ButtonTest, RightClickIsPressedOnceThenClicked) {
    button->mouseOver = true;
    // The click count is -1 for the right button, but the listener is told 1, as the expected
    // "pressed 5 1" shows.
    button->MousePressed(4, 4, -1);
    // No manager passes the mouse events on here, so the test sets and clears the flag itself.
    // Update sends "held" while it is set.
    button->pressed = true;
    button->Update();
    button->pressed = false;
    button->MouseReleased(4, 4, -1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"pressed 5 1", "held 5", "click 5"}));
}

TEST_F(ButtonTest, FadeRisesWhileOverAndFallsFromWhereItIs) {
    Picture normal(100, 30), over(100, 30);
    button->normalImage = &normal;
    button->overImage = &over;
    button->fadeInStep = 0.1;
    button->fadeOutStep = 0.05;

    button->mouseOver = true;
    button->MouseEntered();
    for (int i = 0; i < 3; ++i)
        button->Update();
    // Three steps of 0.1 do not add up to exactly 0.3 in binary floating point, hence the
    // tolerance.
    EXPECT_NEAR(button->fade, 0.3, 1e-9);

    // Left half-way: it keeps falling from 0.3, not from 1.
    button->mouseOver = false;
    button->MouseLeft();
    EXPECT_NEAR(button->fade, 0.3, 1e-9);
    button->Update();
    EXPECT_NEAR(button->fade, 0.25, 1e-9);

    // Five steps of 0.05 take 0.25 down to 0; the other updates show that it stops there, at
    // exactly 0.0.
    for (int i = 0; i < 20; ++i)
        button->Update();
    EXPECT_EQ(button->fade, 0.0);
    // Left after it had reached 0: the fade-out starts from the full look.
    button->MouseLeft();
    EXPECT_EQ(button->fade, 1.0);

    button->mouseOver = true;
    // One step of 0.1 from here would give 1.05, so the result has to be cut to exactly 1.0.
    button->fade = 0.95;
    button->Update();
    EXPECT_EQ(button->fade, 1.0) << "never above 1";
}

TEST_F(ButtonTest, HeldWithoutDownPictureShowsOverPictureShifted) {
    Picture normal(100, 30), over(100, 30);
    button->normalImage = &normal;
    button->overImage = &over;
    // No down picture is set, so the held button falls back to the over picture, drawn one pixel
    // right and down. The single DrawImage call shows that the normal picture is not drawn beneath
    // it.
    button->pressed = true;
    button->mouseOver = true;
    RecordingImage image(800, 600);
    Graphics g(&image);
    button->Draw(g);
    auto images = image.Named("DrawImage");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].image, &over);
    EXPECT_EQ(images[0].x, 1);
    EXPECT_EQ(images[0].y, 1);
}

TEST_F(ButtonTest, DisabledPictureOnlyWhenThereIsOne) {
    Picture normal(100, 30), disabledPicture(100, 30);
    button->normalImage = &normal;
    button->SetDisabled(true);
    // The casts give both list elements the type Image*; a Picture* beside a plain nullptr would
    // leave the loop's list without a common type. The null case must fall back to the normal
    // picture.
    for (Image* disabledImage :
         {static_cast<Image*>(&disabledPicture), static_cast<Image*>(nullptr)}) {
        button->disabledImage = disabledImage;
        // A new font for each round starts with an empty list, so the ten draws counted below
        // belong to this round alone.
        FixedFont font;
        button->SetFont(font);
        button->label = "x";
        RecordingImage image(800, 600);
        Graphics g(&image);
        button->Draw(g);
        auto images = image.Named("DrawImage");
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].image, disabledImage ? disabledImage : &normal);
        // The eight outline copies are grey.
        EXPECT_EQ(font.drawn->at(0).color, Color(64, 64, 64, 96));
        // One label takes ten draws: the eight outline copies, which come first, and two more.
        EXPECT_EQ(font.drawn->size(), 10u);
    }
}

TEST_F(ButtonTest, SetFontKeepsOnlyTheLatestCopy) {
    FixedFont first(3), second(7);
    button->SetFont(first);
    button->SetFont(second);
    ASSERT_NE(button->GetFont(), nullptr);
    // The width of 7 identifies the second font, as the first one's is 3.
    EXPECT_EQ(button->GetFont()->CharWidth('a'), 7);
    EXPECT_NE(button->GetFont(), &second) << "a copy, not the caller's font";
}

TEST_F(ButtonTest, DialogButtonHasWhiteLabelsAndTheHandCursor) {
    // This button stands alone, with no manager and no bounds: what is checked here is set up by
    // its constructor. Entry 5, the face, has the same grey as the plain button's face above.
    DialogButton dialogButton(1000, &log);
    EXPECT_TRUE(dialogButton.wantsHandCursor);
    EXPECT_EQ(dialogButton.GetColorEntry(0), Color(255, 255, 255));
    EXPECT_EQ(dialogButton.GetColorEntry(5), Color(212, 212, 212));
    EXPECT_TRUE(dialogButton.hasTransparency);
}

}  // namespace
}  // namespace Tamo
