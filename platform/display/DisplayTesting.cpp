/*
 * Turns a comma-separated text of faults into a Faults value, and installs faults, desktop and
 * adapter settings in the display layer's shared global state for tests. Parsing touches none of
 * that state; a parsed value takes effect once it is passed to SetFaults. The settings are copied
 * in and out under the global mutex, while the call counters are atomics read and cleared without
 * it.
 */
#include "platform/display/DisplayTesting.h"

#include <cstdlib>
#include <mutex>
#include <sstream>

#include "platform/display/DisplayState.h"

namespace Platform::Display::Testing {

namespace {

bool CodeNamed(const std::string& name, Result& code) {
// Expands to one comparison per listed result, so the accepted names are the constants' own
// spellings. When nothing matches, code is left as it was.
#define TAMO_DIRECTX_MATCH(constant, value) \
    if (name == #constant) {                \
        code = static_cast<Result>(value);  \
        return true;                        \
    }
    TAMO_DIRECTX_RESULTS(TAMO_DIRECTX_MATCH)
#undef TAMO_DIRECTX_MATCH
    if (name == "DDERR_GENERIC") {
        code = DDERR_GENERIC;
        return true;
    }
    return false;
}

// "N:NAME" into the call number and the code.
bool NthCode(const std::string& value, int& nth, Result& code) {
    const size_t colon = value.find(':');
    if (colon == std::string::npos)
        return false;
    // "3:DDERR_GENERIC" gives nth 3 and that code. atoi answers 0 for text without a leading
    // number, which the test below refuses; nth may already be overwritten when this fails.
    nth = std::atoi(value.substr(0, colon).c_str());
    return nth > 0 && CodeNamed(value.substr(colon + 1), code);
}

}  // namespace

bool ParseFaults(const std::string& text, Faults& faults) {
    // Work goes into a copy, so a bad item leaves the caller's faults untouched. Starting from the
    // present values keeps settings the text does not name; a repeated key takes its last value.
    Faults parsed = faults;
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        // Empty items are skipped, so an empty text or a trailing comma is accepted.
        if (item.empty())
            continue;
        const size_t equals = item.find('=');
        if (equals == std::string::npos)
            return false;
        const std::string key = item.substr(0, equals), value = item.substr(equals + 1);
        if (key == "caps") {
            const std::pair<const char*, CapsProfile> profiles[] = {
                {"standard", CapsProfile::Standard},
                {"no-maximum", CapsProfile::NoMaximum},
                {"minimum-zero", CapsProfile::MinimumZero},
                {"small-64", CapsProfile::Small64},
                {"no-alpha-palette", CapsProfile::NoAlphaPalette},
                {"a4r4g4b4-only", CapsProfile::A4R4G4B4Only},
                {"no-r5g6b5", CapsProfile::NoR5G6B5}};
            bool known = false;
            for (const auto& [name, profile] : profiles)
                if (value == name) {
                    parsed.capsProfile = profile;
                    known = true;
                }
            if (!known)
                return false;
        } else if (key == "draw-primitive") {
            if (!NthCode(value, parsed.failDrawPrimitiveNth, parsed.failDrawPrimitiveCode))
                return false;
        } else if (key == "set-texture") {
            if (!NthCode(value, parsed.failSetTextureNth, parsed.failSetTextureCode))
                return false;
        } else if (key == "set-render-target") {
            if (!CodeNamed(value, parsed.failSetRenderTarget))
                return false;
        } else if (key == "create-device") {
            if (!CodeNamed(value, parsed.failCreateDevice))
                return false;
        } else {
            return false;
        }
    }
    faults = parsed;
    return true;
}

void SetFaults(const Faults& faults) {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.faults = faults;
    // The call counts restart under the same lock as the new faults, so an Nth-call fault counts
    // from here.
    g.createCalls = 0;
    g.setTextureCalls = 0;
    g.drawPrimitiveCalls = 0;
    g.scenes = 0;
}

Faults GetFaults() {
    // CurrentFaults takes the global mutex itself, and it is not recursive, so it must not be held
    // here.
    return CurrentFaults();
}

void SetDesktop(const Desktop& desktop) {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.desktop = desktop;
}

Desktop GetDesktop() {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.desktop;
}

void SetAdapter(const Adapter& adapter) {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.adapter = adapter;
}

Counters GetCounters() {
    AtomicCounters& c = TheCounters();
    Counters counters;
    // Each counter is loaded on its own; while other threads work, the values need not belong to
    // one moment.
    counters.createSurface = c.createSurface.load();
    counters.blt = c.blt.load();
    counters.lock = c.lock.load();
    counters.flip = c.flip.load();
    counters.present = c.present.load();
    counters.devices = c.devices.load();
    counters.scenes = c.scenes.load();
    counters.drawPrimitive = c.drawPrimitive.load();
    counters.liveTextures = c.liveTextures.load();
    counters.livePalettes = c.livePalettes.load();
    return counters;
}

void ResetCounters() {
    AtomicCounters& c = TheCounters();
    // liveTextures and livePalettes are not cleared and carry over a reset.
    c.createSurface = 0;
    c.blt = 0;
    c.lock = 0;
    c.flip = 0;
    c.present = 0;
    c.devices = 0;
    c.scenes = 0;
    c.drawPrimitive = 0;
}

void Reset() {
    SetFaults(Faults{});
    SetDesktop(Desktop{});
    SetAdapter(Adapter{});
    ResetCounters();
}

}  // namespace Platform::Display::Testing
