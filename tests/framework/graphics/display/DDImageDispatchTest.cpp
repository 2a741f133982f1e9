// Surface images as a whole: which loop family a draw on a locked surface ends up
// in for each layout and source storage, the draw mode that draws nothing, and the
// pixels an image keeps when its surface or lock is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/graphics/pixels/SurfaceLoops.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/DisplayTesting.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/framework/graphics/display/WrappedSurfaceFixture.h"

namespace Tamo {
namespace {

namespace Dd = Platform::Display;
namespace Loops = SurfaceLoops;
namespace Testing = Platform::Display::Testing;
namespace Window = Platform::Window;

// The family each layout must be drawn with. Run-table draws pick the spread form
// by the green mask alone (red and blue are the same width either way round); the
// volatile draw reads raw ARGB words, so its spread forms need the masks in RGB
// order.
enum class RunForm { Spread565, Spread555, Channels16, Word32 };
enum class VolatileForm { V565, V555, VOther16, V32Ordered, V32Generic };

struct Layout {
    const char* name;
    uint32_t bits, r, g, b;
    RunForm runs;
    VolatileForm volatileForm;
};

const Layout kLayouts[] = {
    {"XRGB", 32, 0xFF0000, 0xFF00, 0xFF, RunForm::Word32, VolatileForm::V32Ordered},
    {"XBGR", 32, 0xFF, 0xFF00, 0xFF0000, RunForm::Word32, VolatileForm::V32Generic},
    {"565", 16, 0xF800, 0x7E0, 0x1F, RunForm::Spread565, VolatileForm::V565},
    {"555", 16, 0x7C00, 0x3E0, 0x1F, RunForm::Spread555, VolatileForm::V555},
    {"444", 16, 0xF00, 0xF0, 0xF, RunForm::Channels16, VolatileForm::VOther16},
    {"BGR565", 16, 0x1F, 0x7E0, 0xF800, RunForm::Spread565, VolatileForm::VOther16},
};

bool Ordered(const Layout& l) {
    return l.b < l.g && l.g < l.r;
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t salt) {
    uint32_t h = x * 0x9E3779B1u ^ (y + salt) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0xC2B2AE3Du;
    h ^= h >> 13;
    return h;
}

// At most 256 distinct words, so the same picture exists as words and as a palette:
// transparent, opaque and partial alphas in runs, or only the first two kinds.
std::vector<uint32_t> Picture(int w, int h, bool partialAlpha, bool transparent) {
    uint32_t table[64];
    for (uint32_t k = 0; k < 64; ++k)
        table[k] = 0xFF000000u | (Hash(k, 1, 3) & 0xFFFFFF);
    std::vector<uint32_t> words(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t k = Hash(static_cast<uint32_t>(x / 3), static_cast<uint32_t>(y), 5) % 64;
            uint32_t word = table[k];
            int band = (x + y) % 7;
            if (transparent && band == 0)
                word = Hash(k, 2, 9) & 0xFFFFFF;  // alpha 0, colour left in
            else if (partialAlpha && band >= 4)
                word = (word & 0xFFFFFF) | ((40u + 50u * static_cast<uint32_t>(band - 4)) << 24);
            words[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = word;
        }
    return words;
}

enum class Case { Opaque, Keyed, AlphaWhite, GreyTint, ColourTint, AddWhite, AddTint, Volatile };

struct CaseRow {
    Case kind;
    const char* name;
    Color color;
    DrawMode mode;
};

const CaseRow kCases[] = {
    {Case::Opaque, "opaque", Color(255, 255, 255), DRAWMODE_NORMAL},
    {Case::Keyed, "keyed", Color(255, 255, 255), DRAWMODE_NORMAL},
    {Case::AlphaWhite, "alpha white", Color(255, 255, 255), DRAWMODE_NORMAL},
    {Case::GreyTint, "grey tint", Color(128, 128, 128, 200), DRAWMODE_NORMAL},
    {Case::ColourTint, "colour tint", Color(255, 128, 0, 200), DRAWMODE_NORMAL},
    {Case::AddWhite, "additive white", Color(255, 255, 255), DRAWMODE_ADDITIVE},
    {Case::AddTint, "additive tint", Color(30, 90, 200), DRAWMODE_ADDITIVE},
    {Case::Volatile, "volatile", Color(255, 255, 255), DRAWMODE_NORMAL},
};

constexpr int kSrcW = 17, kSrcH = 9;
constexpr int kDstW = 24, kDstH = 14;
const Rect kFrom(1, 1, 14, 7);
constexpr int kAtX = 5, kAtY = 3;

// A destination surface of any layout made straight on the display layer, and the
// same starting pixels in a plain buffer for the expected result.
class DispatchTest : public WrappedSurfaceFixture {
protected:
    DDImage* Wrap(const Layout& l, int w = kDstW, int h = kDstH) {
        return WrapLayout(l.bits, l.r, l.g, l.b, w, h);
    }

    // Rows of the locked surface, pitch removed.
    static std::vector<uint8_t> Bytes(DDImage* image) {
        std::vector<uint8_t> out;
        EXPECT_TRUE(image->LockPixels());
        const LockedSurfaceDesc& d = image->lockedDesc;
        const size_t row = static_cast<size_t>(d.width) * static_cast<size_t>(d.bitsPerPixel / 8);
        for (int y = 0; y < d.height; ++y)
            out.insert(out.end(), d.pixels + y * d.pitch, d.pixels + y * d.pitch + row);
        image->UnlockPixels();
        return out;
    }
    static void Fill(DDImage* image, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(image->LockPixels());
        const LockedSurfaceDesc& d = image->lockedDesc;
        const size_t row = static_cast<size_t>(d.width) * static_cast<size_t>(d.bitsPerPixel / 8);
        for (int y = 0; y < d.height; ++y)
            std::memcpy(d.pixels + y * d.pitch, bytes.data() + static_cast<size_t>(y) * row, row);
        image->UnlockPixels();
    }

    Loops::Target TargetFor(const Layout& l, std::vector<uint8_t>& buffer) const {
        const int pitch = kDstW * static_cast<int>(l.bits / 8);
        return Loops::MakeTarget(buffer.data(), pitch, static_cast<int>(l.bits), l.r, l.g, l.b,
                                 display.pixelFormat, Ordered(l));
    }

    // What the draw must leave: the family the layout calls for, run directly on
    // the plain buffer with the words form of the picture.
    std::vector<uint8_t> Expected(const Layout& l, const CaseRow& c, MemoryImage& words,
                                  std::vector<uint8_t> buffer) {
        const Loops::Target t = TargetFor(l, buffer);
        const DisplayPixelFormat& f = display.pixelFormat;
        const Loops::Tint k = Loops::MakeTint(c.color);
        const uint32_t m[3] = {l.r, l.g, l.b};
        const bool is16 = l.bits == 16;
        auto runs = [&](const auto& form, const uint8_t* table) {
            Loops::RunLoop<false>(t, Loops::WordsOf{words.NativePremultipliedCopy(f)}, table, kSrcW,
                                  kAtX, kAtY, kFrom, form);
        };
        auto normalRuns = [&](const auto& form) { runs(form, words.AlphaRunTable()); };
        auto addRuns = [&](const auto& form) { runs(form, words.AdditiveRunTable(f)); };
        switch (c.kind) {
            case Case::Opaque:
            case Case::Keyed: {
                Loops::WordsOf src{words.NativePremultipliedCopy(f)};
                const bool keyed = c.kind == Case::Keyed;
                if (is16 && keyed)
                    Loops::OpaqueLoop<uint16_t, true>(t, src, kSrcW, kAtX, kAtY, kFrom);
                else if (is16)
                    Loops::OpaqueLoop<uint16_t, false>(t, src, kSrcW, kAtX, kAtY, kFrom);
                else if (keyed)
                    Loops::OpaqueLoop<uint32_t, true>(t, src, kSrcW, kAtX, kAtY, kFrom);
                else
                    Loops::OpaqueLoop<uint32_t, false>(t, src, kSrcW, kAtX, kAtY, kFrom);
                break;
            }
            case Case::AlphaWhite:
                if (l.runs == RunForm::Spread565)
                    normalRuns(Loops::WhiteBlend565{});
                else if (l.runs == RunForm::Spread555)
                    normalRuns(Loops::WhiteBlend555{});
                else if (l.runs == RunForm::Channels16)
                    normalRuns(Loops::WhiteBlendOther16{{}, {m[0], m[1], m[2]}});
                else
                    normalRuns(Loops::WhiteBlend32{});
                break;
            case Case::GreyTint:
                if (l.runs == RunForm::Spread565)
                    normalRuns(Loops::TintGrey565{{k.a}, k.t[0] >> 3});
                else if (l.runs == RunForm::Spread555)
                    normalRuns(Loops::TintGrey555{{k.a}, k.t[0] >> 3});
                else if (l.runs == RunForm::Channels16)
                    normalRuns(Loops::TintChannels<uint16_t>{
                        {k.a}, {m[0], m[1], m[2]}, {k.t[0], k.t[1], k.t[2]}});
                else
                    normalRuns(Loops::TintGrey32{{k.a}, k.t[0]});
                break;
            case Case::ColourTint:
                if (is16)
                    normalRuns(Loops::TintChannels<uint16_t>{
                        {k.a}, {m[0], m[1], m[2]}, {k.t[0], k.t[1], k.t[2]}});
                else
                    normalRuns(Loops::TintChannels<uint32_t>{
                        {k.a}, {m[0], m[1], m[2]}, {k.t[0], k.t[1], k.t[2]}});
                break;
            case Case::AddWhite:
            case Case::AddTint: {
                const bool white = c.kind == Case::AddWhite;
                const uint32_t tc[3] = {k.t[0], k.t[1], k.t[2]};
                if (is16 && white)
                    addRuns(Loops::AddChannels<uint16_t, true>{{t.ch[0], t.ch[1], t.ch[2]},
                                                               {tc[0], tc[1], tc[2]}});
                else if (is16)
                    addRuns(Loops::AddChannels<uint16_t, false>{{t.ch[0], t.ch[1], t.ch[2]},
                                                                {tc[0], tc[1], tc[2]}});
                else if (white)
                    addRuns(Loops::AddChannels<uint32_t, true>{{t.ch[0], t.ch[1], t.ch[2]},
                                                               {tc[0], tc[1], tc[2]}});
                else
                    addRuns(Loops::AddChannels<uint32_t, false>{{t.ch[0], t.ch[1], t.ch[2]},
                                                                {tc[0], tc[1], tc[2]}});
                break;
            }
            case Case::Volatile: {
                Loops::WordsOf raw{words.PixelData()};
                auto run = [&](const auto& form) {
                    Loops::VolatileLoop(t, raw, kSrcW, kAtX, kAtY, kFrom, form);
                };
                switch (l.volatileForm) {
                    case VolatileForm::V565:
                        run(Loops::Volatile565{});
                        break;
                    case VolatileForm::V555:
                        run(Loops::Volatile555{});
                        break;
                    case VolatileForm::VOther16:
                        run(Loops::VolatileOther16{{m[0], m[1], m[2]}});
                        break;
                    case VolatileForm::V32Ordered:
                        run(Loops::Volatile32Ordered{});
                        break;
                    case VolatileForm::V32Generic:
                        run(Loops::Volatile32Generic{{m[0], m[1], m[2]}});
                        break;
                }
                break;
            }
        }
        return buffer;
    }
};

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(rng());
    return bytes;
}

// Every layout, case and source storage: the surface ends up exactly as the family
// the layout calls for leaves it. A wrong family shows as differing pixels (the
// spread forms round differently from the channel forms, and a swapped layout
// moves channels), a wrong storage as a scrambled picture.
TEST_F(DispatchTest, EachLayoutAndStorageDrawsWithItsFamily) {
    for (const Layout& l : kLayouts) {
        for (const CaseRow& c : kCases) {
            for (bool paletteSource : {false, true}) {
                SCOPED_TRACE(std::string(l.name) + " " + c.name +
                             (paletteSource ? " palette" : " words"));
                const bool partial = c.kind != Case::Opaque && c.kind != Case::Keyed;
                const bool transparent = c.kind != Case::Opaque;
                const std::vector<uint32_t> picture = Picture(kSrcW, kSrcH, partial, transparent);
                MemoryImage words(nullptr);
                words.CopyPixelsIn(picture.data(), kSrcW, kSrcH, true);
                MemoryImage source(nullptr);
                source.CopyPixelsIn(picture.data(), kSrcW, kSrcH, true);
                if (paletteSource) {
                    ASSERT_TRUE(source.ConvertToPalette());
                }
                ASSERT_EQ(source.HasPalette(), paletteSource);
                ASSERT_EQ(source.hasAlpha, partial);
                if (c.kind == Case::Volatile) {
                    source.SetVolatileFlag(true);
                    words.SetVolatileFlag(true);
                }

                DDImage* dest = Wrap(l);
                ASSERT_NE(dest, nullptr);
                const size_t bytes = static_cast<size_t>(kDstW) * kDstH * (l.bits / 8);
                const std::vector<uint8_t> start = RandomBytes(bytes, 11);
                Fill(dest, start);
                const std::vector<uint8_t> expected = Expected(l, c, words, start);
                ASSERT_NE(expected, start);  // the case draws something

                dest->DrawImage(&source, kAtX, kAtY, kFrom, c.color, c.mode);
                EXPECT_EQ(Bytes(dest), expected);
                EXPECT_EQ(dest->LockCount(), 0);
                // Opaque words in the layout they are kept in are read as they stand:
                // the picture is not kept a second time.
                if (c.kind == Case::Opaque && !paletteSource) {
                    EXPECT_EQ(source.HasNativeCopy(), std::string(l.name) != "XRGB");
                }
            }
        }
    }
}

// Flags forced opaque over pixels that are not: the draw still reads the
// premultiplied words, not the pixels as they stand.
TEST_F(DispatchTest, APictureForcedOpaqueDrawsItsPremultipliedWords) {
    const Layout& l = kLayouts[0];
    ASSERT_STREQ(l.name, "XRGB");
    const std::vector<uint32_t> picture = Picture(kSrcW, kSrcH, true, false);
    MemoryImage words(nullptr);
    words.CopyPixelsIn(picture.data(), kSrcW, kSrcH, true);
    MemoryImage source(nullptr);
    source.CopyPixelsIn(picture.data(), kSrcW, kSrcH, true);
    source.ForceImageMode(false, false);
    DDImage* dest = Wrap(l);
    ASSERT_NE(dest, nullptr);
    const std::vector<uint8_t> start =
        RandomBytes(static_cast<size_t>(kDstW) * kDstH * (l.bits / 8), 11);
    Fill(dest, start);
    const std::vector<uint8_t> expected = Expected(l, kCases[0], words, start);

    dest->DrawImage(&source, kAtX, kAtY, kFrom, kCases[0].color, kCases[0].mode);
    EXPECT_EQ(Bytes(dest), expected);
    EXPECT_TRUE(source.HasNativeCopy());
}

// The fast families of the 16-bit layouts are told apart from the channel form: on
// these pixels the two differ, so the table above would catch a wrong pick.
TEST_F(DispatchTest, SpreadAndChannelFormsDifferOnTheTestPicture) {
    for (const Layout& l : {kLayouts[2], kLayouts[3]}) {
        SCOPED_TRACE(l.name);
        const std::vector<uint32_t> picture = Picture(kSrcW, kSrcH, true, true);
        MemoryImage words(nullptr);
        words.CopyPixelsIn(picture.data(), kSrcW, kSrcH, true);
        Wrap(l);
        const std::vector<uint8_t> start = RandomBytes(static_cast<size_t>(kDstW) * kDstH * 2, 11);
        std::vector<uint8_t> spread = start, channels = start;
        const uint32_t* native = words.NativePremultipliedCopy(display.pixelFormat);
        const Loops::Target ts = TargetFor(l, spread), tc = TargetFor(l, channels);
        if (l.runs == RunForm::Spread565)
            Loops::RunLoop<false>(ts, Loops::WordsOf{native}, words.AlphaRunTable(), kSrcW, kAtX,
                                  kAtY, kFrom, Loops::WhiteBlend565{});
        else
            Loops::RunLoop<false>(ts, Loops::WordsOf{native}, words.AlphaRunTable(), kSrcW, kAtX,
                                  kAtY, kFrom, Loops::WhiteBlend555{});
        Loops::RunLoop<false>(tc, Loops::WordsOf{native}, words.AlphaRunTable(), kSrcW, kAtX, kAtY,
                              kFrom, Loops::WhiteBlendOther16{{}, {l.r, l.g, l.b}});
        EXPECT_NE(spread, channels);
    }
}

// The byte-wise saturating add of white additive draws on 32-bit layouts against
// the table form it stands for, on every pair of byte values and on random words.
TEST_F(DispatchTest, ByteAddMatchesTheAddTables) {
    for (const Layout& l : {kLayouts[0], kLayouts[1]}) {
        SCOPED_TRACE(l.name);
        Wrap(l);
        std::vector<uint8_t> none(4);
        const Loops::Target t = TargetFor(l, none);
        ASSERT_TRUE(Loops::HasByteChannels(t));
        const Loops::AddBytes32 bytes;
        const Loops::AddChannels<uint32_t, true> tables{{t.ch[0], t.ch[1], t.ch[2]},
                                                        {255, 255, 255}};
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t b = 0; b < 256; ++b) {
                const uint32_t s = a * 0x010101u ^ 0x00A500u, d = b * 0x010101u | 0xFF000000u;
                ASSERT_EQ(bytes.Blend(d, s), tables.Blend(d, s)) << a << " " << b;
            }
        std::mt19937 rng(2);
        for (int i = 0; i < 100000; ++i) {
            const uint32_t s = rng(), d = rng();
            ASSERT_EQ(bytes.Blend(d, s), tables.Blend(d, s)) << std::hex << s << " " << d;
        }
    }
    // Layouts without whole-byte channels keep the table form.
    Wrap(kLayouts[2]);
    std::vector<uint8_t> none(4);
    EXPECT_FALSE(Loops::HasByteChannels(TargetFor(kLayouts[2], none)));
}

// The white stretch's short cut for opaque pixels against its general form, on every
// layout: random words, every alpha.
TEST_F(DispatchTest, OpaqueStretchShortCutMatchesTheGeneralForm) {
    std::mt19937 rng(4);
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        for (int i = 0; i < 100000; ++i) {
            uint32_t s = rng(), d = rng() & (l.r | l.g | l.b);
            if (i % 2 == 0)
                s |= 0xFF000000u;
            if (l.bits == 16) {
                const Loops::StretchWhite<uint16_t, true> quick{{l.r, l.g, l.b}};
                const Loops::StretchWhite<uint16_t> general{{l.r, l.g, l.b}};
                ASSERT_EQ(quick.Apply(d, s), general.Apply(d, s)) << std::hex << s << " " << d;
            } else {
                const Loops::StretchWhite<uint32_t, true> quick{{l.r, l.g, l.b}};
                const Loops::StretchWhite<uint32_t> general{{l.r, l.g, l.b}};
                ASSERT_EQ(quick.Apply(d, s), general.Apply(d, s)) << std::hex << s << " " << d;
            }
        }
    }
}

// Opaque fills store whole registers of pixels and finish the row one by one:
// every width and start from a single pixel to a few registers lands exactly in its
// rectangle, with the value the layout gives the colour.
TEST_F(DispatchTest, OpaqueFillsCoverTheirRowsExactly) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        DDImage* image = Wrap(l, 48, 3);
        const size_t bpp = l.bits / 8;
        image->FillRect(Rect(0, 0, 1, 1), Color(10, 200, 90), DRAWMODE_NORMAL);
        const std::vector<uint8_t> one = Bytes(image);
        const std::vector<uint8_t> value(one.begin(), one.begin() + static_cast<ptrdiff_t>(bpp));
        for (int x0 = 0; x0 < 4; ++x0)
            for (int width = 1; width <= 44; ++width) {
                const std::vector<uint8_t> start = RandomBytes(48 * 3 * bpp, 9);
                Fill(image, start);
                image->FillRect(Rect(x0, 1, width, 1), Color(10, 200, 90), DRAWMODE_NORMAL);
                const std::vector<uint8_t> got = Bytes(image);
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 48; ++x) {
                        const size_t at =
                            (static_cast<size_t>(y) * 48 + static_cast<size_t>(x)) * bpp;
                        const bool inside = y == 1 && x >= x0 && x < x0 + width;
                        const uint8_t* want = inside ? value.data() : start.data() + at;
                        ASSERT_EQ(std::memcmp(got.data() + at, want, bpp), 0)
                            << x0 << " " << width << " at " << x << "," << y;
                    }
            }
    }
}

// A source that has its own surface is blitted surface to surface with its colour
// key: the destination shows the source's surface pixels where it is opaque.
TEST_F(DispatchTest, ASurfaceSourceIsBlittedWithItsKey) {
    for (const Layout& l : {kLayouts[0], kLayouts[2]}) {
        SCOPED_TRACE(l.name);
        DDImage* source = Wrap(l);
        DDImage* dest = Wrap(l);
        const size_t bpp = l.bits / 8;
        std::vector<uint8_t> picture = RandomBytes(static_cast<size_t>(kDstW) * kDstH * bpp, 5);
        // Every seventh pixel holds the key, 0.
        for (size_t i = 0; i < picture.size() / bpp; i += 7)
            std::memset(picture.data() + i * bpp, 0, bpp);
        Fill(source, picture);
        Dd::ColorKey key{0, 0};
        ASSERT_EQ(source->CurrentSurface()->SetColorKey(Dd::DDCKEY_SRCBLT, &key), Dd::DD_OK);
        source->hasTransparency = true;
        const std::vector<uint8_t> start = RandomBytes(picture.size(), 6);
        Fill(dest, start);
        const int before = Testing::GetCounters().blt;

        dest->DrawImage(source, kAtX, kAtY, kFrom, Color(255, 255, 255), DRAWMODE_NORMAL);
        EXPECT_EQ(Testing::GetCounters().blt, before + 1);
        const std::vector<uint8_t> got = Bytes(dest);
        for (int y = 0; y < kDstH; ++y)
            for (int x = 0; x < kDstW; ++x) {
                const int sx = x - kAtX + kFrom.x, sy = y - kAtY + kFrom.y;
                const bool inside =
                    x >= kAtX && x < kAtX + kFrom.width && y >= kAtY && y < kAtY + kFrom.height;
                const size_t at = (static_cast<size_t>(y) * kDstW + x) * bpp;
                const size_t from = (static_cast<size_t>(sy) * kDstW + sx) * bpp;
                const bool opaque =
                    inside && !std::all_of(picture.begin() + static_cast<ptrdiff_t>(from),
                                           picture.begin() + static_cast<ptrdiff_t>(from + bpp),
                                           [](uint8_t b) { return b == 0; });
                const uint8_t* want = opaque ? picture.data() + from : start.data() + at;
                ASSERT_EQ(std::memcmp(got.data() + at, want, bpp), 0) << x << "," << y;
            }
    }
}

// ---------------------------------------------------------------------------------
// Images on a set-up display: surfaces made from their pixels, and the pixels kept
// whenever the surface or its lock is refused.

Window::LRESULT Procedure(Window::WindowHandle window, uint32_t message, Window::WPARAM wparam,
                          Window::LPARAM lparam) {
    return Window::DefaultProcessing(window, message, wparam, lparam);
}

class DisplayImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::Reset();
        ASSERT_TRUE(Window::Initialize(Window::Backend::Headless));
        Window::WindowDesc desc;
        desc.kind = Window::WindowKind::Framed;
        desc.title = "images";
        desc.width = 802;
        desc.height = 631;
        desc.procedure = Procedure;
        window = Window::CreateWindow(desc);
        Window::ShowWindow(window, Window::SW_SHOWNORMAL);
        display = std::make_unique<DDInterface>();
        ASSERT_EQ(display->InitDisplay(window, true), RESULT_OK) << display->errorText;
    }
    void TearDown() override {
        images.clear();
        if (display)
            display->ReleaseAll();
        display.reset();
        Testing::Reset();
        Window::Shutdown();
    }

    // An opaque picture in memory, no surface yet.
    DDImage* Opaque(int w, int h, uint32_t salt) {
        std::vector<uint32_t> words(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = 0xFF000000u | (Hash(static_cast<uint32_t>(i), 0, salt) & 0xFFFFFF);
        images.push_back(std::make_unique<DDImage>(display.get()));
        images.back()->CopyPixelsIn(words.data(), w, h, true);
        return images.back().get();
    }
    static std::vector<uint32_t> Pixels(DDImage* image) {
        const uint32_t* words = image->PixelData();
        if (!words)
            return {};
        return std::vector<uint32_t>(words, words + image->Width() * image->Height());
    }
    static void SetFaults(void (*set)(Testing::Faults&)) {
        Testing::Faults faults;
        set(faults);
        Testing::SetFaults(faults);
    }

    Window::WindowHandle window = 0;
    std::unique_ptr<DDInterface> display;
    std::vector<std::unique_ptr<DDImage>> images;
};

// Draw mode 2 names no routine: on an image whose pixels live in a surface it draws
// nothing and the memory copies go (the surface holds the picture); on an image
// with no surface it draws nothing and keeps them.
TEST_F(DisplayImageTest, DrawModeTwoDrawsNothing) {
    DDImage* source = Opaque(4, 4, 1);
    DDImage* onSurface = Opaque(8, 8, 2);
    const std::vector<uint32_t> before = Pixels(onSurface);
    ASSERT_NE(onSurface->Surface(), nullptr);
    ASSERT_TRUE(onSurface->HasBits());
    onSurface->DrawImage(source, 1, 1, Rect(0, 0, 4, 4), Color(255, 255, 255), DrawMode(2));
    EXPECT_FALSE(onSurface->HasBits());
    EXPECT_EQ(Pixels(onSurface), before);
    onSurface->DrawImageMirrored(source, 1, 1, Rect(0, 0, 4, 4), Color(255, 255, 255), DrawMode(2));
    EXPECT_EQ(Pixels(onSurface), before);
    onSurface->FillRect(Rect(0, 0, 8, 8), Color(255, 255, 255), DrawMode(2));
    EXPECT_EQ(Pixels(onSurface), before);

    // No display, so no surface can be made.
    DDImage alone(nullptr);
    std::vector<uint32_t> words(16, 0xFF336699u);
    alone.CopyPixelsIn(words.data(), 4, 4, true);
    alone.DrawImage(source, 0, 0, Rect(0, 0, 4, 4), Color(255, 255, 255), DrawMode(2));
    EXPECT_EQ(alone.CurrentSurface(), nullptr);
    ASSERT_TRUE(alone.HasBits());
    EXPECT_EQ(Pixels(&alone), words);
}

struct RefusalCase {
    const char* name;
    void (*faults)(Testing::Faults&);
    // Refused for as long as the fault stands; otherwise a second try may succeed.
    bool lasting;
};

const RefusalCase kRefusals[] = {
    {"lock", [](Testing::Faults& f) { f.failLock = true; }, true},
    {"every create", [](Testing::Faults& f) { f.failCreateSurfaceCaps = Dd::DDSCAPS_SYSTEMMEMORY; },
     true},
    {"first create", [](Testing::Faults& f) { f.failCreateSurfaceNth = 1; }, false},
};

// Every software draw onto an image whose surface cannot be made or locked leaves
// the picture as it was, and no surface behind; once the fault is gone, the same
// draw lands. A single refused creation may be retried at once: the picture is then
// either untouched or exactly what the draw without a fault gives, never lost.
TEST_F(DisplayImageTest, ARefusedSurfaceOrLockKeepsThePixels) {
    using Draw = void (*)(DDImage*, DDImage*);
    const std::pair<const char*, Draw> draws[] = {
        {"fill",
         [](DDImage* d, DDImage*) {
             d->FillRect(Rect(1, 1, 4, 4), Color(255, 255, 255), DRAWMODE_NORMAL);
         }},
        {"additive fill",
         [](DDImage* d, DDImage*) {
             d->FillRect(Rect(1, 1, 4, 4), Color(90, 90, 90), DRAWMODE_ADDITIVE);
         }},
        {"line", [](DDImage* d,
                    DDImage*) { d->DrawLine(0, 0, 7, 5, Color(255, 255, 255), DRAWMODE_NORMAL); }},
        {"antialiased line",
         [](DDImage* d, DDImage*) {
             d->DrawLineAntialiased(0, 0, 7, 5, Color(255, 255, 255), DRAWMODE_NORMAL);
         }},
        {"image",
         [](DDImage* d, DDImage* s) {
             d->DrawImage(s, 2, 2, Rect(0, 0, 4, 4), Color(255, 255, 255), DRAWMODE_NORMAL);
         }},
        {"tinted image",
         [](DDImage* d, DDImage* s) {
             d->DrawImage(s, 2, 2, Rect(0, 0, 4, 4), Color(200, 100, 50), DRAWMODE_NORMAL);
         }},
        {"additive image",
         [](DDImage* d, DDImage* s) {
             d->DrawImage(s, 2, 2, Rect(0, 0, 4, 4), Color(255, 255, 255), DRAWMODE_ADDITIVE);
         }},
        {"mirrored image",
         [](DDImage* d, DDImage* s) {
             d->DrawImageMirrored(s, 2, 2, Rect(0, 0, 4, 4), Color(255, 255, 255), DRAWMODE_NORMAL);
         }},
        {"stretched image",
         [](DDImage* d, DDImage* s) {
             d->DrawImageStretched(s, Rect(0, 0, 8, 6), Rect(0, 0, 4, 4), Rect(0, 0, 8, 6),
                                   Color(255, 255, 255), DRAWMODE_NORMAL, true);
         }},
        {"tinted stretch",
         [](DDImage* d, DDImage* s) {
             d->DrawImageStretched(s, Rect(0, 0, 8, 6), Rect(0, 0, 4, 4), Rect(0, 0, 8, 6),
                                   Color(100, 200, 50), DRAWMODE_NORMAL, true);
         }},
    };
    for (const RefusalCase& refusal : kRefusals) {
        for (const auto& [name, draw] : draws) {
            SCOPED_TRACE(std::string(refusal.name) + ": " + name);
            DDImage* twin = Opaque(8, 6, 8);
            draw(twin, Opaque(4, 4, 7));
            const std::vector<uint32_t> drawn = Pixels(twin);

            DDImage* source = Opaque(4, 4, 7);
            DDImage* image = Opaque(8, 6, 8);
            const std::vector<uint32_t> before = Pixels(image);
            ASSERT_NE(drawn, before);
            const int live = Dd::LiveSurfaceCount();
            SetFaults(refusal.faults);
            draw(image, source);
            Testing::Reset();
            const std::vector<uint32_t> after = Pixels(image);
            if (refusal.lasting) {
                EXPECT_EQ(image->CurrentSurface(), nullptr);
                EXPECT_EQ(Dd::LiveSurfaceCount(), live);
                ASSERT_TRUE(image->HasBits());
                EXPECT_EQ(after, before);
            } else {
                EXPECT_TRUE(after == before || after == drawn);
            }
            if (after == before) {
                draw(image, source);
                EXPECT_EQ(Pixels(image), drawn);
            }
        }
    }
}

// A picture already in its surface, with the memory copies gone: a draw with the
// lock refused changes nothing, and neither does an attempt to read it back.
TEST_F(DisplayImageTest, APictureInItsSurfaceOutlivesARefusedLock) {
    DDImage* image = Opaque(8, 6, 3);
    const std::vector<uint32_t> before = Pixels(image);
    image->FillRect(Rect(0, 0, 1, 1), Color(255, 0, 0), DRAWMODE_NORMAL);
    ASSERT_NE(image->CurrentSurface(), nullptr);
    ASSERT_FALSE(image->HasBits());
    std::vector<uint32_t> drawn = Pixels(image);
    ASSERT_EQ(drawn.size(), before.size());
    EXPECT_NE(drawn[0], before[0]);
    EXPECT_TRUE(std::equal(drawn.begin() + 1, drawn.end(), before.begin() + 1));
    image->DropMemoryCopies();

    SetFaults([](Testing::Faults& f) { f.failLock = true; });
    image->FillRect(Rect(0, 0, 8, 6), Color(0, 255, 0), DRAWMODE_NORMAL);
    image->ReleaseSurface();  // nothing readable: the surface must stay
    image->DropDerivedData();
    EXPECT_NE(image->CurrentSurface(), nullptr);
    Testing::Reset();
    EXPECT_EQ(Pixels(image), drawn);
}

// Re-creating the display, as a change of window mode does: each image reads its
// surface back, lets it go, and makes a new one afterwards with the same picture.
TEST_F(DisplayImageTest, ReCreatingTheDisplayKeepsEveryPicture) {
    std::vector<DDImage*> all;
    std::vector<std::vector<uint32_t>> pictures;
    for (uint32_t salt = 0; salt < 3; ++salt) {
        DDImage* image = Opaque(5 + static_cast<int>(salt), 4, salt);
        // The first stays in memory, the others move into their surfaces.
        if (salt > 0)
            image->FillRect(Rect(0, 0, 2, 2), Color(10, 200, 30), DRAWMODE_NORMAL);
        all.push_back(image);
        pictures.push_back(Pixels(image));
    }
    EXPECT_NE(all[1]->CurrentSurface(), nullptr);
    for (DDImage* image : all)
        image->DropDerivedData();
    for (DDImage* image : all)
        EXPECT_EQ(image->CurrentSurface(), nullptr);
    display->ReleaseAll();
    ASSERT_EQ(display->InitDisplay(window, true), RESULT_OK);
    for (DDImage* image : all)
        image->Rebuild();
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Pixels(all[i]), pictures[i]);
        // Drawing onto it again goes to the new surface.
        all[i]->FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255), DRAWMODE_NORMAL);
        EXPECT_NE(all[i]->CurrentSurface(), nullptr);
    }
}

}  // namespace
}  // namespace Tamo
