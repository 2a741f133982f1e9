#include "framework/app/ImagesAhead.h"

#include <algorithm>

#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ImageLib.h"

namespace Tamo {

namespace {

ImagesAhead::Pixels Decode(const std::string& fileName, bool lookForAlpha) {
    ImagesAhead::Pixels pixels;
    std::unique_ptr<ImageLib::Image> decoded = ImageLib::LoadImageFile(fileName, lookForAlpha);
    if (decoded == nullptr)
        return pixels;
    // The copy the image would make on the loading thread is made here as well.
    pixels.width = decoded->PixelWidth();
    pixels.height = decoded->PixelHeight();
    pixels.words = MemoryImage::CopyOfPixels(decoded->PixelData(), pixels.width, pixels.height);
    return pixels;
}

}  // namespace

void ImagesAhead::Start(const std::string& fileName, bool lookForAlpha) {
    std::lock_guard<std::mutex> guard(lock);
    if (Find(fileName, lookForAlpha) != entries.end())
        return;
    entries.push_back(
        {fileName, lookForAlpha, std::async(std::launch::async, Decode, fileName, lookForAlpha)});
}

std::optional<ImagesAhead::Pixels> ImagesAhead::Take(const std::string& fileName,
                                                     bool lookForAlpha) {
    std::future<Pixels> pixels;
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto it = Find(fileName, lookForAlpha);
        if (it == entries.end())
            return std::nullopt;
        pixels = std::move(it->pixels);
        entries.erase(it);
    }
    // Waited for outside the lock: another load need not wait for this one.
    return pixels.get();
}

std::vector<ImagesAhead::Entry>::iterator ImagesAhead::Find(const std::string& fileName,
                                                            bool lookForAlpha) {
    return std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return entry.fileName == fileName && entry.lookForAlpha == lookForAlpha;
    });
}

void ImagesAhead::Clear() {
    std::vector<Entry> dropped;
    {
        std::lock_guard<std::mutex> guard(lock);
        dropped.swap(entries);
    }
    // A future of std::async waits for its thread as it goes.
    dropped.clear();
}

}  // namespace Tamo
