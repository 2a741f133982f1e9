// Records of drawing compared call by call: the areas of the calls one record makes
// and the other does not make in the same order, and nothing else.
#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/RecordingImage.h"

namespace Tamo {
namespace {

DrawnCall Call(uint64_t print, int x) {
    return {print, Rect(x, 0, 10, 10)};
}

TEST(RecordingImage, TheChangedAreasAreThoseOfTheCallsNotMadeInTheSameOrder) {
    const std::vector<DrawnCall> base = {Call(1, 0), Call(2, 20), Call(3, 40), Call(4, 60)};
    const struct {
        const char* what;
        std::vector<DrawnCall> after;
        std::vector<Rect> areas;
    } cases[] = {
        {"the same calls", base, {}},
        {"one changed in place",
         {Call(1, 0), Call(9, 25), Call(3, 40), Call(4, 60)},
         {Rect(20, 0, 10, 10), Rect(25, 0, 10, 10)}},
        {"one added",
         {Call(1, 0), Call(2, 20), Call(7, 90), Call(3, 40), Call(4, 60)},
         {Rect(90, 0, 10, 10)}},
        {"one left out", {Call(1, 0), Call(3, 40), Call(4, 60)}, {Rect(20, 0, 10, 10)}},
        {"the last ones gone",
         {Call(1, 0), Call(2, 20)},
         {Rect(40, 0, 10, 10), Rect(60, 0, 10, 10)}},
        // The same call with its area moved is another call.
        {"one moved",
         {Call(1, 0), Call(2, 21), Call(3, 40), Call(4, 60)},
         {Rect(20, 0, 10, 10), Rect(21, 0, 10, 10)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChangedAreas(base, c.after), c.areas);
    }
    // Two calls drawn in the other order: what lies under both can change, so at
    // least one of them is marked, and nothing else.
    const std::vector<Rect> swapped =
        ChangedAreas(base, {Call(1, 0), Call(3, 40), Call(2, 20), Call(4, 60)});
    ASSERT_FALSE(swapped.empty());
    for (const Rect& r : swapped)
        EXPECT_TRUE(r == Rect(20, 0, 10, 10) || r == Rect(40, 0, 10, 10));
}

TEST(RecordingImage, APictureDrawnIntoSinceTheLastRecordMarksWhereItIsDrawn) {
    MemoryImage picture;
    picture.SetSize(30, 20);
    auto record = [&picture] {
        RecordingImage canvas(200, 100);
        Graphics g(&canvas);
        g.SetColor(Color(10, 20, 30));
        g.FillRect(0, 0, 200, 100);
        g.DrawImage(&picture, 50, 40);
        return canvas.calls;
    };
    const std::vector<DrawnCall> first = record();
    EXPECT_TRUE(ChangedAreas(first, record()).empty());
    {
        Graphics into(&picture);
        into.FillRect(0, 0, 5, 5);
    }
    // The old draw and the new one, at the same place.
    EXPECT_EQ(ChangedAreas(first, record()),
              (std::vector<Rect>{Rect(50, 40, 30, 20), Rect(50, 40, 30, 20)}));
}

}  // namespace
}  // namespace Tamo
