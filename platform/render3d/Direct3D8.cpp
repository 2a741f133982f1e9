/*
 * Provides a built-in d3d8.dll with one entry point: callers look up the creation function by
 * name, pass it the SDK version, and ask the resulting object for adapter 0's identity.
 */
#include <string>

#include "platform/display/Adapter.h"
#include "platform/display/DisplayState.h"
#include "platform/render3d/Direct3D.h"
#include "platform/system/Module.h"

namespace Platform::Render3D {

namespace {

void* LookupEntryPoint(const std::string& symbol) {
    // Tested at each lookup, so setting the fault does not disable a pointer already handed out.
    if (Platform::Display::CurrentFaults().hideDirect3D8)
        return nullptr;
    if (symbol == "Direct3DCreate8")
        return reinterpret_cast<void*>(&Direct3DCreate8);
    return nullptr;
}

}  // namespace

Result Direct3D8::GetAdapterIdentifier(uint32_t adapter, uint32_t flags,
                                       Platform::Display::DeviceIdentifier* out) {
    if (adapter != 0 || !out)
        return Platform::Display::DDERR_INVALIDPARAMS;
    (void)flags;
    // The same identity the DirectDraw object gives.
    Platform::Display::FillDeviceIdentifier(out);
    return Platform::Display::DD_OK;
}

Direct3D8* Direct3DCreate8(uint32_t sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION_8)
        return nullptr;
    return new Direct3D8();
}

void RegisterDirect3D8Module() {
    Platform::RegisterBuiltInModule("d3d8.dll", &LookupEntryPoint);
}

namespace {
// The comma expression turns the void call into a value, so initialising this constant registers
// the module at start-up.
const bool moduleRegistered = (RegisterDirect3D8Module(), true);
}  // namespace

}  // namespace Platform::Render3D
