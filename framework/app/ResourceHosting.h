#pragma once
// The application as the resource manager's host: shared pictures and the
// application's own picture loads, the picture set-up an Image element asks for, the
// sound manager's slots, and system and bitmap fonts. What the manager hands out
// (RequireImage, RequireFont) are the holds made here; ResourceImageOf and
// ResourceFontOf give the picture and font behind them.
#include <memory>
#include <string>

#include "framework/graphics/SharedImageHandle.h"
#include "framework/resources/ResourceHost.h"

namespace Tamo {

class Font;
class ImageFont;
class Image;
class TamoAppBase;

// A shared picture (counted by its handle) or, for a strip font, a picture of its own.
class AppResourceImage : public ResourceImage {
public:
    explicit AppResourceImage(const SharedImageHandle& shared);
    explicit AppResourceImage(std::unique_ptr<Image> own);
    ~AppResourceImage() override;

    std::unique_ptr<ResourceImage> Share() const override;
    int Width() const override;
    int Height() const override;
    uint32_t* Pixels() override;
    void MarkPixelsChanged() override;

    Image* GetImage() const;

    SharedImageHandle handle;
    std::unique_ptr<Image> owned;
};

class AppResourceFont : public ResourceFont {
public:
    explicit AppResourceFont(std::unique_ptr<Font> font);
    ~AppResourceFont() override;

    bool IsImageFont() const override;
    bool IsLoaded() const override;
    std::unique_ptr<ResourceFont> Duplicate() const override;
    void AddTag(const std::string& tag) override;
    void EnsureActiveLayers() override;

    std::unique_ptr<Font> font;
    // font as a bitmap font, else null.
    ImageFont* imageFont = nullptr;
};

class AppResourceHost : public ResourceHost {
public:
    explicit AppResourceHost(TamoAppBase& application) : app(application) {}

    std::unique_ptr<ResourceImage> AcquireResourceImage(const std::string& path,
                                                        const std::string& variant,
                                                        bool& created) override;
    std::unique_ptr<ResourceImage> LoadResourceImage(const std::string& path) override;
    void SetUpResourceImage(ResourceImage& image, const ResourceImageSetup& setup) override;
    bool Uses3D() const override;

    int FindVacantSoundId() override;
    bool LoadSoundFile(int id, const std::string& path) override;
    void SetSoundVolumeFactor(int id, double volume) override;
    void SetSoundPanOffset(int id, int pan) override;
    void UnloadSound(int id) override;

    std::unique_ptr<ResourceFont> MakeSystemFont(const std::string& face, int pointSize, bool bold,
                                                 bool italic, bool underline, bool doubleDraw,
                                                 bool shadow) override;
    std::unique_ptr<ResourceFont> MakeStripFont(ResourceImage& image,
                                                const std::string& metricsPath) override;
    std::unique_ptr<ResourceFont> ReadDescribedFont(const std::string& path) override;

private:
    TamoAppBase& app;
};

// The picture or font behind a hold the application's host made; null for none.
Image* ResourceImageOf(const ResourceImage* image);
Font* ResourceFontOf(ResourceFont* font);

}  // namespace Tamo
