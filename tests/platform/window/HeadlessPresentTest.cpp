// The headless presenter keeps its last frame up to date by redrawing only what a
// present changed. Whatever the sequence of presents, the frame (and its PNG) must
// be what rebuilding the whole frame from everything uploaded so far gives; a plain
// model of that rebuild is the reference here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "platform/window/headless/PngWriter.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace Platform::Window;

// The drawing area kept as uploaded, and every present rebuilding the whole
// client-sized frame from it: scaled into the destination (pixels repeated at whole
// factors, linear filtering otherwise), black around it, the top byte dropped.
class ReferencePresenter {
public:
    void Present(const uint32_t* pixels, int pitch, int width, int height, IntRect dirty,
                 IntRect destination, int frameWidth, int frameHeight) {
        if (width != textureWidth_ || height != textureHeight_) {
            texture_.assign(static_cast<size_t>(width) * height, 0);
            textureWidth_ = width;
            textureHeight_ = height;
        }
        for (int y = std::max(dirty.top, 0); y < std::min(dirty.bottom, height); ++y)
            for (int x = std::max(dirty.left, 0); x < std::min(dirty.right, width); ++x)
                texture_[static_cast<size_t>(y) * width + x] =
                    pixels[static_cast<size_t>(y) * (pitch / 4) + x];
        frame_.width = frameWidth;
        frame_.height = frameHeight;
        frame_.pixels.assign(static_cast<size_t>(frameWidth) * frameHeight, 0);
        ++frame_.presentCount;
        const int64_t dw = destination.Width(), dh = destination.Height();
        if (dw <= 0 || dh <= 0)
            return;
        // Whole factors each way (unscaled included) repeat pixels; others filter.
        const bool whole = dw >= width && dh >= height && dw % width == 0 && dh % height == 0;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x) {
                if (x < destination.left || x >= destination.right || y < destination.top ||
                    y >= destination.bottom)
                    continue;
                uint32_t& out = frame_.pixels[static_cast<size_t>(y) * frameWidth + x];
                if (whole) {
                    int64_t sx = (x - destination.left) * int64_t(width) / dw;
                    int64_t sy = (y - destination.top) * int64_t(height) / dh;
                    out = texture_[static_cast<size_t>(sy) * width + sx] & 0x00FFFFFF;
                    continue;
                }
                auto [sx, wx] = Sample(x - destination.left, dw, width);
                auto [sy, wy] = Sample(y - destination.top, dh, height);
                out = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    auto at = [&](int64_t cx, int64_t cy) -> int64_t {
                        cx = std::min<int64_t>(cx, width - 1);
                        cy = std::min<int64_t>(cy, height - 1);
                        return (texture_[static_cast<size_t>(cy * width + cx)] >> shift) & 0xFF;
                    };
                    int64_t top = (at(sx, sy) * (256 - wx) + at(sx + 1, sy) * wx + 128) >> 8;
                    int64_t bottom =
                        (at(sx, sy + 1) * (256 - wx) + at(sx + 1, sy + 1) * wx + 128) >> 8;
                    out |= static_cast<uint32_t>((top * (256 - wy) + bottom * wy + 128) >> 8)
                           << shift;
                }
            }
    }
    const Headless::Frame& Frame() const { return frame_; }

private:
    // Linear filtering: destination step k (of `size`) centred on source position
    // (k + 1/2) * sourceSize / size - 1/2, kept inside the source; the source step
    // below it and the next one's weight in 256ths.
    static std::pair<int64_t, int64_t> Sample(int64_t k, int64_t size, int64_t sourceSize) {
        int64_t twice = 2 * size;
        int64_t at = (2 * k + 1) * sourceSize - size;
        if (at <= 0)
            return {0, 0};
        if (at / twice >= sourceSize - 1)
            return {sourceSize - 1, 0};
        return {at / twice, at % twice * 256 / twice};
    }

    std::vector<uint32_t> texture_;
    int textureWidth_ = 0, textureHeight_ = 0;
    Headless::Frame frame_;
};

// One present: a fresh picture of the drawing area (different at every step, with
// the unused top byte set), of which only `dirty` is taken.
struct Step {
    int width, height;  // the drawing area
    IntRect dirty;
    IntRect destination;
    int clientWidth = 0, clientHeight = 0;  // the window is resized to it first when set
    int padding = 0;                        // extra bytes at the end of each row
};

struct Sequence {
    const char* name;
    int clientWidth, clientHeight;  // the framed window's client area at the start
    std::vector<Step> steps;
};

// Named in test output by its name, not its bytes.
void PrintTo(const Sequence& sequence, std::ostream* out) {
    *out << sequence.name;
}

// Every pixel differs from its neighbours and from the last step's, top byte
// included, so a stale or shifted pixel shows.
std::vector<uint32_t> Picture(int width, int height, int pitch, uint32_t salt) {
    std::vector<uint32_t> words(static_cast<size_t>(pitch / 4) * height, 0xDEADBEEF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t h = (uint32_t(x) * 0x9E3779B1u) ^ ((uint32_t(y) + salt * 131u) * 0x85EBCA77u);
            h ^= h >> 15;
            h *= 0xC2B2AE3Du;
            h ^= h >> 13;
            words[static_cast<size_t>(y) * (pitch / 4) + x] = h;
        }
    return words;
}

const Sequence kSequences[] = {
    {"WholeUnscaled",
     40,
     30,
     {{40, 30, {0, 0, 40, 30}, {0, 0, 40, 30}},
      {40, 30, {0, 0, 40, 30}, {0, 0, 40, 30}},
      {40, 30, {0, 0, 40, 30}, {0, 0, 40, 30}, 0, 0, 12}}},
    {"PartialUnscaled",
     40,
     30,
     {{40, 30, {0, 0, 40, 30}, {0, 0, 40, 30}},
      {40, 30, {3, 4, 17, 9}, {0, 0, 40, 30}},
      {40, 30, {0, 0, 1, 1}, {0, 0, 40, 30}},
      {40, 30, {39, 29, 40, 30}, {0, 0, 40, 30}},
      {40, 30, {10, 10, 10, 20}, {0, 0, 40, 30}},  // nothing taken
      {40, 30, {-5, 20, 90, 70}, {0, 0, 40, 30}},  // clipped to the area
      {40, 30, {5, 0, 35, 30}, {0, 0, 40, 30}, 0, 0, 4}}},
    {"PartialUnscaledInsideABiggerClient",
     64,
     48,
     {{40, 30, {2, 2, 20, 20}, {5, 7, 45, 37}},
      {40, 30, {0, 0, 40, 30}, {5, 7, 45, 37}},
      {40, 30, {30, 1, 40, 30}, {5, 7, 45, 37}},
      {40, 30, {0, 25, 12, 30}, {5, 7, 45, 37}}}},
    {"UnscaledCutByTheClient",
     30,
     20,
     {{40, 30, {0, 0, 40, 30}, {-4, -3, 36, 27}},
      {40, 30, {1, 1, 8, 8}, {-4, -3, 36, 27}},
      {40, 30, {30, 20, 40, 30}, {-4, -3, 36, 27}},
      {40, 30, {0, 0, 40, 30}, {10, 5, 50, 35}},
      {40, 30, {12, 3, 30, 18}, {10, 5, 50, 35}}}},
    {"ScaledUp",
     64,
     48,
     {{16, 12, {0, 0, 16, 12}, {0, 0, 64, 48}},
      {16, 12, {3, 2, 7, 9}, {0, 0, 64, 48}},
      {16, 12, {15, 11, 16, 12}, {0, 0, 64, 48}},
      {16, 12, {0, 0, 16, 12}, {1, 2, 60, 47}},  // an uneven ratio
      {16, 12, {5, 0, 6, 12}, {1, 2, 60, 47}},
      {16, 12, {0, 7, 16, 8}, {1, 2, 60, 47}}}},
    {"ScaledOneWayOnly",
     64,
     48,
     {{16, 12, {0, 0, 16, 12}, {0, 0, 64, 12}},
      {16, 12, {2, 3, 9, 5}, {0, 0, 64, 12}},
      {16, 12, {0, 0, 16, 12}, {3, 0, 19, 48}},
      {16, 12, {7, 1, 16, 6}, {3, 0, 19, 48}}}},
    {"UnscaledOnePixelOutside",
     40,
     30,
     {{40, 30, {0, 0, 40, 30}, {1, 1, 41, 31}},
      {40, 30, {30, 20, 40, 30}, {1, 1, 41, 31}},
      {40, 30, {0, 0, 40, 30}, {-1, 0, 39, 30}},
      {40, 30, {0, 3, 10, 30}, {-1, 0, 39, 30}},
      {40, 30, {0, 0, 40, 30}, {1, 0, 41, 30}},
      {40, 30, {35, 0, 40, 30}, {1, 0, 41, 30}},
      {40, 30, {0, 0, 40, 30}, {0, 1, 40, 31}},
      {40, 30, {0, 25, 40, 30}, {0, 1, 40, 31}}}},
    {"ScaledDown",
     40,
     30,
     {{64, 48, {0, 0, 64, 48}, {0, 0, 37, 23}},
      {64, 48, {1, 1, 2, 2}, {0, 0, 37, 23}},  // may reach no shown pixel
      {64, 48, {10, 13, 33, 41}, {0, 0, 37, 23}},
      {64, 48, {63, 0, 64, 48}, {0, 0, 37, 23}, 0, 0, 8}}},
    {"Letterboxed",
     80,
     60,
     {{16, 9, {0, 0, 16, 9}, {0, 7, 80, 52}},
      {16, 9, {4, 4, 9, 6}, {0, 7, 80, 52}},
      {16, 9, {0, 8, 16, 9}, {0, 7, 80, 52}},
      {12, 16, {0, 0, 12, 16}, {17, 0, 62, 60}},  // pillarboxed, a new area size
      {12, 16, {11, 3, 12, 15}, {17, 0, 62, 60}},
      {12, 16, {0, 0, 4, 2}, {17, 0, 62, 60}}}},
    {"PartialAfterASizeChange",
     40,
     30,
     {{40, 30, {0, 0, 40, 30}, {0, 0, 40, 30}},
      {40, 30, {8, 8, 24, 20}, {0, 0, 40, 30}},
      // Scaled from now on: the partial uploads made before must still show.
      {40, 30, {0, 0, 4, 4}, {0, 0, 80, 60}, 80, 60},
      {40, 30, {20, 10, 30, 12}, {0, 0, 80, 60}},
      // Back to unscaled in the same client.
      {40, 30, {0, 20, 40, 21}, {20, 15, 60, 45}},
      {40, 30, {2, 2, 6, 6}, {20, 15, 60, 45}},
      // A smaller drawing area starts black but for its dirty part.
      {20, 15, {3, 3, 9, 7}, {20, 15, 40, 30}},
      {20, 15, {10, 1, 20, 15}, {20, 15, 40, 30}},
      // The client shrinks under an unchanged destination.
      {20, 15, {0, 0, 5, 5}, {20, 15, 40, 30}, 30, 25},
      {20, 15, {0, 10, 20, 15}, {20, 15, 40, 30}},
      // And grows again.
      {20, 15, {6, 6, 7, 7}, {20, 15, 40, 30}, 50, 40}}},
    {"EmptyDestination",
     40,
     30,
     {{40, 30, {0, 0, 40, 30}, {0, 0, 40, 30}},
      {40, 30, {0, 0, 40, 30}, {10, 10, 10, 30}},
      {40, 30, {5, 5, 9, 9}, {10, 10, 10, 30}},
      {40, 30, {0, 0, 2, 2}, {0, 0, 40, 30}}}},
};

class HeadlessPresent : public ::testing::TestWithParam<Sequence> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(TamoTest::StartHeadless()); }
    void TearDown() override { Shutdown(); }

    TamoTest::TempHome home_;
};

TEST_P(HeadlessPresent, FrameMatchesAWholeRebuild) {
    const Sequence& sequence = GetParam();
    IntRect outer = OuterRectFromClient({0, 0, sequence.clientWidth, sequence.clientHeight});
    WindowHandle window = TamoTest::MakeFramedWindow(0, 0, outer.Width(), outer.Height());
    ASSERT_NE(window, 0u);
    ReferencePresenter reference;
    uint32_t salt = 1;
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
        const Step& step = sequence.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        if (step.clientWidth > 0) {
            IntRect moved = OuterRectFromClient({0, 0, step.clientWidth, step.clientHeight});
            MoveWindow(window, 0, 0, moved.Width(), moved.Height());
        }
        IntRect client = GetClientRect(window);
        ASSERT_GT(client.Width(), 0);
        const int pitch = step.width * 4 + step.padding;
        std::vector<uint32_t> picture = Picture(step.width, step.height, pitch, salt++);
        Present(window, picture.data(), pitch, step.width, step.height, step.dirty,
                step.destination);
        reference.Present(picture.data(), pitch, step.width, step.height, step.dirty,
                          step.destination, client.Width(), client.Height());
        Headless::Frame frame = Headless::LastFrame();
        const Headless::Frame& expected = reference.Frame();
        ASSERT_EQ(frame.width, expected.width);
        ASSERT_EQ(frame.height, expected.height);
        EXPECT_EQ(frame.presentCount, expected.presentCount);
        ASSERT_EQ(frame.pixels.size(), expected.pixels.size());
        auto differs =
            std::mismatch(frame.pixels.begin(), frame.pixels.end(), expected.pixels.begin());
        if (differs.first != frame.pixels.end()) {
            size_t at = static_cast<size_t>(differs.first - frame.pixels.begin());
            ADD_FAILURE() << "first difference at (" << at % frame.width << ", " << at / frame.width
                          << "): " << std::hex << *differs.first << " instead of "
                          << *differs.second;
        }
    }
    // The PNG is the frame's: written from the reference, the same file comes out.
    const Headless::Frame& expected = reference.Frame();
    ASSERT_TRUE(Headless::WriteLastFrame(home_.Path("frame.png")));
    ASSERT_TRUE(Headless::WritePng(home_.Path("expected.png"), expected.width, expected.height,
                                   expected.pixels.data()));
    EXPECT_EQ(TamoTest::ReadWholeFile(home_.Path("frame.png")),
              TamoTest::ReadWholeFile(home_.Path("expected.png")));
}

INSTANTIATE_TEST_SUITE_P(Sequences, HeadlessPresent, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) {
                             return std::string(info.param.name);
                         });

// A full-screen window covers the desktop; the presenter shows the drawing area
// scaled into it, and a new session starts from a black frame again.
TEST(HeadlessPresentFullScreen, ScaledFramesMatchAndANewSessionStartsAfresh) {
    Platform::Clock::SetVirtual(true);
    Headless::Desktop desktop;
    desktop.width = 160;
    desktop.height = 100;
    desktop.workArea = {0, 0, 160, 100};
    Headless::SetDesktop(desktop);
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        ASSERT_TRUE(Initialize(Backend::Headless));
        WindowDesc desc;
        desc.kind = WindowKind::FullScreen;
        desc.title = "Full";
        desc.procedure = TamoTest::RecordingProc;
        WindowHandle window = CreateWindow(desc);
        ASSERT_NE(window, 0u);
        ReferencePresenter reference;
        const Step steps[] = {
            {40, 30, {0, 0, 40, 30}, {13, 0, 147, 100}},
            {40, 30, {9, 9, 21, 13}, {13, 0, 147, 100}},
            {40, 30, {0, 0, 40, 30}, {40, 20, 80, 50}},  // unscaled in the middle
            {40, 30, {30, 2, 40, 4}, {40, 20, 80, 50}},
        };
        uint32_t salt = 50 + static_cast<uint32_t>(session) * 10;
        for (const Step& step : steps) {
            // The second session presents only a part first: the rest must be black.
            IntRect dirty = session == 1 && &step == &steps[0] ? IntRect{0, 0, 8, 8} : step.dirty;
            std::vector<uint32_t> picture =
                Picture(step.width, step.height, step.width * 4, salt++);
            Present(window, picture.data(), step.width * 4, step.width, step.height, dirty,
                    step.destination);
            reference.Present(picture.data(), step.width * 4, step.width, step.height, dirty,
                              step.destination, 160, 100);
            Headless::Frame frame = Headless::LastFrame();
            ASSERT_EQ(frame.width, 160);
            ASSERT_EQ(frame.height, 100);
            EXPECT_EQ(frame.presentCount, reference.Frame().presentCount);
            EXPECT_TRUE(frame.pixels == reference.Frame().pixels);
        }
        Shutdown();
    }
}

}  // namespace
