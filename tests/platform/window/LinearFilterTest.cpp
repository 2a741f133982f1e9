#include "platform/window/LinearFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace Platform::Window {
namespace {

// One picture scaled to one size by a filler of rows.
template <class Rows>
std::vector<uint32_t> Scale(const std::vector<uint32_t>& picture, int sw, int sh, int dw, int dh,
                            int firstColumn) {
    std::vector<LinearStep> columns;
    for (int x = firstColumn; x < dw; ++x)
        columns.push_back(LinearSample(x, dw, sw));
    Rows rows(columns, sw);
    const int width = dw - firstColumn;
    std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(dh));
    auto rowOf = [&](int sy) { return picture.data() + static_cast<size_t>(sy) * sw; };
    for (int y = 0; y < dh; ++y)
        rows.Fill(out.data() + static_cast<size_t>(y) * width, LinearSample(y, dh, sh), sh, rowOf);
    return out;
}

#if defined(__SSE2__)
// The vector rows give the reference's pixels, bit for bit, enlarging and
// shrinking, on widths that leave every remainder of the vector loops, from a
// first column other than 0, and on pictures one pixel wide or high.
TEST(LinearFilterTest, TheVectorRowsAreTheReferenceBitForBit) {
    struct Case {
        int sw, sh, dw, dh, firstColumn;
    };
    std::vector<Case> cases = {
        {800, 600, 1280, 960, 0}, {800, 600, 1024, 768, 0},  {800, 600, 1600, 1200, 0},
        {400, 300, 123, 77, 0},   {7, 5, 13, 9, 0},          {7, 5, 14, 10, 3},
        {1, 1, 5, 3, 0},          {1, 9, 6, 4, 1},           {9, 1, 4, 6, 2},
        {2, 2, 1, 1, 0},          {33, 17, 34, 18, 0},       {5, 5, 5, 5, 0},
        {640, 480, 800, 600, 0},  {640, 480, 800, 600, 333},
    };
    // Enlargements to every width up to 17, whole and from an odd first column (the
    // part of a stretch that shows), which leave every remainder of the loops.
    for (int w = 1; w <= 17; ++w) {
        cases.push_back({(w * 4 + 4) / 5, 4, w, 5, 0});
        if (w > 1)
            cases.push_back({(w * 4 + 4) / 5, 4, w + 3, 5, 3});
    }
    std::mt19937 random(20261224);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh
                                        << " from column " << c.firstColumn);
        std::vector<uint32_t> picture(static_cast<size_t>(c.sw) * static_cast<size_t>(c.sh));
        for (uint32_t& pixel : picture)
            pixel = random();
        // The extreme bytes, where a lane could overflow or round off.
        picture[0] = 0xFFFFFFFFu;
        if (picture.size() > 1)
            picture[1] = 0;
        EXPECT_EQ((Scale<LinearRowsSse2>(picture, c.sw, c.sh, c.dw, c.dh, c.firstColumn)),
                  (Scale<LinearRowsReference>(picture, c.sw, c.sh, c.dw, c.dh, c.firstColumn)));
    }
}
#endif

// A known mix: halfway between black and white rounds up, and a picture of one
// colour stays that colour whatever the scale.
TEST(LinearFilterTest, MixesRoundHalfUpAndKeepAFlatColour) {
    const std::vector<uint32_t> twoColumns = {0xFF000000u, 0xFFFFFFFFu};
    // 2 -> 4 across: the inner columns sit a quarter of the way from each side.
    const std::vector<uint32_t> across = Scale<LinearRows>(twoColumns, 2, 1, 4, 1, 0);
    EXPECT_EQ(across, (std::vector<uint32_t>{0xFF000000u, 0xFF404040u, 0xFFBFBFBFu, 0xFFFFFFFFu}));
    const std::vector<uint32_t> flat(6 * 4, 0x80A0B0C0u);
    for (uint32_t pixel : Scale<LinearRows>(flat, 6, 4, 17, 11, 0))
        EXPECT_EQ(pixel, 0x80A0B0C0u);
}

}  // namespace
}  // namespace Platform::Window
