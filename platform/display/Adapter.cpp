/*
 * Answers questions about the software display adapter (identity, video memory, texture limits)
 * and implements the palette object. Answers start from built-in defaults and are altered by
 * settings in the shared Global, which are copied out under its mutex so that the remaining work
 * runs unlocked. That mutex is not recursive, so CurrentAdapter and CurrentFaults, which lock it,
 * must not be called while it is held. The counters behind injected call faults and the scene
 * number live in the same Global.
 */
#include "platform/display/Adapter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <new>

#include "platform/display/DisplayState.h"
#include "platform/system/Module.h"

#ifndef TAMO_3D_DEVICE_DESCRIPTION
#define TAMO_3D_DEVICE_DESCRIPTION "Software 3-D Device"
#endif

namespace Platform::Display {

const char* SoftwareDeviceDescription() {
    return TAMO_3D_DEVICE_DESCRIPTION;
}

std::array<uint8_t, 16> GuidForDescription(const std::string& description) {
    // Two FNV-1a runs with different seeds fill the 16 bytes.
    std::array<uint8_t, 16> guid{};
    // The second seed is the first with its 32-bit halves exchanged, so the two runs over the same
    // text end in different values. An empty description leaves both seeds unhashed, which still
    // gives a fixed result.
    uint64_t seeds[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
    for (int half = 0; half < 2; ++half) {
        uint64_t h = seeds[half];
        for (unsigned char c : description) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
        // The hash is stored lowest byte first by shifting, so the identifier is the same whatever
        // the byte order of the machine.
        for (int i = 0; i < 8; ++i)
            guid[static_cast<size_t>(half * 8 + i)] = static_cast<uint8_t>(h >> (8 * i));
    }
    return guid;
}

AdapterIdentity CurrentAdapter() {
    Testing::Adapter asked;
    {
        Global& g = TheGlobal();
        std::lock_guard<std::mutex> lock(g.mutex);
        asked = g.adapter;
    }
    AdapterIdentity identity;
    identity.description =
        asked.description.empty() ? std::string(SoftwareDeviceDescription()) : asked.description;
    identity.driver = asked.driver.empty() ? Platform::ProgramPath() : asked.driver;
    // Hashes the description alone: changing the driver path or the memory size leaves the
    // identifier as it was.
    identity.guid = GuidForDescription(identity.description);
    // Zero means "not set" and keeps the default of the struct, so a setting cannot ask for an
    // adapter without memory.
    if (asked.videoMemory != 0)
        identity.videoMemory = asked.videoMemory;
    return identity;
}

int DriverFileYear(const std::string& driver) {
    std::string path = driver;
    // Both kinds of slash count as a folder here because backslashes are turned round only
    // afterwards; a bare name such as "a.drv" gets the program folder in front.
    if (path.find('/') == std::string::npos && path.find('\\') == std::string::npos)
        path = Platform::ProgramFolder() + "/" + path;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // stat can succeed on a file that may not be read, so opening it first is what makes an
    // unreadable file give 0.
    if (!std::ifstream(path, std::ios::binary).is_open())
        return 0;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return 0;
    std::tm local{};
    const std::time_t when = info.st_mtime;
    if (localtime_r(&when, &local) == nullptr)
        return 0;
    // tm_year counts from 1900, so 99 becomes 1999.
    return local.tm_year + 1900;
}

TextureLimits CurrentTextureLimits() {
    TextureLimits limits;
    switch (CurrentFaults().capsProfile) {
        case Testing::CapsProfile::Standard:
            break;
        case Testing::CapsProfile::NoMaximum:
            // TextureAllowed skips the upper size test when the maximum is 0, so this lifts the
            // limit instead of refusing all sizes.
            limits.maxWidth = limits.maxHeight = 0;
            break;
        case Testing::CapsProfile::MinimumZero:
            limits.minWidth = limits.minHeight = 0;
            break;
        case Testing::CapsProfile::Small64:
            // With minimum and maximum equal, 64 by 64 is the one size that passes.
            limits.minWidth = limits.minHeight = limits.maxWidth = limits.maxHeight = 64;
            limits.maxAspect = 1;
            break;
        case Testing::CapsProfile::NoAlphaPalette:
            limits.alphaPalette = false;
            break;
        case Testing::CapsProfile::A4R4G4B4Only:
            limits.formats = TEXTURE_A4R4G4B4;
            break;
        case Testing::CapsProfile::NoR5G6B5:
            limits.formats &= ~TEXTURE_R5G6B5;
            break;
    }
    return limits;
}

// Matches exact bit counts and masks, so a layout with the right depth but other masks gives 0.
// The palette flag is tested first and wins over an RGB flag. Without DDPF_ALPHAPIXELS the alpha
// mask is ignored: a 32-bit layout with a stray mask still counts as X8R8G8B8.
uint32_t TextureFormatOf(const PixelFormat& f) {
    const bool alpha = (f.flags & DDPF_ALPHAPIXELS) != 0;
    if (f.flags & DDPF_PALETTEINDEXED8)
        return f.rgbBitCount == 8 ? TEXTURE_PALETTE8 : 0;
    if (!(f.flags & DDPF_RGB))
        return 0;
    if (f.rgbBitCount == 32 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF)
        return alpha ? (f.alphaMask == 0xFF000000u ? TEXTURE_A8R8G8B8 : 0) : TEXTURE_X8R8G8B8;
    if (f.rgbBitCount == 16 && alpha && f.alphaMask == 0xF000 && f.redMask == 0xF00 &&
        f.greenMask == 0xF0 && f.blueMask == 0xF)
        return TEXTURE_A4R4G4B4;
    if (f.rgbBitCount == 16 && !alpha && f.redMask == 0xF800 && f.greenMask == 0x7E0 &&
        f.blueMask == 0x1F)
        return TEXTURE_R5G6B5;
    return 0;
}

// ---- palettes ----

Palette::Palette(PaletteState* state) : state_(state) {
    TheCounters().livePalettes.fetch_add(1);
}

// The palette owns the state passed to its constructor and frees it here; the live count falls in
// step with the constructor's increment.
Palette::~Palette() {
    delete state_;
    TheCounters().livePalettes.fetch_sub(1);
}

Result Palette::QueryInterface(InterfaceId, void** out) {
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

Result Palette::GetEntries(uint32_t flags, uint32_t start, uint32_t count, PaletteEntry* out) {
    // Testing start first keeps 256 - start from wrapping. Start 250 with count 6 passes, count 7
    // fails, and start 256 with count 0 passes and copies nothing.
    if (flags != 0 || !out || start > 256 || count > 256 - start)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::copy(state_->entries + start, state_->entries + start + count, out);
    return DD_OK;
}

Result Palette::SetEntries(uint32_t flags, uint32_t start, uint32_t count,
                           const PaletteEntry* entries) {
    if (flags != 0 || !entries || start > 256 || count > 256 - start)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (uint32_t i = 0; i < count; ++i) {
        PaletteEntry e = entries[i];
        // Without the alpha capability the flags byte is cleared, so stored entries never carry a
        // value that could be read as alpha.
        if (!(state_->caps & DDPCAPS_ALPHA))
            e.flags = 0;
        state_->entries[start + i] = e;
    }
    // Raised after the entries are written and still under the lock, so a changed version goes
    // with the new colours; a call with count 0 raises it too.
    state_->version.fetch_add(1);
    return DD_OK;
}

Result Palette::GetCaps(uint32_t* out) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = state_->caps;
    return DD_OK;
}

// The caller must supply 256 entries, since all are copied. The output is cleared before the later
// checks, so a failure leaves null there, and an injected fault is reported ahead of bad flags.
Result DirectDraw::CreatePalette(uint32_t flags, const PaletteEntry* entries, Palette** out,
                                 void* outer) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (Result fault = CurrentFaults().failCreatePalette; fault != 0)
        return fault;
    if (!(flags & DDPCAPS_8BIT) || !entries)
        return DDERR_INVALIDPARAMS;
    auto* state = new (std::nothrow) PaletteState;
    if (!state)
        return DDERR_OUTOFMEMORY;
    state->caps = flags;
    for (int i = 0; i < 256; ++i) {
        state->entries[i] = entries[i];
        if (!(flags & DDPCAPS_ALPHA))
            state->entries[i].flags = 0;
    }
    *out = new Palette(state);
    return DD_OK;
}

// ---- identity and memory ----

Result DirectDraw::GetDeviceIdentifier(DeviceIdentifier* out, uint32_t /*flags*/) {
    if (!out)
        return DDERR_INVALIDPARAMS;
    FillDeviceIdentifier(out);
    return DD_OK;
}

void FillDeviceIdentifier(DeviceIdentifier* out) {
    *out = DeviceIdentifier{};
    AdapterIdentity adapter = CurrentAdapter();
    // Copying one byte less than the field holds leaves the last byte of the cleared struct as the
    // terminator, so long names are cut short but still end properly.
    std::strncpy(out->driver, adapter.driver.c_str(), sizeof(out->driver) - 1);
    std::strncpy(out->description, adapter.description.c_str(), sizeof(out->description) - 1);
    std::memcpy(out->guid, adapter.guid.data(), 16);
}

Result DirectDraw::GetAvailableVidMem(const SurfaceCaps& caps, uint32_t* total, uint32_t* free) {
    if (Result fault = CurrentFaults().failGetAvailableVidMem; fault != 0)
        return fault;
    // This compares the whole value, so video memory combined with any other capability bit is
    // refused.
    if (caps.caps != DDSCAPS_VIDEOMEMORY)
        return DDERR_INVALIDCAPS;
    // Clamping avoids wrap-around in the 32-bit result: 4 GiB reports 0xFFFFFFFF, not 0. Total and
    // free get the same figure, and either pointer may be null.
    uint64_t bytes = std::min<uint64_t>(CurrentAdapter().videoMemory, 0xFFFFFFFFu);
    if (total)
        *total = static_cast<uint32_t>(bytes);
    if (free)
        *free = static_cast<uint32_t>(bytes);
    return DD_OK;
}

// ---- the 3-D layer's entry ----

void RegisterDirect3D(Direct3DFactory factory) {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.direct3D = factory;
}

namespace {

// Counts one call; the code when it is the Nth since SetFaults, else 0.
Result NthCallFault(int Global::*calls, int Testing::Faults::*nth, Result Testing::Faults::*code) {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    // Counting and comparing under one lock gives each call its own number. With nth set to 3,
    // calls 1 and 2 return 0, call 3 returns the code and call 4 returns 0 again; nth 0 switches
    // the fault off.
    int count = ++(g.*calls);
    return g.faults.*nth > 0 && count == g.faults.*nth ? g.faults.*code : 0;
}

}  // namespace

Result TakeSetTextureFault() {
    return NthCallFault(&Global::setTextureCalls, &Testing::Faults::failSetTextureNth,
                        &Testing::Faults::failSetTextureCode);
}

Result TakeDrawPrimitiveFault() {
    return NthCallFault(&Global::drawPrimitiveCalls, &Testing::Faults::failDrawPrimitiveNth,
                        &Testing::Faults::failDrawPrimitiveCode);
}

}  // namespace Platform::Display

namespace Platform::Display {

// Advances the scene number and returns the new value, whereas CurrentScene reads it without
// advancing.
int CountScene() {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    return ++g.scenes;
}

int CurrentScene() {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.scenes;
}

}  // namespace Platform::Display
