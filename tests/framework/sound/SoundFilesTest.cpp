// The sound files a slot is filled from, on disk and in an archive, and the
// decoded-sound cache.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "framework/resources/ArchiveFormat.h"
#include "framework/resources/PakInterface.h"
#include "framework/sound/DSoundManager.h"
#include "platform/files/Files.h"
#include "tests/framework/sound/SoundFixture.h"

namespace Tamo {
namespace {

namespace Testing = Platform::Audio::Testing;
using AssetGen::SoundSpec;
using AssetGen::WavOptions;

// Builds an AU file: the magic and five big-endian words make 24 bytes, and four annotation bytes
// bring the data to offset 28, the first word. The stated size is written as given and need not
// match the data, so a test can state too much or leave it unknown.
std::vector<uint8_t> AuFile(uint32_t encoding, uint32_t channels, const std::vector<uint8_t>& data,
                            uint32_t statedSize) {
    std::vector<uint8_t> out = {'.', 's', 'n', 'd'};
    for (uint32_t v : {28u, statedSize, encoding, 8000u, channels})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    out.insert(out.end(), {0, 0, 0, 0});  // an annotation field
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// An Ogg tone the build generated: "chime" (stereo, 32000 Hz, 12345 frames),
// "mono22050" (2000 frames), "short22050" and "short44100" (1000 frames each).
std::vector<uint8_t> OggFixture(const std::string& name) {
    std::string bytes =
        TamoTest::ReadWholeFile(std::string(TAMO_SOUND_FIXTURES) + "/" + name + ".ogg");
    EXPECT_FALSE(bytes.empty()) << name;
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class SoundFiles : public SoundTest {
protected:
    std::string CachePath(const std::string& relative) {
        return home.Path("data/cached/" + relative);
    }
    // True for a folder as well as a file, which the check on data/cached relies on.
    bool Exists(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0;
    }
    // The archive goes into the working folder first, because it is then added by its bare name. A
    // failed assertion here ends only this helper, not the calling test.
    void AddArchive(const std::vector<ArchiveFormat::PackedFile>& files) {
        std::vector<uint8_t> archive;
        ASSERT_TRUE(ArchiveFormat::BuildArchive(files, archive));
        Write("sounds.wad", archive);
        ASSERT_TRUE(gPakInterface->AddArchive("sounds.wad"));
    }
    // Checks what a failed load leaves: no buffer in the slot, none leaked, but the name kept.
    // With one other slot loaded, for example, the live count has to be the baseline plus one.
    void ExpectEmptySlot(uint32_t id, const std::string& name) {
        EXPECT_EQ(manager->Buffer(id), nullptr) << name;
        // No buffer is left behind beyond the loaded slots.
        EXPECT_EQ(Testing::GetCounters().liveBuffers,
                  baseline.liveBuffers + manager->CountLoadedSounds())
            << name;
        EXPECT_EQ(manager->FileName(id), name);  // stored before anything is read
    }
};

TEST_F(SoundFiles, WavLoadsEveryPcmLayoutFromDiskAndArchive) {
    const struct {
        uint16_t channels, bits;
        bool list;
    } cases[] = {{1, 8, false}, {1, 16, false}, {2, 8, false}, {2, 16, true}, {1, 16, true}};
    std::vector<ArchiveFormat::PackedFile> packed;
    std::vector<std::vector<uint8_t>> expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SoundSpec spec;
        spec.channels = cases[i].channels;
        spec.bits = cases[i].bits;
        spec.rate = 11025 * (i + 1);
        std::vector<uint8_t> data =
            AssetGen::PcmBytes(AssetGen::Tone(300, spec, 999, 9000), spec.bits);
        WavOptions options;
        options.listChunkFirst = cases[i].list;
        std::vector<uint8_t> wav = AssetGen::WavFile(spec, data, options);
        AssetGen::WriteBytes(home.Path("work/disk" + std::to_string(i) + ".wav"), wav);
        packed.push_back({"sounds\\packed" + std::to_string(i) + ".wav", wav, 0});
        expected.push_back(data);
    }
    AddArchive(packed);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Names carry no extension; the loader finds the .wav itself, on disk and in the archive.
        for (const std::string& name :
             {"disk" + std::to_string(i), "sounds\\packed" + std::to_string(i)}) {
            ASSERT_TRUE(manager->LoadSoundFile(1, name)) << name;
            EXPECT_EQ(Format(1).channels, cases[i].channels) << name;
            EXPECT_EQ(Format(1).bitsPerSample, cases[i].bits) << name;
            EXPECT_EQ(Format(1).samplesPerSec, 11025u * (i + 1)) << name;
            EXPECT_EQ(Pcm(1), expected[i]) << name;
        }
    }
    // WAV sources get no cache.
    EXPECT_FALSE(Exists(CachePath("disk0.wav")));
    EXPECT_FALSE(Exists(CachePath("sounds/packed0.wav")));
}

TEST_F(SoundFiles, ABrokenWavLeavesTheSlotEmptyAndNoBufferBehind) {
    SoundSpec spec;
    std::vector<uint8_t> data = AssetGen::PcmBytes(std::vector<int16_t>(500, 3), 16);
    WavOptions badTag;
    // 3 is the WAV tag for floating-point samples, which the loader refuses.
    badTag.formatTag = 3;
    WavOptions noData;
    noData.withData = false;
    Write("tag3.wav", AssetGen::WavFile(spec, data, badTag));
    Write("nodata.wav", AssetGen::WavFile(spec, data, noData));
    std::vector<uint8_t> cut = AssetGen::WavFile(spec, data);
    // One byte less than the data chunk states is enough to fail the load.
    cut.resize(cut.size() - 1);
    Write("cut.wav", cut);
    // An odd-sized chunk with its pad byte before "data": chunks carry no pad here.
    std::vector<uint8_t> padded = AssetGen::WavFile(spec, data);
    std::vector<uint8_t> odd = {'n', 'o', 't', 'e', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 36 lies after the 12-byte RIFF header and the 24-byte format chunk, just where "data"
    // starts. The chunk states 3 bytes but brings 4, so a reader that steps by the stated size
    // lands on the pad byte and reads the next chunk name one byte early.
    padded.insert(padded.begin() + 36, odd.begin(), odd.end());
    Write("padded.wav", padded);
    for (const char* name : {"tag3", "nodata", "cut", "padded", "missing"}) {
        EXPECT_FALSE(manager->LoadSoundFile(2, name)) << name;
        ExpectEmptySlot(2, name);
    }

    // Lock and unlock failures come after the buffer was made.
    Write("good.wav", AssetGen::WavFile(spec, data));
    // One fault at a time, lock first and then unlock: in both passes the loader has to give back
    // the buffer it already made.
    for (bool lock : {true, false}) {
        Testing::Faults faults;
        faults.failLock = lock;
        faults.failUnlock = !lock;
        Testing::SetFaults(faults);
        EXPECT_FALSE(manager->LoadSoundFile(2, "good"));
        ExpectEmptySlot(2, "good");
    }
    Testing::SetFaults({});
    EXPECT_TRUE(manager->LoadSoundFile(2, "good"));
    EXPECT_EQ(Testing::GetCounters().liveBuffers, baseline.liveBuffers + 1);
}

TEST_F(SoundFiles, OggDecodesWholeAndIsCachedForTheNextStart) {
    Write("sounds/chime.ogg", OggFixture("chime"));
    ASSERT_TRUE(manager->LoadSoundFile(4, "sounds\\chime"));
    // 12345 frames of two 16-bit samples, 4 bytes each frame, make 49380 bytes.
    EXPECT_EQ(manager->DataLength(4), 12345u * 4);
    EXPECT_EQ(Format(4).samplesPerSec, 32000u);
    EXPECT_EQ(Format(4).channels, 2);
    std::vector<uint8_t> decoded = Pcm(4);
    ASSERT_TRUE(Exists(CachePath("sounds/chime.wav")));

    // The cache alone serves the next start, byte for byte: the source is spoilt
    // but keeps its write time, so only a cache read can succeed.
    struct stat st {};
    // The full write time, nanoseconds included, is saved before the file is overwritten and put
    // back afterwards; a changed time would make the cache stale.
    ASSERT_EQ(stat(home.Path("work/sounds/chime.ogg").c_str(), &st), 0);
    Write("sounds/chime.ogg", Bytes("not an ogg file"));
    timespec times[2] = {st.st_mtim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, home.Path("work/sounds/chime.ogg").c_str(), times, 0), 0);
    // A new manager has empty slots, so the load cannot be served from memory.
    manager = std::make_unique<DSoundManager>(1, false);
    ASSERT_TRUE(manager->LoadSoundFile(4, "sounds\\chime"));
    EXPECT_EQ(Pcm(4), decoded);
    EXPECT_EQ(Format(4).samplesPerSec, 32000u);
}

TEST_F(SoundFiles, TheCacheFileHasTheDocumentedLayout) {
    SoundSpec spec;
    Write("s/au1.au", AuFile(2, 1, {1, 2, 3, 4}, 4));
    ASSERT_TRUE(manager->LoadSoundFile(1, "s\\au1"));
    std::string cache = TamoTest::ReadWholeFile(CachePath("s/au1.wav"));
    const std::string source = "s\\au1.au";
    // The source name has 8 characters, so the file has 83 bytes. The fixed offsets below depend
    // on this size, so a mismatch ends the test here.
    ASSERT_EQ(cache.size(), 71 + source.size() + 4);
    EXPECT_EQ(cache.substr(0, 4), "RIFF");
    // Each size is checked by its low byte, which holds it all for these small values: 75 is the
    // 83 bytes less the 8 of the RIFF header.
    EXPECT_EQ(uint8_t(cache[4]), 63 + source.size() + 4);
    EXPECT_EQ(cache.substr(36, 4), "dep ");
    // Two bytes, the name and an 8-byte time: 18 here. The name therefore starts at 46 and the
    // time at 54.
    EXPECT_EQ(uint8_t(cache[40]), source.size() + 10);
    EXPECT_EQ(cache.substr(46, source.size()), source);
    uint64_t time = 0;
    ASSERT_TRUE(GetFileWriteTime(source, time));
    uint64_t stored = 0;
    std::memcpy(&stored, cache.data() + 46 + source.size(), 8);
    EXPECT_EQ(stored, time);
    EXPECT_EQ(cache.substr(54 + source.size(), 4), "xor ");
    EXPECT_EQ(uint8_t(cache[62 + source.size()]), DSoundManager::kCacheMask);
    EXPECT_EQ(cache.substr(63 + source.size(), 4), "data");
    // The signed source byte 1 becomes unsigned 129, and the mask is applied to that only in the
    // file.
    EXPECT_EQ(uint8_t(cache[71 + source.size()]), (1 + 128) ^ DSoundManager::kCacheMask);
    // The live buffer kept its plain data.
    EXPECT_EQ(Pcm(1), (std::vector<uint8_t>{129, 130, 131, 132}));
}

TEST_F(SoundFiles, AuDecodesMuLawAndLinearAndReadsAnUnknownSizeToTheEnd) {
    // Each mu-law byte becomes one 16-bit sample, so 4 bytes give 8. 0xFF and 0x7F are the two
    // zeros, 0x80 the positive and 0x00 the negative peak.
    Write("mulaw.au", AuFile(1, 1, {0xFF, 0x7F, 0x80, 0x00}, 4));
    ASSERT_TRUE(manager->LoadSoundFile(1, "mulaw"));
    std::vector<uint8_t> pcm = Pcm(1);
    ASSERT_EQ(pcm.size(), 8u);
    std::vector<int16_t> samples(4);
    std::memcpy(samples.data(), pcm.data(), 8);
    EXPECT_EQ(samples, (std::vector<int16_t>{0, 0, 31616, -31616}));
    EXPECT_EQ(Format(1).bitsPerSample, 16);
    EXPECT_EQ(Format(1).samplesPerSec, 8000u);

    Write("linear.au", AuFile(2, 2, {0x00, 0x7F, 0x80, 0xFF}, 0xFFFFFFFF));  // size unknown
    ASSERT_TRUE(manager->LoadSoundFile(2, "linear"));
    // Linear AU samples are signed and 8-bit WAV ones unsigned, so 128 is added with wrap-around:
    // 0x00 becomes 0x80 and 0x80 becomes 0x00.
    EXPECT_EQ(Pcm(2), (std::vector<uint8_t>{0x80, 0xFF, 0x00, 0x7F}));
    EXPECT_EQ(Format(2).channels, 2);

    Write("float.au", AuFile(3, 1, {1, 2, 3, 4}, 4));
    EXPECT_FALSE(manager->LoadSoundFile(4, "float"));
    ExpectEmptySlot(4, "float");
    EXPECT_TRUE(Exists(CachePath("mulaw.wav")));
    EXPECT_FALSE(Exists(CachePath("float.wav")));
}

TEST_F(SoundFiles, AnAuFileHoldingFewerBytesThanItStatesFails) {
    const struct {
        const char* name;
        uint32_t encoding;
        std::vector<uint8_t> data;
        uint32_t stated;
    } cases[] = {
        {"cut-linear", 2, {1, 2, 3, 4, 5, 6}, 20},
        {"cut-mulaw", 1, {1, 2, 3, 4, 5, 6}, 20},
        {"one-short", 2, {1, 2, 3, 4}, 5},
        {"no-data", 2, {}, 1},
    };
    // Unlike the unknown size, a stated one is binding: 6 bytes with 20 stated fail in both
    // encodings, and 4 with 5 stated fail too.
    for (const auto& c : cases) {
        Write(std::string(c.name) + ".au", AuFile(c.encoding, 1, c.data, c.stated));
        EXPECT_FALSE(manager->LoadSoundFile(3, c.name)) << c.name;
        ExpectEmptySlot(3, c.name);
        // A failed decode leaves no cache to be read in its place next time.
        EXPECT_FALSE(Exists(CachePath(std::string(c.name) + ".wav"))) << c.name;
    }
    // The same bytes with their size stated truly load.
    Write("whole.au", AuFile(2, 1, {1, 2, 3, 4, 5, 6}, 6));
    ASSERT_TRUE(manager->LoadSoundFile(3, "whole"));
    EXPECT_EQ(manager->DataLength(3), 6u);
}

TEST_F(SoundFiles, AStaleCacheIsDecodedAgainAndRewritten) {
    Write("sounds/beep.au", AuFile(2, 1, {10, 20, 30, 40}, 4));
    ASSERT_TRUE(manager->LoadSoundFile(1, "sounds\\beep"));
    // The source is replaced, with a new write time.
    Write("sounds/beep.au", AuFile(2, 1, {30, 40, 50, 60, 70}, 5));
    timespec times[2] = {{1000000, 0}, {1000000, 0}};
    // The time is set by hand because two quick writes could get the same one, and the old cache
    // would then still count as current.
    ASSERT_EQ(utimensat(AT_FDCWD, home.Path("work/sounds/beep.au").c_str(), times, 0), 0);
    ASSERT_TRUE(manager->LoadSoundFile(1, "sounds\\beep"));
    // These are the new bytes plus 128, 30 giving 158; the old cache would have given four bytes
    // starting with 138.
    EXPECT_EQ(Pcm(1), (std::vector<uint8_t>{158, 168, 178, 188, 198}));
    std::string cache = TamoTest::ReadWholeFile(CachePath("sounds/beep.wav"));
    uint64_t stored = 0;
    std::memcpy(&stored, cache.data() + 46 + std::string("sounds\\beep.au").size(), 8);
    EXPECT_EQ(stored, Platform::Files::UnixTimeToFileTime(1000000, 0));
}

TEST_F(SoundFiles, TheCacheOfAnArchiveOnlySourceNeverGoesStale) {
    AddArchive({{"sounds\\packed.ogg", OggFixture("mono22050"), 123456789}});
    ASSERT_TRUE(manager->LoadSoundFile(1, "sounds\\packed"));
    std::string cache = TamoTest::ReadWholeFile(CachePath("sounds/packed.wav"));
    const size_t timeAt = 46 + std::string("sounds\\packed.ogg").size();
    // The time stored is zero, not the archive entry's 123456789. A later check finds zero again,
    // so the cache stays current.
    EXPECT_EQ(cache.substr(timeAt, 8), std::string(8, '\0'));  // not a file on disk
    // Mark the cached data: the next load shows whether it read the cache.
    cache[cache.size() - 1] = static_cast<char>(cache.back() ^ 0x01);
    // The last byte of the file is the last PCM byte. Its mask is an XOR, so the flipped bit comes
    // out flipped in the decoded sound as well.
    TamoTest::WriteWholeFile(CachePath("sounds/packed.wav"), cache);
    std::vector<uint8_t> before = Pcm(1);
    ASSERT_TRUE(manager->LoadSoundFile(1, "sounds\\packed"));
    std::vector<uint8_t> after = Pcm(1);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.back(), before.back() ^ 0x01);
}

TEST_F(SoundFiles, ShortAndAbsoluteNamesGetNoCache) {
    Write("ab.au", AuFile(2, 1, {1, 2, 3, 4}, 4));
    Write("abs/c.au", AuFile(2, 1, {1, 2, 3, 4}, 4));
    ASSERT_TRUE(manager->LoadSoundFile(1, "ab"));
    ASSERT_TRUE(manager->LoadSoundFile(2, home.Path("work/abs/c")));
    EXPECT_FALSE(Exists(CachePath("ab.wav")));
    EXPECT_FALSE(Exists(home.Path("data/cached")));
    // A name needs at least three characters and no leading backslash or drive to get a cache;
    // "abc" is the shortest that does.
    EXPECT_EQ(DSoundManager::CacheFileName("ab"), "");
    EXPECT_EQ(DSoundManager::CacheFileName("\\x\\y"), "");
    EXPECT_EQ(DSoundManager::CacheFileName("c:x\\y"), "");
    EXPECT_EQ(DSoundManager::CacheFileName("abc"), GetDataFolder() + "cached\\abc.wav");
}

TEST_F(SoundFiles, AChainedOggMustKeepOneFormat) {
    std::vector<uint8_t> chained = OggFixture("short22050"), other = OggFixture("short44100");
    // Two whole Ogg streams one after the other are a valid chained file, but the rate changes
    // from 22050 to 44100 Hz and a buffer has one format.
    chained.insert(chained.end(), other.begin(), other.end());
    Write("mixed.ogg", chained);
    EXPECT_FALSE(manager->LoadSoundFile(2, "mixed"));
    ExpectEmptySlot(2, "mixed");
    // Only the four-byte page mark is right, so passing that check is not enough.
    Write("junk.ogg", Bytes("OggS but not really"));
    EXPECT_FALSE(manager->LoadSoundFile(3, "junk"));
}

TEST(FileWriteTime, IsTheDiskFilesModificationTimeOrZero) {
    TamoTest::TempHome home;
    TamoTest::WriteWholeFile(home.Path("work/t.txt"), "x");
    timespec times[2] = {{86400, 5}, {86400, 5}};
    ASSERT_EQ(utimensat(AT_FDCWD, home.Path("work/t.txt").c_str(), times, 0), 0);
    uint64_t time = 1;
    EXPECT_TRUE(GetFileWriteTime("T.TXT", time));  // the file layer's case fallback
    EXPECT_EQ(time, Platform::Files::UnixTimeToFileTime(86400, 5));
    // The time still holds the value read above, so the zero shows that a failure overwrites it.
    EXPECT_FALSE(GetFileWriteTime("none.txt", time));
    EXPECT_EQ(time, 0u);
}

}  // namespace
}  // namespace Tamo
