// Reading from archives against reading the same bytes from the disk with stdio,
// and adding an archive against a plain copy of its size. Pairs are named
// "<Name>/ours" and "<Name>/reference" for scripts/bench-ratio.
//
// Before timing, each side's result is checked: the bytes read are the file's, the
// lines are the file's lines (ours drops the carriage return, as text mode reads
// do; fgets in binary mode keeps it, so the check drops it there too), and the
// added archive reads back the stored file. A mismatch is an error and the program
// exits 1.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "framework/resources/ArchiveFormat.h"
#include "framework/resources/PakInterface.h"

namespace {

namespace Format = Tamo::ArchiveFormat;

constexpr std::size_t kReadSize = 4 << 20;
constexpr std::size_t kLineSize = 1 << 20;
// big.bin is 64 bytes shorter than this, 67108800 against 67108864; the reference copies the full
// size, and both sides report the full size as their bytes per pass.
constexpr std::size_t kArchiveSize = 64 << 20;

// A linear congruential generator with a fixed seed, so two calls with the same size give equal
// bytes; the checks rely on this to rebuild what the fixture stored. The top byte is taken because
// the low bits of such a generator modulo 2^32 repeat after short periods.
std::vector<uint8_t> Noise(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = 0x9E3779B9;
    for (uint8_t& b : bytes) {
        x = x * 1664525 + 1013904223;
        b = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

// Lines of 20 to 80 characters ending in CR LF.
std::vector<uint8_t> Text(std::size_t size) {
    std::vector<uint8_t> bytes;
    uint32_t x = 12345;
    while (bytes.size() < size) {
        x = x * 1664525 + 1013904223;
        // The top six bits give 0 to 63, so a line has 20 to 83 letters, at most 85 bytes with its
        // CR LF, and fits the 256-byte line buffers used below.
        std::size_t length = 20 + (x >> 26);
        // x stays fixed within a line, so the letters repeat every 20 places. They are all a to z:
        // no zero byte ends a C string early and no stray line end splits a line.
        for (std::size_t i = 0; i < length; ++i)
            bytes.push_back(static_cast<uint8_t>('a' + (x >> (i % 20)) % 26));
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    // The last line can overshoot the size. Cutting it back may leave the file without a final
    // line feed, a tail that PlainLines has to keep.
    bytes.resize(size);
    return bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);
}

// The files every case reads, made once: plain copies for stdio and one archive
// holding the same bytes, plus a 64 MiB archive for AddArchive.
struct Fixture {
    Fixture() {
        // mkdtemp overwrites the X's in place, so the template has to be a writable array, not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tamo-bench-archive-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        folder = tmpl;
        std::vector<uint8_t> noise = Noise(kReadSize);
        std::vector<uint8_t> text = Text(kLineSize);
        WriteFile(folder + "/noise.bin", noise);
        WriteFile(folder + "/text.txt", text);
        std::vector<uint8_t> archive;
        if (!Format::BuildArchive({{"noise.bin", noise, 0}, {"text.txt", text, 0}}, archive))
            std::abort();
        WriteFile(folder + "/small.wad", archive);
        if (!Format::BuildArchive({{"big.bin", Noise(kArchiveSize - 64), 0}}, archive))
            std::abort();
        WriteFile(folder + "/big.wad", archive);
        // Only small.wad goes into the shared pak; AddArchiveOurs adds big.wad to interfaces of
        // its own.
        if (!pak.AddArchive(LookupForm(folder + "/small.wad")))
            std::abort();
    }
    // Runs at normal program exit, since the fixture is a function's static; std::abort skips it.
    // The error_code overload reports a failed removal through error instead of throwing, which
    // would end the program if it left a destructor.
    ~Fixture() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // Takes the path by value and edits that copy: /tmp/a/small.wad becomes \tmp\a\small.wad.
    // AddArchive gets this form, while fopen needs the slashes kept.
    static std::string LookupForm(std::string path) {
        for (char& c : path) {
            if (c == '/')
                c = '\\';
        }
        return path;
    }

    std::string folder;
    Tamo::PakInterface pak;
};

Fixture& Files() {
    // Built on the first call. The benchmarks that use it call Files() before their timing loops,
    // so making the archives never falls into a measured pass.
    static Fixture fixture;
    return fixture;
}

// The bytes every read must give.
const std::vector<uint8_t>& NoiseBytes() {
    // Made by the generator again instead of being read back from the disk, so a wrong write shows
    // up as well as a wrong read.
    static const std::vector<uint8_t> bytes = Noise(kReadSize);
    return bytes;
}

bool SameBytes(const std::vector<char>& buffer, std::size_t got) {
    // The count is tested first, since a short read says nothing about the rest of the buffer. The
    // buffer must hold at least kReadSize bytes.
    return got == kReadSize && std::memcmp(buffer.data(), NoiseBytes().data(), kReadSize) == 0;
}

// The file's lines without carriage returns, each ending where the file's does.
std::vector<std::string> PlainLines() {
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : Text(kLineSize)) {
        if (b == '\r')
            continue;
        line += static_cast<char>(b);
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Every line read_line gives, carriage returns dropped.
template <typename ReadLineFn>
std::vector<std::string> LinesOf(ReadLineFn readLine) {
    std::vector<std::string> lines;
    char line[256];
    while (readLine(line, static_cast<int>(sizeof line))) {
        std::string text(line);
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        // back() on an empty string is undefined, hence the test for an empty last entry. With
        // fgets, a line of 300 characters would come as 255 and then the rest, joined here.
        if (!lines.empty() && !lines.back().empty() && lines.back().back() != '\n')
            lines.back() += text;  // a line longer than the buffer came in parts
        else
            lines.push_back(text);
    }
    return lines;
}

void ReadOurs(benchmark::State& state) {
    Fixture& f = Files();
    std::vector<char> buffer(kReadSize);
    {
        Tamo::ArchiveFileHandle* handle = f.pak.Open("noise.bin", "rb");
        // A failed Open leaves got at 0, which SameBytes rejects, so the failure is reported as a
        // mismatch.
        const std::size_t got = handle ? f.pak.Read(buffer.data(), 1, buffer.size(), handle) : 0;
        if (handle)
            f.pak.Close(handle);
        if (!SameBytes(buffer, got)) {
            BenchCheck::Fail(state, "the archive read gave other bytes than the file's");
            return;
        }
    }
    // Opening and closing count towards the time, as they do in the reference; the buffer is
    // allocated once, outside the loop.
    for (auto _ : state) {
        Tamo::ArchiveFileHandle* handle = f.pak.Open("noise.bin", "rb");
        benchmark::DoNotOptimize(f.pak.Read(buffer.data(), 1, buffer.size(), handle));
        f.pak.Close(handle);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadSize));
}
BENCHMARK(ReadOurs)->Name("Read/ours");

void ReadReference(benchmark::State& state) {
    Fixture& f = Files();
    std::string path = f.folder + "/noise.bin";
    std::vector<char> buffer(kReadSize);
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        const std::size_t got = file ? std::fread(buffer.data(), 1, buffer.size(), file) : 0;
        if (file)
            std::fclose(file);
        if (!SameBytes(buffer, got)) {
            BenchCheck::Fail(state, "stdio gave other bytes than the file's");
            return;
        }
    }
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        // Using the count and then clobbering memory keeps the compiler from treating the read's
        // results as unused.
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
        std::fclose(file);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadSize));
}
BENCHMARK(ReadReference)->Name("Read/reference");

void ReadLineOurs(benchmark::State& state) {
    Fixture& f = Files();
    {
        Tamo::ArchiveFileHandle* handle = f.pak.Open("text.txt", "r");
        const std::vector<std::string> lines =
            LinesOf([&](char* line, int size) { return f.pak.ReadLine(line, size, handle); });
        // Closed before the comparison, so the early return on a mismatch leaves no handle open.
        f.pak.Close(handle);
        if (lines != PlainLines()) {
            BenchCheck::Fail(state, "the archive's ReadLine gave other lines than the file's");
            return;
        }
    }
    char line[256];
    for (auto _ : state) {
        Tamo::ArchiveFileHandle* handle = f.pak.Open("text.txt", "r");
        std::size_t lines = 0;
        while (f.pak.ReadLine(line, sizeof line, handle))
            ++lines;
        benchmark::DoNotOptimize(lines);
        f.pak.Close(handle);
    }
    // Counts the file's raw size, carriage returns included, although ReadLine drops them; the
    // reference counts the same, so the two rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLineSize));
}
BENCHMARK(ReadLineOurs)->Name("ReadLine/ours");

void ReadLineReference(benchmark::State& state) {
    Fixture& f = Files();
    std::string path = f.folder + "/text.txt";
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        const std::vector<std::string> lines =
            LinesOf([&](char* line, int size) { return std::fgets(line, size, file); });
        std::fclose(file);
        if (lines != PlainLines()) {
            BenchCheck::Fail(state, "fgets gave other lines than the file's");
            return;
        }
    }
    char line[256];
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::size_t lines = 0;
        while (std::fgets(line, sizeof line, file))
            ++lines;
        benchmark::DoNotOptimize(lines);
        std::fclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLineSize));
}
BENCHMARK(ReadLineReference)->Name("ReadLine/reference");

void AddArchiveOurs(benchmark::State& state) {
    Fixture& f = Files();
    std::string path = Fixture::LookupForm(f.folder + "/big.wad");
    {
        Tamo::PakInterface pak;
        const std::vector<uint8_t> want = Noise(kArchiveSize - 64);
        std::vector<uint8_t> got(want.size());
        // If either step fails, n is 0 and cannot equal the size wanted, so one check covers
        // adding, opening and reading.
        Tamo::ArchiveFileHandle* handle =
            pak.AddArchive(path) ? pak.Open("big.bin", "rb") : nullptr;
        const std::size_t n = handle ? pak.Read(got.data(), 1, got.size(), handle) : 0;
        if (handle)
            pak.Close(handle);
        if (n != want.size() || got != want) {
            BenchCheck::Fail(state, "the added archive does not read back its file");
            return;
        }
    }
    for (auto _ : state) {
        // A new interface per pass means each add starts with no archive loaded. Its construction
        // and destruction are timed too.
        Tamo::PakInterface pak;
        if (!pak.AddArchive(path))
            BenchCheck::Fail(state, "AddArchive failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kArchiveSize));
}
BENCHMARK(AddArchiveOurs)->Name("AddArchive/ours")->Unit(benchmark::kMillisecond);

void AddArchiveReference(benchmark::State& state) {
    std::vector<uint8_t> from = Noise(kArchiveSize);
    for (auto _ : state) {
        // new uint8_t[] leaves the memory unset, where make_unique would zero all 64 MiB first and
        // add a second write to the copy being timed. The allocation itself is part of each pass.
        std::unique_ptr<uint8_t[]> to(new uint8_t[kArchiveSize]);
        std::memcpy(to.get(), from.data(), kArchiveSize);
        // Letting the pointer escape makes the compiler assume that the clobber below may read the
        // copy; otherwise it could drop the memcpy.
        benchmark::DoNotOptimize(to.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kArchiveSize));
}
BENCHMARK(AddArchiveReference)->Name("AddArchive/reference")->Unit(benchmark::kMillisecond);

}  // namespace
// The BENCHMARK lines above register their cases during static initialization, before this main
// runs them.
TAMO_BENCHMARK_MAIN()
