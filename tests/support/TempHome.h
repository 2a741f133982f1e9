#pragma once
// A fresh temporary folder that stands in for the user's home for one test:
// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and the
// working folder all point inside it while the object lives.
#include <cstdint>
#include <filesystem>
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

// The shared test data lives beside the repository, not in it: a clone without it
// skips the tests that read it, naming the folder. CI has it and sets
// TAMO_REQUIRE_SHARED_TESTDATA=1, so that there a missing folder fails instead.
bool SharedTestDataRequired();

}  // namespace TamoTest

// Ends the test unless `folder` (a path under the shared test data) is present.
#define TAMO_NEED_SHARED_FOLDER(folder)                                     \
    do {                                                                    \
        if (!std::filesystem::is_directory(folder)) {                       \
            if (TamoTest::SharedTestDataRequired())                         \
                FAIL() << std::string(folder) << " is missing";             \
            GTEST_SKIP() << std::string(folder) << " is missing: not here"; \
        }                                                                   \
    } while (0)

namespace TamoTest {}  // namespace TamoTest
