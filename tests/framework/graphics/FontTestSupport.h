#pragma once
// What the bitmap-font tests share: an application that records its error boxes
// instead of showing them, and small picture files for font layers.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/system/Clock.h"
#include "platform/window/Window.h"
#include "tests/support/TempHome.h"

namespace Tamo::FontTest {

class RecordingApp : public TamoAppBase {
public:
    RecordingApp() { productName = "FontTest"; }
    void ShowErrorBox(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> errors;
};

// One application in a fresh home; font files go into its working folder.
class FontFixtureBase {
public:
    FontFixtureBase() {
        Platform::Clock::SetVirtual(true);
        Platform::Window::Initialize(Platform::Window::Backend::Headless);
        app = std::make_unique<RecordingApp>();
    }
    ~FontFixtureBase() {
        app->DeleteAllSharedImages();
        app.reset();
        Platform::Window::Shutdown();
    }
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
    std::unique_ptr<RecordingApp> app;
};

}  // namespace Tamo::FontTest
