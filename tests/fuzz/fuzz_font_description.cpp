// Font descriptions come from archives and disk and may be damaged or hand-edited:
// parsing and running one must never crash, leak or grow without bound, whatever
// the commands, quotes, lists and defines. Every image the description names is
// served as one fixed picture, so no image files are needed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/graphics/fonts/FontData.h"
#include "tests/framework/graphics/FakeImageHost.h"

namespace {

class FixedImageHost : public Tamo::FakeImageHost {
public:
    FixedImageHost() {
        image.SetSize(40, 24);
        uint32_t* words = image.PixelData();
        for (int i = 0; i < 40 * 24; ++i)
            words[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        entry.image = &image;
    }
    void AcquireSharedImage(Tamo::SharedImageHandle& handle, const std::string& fileName,
                            const std::string&, bool* created) override {
        handle.Release();
        // A name holding "none" loads nothing, so the failure path is reached too.
        if (fileName.find("none") != std::string::npos)
            return;
        handle.AssignShared(&entry);
        if (created != nullptr)
            *created = false;
    }
    // The box text is built in full and then dropped.
    void ShowErrorBox(const std::string& text) override { lastLength = text.size(); }

    Tamo::MemoryImage image{nullptr};
    Tamo::SharedImageEntry entry;
    std::size_t lastLength = 0;
};

FixedImageHost& Host() {
    static FixedImageHost* host = new FixedImageHost;
    return *host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FixedImageHost& host = Host();
    static const std::string path = "/tmp/tamo-fuzz-font-" + std::to_string(getpid()) + ".txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    auto* description = new Tamo::FontData;
    description->AddRef();
    const bool loaded = description->LoadFromFile(&host, path);
    if (loaded != description->loaded)
        std::abort();
    // The parser's state is only ever set while a file runs.
    if (description->currentLineNumber != 0 || !description->currentCommandText.empty())
        std::abort();
    // Every define and every glyph rectangle stays usable.
    std::size_t total = 0;
    for (const auto& [name, value] : description->defineMap)
        total += Tamo::DescParser::ValueToText(*value).size();
    for (const auto& layer : description->layers) {
        if (layer->owner != description)
            std::abort();
        Tamo::Image* image = layer->image.GetImage();
        for (const Tamo::GlyphInfo& glyph : layer->glyphs) {
            const Tamo::Rect& r = glyph.sourceRect;
            if (r.width == 0 && r.height == 0 && r.x == 0 && r.y == 0)
                continue;
            if (image == nullptr || r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 ||
                r.x + r.width > image->Width() || r.y + r.height > image->Height())
                std::abort();
        }
    }
    volatile std::size_t sink = total;
    (void)sink;
    description->Release();
    return 0;
}
