#pragma once
// What the bitmap-font tests share: a host that records its error boxes instead of
// showing them and keeps a small shared-image table, and small picture files for font
// layers.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/resources/ImageLib.h"
#include "framework/util/StringHelpers.h"
#include "tests/framework/graphics/FakeImageHost.h"
#include "tests/support/TempHome.h"

namespace Tamo::FontTest {

// The images' and fonts' host without an application: no display, one table entry
// per upper-cased file name and variant, the pictures decoded from disk.
class RecordingHost : public FakeImageHost {
public:
    RecordingHost() { SetCurrentImageHost(this); }
    ~RecordingHost() override {
        if (CurrentImageHost() == this)
            SetCurrentImageHost(nullptr);
        for (auto& [key, entry] : sharedImages)
            delete entry.image.load();
    }

    void AcquireSharedImage(SharedImageHandle& handle, const std::string& fileName,
                            const std::string& variant, bool* created) override {
        handle.Release();
        auto [it, isNew] = sharedImages.try_emplace({ToUpper(fileName), ToUpper(variant)});
        handle.AssignShared(&it->second);
        if (created != nullptr)
            *created = isNew;
        if (!isNew)
            return;
        if (std::unique_ptr<ImageLib::Image> decoded = ImageLib::LoadImageFile(fileName)) {
            auto* image = new MemoryImage(this);
            image->filePath = fileName;
            image->CopyPixelsIn(decoded->PixelData(), decoded->PixelWidth(), decoded->PixelHeight(),
                                false);
            it->second.image.store(image);
        }
    }
    void ShowErrorBox(const std::string& text) override { errors.push_back(text); }

    std::vector<std::string> errors;

private:
    std::map<std::pair<std::string, std::string>, SharedImageEntry> sharedImages;
};

// One host in a fresh home; font files go into its working folder.
class FontFixtureBase {
public:
    FontFixtureBase() { host = std::make_unique<RecordingHost>(); }
    ~FontFixtureBase() { host.reset(); }
    // Relative to the working folder.
    void Write(const std::string& name, const std::string& text) {
        TamoTest::WriteWholeFile(FileInWork(name), text);
    }
    // An opaque white strip of width x height.
    void WriteWhiteImage(const std::string& name, int width, int height) {
        TamoTest::WriteTga(FileInWork(name), width, height,
                           std::vector<uint32_t>(size_t(width) * height, 0xFFFFFFFF));
    }

    // The path of name in the working folder, its folders made.
    std::string FileInWork(const std::string& name) {
        const std::string path = home.Path("work/" + name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return path;
    }

    TamoTest::TempHome home;
    std::unique_ptr<RecordingHost> host;
};

}  // namespace Tamo::FontTest
