/*
 * Hands the program's clock and debug output to the sound layer, then registers the lookup that
 * answers for "dsound.dll".
 */
#include "platform/audio/SoundModule.h"

#include "platform/audio/AudioTesting.h"
#include "platform/audio/DirectSound.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Module.h"

namespace Platform::Audio {

namespace {

void* LookupEntryPoint(const std::string& symbol) {
    // The fault is read on every lookup, so a test can hide the entry point after registration.
    // Other names give null.
    if (symbol == "DirectSoundCreate" && !Testing::GetFaults().hideDirectSoundCreate)
        return reinterpret_cast<void*>(&DirectSoundCreate);
    return nullptr;
}

uint64_t ProgramNanos() {
    // The counter counts nanoseconds in both clock modes.
    return Clock::PerformanceCounter();
}

void ProgramDebugOutput(const char* text) {
    OutputDebugText(text);
}

}  // namespace

void RegisterSoundModule() {
    Host host;
    host.nowNanos = &ProgramNanos;
    host.debugOutput = &ProgramDebugOutput;
    InstallHost(host);
    RegisterBuiltInModule("dsound.dll", &LookupEntryPoint);
}

}  // namespace Platform::Audio
