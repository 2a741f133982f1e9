// Profile files sit in the player's data folder and may be damaged: reading one must
// never crash or read past the file, and a profile it accepts must be one the game can
// hold, whose file written again reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/util/Buffer.h"
#include "game/logic/HovProfile.h"
#include "tests/game/logic/FakeGameHost.h"

namespace {

// The input is the file of profile 1; what LoadProfile writes or deletes stays in
// memory.
class InputHost : public TamoTest::FakeFileHost {
public:
    InputHost(const uint8_t* data, size_t size)
        : bytes(reinterpret_cast<const char*>(data), size) {}
    // Only the profile's own file: the damaged copies' names must be found free.
    bool FileExists(const std::string& path) override { return path == ProfileFileName(*this, 1); }
    bool ReadFileToBuffer(const std::string&, Tamo::Buffer& buffer) override {
        buffer.SetBytes(bytes.data(), static_cast<int>(bytes.size()));
        return true;
    }
    bool WriteFile(const std::string& path, const void* data, int byteCount) override {
        writes.push_back(path);
        written.assign(static_cast<const char*>(data), static_cast<size_t>(byteCount));
        return true;
    }
    bool DeleteGameFile(const std::string&) override { return true; }

    std::string bytes;
    std::string written;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputHost host(data, size);
    // The profile draws and sounds through a game host; reading it needs the files
    // alone.
    HovProfile profile(nullptr, 1);
    if (!LoadProfile(host, profile)) {
        // Refused: an empty slot.
        if (profile.GetId() != -1)
            std::abort();
        return 0;
    }
    if (profile.GetId() != 1 ||
        profile.GetName().size() > static_cast<size_t>(HovProfile::kMaxNameLength) ||
        profile.GetCompletion() < 0 || profile.GetCompletion() > 2)
        std::abort();
    // What the game would write for it reads back as itself.
    const std::string first = EncodeProfile(profile);
    InputHost again(reinterpret_cast<const uint8_t*>(first.data()), first.size());
    HovProfile copy(nullptr, 1);
    if (!LoadProfile(again, copy) || EncodeProfile(copy) != first)
        std::abort();
    return 0;
}
