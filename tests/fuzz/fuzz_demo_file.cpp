// Demo files come from disk and may be damaged: the reader must refuse them with a
// text, and the events of a file it takes must decode without reading out of
// bounds. What it takes must survive a write and a read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/app/DemoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The version text the file must carry is its own: every input gets past that
    // check once the rest of it holds.
    std::string version;
    if (size >= 14) {
        size_t length = data[12] | (data[13] << 8);
        if (size >= 14 + length)
            version.assign(reinterpret_cast<const char*>(data + 14), length);
    }
    Tamo::DemoFileContents contents;
    std::string error;
    if (!Tamo::ParseDemoFile(data, size, version, contents, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }

    Tamo::Buffer stream;
    stream.PutBytes(contents.stream.data(), static_cast<int>(contents.stream.size()));
    stream.Rewind();
    // The replay's walk: a head, then its payload, until the stream ends.
    while (stream.GetBitLength() - stream.GetReadPosition() >= 6) {
        int before = stream.GetReadPosition();
        stream.GetBits(4, false);
        bool shortForm = stream.GetBits(1, false) != 0;
        uint32_t command = static_cast<uint32_t>(stream.GetBits(shortForm ? 1 : 5, false));
        Tamo::DemoEvent event;
        if (!Tamo::DecodeDemoEvent(stream, shortForm, command, event))
            break;
        if (stream.GetReadPosition() <= before || stream.GetReadPosition() > stream.GetBitLength())
            std::abort();
    }

    // Written again (a version-2 file) and read back, every field stays.
    std::vector<uint8_t> again = Tamo::BuildDemoFile(
        contents.seed, contents.productVersion, contents.markers, contents.length, [&] {
            Tamo::Buffer b;
            b.PutBytes(contents.stream.data(), static_cast<int>(contents.stream.size()));
            return b;
        }());
    Tamo::DemoFileContents second;
    if (!Tamo::ParseDemoFile(again.data(), again.size(), contents.productVersion, second, error))
        std::abort();
    if (second.seed != contents.seed || second.length != contents.length ||
        second.stream != contents.stream || second.markers.size() != contents.markers.size())
        std::abort();
    for (size_t i = 0; i < second.markers.size(); ++i)
        if (second.markers[i].name != contents.markers[i].name ||
            second.markers[i].updateNumber != contents.markers[i].updateNumber)
            std::abort();
    return 0;
}
