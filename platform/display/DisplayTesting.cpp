#include "platform/display/DisplayTesting.h"

#include <mutex>

#include "platform/display/DisplayState.h"

namespace Platform::Display::Testing {

void SetFaults(const Faults& faults) {
    Global& g = TheGlobal();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.faults = faults;
    g.createCalls = 0;
    g.setTextureCalls = 0;
    g.drawPrimitiveCalls = 0;
    g.scenes = 0;
}

Faults GetFaults() {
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
