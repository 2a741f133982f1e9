// The set of every image alive in the process, the walks over it that follow a
// change of display, and the switch between 3-D and plain drawing.
#include "framework/app/TamoAppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/widgets/WidgetManager.h"

namespace Tamo {

namespace {

// Every walk runs over the set under the display's lock, which also guards the
// renderer's textures and the loading thread's new images. The step is what one
// image does for the walk; images do not exist yet, so no walk has a step.
template <typename Step>
void WalkLiveImages(TamoAppBase& application, Step step) {
    if (application.display == nullptr) {
        for (MemoryImage* image : application.liveImages)
            step(image);
        return;
    }
    CriticalSectionGuard guard(application.display->lock);
    for (MemoryImage* image : application.liveImages)
        step(image);
}

void NoStep(MemoryImage* /*image*/) {}

}  // namespace

void TamoAppBase::AddLiveImage(MemoryImage* image) {
    if (display == nullptr) {
        liveImages.insert(image);
        return;
    }
    CriticalSectionGuard guard(display->lock);
    liveImages.insert(image);
}

void TamoAppBase::RemoveLiveImage(MemoryImage* image) {
    if (display == nullptr) {
        liveImages.erase(image);
        return;
    }
    // The image leaves the set and (once images carry textures) the renderer's
    // texture sets in one step, under the lock both share.
    CriticalSectionGuard guard(display->lock);
    liveImages.erase(image);
}

void TamoAppBase::DropImageTextures(Image* image) {
    if (display != nullptr)
        display->DropImageTextures(image);
}

void TamoAppBase::RebuildAllImages() {
    WalkLiveImages(*this, NoStep);
}

void TamoAppBase::DropAllNativeCopies() {
    WalkLiveImages(*this, NoStep);
}

void TamoAppBase::DropAllDerivedImageData() {
    WalkLiveImages(*this, NoStep);
}

bool TamoAppBase::Uses3D() const {
    return display != nullptr && display->Is3D();
}

bool TamoAppBase::Is3DTestClean() const {
    // No video-card test runs yet, and without one nothing vouches for 3-D.
    return false;
}

void TamoAppBase::SetHardwareAcceleration(bool on, bool reinitialize) {
    if (display == nullptr || on == display->Is3D())
        return;
    changed3DThisRun = true;
    display->Set3D(on);
    if (!reinitialize)
        return;
    DisplayResult result = InitDisplay();
    if (result != RESULT_OK) {
        if (on) {
            // Plain drawing is the fallback that always exists; no message.
            SetHardwareAcceleration(false, true);
            return;
        }
        ShowErrorBox(LookupText("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
                     DDInterface::DisplayResultName(result) + " " + display->errorText);
        RestoreDisplayAndExit(1);
        return;
    }
    RebuildAllImages();
    if (widgetManager != nullptr) {
        widgetManager->SetDestinationImage(display->ScreenImage());
        widgetManager->InvalidateTree();
    }
}

DDImage* TamoAppBase::LoadImage(const std::string& /*fileName*/, bool /*scanAlpha*/,
                                bool /*lookForAlpha*/, const std::string& /*alphaName*/) {
    // No image can be decoded into a display image yet.
    return nullptr;
}

void TamoAppBase::AcquireSharedImage(SharedImageHandle& /*handle*/, const std::string& /*fileName*/,
                                     const std::string& /*variant*/, bool* /*created*/) {}

}  // namespace Tamo
