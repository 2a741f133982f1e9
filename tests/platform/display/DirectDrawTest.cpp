/*
 * Drives the display object through whole calls and reads back what a program would see: result
 * codes, surface descriptions, pixels and the frames the headless window received. The first tests
 * load the module, set modes and query timing; the later ones draw into a surface, bring it to the
 * primary by Blt or Flip and look at the last presented frame. Faults, desktop overrides and the
 * headless desktop are shared state that calls read when they run, so each must be set before the
 * call it is to influence. Surfaces are released before a test ends, because the fixture counts
 * the live ones.
 */
#include <thread>

#include "platform/system/Clock.h"
#include "tests/platform/display/DisplayFixture.h"

namespace DisplayTest {
namespace {

using DirectDrawTest = DisplayFixture;

// Loading must ignore both letter case and directory, since programs name the library in different
// ways. The faults then take the entry points away one at a time.
TEST_F(DirectDrawTest, TheBuiltInModuleAnswersBothEntryPointsUnlessHidden) {
    RegisterDisplayModule();
    for (const char* name : {"ddraw.dll", "DDRAW.DLL", "C:\\Windows\\System32\\ddraw.dll"}) {
        auto module = Platform::Module::Load(name);
        ASSERT_TRUE(module) << name;
        EXPECT_TRUE(module->Find("DirectDrawCreate")) << name;
        EXPECT_TRUE(module->Find("DirectDrawCreateEx")) << name;
        // A name the module does not export gives null rather than some default function.
        EXPECT_FALSE(module->Find("DirectSoundCreate")) << name;
    }
    Testing::Faults faults;
    faults.hideDirectDrawCreateEx = true;
    Testing::SetFaults(faults);
    auto module = Platform::Module::Load("ddraw.dll");
    EXPECT_TRUE(module->Find("DirectDrawCreate"));
    EXPECT_FALSE(module->Find("DirectDrawCreateEx"));
    // The module loaded above is kept on purpose: Find has to look at the faults at each call, so
    // a fault set after Load still hides the entry point.
    faults.hideDirectDrawCreate = true;
    Testing::SetFaults(faults);
    EXPECT_FALSE(module->Find("DirectDrawCreate"));
}

// Follows one reference count through two interface requests. Creation gives 1 and QueryInterface
// makes it 2, so the two releases must report 1 and then 0. The object stays out of dd_, so
// TearDown has nothing left to release.
TEST_F(DirectDrawTest, OneCountedObjectPlaysBothRoles) {
    RegisterDisplayModule();
    auto module = Platform::Module::Load("ddraw.dll");
    auto createEx =
        reinterpret_cast<DirectDrawCreateExFunction>(module->Find("DirectDrawCreateEx"));
    void* raw = nullptr;
    ASSERT_EQ(createEx(nullptr, &raw, InterfaceId::DirectDraw7, nullptr), DD_OK);
    auto* dd7 = static_cast<DirectDraw*>(raw);
    void* first = nullptr;
    ASSERT_EQ(dd7->QueryInterface(InterfaceId::DirectDraw, &first), DD_OK);
    // Both interface ids lead to the same pointer, which is why a release through either one
    // lowers the same count.
    EXPECT_EQ(first, raw);
    void* none = nullptr;
    EXPECT_EQ(dd7->QueryInterface(InterfaceId::Surface, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(dd7->Release(), 1u);
    EXPECT_EQ(static_cast<DirectDraw*>(first)->Release(), 0u);
    // Any non-null outer object asks for aggregation, which is refused. The address of a local int
    // is enough, and the result pointer must stay null.
    int outer = 0;
    DirectDraw* refused = nullptr;
    EXPECT_EQ(DirectDrawCreate(nullptr, &refused, &outer), DSERR_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);
}

// Walks a table of depths and faults. A depth that is not offered gives DDERR_INVALIDMODE, while
// an offered one that a fault turns down gives DDERR_UNSUPPORTEDMODE, so callers can tell the two
// apart. For the modes taken, the masks must reach both buffers of the chain.
TEST_F(DirectDrawTest, DisplayModesFixTheFlipChainsLayout) {
    struct Case {
        const char* what;
        bool refuseAbove16, refuseAll;
        uint32_t bits;
        Result expected;
        uint32_t red, green, blue;
    };
    const Case cases[] = {
        {"32", false, false, 32, DD_OK, 0xFF0000, 0xFF00, 0xFF},
        {"16", false, false, 16, DD_OK, 0xF800, 0x07E0, 0x001F},
        {"24 is not offered", false, false, 24, DDERR_INVALIDMODE, 0, 0, 0},
        {"8 is not offered", false, false, 8, DDERR_INVALIDMODE, 0, 0, 0},
        {"32 refused", true, false, 32, DDERR_UNSUPPORTEDMODE, 0, 0, 0},
        {"16 still taken", true, false, 16, DD_OK, 0xF800, 0x07E0, 0x001F},
        {"all refused", false, true, 16, DDERR_UNSUPPORTEDMODE, 0, 0, 0},
    };
    Create();
    MakeWindow(Win::WindowKind::FullScreen, 0, 0);
    for (const Case& c : cases) {
        Testing::Faults faults;
        faults.refuseModeAbove16 = c.refuseAbove16;
        faults.refuseAllModes = c.refuseAll;
        // A fresh set replaces the previous case's faults, so a refusal does not carry over into
        // the next row.
        Testing::SetFaults(faults);
        ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        ASSERT_EQ(dd_->SetDisplayMode(800, 600, c.bits), c.expected) << c.what;
        if (c.expected == DD_OK) {
            SurfaceDesc desc;
            desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
            // One back buffer beside the primary makes a chain of two surfaces.
            desc.backBufferCount = 1;
            desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
            Surface* primary = nullptr;
            ASSERT_EQ(dd_->CreateSurface(desc, &primary, nullptr), DD_OK) << c.what;
            Surface* back = nullptr;
            // The attached surface comes with a reference of its own, so back is released
            // separately from primary below.
            ASSERT_EQ(primary->GetAttachedSurface({DDSCAPS_BACKBUFFER}, &back), DD_OK);
            for (Surface* s : {primary, back}) {
                SurfaceDesc got;
                ASSERT_EQ(s->GetSurfaceDesc(&got), DD_OK);
                EXPECT_EQ(got.width, 800u) << c.what;
                EXPECT_EQ(got.height, 600u) << c.what;
                EXPECT_EQ(got.pixelFormat.rgbBitCount, c.bits) << c.what;
                EXPECT_EQ(got.pixelFormat.redMask, c.red) << c.what;
                EXPECT_EQ(got.pixelFormat.greenMask, c.green) << c.what;
                EXPECT_EQ(got.pixelFormat.blueMask, c.blue) << c.what;
            }
            // Plain surfaces made now take the screen's layout too.
            Surface* plain = Offscreen(3, 3);
            PixelFormat f;
            plain->GetPixelFormat(&f);
            // The green mask alone tells the two layouts apart: 0x07E0 for 16 bits against 0xFF00
            // for 32.
            EXPECT_EQ(f.greenMask, c.green) << c.what;
            plain->Release();
            back->Release();
            primary->Release();
        }
        // Runs after refused modes too, so restoring must succeed even when no mode was set in
        // this round.
        ASSERT_EQ(dd_->RestoreDisplayMode(), DD_OK);
    }
}

// Covers the refusals on the way to exclusive full screen: no window, exclusive without the
// full-screen flag, and an injected refusal.
TEST_F(DirectDrawTest, FullScreenCanBeRefusedAndNeedsAWindow) {
    Create();
    MakeWindow(Win::WindowKind::Framed, 100, 100);
    EXPECT_EQ(dd_->SetCooperativeLevel(0, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_NOHWND);
    EXPECT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    Testing::Faults faults;
    faults.refuseFullScreen = true;
    Testing::SetFaults(faults);
    // Accepts any code but DD_OK, so the test does not tie the injected refusal to one particular
    // error.
    EXPECT_NE(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // A flip chain needs exclusive full screen.
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    Surface* primary = nullptr;
    EXPECT_EQ(dd_->CreateSurface(desc, &primary, nullptr), DDERR_NOEXCLUSIVEMODE);
    // The fault is still set here: it blocks full screen but leaves the normal level available.
    EXPECT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
}

// Recreates the windowed primary under several desktop layouts, as size, masks and pitch are taken
// from the desktop and not from the request.
TEST_F(DirectDrawTest, TheWindowedPrimaryIsTheDesktopInItsInjectedLayout) {
    // A wide row is padded to an odd number of 64-byte lines (4096 bytes would be
    // 64 of them), so that a tall strip's rows do not all share a few cache sets;
    // a narrow one keeps its length.
    struct Case {
        uint32_t bits, red, green, blue;
        int32_t pitch;
    };
    // At 1024 pixels, 24 bits need 3072 bytes or 48 lines, padded to 49; 16 bits need 2048 bytes
    // or 32 lines, padded to 33. The 8-bit row is 1024 bytes, only 16 lines, and counts as narrow,
    // so it stays even. The second row swaps red and blue to show that the masks are passed
    // through.
    const Case cases[] = {{32, 0xFF0000, 0xFF00, 0xFF, 65 * 64},
                          {32, 0xFF, 0xFF00, 0xFF0000, 65 * 64},
                          {24, 0xFF0000, 0xFF00, 0xFF, 49 * 64},
                          {16, 0xF800, 0x07E0, 0x1F, 33 * 64},
                          {8, 0, 0, 0, 1024}};
    Create();
    MakeWindow(Win::WindowKind::Framed, 200, 100);
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    for (const Case& c : cases) {
        Testing::Desktop desktop;
        desktop.bitsPerPixel = c.bits;
        desktop.redMask = c.red;
        desktop.greenMask = c.green;
        desktop.blueMask = c.blue;
        desktop.width = 1024;
        desktop.height = 768;
        // Has to come before CreateSurface, which is where the primary picks up the desktop.
        Testing::SetDesktop(desktop);
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS;
        desc.caps.caps = DDSCAPS_PRIMARYSURFACE;
        Surface* primary = nullptr;
        ASSERT_EQ(dd_->CreateSurface(desc, &primary, nullptr), DD_OK) << c.bits;
        SurfaceDesc got;
        primary->GetSurfaceDesc(&got);
        EXPECT_EQ(got.width, 1024u);
        EXPECT_EQ(got.height, 768u);
        EXPECT_EQ(got.pixelFormat.rgbBitCount, c.bits);
        EXPECT_EQ(got.pixelFormat.redMask, c.red);
        EXPECT_EQ(got.pitch, c.pitch);
        primary->Release();
    }
    // Without an override the size is the window layer's desktop.
    Testing::SetDesktop({});
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE;
    Surface* primary = nullptr;
    ASSERT_EQ(dd_->CreateSurface(desc, &primary, nullptr), DD_OK);
    SurfaceDesc got;
    primary->GetSurfaceDesc(&got);
    EXPECT_EQ(static_cast<int>(got.width), Win::Headless::GetDesktop().width);
    EXPECT_EQ(static_cast<int>(got.height), Win::Headless::GetDesktop().height);
    primary->Release();
}

// The rate has two sources. The headless desktop supplies it until a test override gives one, and
// a zero from whichever source applies must come back as a failure, not as a rate of 0.
TEST_F(DirectDrawTest, MonitorFrequencyTreatsZeroAsFailure) {
    Create();
    Win::Headless::Desktop headless = Win::Headless::GetDesktop();
    for (int rate : {59, 75, 120}) {
        headless.refreshRate = rate;
        Win::Headless::SetDesktop(headless);
        uint32_t got = 0;
        EXPECT_EQ(dd_->GetMonitorFrequency(&got), DD_OK);
        EXPECT_EQ(got, static_cast<uint32_t>(rate));
    }
    headless.refreshRate = 0;
    Win::Headless::SetDesktop(headless);
    uint32_t got = 7;
    EXPECT_TRUE(Failed(dd_->GetMonitorFrequency(&got)));
    Testing::Desktop desktop;
    // The headless rate is still 0 here, so the 100 read below can only come from the override.
    desktop.refreshRate = 100;
    Testing::SetDesktop(desktop);
    EXPECT_EQ(dd_->GetMonitorFrequency(&got), DD_OK);
    EXPECT_EQ(got, 100u);
    // The override still holds 100; the flag wins over it.
    desktop.refreshRateReportsZero = true;
    Testing::SetDesktop(desktop);
    EXPECT_TRUE(Failed(dd_->GetMonitorFrequency(&got)));
    // Succeeds without a primary surface or a cooperative level having been set up.
    EXPECT_EQ(dd_->FlipToGDISurface(), DD_OK);
}

// With the virtual clock, waiting for the blank moves time forward by itself, so the beam's
// position can be checked without depending on the machine's speed.
TEST_F(DirectDrawTest, TheBeamRunsOnTheVirtualClock) {
    Platform::Clock::SetVirtual(true);
    Platform::Clock::SetMainThread();
    Create();
    Testing::Desktop desktop;
    desktop.refreshRate = 50;  // 20 ms frames
    desktop.width = 640;
    desktop.height = 480;
    Testing::SetDesktop(desktop);
    // The second BLOCKBEGIN starts inside the blank that the first one reached. BLOCKEND comes
    // last so that the loop further down starts at the top of a frame.
    for (uint32_t flags : {DDWAITVB_BLOCKBEGIN, DDWAITVB_BLOCKBEGIN, DDWAITVB_BLOCKEND}) {
        uint32_t before = Platform::Clock::TickCount();
        ASSERT_EQ(dd_->WaitForVerticalBlank(flags, nullptr), DD_OK);
        uint32_t waited = Platform::Clock::TickCount() - before;
        // One frame is 1000 / 50 = 20 ms, and the extra tick leaves room for rounding to whole
        // milliseconds. There is no lower bound, so a call that returns at once passes as well.
        EXPECT_LE(waited, 21u);
        uint32_t line = 0;
        Result r = dd_->GetScanLine(&line);
        // After BLOCKBEGIN the beam is in the blank and has no line to report; after BLOCKEND it
        // has one again.
        if (flags == DDWAITVB_BLOCKBEGIN) {
            EXPECT_EQ(r, DDERR_VERTICALBLANKINPROGRESS);
        } else {
            EXPECT_EQ(r, DD_OK);
        }
    }
    // Out of the blank the line grows with time and stays on the screen.
    uint32_t last = 0;
    int seen = 0;
    // 18 steps of 1 ms stay below the 20 ms frame, so the line cannot wrap to the top and break
    // the growing order. Reaching the next blank ends the loop early.
    for (int i = 0; i < 18; ++i) {
        uint32_t line = 0;
        if (dd_->GetScanLine(&line) == DD_OK) {
            EXPECT_LT(line, 480u);
            EXPECT_GE(line, last);
            last = line;
            ++seen;
        } else {
            break;
        }
        Platform::Clock::Sleep(1);
    }
    EXPECT_GT(seen, 10);
    EXPECT_GT(last, 300u);
}

// Adds a primary surface without a flip chain, for the tests that watch frames arrive in the
// window.
class PresentTest : public DisplayFixture {
protected:
    // Expects that Create has run and hands the reference to the caller. It uses EXPECT because
    // the ASSERT macros work only in functions returning void.
    Surface* Primary(uint32_t extraCaps = 0) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS;
        desc.caps.caps = DDSCAPS_PRIMARYSURFACE | extraCaps;
        Surface* primary = nullptr;
        EXPECT_EQ(dd_->CreateSurface(desc, &primary, nullptr), DD_OK);
        return primary;
    }
};

// A Blt to the primary on the window's own thread presents at once, exactly one frame per call.
TEST_F(PresentTest, ABltIntoTheWindowedPrimaryShowsInTheWindow) {
    Create();
    MakeWindow(Win::WindowKind::Framed, 80, 60);
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    Surface* primary = Primary();
    Surface* draw = Offscreen(80, 60);
    Fill(draw, 0x00336699);
    SetPixel(draw, 79, 59, 0xFFFFFFFF);
    int before = Win::Headless::LastFrame().presentCount;
    // Primary coordinates are desktop coordinates. They equal client coordinates here because
    // MakeWindow puts the client area at the desktop's origin.
    Rect client{0, 0, 80, 60};
    ASSERT_EQ(primary->Blt(&client, draw, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    Win::Headless::Frame frame = Win::Headless::LastFrame();
    EXPECT_EQ(frame.presentCount, before + 1);
    ASSERT_EQ(frame.width, 80);
    ASSERT_EQ(frame.height, 60);
    EXPECT_EQ(frame.pixels[0], 0x336699u);
    // Index 80 * 60 - 1 is pixel (79, 59), set to 0xFFFFFFFF above; the frame carries only the 24
    // colour bits.
    EXPECT_EQ(frame.pixels[80 * 60 - 1], 0xFFFFFFu);
    // Drawing elsewhere is not shown.
    Fill(draw, 0);
    EXPECT_EQ(Win::Headless::LastFrame().presentCount, before + 1);
    draw->Release();
    primary->Release();
}

// A Blt from another thread changes the primary's pixels but leaves presenting to the window's
// thread, which does it through PresentPending.
TEST_F(PresentTest, OtherThreadsOnlyMarkTheScreen) {
    Create();
    MakeWindow(Win::WindowKind::Framed, 16, 16);
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    Surface* primary = Primary();
    Surface* draw = Offscreen(16, 16);
    Fill(draw, 0x00AA0000);
    int before = Win::Headless::LastFrame().presentCount;
    std::thread worker([&] {
        Rect part{0, 0, 16, 16};
        EXPECT_EQ(primary->Blt(&part, draw, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        // On the worker this must neither present nor clear the mark, or the main thread's call
        // below would find nothing to do.
        EXPECT_FALSE(PresentPending());
    });
    // Joined first, so the checks below see the finished Blt and do not race with it.
    worker.join();
    EXPECT_EQ(Win::Headless::LastFrame().presentCount, before);
    // The first call presents and uses up the mark, so the second one returns false. Swapping the
    // two expectations would fail.
    EXPECT_TRUE(PresentPending());
    EXPECT_FALSE(PresentPending());
    Win::Headless::Frame frame = Win::Headless::LastFrame();
    EXPECT_EQ(frame.presentCount, before + 1);
    EXPECT_EQ(frame.pixels[5 * 16 + 5], 0xAA0000u);
    draw->Release();
    primary->Release();
}

// Follows one flip from a small 16-bit mode to a larger 32-bit window, including what each surface
// holds afterwards.
TEST_F(PresentTest, AFlipShowsThe16BitBackBufferScaledIntoTheFullScreenWindow) {
    Win::Headless::Desktop headless = Win::Headless::GetDesktop();
    headless.width = 400;
    headless.height = 200;
    // Set before the window is made, so that the full-screen window takes up 400 x 200.
    Win::Headless::SetDesktop(headless);
    Create();
    MakeWindow(Win::WindowKind::FullScreen, 0, 0);
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd_->SetDisplayMode(100, 50, 16), DD_OK);
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    Surface* primary = nullptr;
    ASSERT_EQ(dd_->CreateSurface(desc, &primary, nullptr), DD_OK);
    EXPECT_EQ(LiveSurfaceCount(), baseline_ + 2);
    Surface* back = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface({DDSCAPS_BACKBUFFER}, &back), DD_OK);
    Fill(back, 0xF800);  // full red in 565
    SurfaceDesc held;
    ASSERT_EQ(back->Lock(nullptr, &held, 0, nullptr), DD_OK);
    // A lock on the back buffer blocks the flip even with DDFLIP_WAIT: the holder is this same
    // thread, so waiting could never end.
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
    back->Unlock(nullptr);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    // The pointers keep their roles while the contents change places: primary now reads the red
    // and back reads the zeros the primary started with.
    EXPECT_EQ(PixelAt(primary, 0, 0), 0xF800u);
    EXPECT_EQ(PixelAt(back, 0, 0), 0u);
    // Only the front of the chain can be flipped.
    EXPECT_EQ(back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
    Win::Headless::Frame frame = Win::Headless::LastFrame();
    ASSERT_EQ(frame.width, 400);
    ASSERT_EQ(frame.height, 200);
    // 2:1 into 2:1: the whole window, widened to 8 bits per channel.
    EXPECT_EQ(frame.pixels[0], 0xFF0000u);
    // Checks the far corner, so a picture left unscaled at 100 x 50 would fail. Five bits of red,
    // 31 of 31, become 0xFF.
    EXPECT_EQ(frame.pixels[400 * 200 - 1], 0xFF0000u);
    back->Release();
    primary->Release();
    ASSERT_EQ(dd_->RestoreDisplayMode(), DD_OK);
}

// The full screen's frames: a stretch into the back buffer, then a flip,
// one after another while a few source pixels change. Each buffer keeps what it
// was stretched from across the flips, and each shown frame must be the whole
// stretch of its source.
TEST_F(PresentTest, StretchesThroughFlipsShowTheWholeFrameEachTime) {
    Create();
    MakeWindow(Win::WindowKind::FullScreen, 0, 0);
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // From 20 x 12 to 50 x 30 is a factor of 2.5 each way, so source pixels cover uneven numbers
    // of destination pixels.
    ASSERT_EQ(dd_->SetDisplayMode(50, 30, 32), DD_OK);
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    Surface* primary = nullptr;
    ASSERT_EQ(dd_->CreateSurface(desc, &primary, nullptr), DD_OK);
    Surface* back = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface({DDSCAPS_BACKBUFFER}, &back), DD_OK);
    Surface* src = Offscreen(20, 12);
    // The column goes into green and the row into blue, up to 228 and 220, so no two source pixels
    // are alike and a wrong pick shows.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            SetPixel(src, x, y, static_cast<uint32_t>(x * 12) << 8 | static_cast<uint32_t>(y * 20));
    BltFx fx;
    fx.ddfx = DDBLTFX_ARITHSTRETCHY;
    // Filtered at a fractional factor, then nearest (the whole factors' stretch).
    for (const uint32_t how : {DDBLT_WAIT | DDBLT_DDFX, DDBLT_WAIT}) {
        // A negative x changes nothing. The fourth entry matters most: its buffer was last
        // stretched two frames earlier, before the second change of (3, 4), and must still pick
        // that change up although the source has not changed since the previous frame.
        const int changed[][2] = {{-1, 0}, {3, 4}, {3, 4}, {-1, 0}, {19, 11}, {0, 0}, {10, 6}};
        // Lowered at each change, first to 0xF7EFE7, so that the same pixel gets a new value when
        // it is listed twice.
        uint32_t value = 0x00FFFFFF;
        for (const auto& at : changed) {
            if (at[0] >= 0)
                SetPixel(src, at[0], at[1], value -= 0x00081018);
            ASSERT_EQ(back->Blt(nullptr, src, nullptr, how, &fx), DD_OK);
            ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
            // A new surface remembers no earlier stretch, so its Blt computes the whole picture
            // and serves as the reference.
            Surface* fresh = Offscreen(50, 30);
            ASSERT_EQ(fresh->Blt(nullptr, src, nullptr, how, &fx), DD_OK);
            // Read through a copy: a lock of the chain would count as a write.
            Surface* shown = Offscreen(50, 30);
            ASSERT_EQ(shown->Blt(nullptr, primary, nullptr, DDBLT_WAIT, nullptr), DD_OK);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 50; ++x)
                    ASSERT_EQ(PixelAt(shown, x, y), PixelAt(fresh, x, y))
                        << x << "," << y << " after " << at[0] << "," << at[1];
            shown->Release();
            fresh->Release();
        }
    }
    src->Release();
    back->Release();
    primary->Release();
    ASSERT_EQ(dd_->RestoreDisplayMode(), DD_OK);
}

}  // namespace
}  // namespace DisplayTest
