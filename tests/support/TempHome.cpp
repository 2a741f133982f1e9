/*
 * Gives a test its own throwaway folder tree and holds the file helpers the tests share. The
 * constructor creates the tree, then points the environment and the working folder into it; the
 * destructor steps back out before deleting it. Both settings belong to the whole process, so two
 * objects alive at once would share the later one's.
 */
#include "tests/support/TempHome.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace TamoTest {

namespace fs = std::filesystem;

TempHome::TempHome() {
    std::string tmpl = (fs::temp_directory_path() / "tamo-test-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs the string's own writable buffer.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    for (const char* sub : {"home", "config", "data", "cache", "runtime", "work"})
        fs::create_directories(root_ + "/" + sub);
    // Replace drops the group and other bits the umask let through.
    fs::permissions(root_ + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", (root_ + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
    oldCwd_ = fs::current_path().string();
    fs::current_path(root_ + "/work");
}

TempHome::~TempHome() {
    std::error_code ec;
    fs::current_path(oldCwd_, ec);
    // Tests may leave read-only folders behind; make everything removable first.
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Done before the iterator advances, because advancing opens this folder and needs read
        // and search rights on it.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string SourceDir() {
    const char* s = std::getenv("TAMO_SOURCE_DIR");
    return s ? s : ".";
}

std::string SharedTestData() {
    return SourceDir() + "/../shared/testdata";
}

bool SharedTestDataRequired() {
    const char* required = std::getenv("TAMO_REQUIRE_SHARED_TESTDATA");
    return required != nullptr && std::string(required) == "1";
}

// The sizes go in low byte first: a width of 300 (0x012C) becomes 0x2C, 0x01. Pixels do too, so
// 0x11223344 is written as 44 33 22 11: blue, green, red, alpha.
void WriteTga(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;
    for (uint32_t p : pixels) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((p >> shift) & 0xFF);
    }
    WriteWholeFile(path, bytes);
}

}  // namespace TamoTest
