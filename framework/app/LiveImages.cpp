// Where images are born and tracked: loading and copying, the set of every image
// alive in the process with the walks that follow a change of display, the table
// of shared images, the application's side of the images' host, and the switch
// between 3-D and plain drawing.
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/D3DInterface.h"
#include "framework/graphics/display/D3DTester.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/resources/ImageLib.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/WidgetManager.h"

namespace Tamo {

namespace {

// The live set and the shared table are touched by the loading thread and the main
// thread. The display's lock guards them, as it guards the renderer's textures an
// image drops on its way out; before there is a display, the application's own lock
// stands in, so the loading thread is never unguarded.
CriticalSection& ImageLock(TamoAppBase& application) {
    return application.display != nullptr ? application.display->lock : application.ownLock;
}

template <typename Step>
void WalkLiveImages(TamoAppBase& application, Step step) {
    CriticalSectionGuard guard(ImageLock(application));
    for (MemoryImage* image : application.liveImages)
        step(image);
}

// A new image the caller owns: a surface image on the application's display. Before
// there is a display (start-up, tests without one) no surface can be made, so it is a
// memory image, which every drawing path takes as well.
MemoryImage* NewDisplayImage(TamoAppBase* application) {
    if (application != nullptr && application->display != nullptr)
        return new DDImage(application->display.get());
    return new MemoryImage(application);
}

}  // namespace

void TamoAppBase::AddLiveImage(MemoryImage* image) {
    CriticalSectionGuard guard(ImageLock(*this));
    liveImages.insert(image);
}

void TamoAppBase::RemoveLiveImage(MemoryImage* image) {
    // Leaving the set and the renderer's texture sets is one step under the lock
    // both share, so no walk or frame sees the image half gone.
    CriticalSectionGuard guard(ImageLock(*this));
    liveImages.erase(image);
    DropImageTextures(image);
}

void TamoAppBase::DropImageTextures(Image* image) {
    if (display != nullptr)
        display->DropImageTextures(image);
}

const uint8_t* TamoAppBase::SaturationTableBytes() const {
    return saturationTable;
}

const DisplayPixelFormat* TamoAppBase::DisplayFormat() const {
    // The layout is known once a set-up has filled it, and stays through a release.
    if (display == nullptr || display->pixelFormat.bitsPerPixel == 0)
        return nullptr;
    return &display->pixelFormat;
}

bool TamoAppBase::ReadImageTexturesBack(MemoryImage* image, uint32_t* words) {
    if (display == nullptr || display->Renderer() == nullptr)
        return false;
    return display->Renderer()->ReadTexturesBack(image, words);
}

bool TamoAppBase::IsWindowMinimisedForDisplay() const {
    return minimisedSeenByWindowProc;
}

bool TamoAppBase::WriteDisplaySetting(const std::string& name, const std::string& text) {
    return WriteRegistryString(name, text);
}

DisplayHost::VideoCardTestInputs TamoAppBase::VideoCardTestInputsForDisplay() const {
    VideoCardTestInputs inputs;
    inputs.automatic3D = automatic3D;
    inputs.test3D = test3D;
    inputs.minimumVideoMemory = static_cast<unsigned>(std::max(minimumVideoMemory, 0));
    inputs.recommendedVideoMemory = static_cast<unsigned>(std::max(recommendedVideoMemory, 0));
    return inputs;
}

std::string TamoAppBase::DisplaySettingsKey() const {
    return registryKeyName;
}

bool TamoAppBase::IsPlayingDemoForDisplay() const {
    return demoPlaying;
}

std::string TamoAppBase::SyncDisplayTextWithDemo(const std::string& text) {
    return SyncStringWithDemo(text);
}

bool TamoAppBase::SyncDisplayFlagWithDemo(bool flag) {
    return SyncByteWithDemo(flag);
}

void TamoAppBase::FreshVideoCardResult() {
    SpareHook();
}

void TamoAppBase::RebuildAllImages() {
    WalkLiveImages(*this, [](MemoryImage* image) { image->Rebuild(); });
}

void TamoAppBase::DropAllNativeCopies() {
    WalkLiveImages(*this, [](MemoryImage* image) { image->DropNativeCopy(); });
}

void TamoAppBase::DropAllDerivedImageData() {
    WalkLiveImages(*this, [](MemoryImage* image) { image->DropDerivedData(); });
}

bool TamoAppBase::Uses3D() const {
    return display != nullptr && display->Is3D();
}

bool TamoAppBase::Is3DTestClean() const {
    // Without a test nothing vouches for 3-D.
    return display != nullptr && display->tester != nullptr && display->tester->failure.empty() &&
           display->tester->warning.empty();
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
        ExitOnDisplayFailure(result);
        return;
    }
    RebuildAllImages();
    if (widgetManager != nullptr) {
        widgetManager->SetDestinationImage(display->ScreenImage());
        widgetManager->InvalidateTree();
    }
}

// Returns a MemoryImage pointer because without a display the picture is a memory
// image (see NewDisplayImage); with one it is a DDImage. A picture decoded ahead for
// this load is taken instead of read again.
MemoryImage* TamoAppBase::LoadImage(const std::string& fileName, bool scanAlpha, bool lookForAlpha,
                                    const std::string& alphaName) {
    std::optional<ImagesAhead::Pixels> ahead;
    if (alphaName.empty())
        ahead = imagesAhead.Take(fileName, lookForAlpha);
    std::unique_ptr<ImageLib::Image> decoded;
    if (!ahead) {
        std::unique_ptr<ImageLib::Image> alphaImage;
        if (!alphaName.empty())
            alphaImage = ImageLib::LoadImageFile(alphaName, false);
        decoded = ImageLib::LoadImageFile(fileName, lookForAlpha, alphaImage.get());
        if (decoded == nullptr)
            return nullptr;
    } else if (ahead->words == nullptr) {
        return nullptr;
    }

    std::unique_ptr<MemoryImage> image(NewDisplayImage(this));
    image->filePath = fileName;
    if (decoded != nullptr)
        image->CopyPixelsIn(decoded->PixelData(), decoded->PixelWidth(), decoded->PixelHeight(),
                            scanAlpha);
    else
        image->AdoptPixels(std::move(ahead->words), ahead->width, ahead->height, scanAlpha);
    image->filePath = fileName;
    return image.release();
}

void TamoAppBase::DecodeImageAhead(const std::string& fileName, bool lookForAlpha) {
    imagesAhead.Start(fileName, lookForAlpha);
}

void TamoAppBase::ForgetImagesDecodedAhead() {
    imagesAhead.Clear();
}

MemoryImage* TamoAppBase::CopyImageRect(Image* source, const Rect& rect, TamoAppBase* application) {
    std::unique_ptr<MemoryImage> image(NewDisplayImage(application));
    CopyImageRectInto(*image, source, rect);
    return image.release();
}

MemoryImage* TamoAppBase::DuplicateImage(Image* source, TamoAppBase* application) {
    return CopyImageRect(source, Rect(0, 0, source->Width(), source->Height()), application);
}

MemoryImage* TamoAppBase::DuplicateImage(Image* source) {
    return DuplicateImage(source, this);
}

bool TamoAppBase::IsScreenDestination(const Image* image) const {
    return widgetManager != nullptr && widgetManager->DestinationImage() == image;
}

void TamoAppBase::AcquireSharedImage(SharedImageHandle& handle, const std::string& fileName,
                                     const std::string& variant, bool* created) {
    handle.Release();
    SharedImageEntry* entry = nullptr;
    bool inserted = false;
    {
        CriticalSectionGuard guard(ImageLock(*this));
        auto [it, isNew] =
            sharedImages.try_emplace(std::make_pair(ToUpper(fileName), ToUpper(variant)));
        entry = &it->second;
        inserted = isNew;
        if (isNew)
            entry->cleanupFlag = &sharedImagesNeedCleanup;
        // Counted before the lock is left, so a purge can never take the entry
        // away between finding it and holding it.
        handle.AssignShared(entry);
    }
    if (created != nullptr)
        *created = inserted;
    if (!inserted)
        return;
    // Loaded outside the lock: decoding is slow and the main thread must keep
    // drawing. Meanwhile other users of the entry see no image.
    Image* image = nullptr;
    if (!fileName.empty() && fileName[0] == '!')
        image = NewDisplayImage(this);  // owned by the table; the caller fills it
    else
        image = LoadImage(fileName, false, true, std::string());
    entry->image.store(image);
}

void TamoAppBase::PurgeUnusedSharedImages() {
    CriticalSectionGuard guard(ImageLock(*this));
    // Lowered before the walk, so a count that drops to 0 during it (the loading
    // thread does not take the lock to release) raises the flag for the next pass.
    if (!sharedImagesNeedCleanup.exchange(false))
        return;
    for (auto it = sharedImages.begin(); it != sharedImages.end();) {
        if (it->second.referenceCount.load() != 0) {
            ++it;
            continue;
        }
        // The image leaves the live set under this same (re-entrant) lock.
        delete it->second.image.exchange(nullptr);
        it = sharedImages.erase(it);
    }
}

void TamoAppBase::DeleteAllSharedImages() {
    CriticalSectionGuard guard(ImageLock(*this));
    for (auto& [key, entry] : sharedImages)
        delete entry.image.exchange(nullptr);
    sharedImages.clear();
    sharedImagesNeedCleanup = false;
}

}  // namespace Tamo
