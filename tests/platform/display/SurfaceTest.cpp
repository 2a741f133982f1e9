/*
 * Checks the surface operations one by one on small off-screen surfaces: locking, copying,
 * stretching, colour keys, clipping, lending for text, and injected failures. Most tests write a
 * known pattern, run one operation and read the pixels back. Where the expected picture is hard to
 * write down, a surface that has been through several blits is compared with a new one that got a
 * single whole blit. Reading a pixel takes a lock, so locks have to be undone first, and the tests
 * of repeated blits read through a copy instead.
 */
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/display/DisplayFixture.h"

namespace DisplayTest {
namespace {

// Creates the display object up front, since each test here needs surfaces and few need a window.
class SurfaceTest : public DisplayFixture {
protected:
    void SetUp() override {
        // The base part goes first: it starts the window layer and takes the surface count before
        // anything is created.
        DisplayFixture::SetUp();
        Create();
    }
};

TEST_F(SurfaceTest, NewSurfacesAreZeroedInTheScreenLayoutWithTheirPitch) {
    for (bool pad : {false, true}) {
        Testing::Faults faults;
        faults.padRows = pad;
        Testing::SetFaults(faults);
        Surface* s = Offscreen(7, 3);
        SurfaceDesc d;
        ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        EXPECT_EQ(d.width, 7u);
        EXPECT_EQ(d.height, 3u);
        // 7 pixels of 4 bytes are 28 bytes; the padding fault adds 16, giving 44.
        EXPECT_EQ(d.pitch, 7 * 4 + (pad ? 16 : 0));
        EXPECT_EQ(d.pixelFormat.rgbBitCount, 32u);
        EXPECT_EQ(d.pixelFormat.redMask, 0xFF0000u);
        EXPECT_EQ(d.caps.caps & DDSCAPS_SYSTEMMEMORY, DDSCAPS_SYSTEMMEMORY);
        const auto* bytes = static_cast<const uint8_t*>(d.surface);
        // Runs over the full pitch, so the padding must be zero too: 44 * 3 = 132 bytes in the
        // padded round.
        for (int i = 0; i < d.pitch * 3; ++i)
            ASSERT_EQ(bytes[i], 0) << i;
        s->Unlock(nullptr);
        s->Release();
    }
}

// One lock at a time, whole or partial, and a refused lock must leave the surface free for the
// next one.
TEST_F(SurfaceTest, LockIsExclusiveAndUnlockOnlyUndoesALock) {
    Surface* s = Offscreen(4, 4);
    SurfaceDesc d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    SurfaceDesc again;
    // DDLOCK_WAIT does not wait here: the lock is held by this very thread, so the call has to
    // come back as busy.
    EXPECT_EQ(s->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    // The right edge, 5, lies past the width of 4. Such a rectangle is refused, not cut to fit.
    Rect outside{2, 2, 5, 3};
    EXPECT_EQ(s->Lock(&outside, &d, 0, nullptr), DDERR_INVALIDRECT);
    Rect inside{1, 2, 3, 3};
    ASSERT_EQ(s->Lock(&inside, &d, 0, nullptr), DD_OK);
    SurfaceDesc whole;
    s->Unlock(nullptr);
    ASSERT_EQ(s->Lock(nullptr, &whole, 0, nullptr), DD_OK);
    // A partial lock points at the rectangle's own first pixel: for (1, 2) that is two rows down
    // and one 4-byte pixel in. The comparison also relies on the memory staying in place between
    // two locks.
    EXPECT_EQ(static_cast<uint8_t*>(d.surface),
              static_cast<uint8_t*>(whole.surface) + 2 * whole.pitch + 4);
    s->Unlock(nullptr);
    s->Release();
}

// Each row breaks one rule of Blt while the rest of the call is valid, so the code returned
// belongs to that rule.
TEST_F(SurfaceTest, BltRefusals) {
    Surface* dst = Offscreen(8, 8);
    Surface* src = Offscreen(4, 4);
    // 16-bit pixels against the 32-bit screen layout: Blt does not convert between layouts, it
    // refuses.
    PixelFormat f555 = Rgb(16, 0x7C00, 0x03E0, 0x001F);
    Surface* other = Offscreen(4, 4, &f555);
    // A marker that the refused calls must leave alone. The one Blt that succeeds writes to (4, 4)
    // and beyond, so it does not touch the marker either.
    SetPixel(dst, 0, 0, 0x123456);
    struct Case {
        const char* what;
        Rect dest;
        bool wholeDest;
        Surface* source;
        Rect source_rect;
        bool lockDest, lockSource;
        Result expected;
    };
    const Case cases[] = {
        {"fits", {4, 4, 8, 8}, false, src, {0, 0, 4, 4}, false, false, DD_OK},
        {"destination locked",
         {0, 0, 4, 4},
         false,
         src,
         {0, 0, 4, 4},
         true,
         false,
         DDERR_SURFACEBUSY},
        {"source locked", {0, 0, 4, 4}, false, src, {0, 0, 4, 4}, false, true, DDERR_SURFACEBUSY},
        {"other layout",
         {0, 0, 4, 4},
         false,
         other,
         {0, 0, 4, 4},
         false,
         false,
         DDERR_INVALIDPIXELFORMAT},
        {"destination past the right",
         {5, 0, 9, 4},
         false,
         src,
         {0, 0, 4, 4},
         false,
         false,
         DDERR_INVALIDRECT},
        {"destination above the top",
         {0, -1, 4, 3},
         false,
         src,
         {0, 0, 4, 4},
         false,
         false,
         DDERR_INVALIDRECT},
        {"source past the bottom",
         {0, 0, 4, 4},
         false,
         src,
         {0, 1, 4, 5},
         false,
         false,
         DDERR_INVALIDRECT},
        {"empty destination",
         {2, 2, 2, 4},
         false,
         src,
         {0, 0, 4, 4},
         false,
         false,
         DDERR_INVALIDRECT},
    };
    for (const Case& c : cases) {
        SurfaceDesc held;
        if (c.lockDest) {
            ASSERT_EQ(dst->Lock(nullptr, &held, 0, nullptr), DD_OK);
        }
        if (c.lockSource) {
            ASSERT_EQ(c.source->Lock(nullptr, &held, 0, nullptr), DD_OK);
        }
        EXPECT_EQ(dst->Blt(&c.dest, c.source, &c.source_rect, DDBLT_WAIT, nullptr), c.expected)
            << c.what;
        // Undone before the marker is read, as PixelAt takes a lock itself.
        if (c.lockDest)
            dst->Unlock(nullptr);
        if (c.lockSource)
            c.source->Unlock(nullptr);
        // A refused Blt leaves the destination alone.
        if (c.expected != DD_OK) {
            EXPECT_EQ(PixelAt(dst, 0, 0), 0x123456u) << c.what;
        }
    }
    other->Release();
    src->Release();
    dst->Release();
}

// Fixes the exact rounding of the nearest stretch by repeating its fixed-point arithmetic, with
// cases that grow, shrink and do one of each.
TEST_F(SurfaceTest, StretchTakesTheNearestPixelIn1616Steps) {
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = {{4, 3, 8, 6}, {5, 4, 3, 2}, {3, 7, 5, 9}, {7, 1, 3, 1}};
    for (const Case& c : cases) {
        Surface* src = Offscreen(c.sw, c.sh);
        Surface* dst = Offscreen(c.dw, c.dh);
        // The value names its own position, and the added 1 keeps source pixel (0, 0) apart from
        // the zeros of a new surface.
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x)
                SetPixel(src, x, y, static_cast<uint32_t>(y * 256 + x + 1));
        ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        // The step is rounded down once and then multiplied. From 5 to 3 columns it is 327680 / 3
        // = 109226, so destination columns 0, 1 and 2 take source columns 0, 1 and 3.
        int64_t xstep = (int64_t{c.sw} << 16) / c.dw, ystep = (int64_t{c.sh} << 16) / c.dh;
        for (int y = 0; y < c.dh; ++y) {
            for (int x = 0; x < c.dw; ++x) {
                uint32_t sx = static_cast<uint32_t>((x * xstep) >> 16);
                uint32_t sy = static_cast<uint32_t>((y * ystep) >> 16);
                ASSERT_EQ(PixelAt(dst, x, y), sy * 256 + sx + 1)
                    << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh << " at " << x << ","
                    << y;
            }
        }
        src->Release();
        dst->Release();
    }
}

// The arithmetic stretch mixes the 2 x 2 pixels around each destination pixel's
// centre, every byte on its own; a key or a plain Blt keeps the nearest pixel.
TEST_F(SurfaceTest, ArithmeticStretchFiltersEachByte) {
    Surface* src = Offscreen(2, 2);
    // Both rows are the same and the height does not change, so only mixing between columns can
    // show.
    SetPixel(src, 0, 0, 0x00000000);
    SetPixel(src, 1, 0, 0x00FF40FF);
    SetPixel(src, 0, 1, 0x00000000);
    SetPixel(src, 1, 1, 0x00FF40FF);
    Surface* dst = Offscreen(3, 2);
    BltFx fx;
    fx.ddfx = DDBLTFX_ARITHSTRETCHY;
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT | DDBLT_DDFX, &fx), DD_OK);
    // Centres at source 0 (held at the edge), 0.5 and 1 (held at the edge).
    const uint32_t filtered[] = {0x00000000, 0x00802080, 0x00FF40FF};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(dst, x, y), filtered[x]) << x << "," << y;
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // The nearest stretch has a step of 131072 / 3 = 43690, still below one whole pixel at x = 1,
    // so it shows source column 0.
    EXPECT_EQ(PixelAt(dst, 1, 0), 0x00000000u);
    src->Release();
    dst->Release();
}

// A stretch, filtered or nearest, into a destination that still holds the last one redoes only
// the pixels whose source changed: after any sequence of changes the destination
// must hold what one stretch of the source into a fresh surface gives.
TEST_F(SurfaceTest, RepeatedStretchesEqualAFreshOne) {
    struct Change {
        const char* what;
        int x, y;           // the source pixel changed (x < 0: none)
        bool writeBetween;  // the destination written by something else first
    };
    // The changes add up on one destination. The last row is the hardest: the source is as it was,
    // so comparing sources finds nothing to redo, and only noticing the foreign write repairs the
    // picture.
    const Change changes[] = {
        {"nothing changed", -1, 0, false},   {"a middle pixel", 4, 3, false},
        {"the first corner", 0, 0, false},   {"the last corner", 9, 7, false},
        {"a pixel and a write", 6, 2, true}, {"only a write", -1, 0, true},
    };
    // Read through a copy: a lock of the destination itself would count as a write.
    auto pixels = [this](Surface* from, int w, int h) {
        // A copy of the same size leaves the inspected surface unlocked, so looking at it does not
        // make the next stretch start over.
        Surface* s = Offscreen(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
        EXPECT_EQ(s->Blt(nullptr, from, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        std::vector<uint32_t> all;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                all.push_back(PixelAt(s, x, y));
        s->Release();
        return all;
    };
    for (const uint32_t how : {DDBLT_WAIT | DDBLT_DDFX, DDBLT_WAIT}) {
        BltFx fx;
        fx.ddfx = DDBLTFX_ARITHSTRETCHY;
        const char* kind = how & DDBLT_DDFX ? "filtered: " : "nearest: ";
        Surface* src = Offscreen(10, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                SetPixel(src, x, y,
                         static_cast<uint32_t>(x * 25) << 16 | static_cast<uint32_t>(y * 30));
        Surface* kept = Offscreen(23, 17);
        // 10 x 8 goes into 21 x 14, factors of 2.1 and 1.75. The border outside stays zero and is
        // compared too, so a write past the rectangle shows.
        Rect into{1, 2, 22, 16};
        ASSERT_EQ(kept->Blt(&into, src, nullptr, how, &fx), DD_OK);
        // Each change takes a lower value, 0xEFDFCF first, so a changed pixel differs from what it
        // held before.
        uint32_t value = 0x00FFFFFF;
        for (const Change& c : changes) {
            if (c.x >= 0)
                SetPixel(src, c.x, c.y, value -= 0x00102030);
            // (11, 9) lies inside the target rectangle. If the stretch trusted its memory after
            // this write, the pixel would keep 0x123456.
            if (c.writeBetween)
                SetPixel(kept, 11, 9, 0x00123456);
            ASSERT_EQ(kept->Blt(&into, src, nullptr, how, &fx), DD_OK);
            Surface* fresh = Offscreen(23, 17);
            ASSERT_EQ(fresh->Blt(&into, src, nullptr, how, &fx), DD_OK);
            EXPECT_EQ(pixels(kept, 23, 17), pixels(fresh, 23, 17)) << kind << c.what;
            fresh->Release();
        }
        src->Release();
        kept->Release();
    }
}

// The filter's steps are kept by the destination from one stretch to the next:
// stretches of other sizes into it, each way, must still give what a fresh
// destination gets.
TEST_F(SurfaceTest, FilteredStretchesOfOtherSizesEqualFreshOnes) {
    // Neighbouring rows change the target alone, then the source width alone, then both. The last
    // row repeats the first, so steps left from the sizes in between must not be taken for its
    // own.
    const struct {
        int sw, sh;
        Rect into;
    } stretches[] = {{10, 8, {1, 2, 22, 16}},
                     {10, 8, {0, 0, 13, 11}},
                     {7, 8, {0, 0, 13, 11}},
                     {7, 5, {2, 1, 23, 17}},
                     {10, 8, {1, 2, 22, 16}}};
    BltFx fx;
    fx.ddfx = DDBLTFX_ARITHSTRETCHY;
    // One destination for the whole list, as the kept steps belong to it; the source is made anew
    // for each size.
    Surface* kept = Offscreen(23, 17);
    for (const auto& stretch : stretches) {
        Surface* src =
            Offscreen(static_cast<uint32_t>(stretch.sw), static_cast<uint32_t>(stretch.sh));
        for (int y = 0; y < stretch.sh; ++y)
            for (int x = 0; x < stretch.sw; ++x)
                SetPixel(src, x, y,
                         static_cast<uint32_t>(x * 37) << 16 | static_cast<uint32_t>(y * 29));
        Rect into = stretch.into;
        ASSERT_EQ(kept->Blt(&into, src, nullptr, DDBLT_WAIT | DDBLT_DDFX, &fx), DD_OK);
        Surface* fresh = Offscreen(23, 17);
        ASSERT_EQ(fresh->Blt(&into, src, nullptr, DDBLT_WAIT | DDBLT_DDFX, &fx), DD_OK);
        // Compares inside the target only: outside it kept still holds earlier stretches, while
        // fresh is zero.
        for (int y = into.top; y < into.bottom; ++y)
            for (int x = into.left; x < into.right; ++x)
                ASSERT_EQ(PixelAt(kept, x, y), PixelAt(fresh, x, y))
                    << stretch.sw << "x" << stretch.sh << " into " << into.right - into.left << "x"
                    << into.bottom - into.top << " at " << x << "," << y;
        fresh->Release();
        src->Release();
    }
    kept->Release();
}

// A blit told which source part changed redoes only what shows or mixes it, with
// the mapping of the whole blit: the destination then holds what a whole blit into
// a fresh surface gives, and a whole blit after it (comparing with what it last
// stretched) still does, also where a pixel changed back.
TEST_F(SurfaceTest, ABlitOfAChangedPartEqualsAWholeOne) {
    // Blocks inside and at the edges of the 10 x 8 source. At an edge the filter has no neighbour
    // to mix with, and the last two parts overlap, so some pixels change twice.
    const struct {
        const char* what;
        Rect part;  // source pixels changed, and stated
    } parts[] = {{"a middle block", {3, 2, 6, 5}},
                 {"the first corner", {0, 0, 1, 1}},
                 {"the last column", {9, 0, 10, 8}},
                 {"the last corner", {8, 6, 10, 8}}};
    auto pixels = [this](Surface* from, int w, int h) {
        Surface* s = Offscreen(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
        EXPECT_EQ(s->Blt(nullptr, from, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        std::vector<uint32_t> all;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                all.push_back(PixelAt(s, x, y));
        s->Release();
        return all;
    };
    // Three paths: a filtered stretch to 13 x 10, a nearest one to exactly double size, and a
    // plain copy.
    const struct {
        const char* kind;
        uint32_t how;
        Rect into;
    } blits[] = {{"filtered", DDBLT_WAIT | DDBLT_DDFX, {1, 2, 14, 12}},
                 {"nearest", DDBLT_WAIT, {1, 2, 21, 18}},
                 {"same size", DDBLT_WAIT, {3, 1, 13, 9}}};
    for (const auto& blit : blits) {
        BltFx fx;
        fx.ddfx = DDBLTFX_ARITHSTRETCHY;
        Surface* src = Offscreen(10, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                SetPixel(src, x, y,
                         static_cast<uint32_t>(x * 25) << 16 | static_cast<uint32_t>(y * 30));
        Surface* kept = Offscreen(23, 19);
        // BltChanged redoes just a part, so the destination must already show the rest from a
        // whole blit.
        ASSERT_EQ(kept->Blt(&blit.into, src, nullptr, blit.how, &fx), DD_OK);
        // Captures the surfaces by reference, so each call compares the current state of kept with
        // a new whole blit of the current source.
        auto expectFresh = [&](const std::string& after) {
            Surface* fresh = Offscreen(23, 19);
            ASSERT_EQ(fresh->Blt(&blit.into, src, nullptr, blit.how, &fx), DD_OK);
            EXPECT_EQ(pixels(kept, 23, 19), pixels(fresh, 23, 19)) << blit.kind << ": " << after;
            fresh->Release();
        };
        uint32_t value = 0x00FFFFFF;
        for (const auto& p : parts) {
            for (int y = p.part.top; y < p.part.bottom; ++y)
                for (int x = p.part.left; x < p.part.right; ++x)
                    SetPixel(src, x, y, value -= 0x00050A0F);
            // The part is given in source pixels, while the target stays that of the whole blit. A
            // filtered pixel mixes its neighbours, so the area redone reaches beyond the changed
            // pixels' own place.
            ASSERT_EQ(kept->BltChanged(&blit.into, src, nullptr, blit.how, &fx, p.part), DD_OK);
            expectFresh(p.what);
        }
        // A pixel back as it first was, shown by a whole blit.
        SetPixel(src, 9, 7, static_cast<uint32_t>(9 * 25) << 16 | static_cast<uint32_t>(7 * 30));
        ASSERT_EQ(kept->Blt(&blit.into, src, nullptr, blit.how, &fx), DD_OK);
        expectFresh("a whole blit after the parts");
        src->Release();
        kept->Release();
    }
}

// A pixel matches the key when they agree in the bits covered by the three masks; spare bits are
// left out of the comparison. For 555, 0xFC1F without its top bit is 0x7C1F and counts as the key.
TEST_F(SurfaceTest, SourceKeyComparesOnlyTheColourBits) {
    struct Case {
        uint32_t bits;
        PixelFormat format;
        uint32_t key, pixel;
        bool skipped;
    };
    const Case cases[] = {
        {32, Rgb(32, 0xFF0000, 0xFF00, 0xFF), 0x00FF00FF, 0x00FF00FF, true},
        {32, Rgb(32, 0xFF0000, 0xFF00, 0xFF), 0x00FF00FF, 0xAAFF00FF, true},  // top byte ignored
        {32, Rgb(32, 0xFF0000, 0xFF00, 0xFF), 0x00FF00FF, 0x00FF00FE, false},
        {16, Rgb(16, 0xF800, 0x07E0, 0x001F), 0xF81F, 0xF81F, true},
        {16, Rgb(16, 0x7C00, 0x03E0, 0x001F), 0x7C1F, 0xFC1F, true},  // 555's spare bit ignored
        {16, Rgb(16, 0x7C00, 0x03E0, 0x001F), 0x7C1F, 0x7C1E, false},
    };
    for (const Case& c : cases) {
        Surface* src = Offscreen(2, 1, &c.format);
        Surface* dst = Offscreen(2, 1, &c.format);
        SetPixel(src, 0, 0, c.pixel);
        // The second pixel never matches a key, so it proves that the keyed Blt copies at all.
        SetPixel(src, 1, 0, 0x1234);
        // A background that differs from the pixels tested, so a skipped pixel can be told from a
        // copied one.
        Fill(dst, 0x0421);
        // Low and high ends are equal, so the key is a single colour.
        ColorKey key{c.key, c.key};
        ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DD_OK);
        EXPECT_EQ(PixelAt(dst, 0, 0), c.skipped ? 0x0421u : c.pixel) << std::hex << c.pixel;
        EXPECT_EQ(PixelAt(dst, 1, 0), 0x1234u);
        // Without the flag the key is not looked at.
        ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
        // The copy takes the pixel whole: bits that the key comparison ignores, such as the 0xAA
        // on top, arrive too.
        EXPECT_EQ(PixelAt(dst, 0, 0), c.pixel);
        src->Release();
        dst->Release();
    }
}

// Fills and per-pixel blits write exactly a pixel's bytes, low byte first: nothing
// of a wider value spills into the next pixel or into the row's padding.
TEST_F(SurfaceTest, PerPixelWritesKeepToThePixelsBytes) {
    struct Case {
        PixelFormat format;
        uint32_t bytes;
    };
    const Case cases[] = {
        {Rgb(16, 0xF800, 0x07E0, 0x001F), 2},
        {Rgb(24, 0xFF0000, 0xFF00, 0xFF), 3},
        {Rgb(32, 0xFF0000, 0xFF00, 0xFF), 4},
    };
    Testing::Faults faults;
    // Padding after the last pixel gives a write that is too wide somewhere visible to land.
    faults.padRows = true;
    Testing::SetFaults(faults);
    // Four different bytes: a 24-bit fill must store D4 C3 B2 and drop the A1.
    const uint32_t fill = 0xA1B2C3D4;
    for (const Case& c : cases) {
        // Gives 0xFFFF for 2 bytes and 0xFFFFFF for 3. Four bytes are handled apart because
        // shifting a 32-bit value by 32 is undefined.
        const uint32_t mask = c.bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * c.bytes)) - 1;
        Surface* src = Offscreen(2, 1, &c.format);
        Surface* dst = Offscreen(4, 1, &c.format);
        SetPixel(src, 0, 0, 0x00010203 & mask);
        SetPixel(src, 1, 0, 0x00151617 & mask);  // the key
        ColorKey key{0x00151617 & mask, 0x00151617 & mask};
        ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        Fill(dst, fill);
        // Keyed, then stretched: both go pixel by pixel.
        Rect left{0, 0, 2, 1};
        ASSERT_EQ(dst->Blt(&left, src, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DD_OK);
        Rect right{2, 0, 4, 1};
        Rect first{0, 0, 1, 1};
        // One source pixel stretched over two. The key is still set on src but not asked for here.
        ASSERT_EQ(dst->Blt(&right, src, &first, DDBLT_WAIT, nullptr), DD_OK);

        SurfaceDesc d;
        ASSERT_EQ(dst->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        const auto* row = static_cast<const uint8_t*>(d.surface);
        // Copied, skipped by the key and so still the fill, then twice the stretched pixel.
        const uint32_t expected[4] = {0x00010203 & mask, fill & mask, 0x00010203 & mask,
                                      0x00010203 & mask};
        for (uint32_t x = 0; x < 4; ++x)
            for (uint32_t i = 0; i < c.bytes; ++i)
                EXPECT_EQ(row[x * c.bytes + i], static_cast<uint8_t>(expected[x] >> (8 * i)))
                    << c.bytes << " bytes, pixel " << x << " byte " << i;
        // The row was zero when created, so any other value here spilled from the last pixel.
        for (uint32_t i = 4 * c.bytes; i < static_cast<uint32_t>(d.pitch); ++i)
            EXPECT_EQ(row[i], 0) << c.bytes << " bytes, padding byte " << i;
        dst->Unlock(nullptr);
        src->Release();
        dst->Release();
    }
}

// With a clipper attached, a destination reaching outside is cut to the window's client area. The
// offset and the client size make that area {10, 5, 50, 35} on the surface.
TEST_F(SurfaceTest, AClipperCutsTheDestinationToTheClientRectangle) {
    MakeWindow(Win::WindowKind::Framed, 40, 30);
    Testing::Desktop desktop;
    desktop.clientOriginX = 10;
    desktop.clientOriginY = 5;
    Testing::SetDesktop(desktop);
    Surface* dst = Offscreen(100, 100);
    Surface* src = Offscreen(20, 20);
    Fill(src, 0xFF0000);
    Clipper* clipper = nullptr;
    ASSERT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, window_), DD_OK);
    ASSERT_EQ(dst->SetClipper(clipper), DD_OK);
    clipper->Release();  // the surface keeps its own count
    // Reaching past the window's corner: cut, not refused.
    Rect over{40, 25, 60, 45};
    ASSERT_EQ(dst->Blt(&over, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(PixelAt(dst, 49, 34), 0xFF0000u);  // the client's last pixel
    EXPECT_EQ(PixelAt(dst, 50, 34), 0u);
    EXPECT_EQ(PixelAt(dst, 49, 35), 0u);
    EXPECT_EQ(PixelAt(dst, 40, 25), 0xFF0000u);
    // Off the surface altogether is still cut, not refused.
    Rect off{-10, -10, 15, 15};
    EXPECT_EQ(dst->Blt(&off, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(PixelAt(dst, 9, 9), 0u);
    EXPECT_EQ(PixelAt(dst, 10, 5), 0xFF0000u);
    // Without the clipper the same rectangle is refused.
    ASSERT_EQ(dst->SetClipper(nullptr), DD_OK);
    EXPECT_EQ(dst->Blt(&off, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    src->Release();
    dst->Release();
}

// Source and destination overlap by two pixels. Copying left to right in place would give 1 1 1 1;
// the right result is 1 1 2 3.
TEST_F(SurfaceTest, ABltOntoItselfReadsTheOldPixels) {
    Surface* s = Offscreen(4, 1);
    for (int x = 0; x < 4; ++x)
        SetPixel(s, x, 0, static_cast<uint32_t>(x + 1));
    Rect from{0, 0, 3, 1}, to{1, 0, 4, 1};
    ASSERT_EQ(s->Blt(&to, s, &from, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(PixelAt(s, 1, 0), 1u);
    EXPECT_EQ(PixelAt(s, 2, 0), 2u);
    EXPECT_EQ(PixelAt(s, 3, 0), 3u);
    s->Release();
}

// Lending the pixels for text and locking them exclude each other, in both directions. The last
// case has red and blue swapped, a layout that the text target is refused for.
TEST_F(SurfaceTest, TheTextTargetIsLentOnlyWhileTheSurfaceIsFree) {
    struct Case {
        PixelFormat format;
        Result expected;
        Platform::PixelLayout layout;
    };
    const Case cases[] = {
        {Rgb(32, 0xFF0000, 0xFF00, 0xFF), DD_OK, Platform::PixelLayout::XRGB8888},
        {Rgb(16, 0xF800, 0x07E0, 0x001F), DD_OK, Platform::PixelLayout::RGB565},
        {Rgb(16, 0x7C00, 0x03E0, 0x001F), DD_OK, Platform::PixelLayout::RGB555},
        {Rgb(32, 0xFF, 0xFF00, 0xFF0000), DDERR_CANTCREATEDC, Platform::PixelLayout::XRGB8888},
    };
    for (const Case& c : cases) {
        Surface* s = Offscreen(5, 4, &c.format);
        Platform::TextTarget target;
        ASSERT_EQ(s->GetDC(&target), c.expected);
        if (c.expected == DD_OK) {
            EXPECT_EQ(target.layout, c.layout);
            EXPECT_EQ(target.width, 5);
            EXPECT_EQ(target.height, 4);
            SurfaceDesc d;
            EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACEBUSY);
            EXPECT_EQ(s->GetDC(&target), DDERR_DCALREADYCREATED);
            // The first byte of row 3 is the low byte of pixel (0, 3). Reading it back through a
            // lock shows that the target is the surface's own memory and not a copy.
            static_cast<uint8_t*>(target.bits)[target.pitch * 3] = 0x5A;
            EXPECT_EQ(s->ReleaseDC(), DD_OK);
            EXPECT_EQ(PixelAt(s, 0, 3) & 0xFF, 0x5Au);
        }
        // Nothing is lent now, either because it was returned above or because GetDC was refused.
        EXPECT_EQ(s->ReleaseDC(), DDERR_NODC);
        SurfaceDesc d;
        ASSERT_EQ(s->Lock(nullptr, &d, 0, nullptr), DD_OK);
        // The swapped layout gives this code too, so the lock is checked before the layout.
        EXPECT_EQ(s->GetDC(&target), DDERR_SURFACEBUSY);
        s->Unlock(nullptr);
        s->Release();
    }
}

// Faults can fail one creation by its number or any creation by its caps, and the counters include
// the calls that failed.
TEST_F(SurfaceTest, InjectedSurfaceAndLockFailuresAndCounts) {
    Testing::Faults faults;
    faults.failCreateSurfaceNth = 2;
    faults.failCreateSurfaceCode = DDERR_OUTOFVIDEOMEMORY;
    // Both bits have to be present for the refusal: the surface with DDSCAPS_3DDEVICE alone is
    // created further down.
    faults.failCreateSurfaceCaps = DDSCAPS_VIDEOMEMORY | DDSCAPS_3DDEVICE;
    faults.failCapsCode = DDERR_NO3D;
    Testing::SetFaults(faults);
    Testing::ResetCounters();
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = desc.height = 4;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN;
    Surface* first = nullptr;
    Surface* second = nullptr;
    Surface* third = nullptr;
    EXPECT_EQ(dd_->CreateSurface(desc, &first, nullptr), DD_OK);
    EXPECT_EQ(dd_->CreateSurface(desc, &second, nullptr), DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(dd_->CreateSurface(desc, &third, nullptr), DD_OK);
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
    Surface* d3 = nullptr;
    EXPECT_EQ(dd_->CreateSurface(desc, &d3, nullptr), DDERR_NO3D);
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    EXPECT_EQ(dd_->CreateSurface(desc, &d3, nullptr), DD_OK);

    // Clears the creation faults, so from here on just the locks fail.
    faults = {};
    faults.failLock = true;
    faults.failLockCode = DDERR_SURFACELOST;
    Testing::SetFaults(faults);
    SurfaceDesc d;
    EXPECT_EQ(first->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACELOST);
    // A failed lock holds nothing: blits still go.
    EXPECT_EQ(first->Blt(nullptr, third, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    Testing::Counters counts = Testing::GetCounters();
    // Three plain creations and two with 3D caps, two of the five refused. The failed lock is
    // counted as well.
    EXPECT_EQ(counts.createSurface, 5);
    EXPECT_EQ(counts.lock, 1);
    EXPECT_EQ(counts.blt, 1);
    d3->Release();
    third->Release();
    first->Release();
}

// Two threads create, fill, stretch and read surfaces through the same display object at once,
// without sharing a surface.
TEST_F(SurfaceTest, AnotherThreadWorksOnItsOwnSurfaces) {
    Surface* mine = Offscreen(64, 64);
    std::thread loader([this] {
        for (int i = 0; i < 200; ++i) {
            Surface* a = Offscreen(16, 16);
            Surface* b = Offscreen(32, 32);
            Fill(a, static_cast<uint32_t>(i));
            EXPECT_EQ(b->Blt(nullptr, a, nullptr, DDBLT_WAIT, nullptr), DD_OK);
            EXPECT_EQ(PixelAt(b, 31, 31), static_cast<uint32_t>(i));
            a->Release();
            b->Release();
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Starts at 0x10000, far from the loader's 0 to 199, so a pixel written to the wrong
        // surface would be noticed.
        Fill(mine, 0x10000u + static_cast<uint32_t>(i));
        EXPECT_EQ(PixelAt(mine, 63, 0), 0x10000u + static_cast<uint32_t>(i));
    }
    // The loader uses dd_ through this, so it has to finish before the test ends and TearDown
    // releases the object.
    loader.join();
    mine->Release();
}

}  // namespace
}  // namespace DisplayTest
