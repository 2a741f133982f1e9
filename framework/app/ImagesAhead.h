#pragma once
// Pictures decoded on threads of their own ahead of the load that wants them: the
// start-up names its opening picture while it makes its windows, and the load that
// follows takes the pixels instead of decoding the file again.
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Tamo {

class ImagesAhead {
public:
    // A decoded picture in the form MemoryImage::AdoptPixels takes; no words when the
    // file did not decode.
    struct Pixels {
        std::unique_ptr<uint32_t[]> words;
        int width = 0;
        int height = 0;
    };

    ImagesAhead() = default;
    ImagesAhead(const ImagesAhead&) = delete;
    ImagesAhead& operator=(const ImagesAhead&) = delete;
    ~ImagesAhead() { Clear(); }

    // Decodes the file as ImageLib::LoadImageFile(fileName, lookForAlpha) would, on a
    // thread of its own. A file already started is left to the first decode.
    void Start(const std::string& fileName, bool lookForAlpha);
    // The decode started for exactly this name and flag, waited for and handed over
    // once; nothing when none was started (or it was taken or cleared).
    std::optional<Pixels> Take(const std::string& fileName, bool lookForAlpha);
    // Waits for the decodes still running and drops every one not taken.
    void Clear();

private:
    struct Entry {
        std::string fileName;
        bool lookForAlpha = false;
        std::future<Pixels> pixels;
    };
    // The entry started for exactly this name and flag; called with the lock held.
    std::vector<Entry>::iterator Find(const std::string& fileName, bool lookForAlpha);

    std::mutex lock;
    std::vector<Entry> entries;
};

}  // namespace Tamo
