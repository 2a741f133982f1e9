/*
 * Wraps pictures and fonts in holds that callers see through the ResourceImage and ResourceFont
 * interfaces, and passes sound calls on to the application's sound manager. A picture is acquired
 * or loaded first, which yields a hold, and that hold is then given to SetUpResourceImage, which
 * unwraps it and alters the picture beneath. Holds copied from one handle reach the same picture,
 * so set-up done through one shows through the others. Unwrapping goes by dynamic_cast, so a
 * foreign or empty hold comes out as null.
 */
#include "framework/app/ResourceHosting.h"

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/graphics/fonts/SysFont.h"
#include "framework/sound/SoundManager.h"

namespace Tamo {

namespace {

// Null covers two cases: the hold has no picture, or its picture is not a MemoryImage.
MemoryImage* MemoryOf(ResourceImage& image) {
    return dynamic_cast<MemoryImage*>(ResourceImageOf(&image));
}

}  // namespace

AppResourceImage::AppResourceImage(const SharedImageHandle& shared) : handle(shared) {}

AppResourceImage::AppResourceImage(std::unique_ptr<Image> own) : owned(std::move(own)) {}

// Defaulted here, as for the font hold, because the header only forward-declares Image and Font,
// and unique_ptr needs the complete type to delete one.
AppResourceImage::~AppResourceImage() = default;

// An owned picture takes precedence; the handle is consulted only when there is none.
Image* AppResourceImage::GetImage() const {
    return owned != nullptr ? owned.get() : handle.GetImage();
}

std::unique_ptr<ResourceImage> AppResourceImage::Share() const {
    // A picture of its own has no count to share: the new hold borrows it.
    if (owned != nullptr) {
        // The new hold leaves its own owned pointer null, while this hold's destructor still
        // deletes the picture, so the new hold must not be used after this one is gone.
        SharedImageHandle borrowed;
        borrowed.AssignImage(owned.get());
        return std::make_unique<AppResourceImage>(borrowed);
    }
    return std::make_unique<AppResourceImage>(handle);
}

int AppResourceImage::Width() const {
    Image* image = GetImage();
    return image != nullptr ? image->Width() : 0;
}

int AppResourceImage::Height() const {
    Image* image = GetImage();
    return image != nullptr ? image->Height() : 0;
}

uint32_t* AppResourceImage::Pixels() {
    auto* memory = dynamic_cast<MemoryImage*>(GetImage());
    return memory != nullptr ? memory->PixelData() : nullptr;
}

void AppResourceImage::MarkPixelsChanged() {
    if (auto* memory = dynamic_cast<MemoryImage*>(GetImage()))
        memory->MarkPixelsChanged();
}

// Reads font, not made, which is already empty after the move. This relies on font being declared
// before imageFont in the class.
AppResourceFont::AppResourceFont(std::unique_ptr<Font> made)
    : font(std::move(made)), imageFont(dynamic_cast<ImageFont*>(font.get())) {}

AppResourceFont::~AppResourceFont() = default;

bool AppResourceFont::IsImageFont() const {
    return imageFont != nullptr;
}

// A font that is not a bitmap font counts as loaded from the start.
bool AppResourceFont::IsLoaded() const {
    return imageFont == nullptr || imageFont->IsLoaded();
}

// Only bitmap fonts can be duplicated; for others the caller gets null and must check for it.
std::unique_ptr<ResourceFont> AppResourceFont::Duplicate() const {
    if (imageFont == nullptr)
        return nullptr;
    return std::make_unique<AppResourceFont>(imageFont->Duplicate());
}

void AppResourceFont::AddTag(const std::string& tag) {
    if (imageFont != nullptr)
        imageFont->AddTag(tag);
}

void AppResourceFont::EnsureActiveLayers() {
    if (imageFont != nullptr)
        imageFont->EnsureActiveLayers();
}

std::unique_ptr<ResourceImage> AppResourceHost::AcquireResourceImage(const std::string& path,
                                                                     const std::string& variant,
                                                                     bool& created) {
    SharedImageHandle handle;
    // The local handle ends with this call; the copy inside the returned hold keeps the picture
    // shared.
    app.AcquireSharedImage(handle, path, variant, &created);
    if (handle.GetImage() == nullptr)
        return nullptr;
    return std::make_unique<AppResourceImage>(handle);
}

std::unique_ptr<ResourceImage> AppResourceHost::LoadResourceImage(const std::string& path) {
    // The unique_ptr takes ownership of the loaded picture, so Share on the resulting hold lends
    // it rather than counting it.
    std::unique_ptr<Image> image(app.LoadImage(path, true, true, std::string()));
    if (image == nullptr)
        return nullptr;
    return std::make_unique<AppResourceImage>(std::move(image));
}

void AppResourceHost::SetUpResourceImage(ResourceImage& image, const ResourceImageSetup& setup) {
    MemoryImage* memory = MemoryOf(image);
    if (memory == nullptr)
        return;
    memory->ScanAlphaFlags();
    // This is only the starting value: an opaque DDImage with ddSurface set has it forced to true
    // below. With releasePixels false, such a picture still loses its pixels at the end, while one
    // with alpha keeps them.
    memory->purgeWish = setup.releasePixels;
    auto* surfaceImage = dynamic_cast<DDImage*>(memory);
    if (setup.ddSurface && surfaceImage != nullptr) {
        surfaceImage->ScanAlphaFlags();
        if (!surfaceImage->hasAlpha) {
            surfaceImage->CreateSurfaceFromBits();
            surfaceImage->purgeWish = true;
        }
    }
    // A picture that already has a surface is only marked for a palette; any other is converted at
    // once.
    if (setup.palettize) {
        if (surfaceImage != nullptr && surfaceImage->CurrentSurface() != nullptr)
            surfaceImage->paletteWish = true;
        else
            memory->ConvertToPalette();
    }
    memory->textureFlags = setup.flags;
    if (setup.animation != nullptr) {
        auto animation = std::make_unique<CelAnimation>();
        animation->kind = setup.animation->kind;
        // An unset delay leaves the default of CelAnimation. Delays and frame map are filled in
        // before Compute runs.
        if (setup.animation->frameDelay)
            animation->frameDelay = *setup.animation->frameDelay;
        animation->frameDelays = setup.animation->perFrameDelays;
        animation->frameMap = setup.animation->frameMap;
        animation->Compute(setup.animation->cels, setup.animation->beginDelay,
                           setup.animation->endDelay);
        memory->animation = std::move(animation);
    }
    memory->celRows = setup.rows;
    memory->celColumns = setup.cols;
    // Must stay last, since the alpha scan, surface creation and palette conversion above work
    // from the pixels.
    if (memory->purgeWish)
        memory->ReleasePixels();
}

bool AppResourceHost::Uses3D() const {
    return app.Uses3D();
}

// Without a sound manager this gives -1. The sound methods below reject negative ids before the
// cast, which would otherwise turn -1 into 4294967295.
int AppResourceHost::FindVacantSoundId() {
    return app.soundManager != nullptr ? app.soundManager->FindVacantSoundId() : -1;
}

bool AppResourceHost::LoadSoundFile(int id, const std::string& path) {
    return app.soundManager != nullptr && id >= 0 &&
           app.soundManager->LoadSoundFile(static_cast<uint32_t>(id), path);
}

void AppResourceHost::SetSoundVolumeFactor(int id, double volume) {
    if (app.soundManager != nullptr && id >= 0)
        app.soundManager->SetSoundVolumeFactor(static_cast<uint32_t>(id), volume);
}

void AppResourceHost::SetSoundPanOffset(int id, int pan) {
    if (app.soundManager != nullptr && id >= 0)
        app.soundManager->SetSoundPanOffset(static_cast<uint32_t>(id), pan);
}

void AppResourceHost::UnloadSound(int id) {
    if (app.soundManager != nullptr && id >= 0)
        app.soundManager->UnloadSound(static_cast<uint32_t>(id));
}

std::unique_ptr<ResourceFont> AppResourceHost::MakeSystemFont(const std::string& face,
                                                              int pointSize, bool bold, bool italic,
                                                              bool underline, bool doubleDraw,
                                                              bool shadow) {
    // The drawing flags are set while the type is still SysFont; once wrapped, the font is held as
    // a plain Font.
    auto font = std::make_unique<SysFont>(face, pointSize, bold, italic, underline);
    font->doubleDraw = doubleDraw;
    font->drawShadow = shadow;
    return std::make_unique<AppResourceFont>(std::move(font));
}

// The font receives a bare pointer to the picture, null if the hold is empty or foreign; ownership
// stays with the hold.
std::unique_ptr<ResourceFont> AppResourceHost::MakeStripFont(ResourceImage& image,
                                                             const std::string& metricsPath) {
    return std::make_unique<AppResourceFont>(
        std::make_unique<ImageFont>(ResourceImageOf(&image), metricsPath));
}

// The hold returned is never null, so a caller learns of a failed read from IsLoaded, not from a
// null test.
std::unique_ptr<ResourceFont> AppResourceHost::ReadDescribedFont(const std::string& path) {
    return std::make_unique<AppResourceFont>(std::make_unique<ImageFont>(&app, path));
}

Image* ResourceImageOf(const ResourceImage* image) {
    auto* held = dynamic_cast<const AppResourceImage*>(image);
    return held != nullptr ? held->GetImage() : nullptr;
}

// The hold keeps ownership, so the pointer is good only as long as the hold lives.
Font* ResourceFontOf(ResourceFont* font) {
    auto* held = dynamic_cast<AppResourceFont*>(font);
    return held != nullptr ? held->font.get() : nullptr;
}

}  // namespace Tamo
