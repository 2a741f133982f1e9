#pragma once
// A fresh temporary folder that stands in for the user's home for one test:
// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and the
// working folder all point inside it while the object lives.
#include <cstdint>
#include <string>
#include <vector>

namespace TamoTest {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

private:
    std::string root_;
    std::string oldCwd_;
};

// Whole-file helpers for tests.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

// A 32-bit top-left TGA with 8 alpha bits, pixels as 0xAARRGGBB: the simplest
// file the image loader reads.
void WriteTga(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

// The repository root (set by CTest) and the shared test data beside it.
std::string SourceDir();
std::string SharedTestData();

}  // namespace TamoTest
