// Sound files: WAV (sources and cache files alike), Ogg Vorbis through Tremor and
// Sun/NeXT AU, each decoded whole into the slot's static buffer, and the decoded-sound
// cache. Every size a file states is checked against the file before anything is
// allocated, and a loader that fails after making the buffer empties the slot again.
#include <sys/stat.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/resources/PakInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/MusicLibraries.h"
#include "framework/util/Buffer.h"
#include "framework/util/StringHelpers.h"
#include "platform/files/Files.h"

namespace Tamo {

using namespace Platform::Audio;
using Platform::Display::Failed;
using Platform::Display::Succeeded;

namespace {

// The data size an AU header states when the writer did not know it.
constexpr uint32_t kAuUnknownSize = 0xFFFFFFFF;

// A file opened through the archive interface, closed on every path.
class SoundFile {
public:
    explicit SoundFile(const std::string& name) : handle(OpenArchiveFile(name, "rb")) {}
    ~SoundFile() { Close(); }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    explicit operator bool() const { return handle != nullptr; }
    ArchiveFileHandle* Handle() const { return handle; }
    // Hands the handle to someone who closes it.
    ArchiveFileHandle* Release() {
        ArchiveFileHandle* h = handle;
        handle = nullptr;
        return h;
    }
    void Close() {
        if (handle != nullptr)
            CloseArchiveFile(handle);
        handle = nullptr;
    }

    size_t Read(void* to, size_t bytes) { return ReadArchiveFile(to, 1, bytes, handle); }
    bool ReadAll(void* to, size_t bytes) { return Read(to, bytes) == bytes; }
    bool Tag(const char* expected) {
        char tag[4];
        return ReadAll(tag, 4) && std::memcmp(tag, expected, 4) == 0;
    }
    bool U16(uint16_t& value) {
        uint8_t b[2];
        if (!ReadAll(b, 2))
            return false;
        value = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool U32(uint32_t& value) {
        uint8_t b[4];
        if (!ReadAll(b, 4))
            return false;
        value = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24);
        return true;
    }
    bool BigU32(uint32_t& value) {
        uint8_t b[4];
        if (!ReadAll(b, 4))
            return false;
        value = (uint32_t(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
        return true;
    }
    int32_t Tell() { return TellArchiveFile(handle); }
    bool SeekTo(int64_t offset) {
        return offset >= 0 && offset <= INT32_MAX &&
               SeekArchiveFile(handle, static_cast<int32_t>(offset), SEEK_SET) == 0;
    }
    // The file's length; the position is kept.
    int64_t Size() {
        int32_t here = Tell();
        if (here < 0 || SeekArchiveFile(handle, 0, SEEK_END) != 0)
            return -1;
        int64_t size = Tell();
        SeekArchiveFile(handle, here, SEEK_SET);
        return size;
    }

private:
    ArchiveFileHandle* handle;
};

void PutTag(Buffer& out, const char* tag) {
    out.PutBytes(tag, 4);
}

// Sun's 8-bit mu-law to 16-bit linear, by the ranges of the byte with its top bit set.
int16_t MuLawSample(uint8_t b) {
    int sign = b >= 0x80 ? 1 : -1;
    int x = b | 0x80;
    int m;
    if (x >= 0xF0)
        m = (0xFF - x) * 2;
    else if (x >= 0xE0)
        m = (0xF7 - x) * 4;
    else if (x >= 0xD0)
        m = (0xEB - x) * 8;
    else if (x >= 0xC0)
        m = (0xDD - x) * 16;
    else if (x >= 0xB0)
        m = (0xCE - x) * 32;
    else if (x >= 0xA0)
        m = 0x2FA0 - x * 64;
    else if (x >= 0x90)
        m = 0x5760 - x * 128;
    else
        m = 0x9EE0 - x * 256;
    return static_cast<int16_t>(sign * m * 4);
}

// XOR with the cache's mask, eight bytes at a time: a cache read is mostly this.
void MaskBytes(uint8_t* data, uint32_t length, uint8_t mask) {
    if (mask == 0)
        return;
    const uint64_t wide = 0x0101010101010101ull * mask;
    uint32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        word ^= wide;
        std::memcpy(data + i, &word, 8);
    }
    for (; i < length; ++i)
        data[i] ^= mask;
}

size_t OggRead(void* to, size_t size, size_t count, void* file) {
    return ReadArchiveFile(to, size, count, static_cast<ArchiveFileHandle*>(file));
}

int OggSeekCallback(void* file, ogg_int64_t offset, int origin) {
    if (file == nullptr)
        return -1;
    return SeekArchiveFile(static_cast<ArchiveFileHandle*>(file), static_cast<int32_t>(offset),
                           origin);
}

int OggClose(void* file) {
    return CloseArchiveFile(static_cast<ArchiveFileHandle*>(file));
}

long OggTell(void* file) {
    return TellArchiveFile(static_cast<ArchiveFileHandle*>(file));
}

}  // namespace

bool GetFileWriteTime(const std::string& name, uint64_t& fileTime) {
    fileTime = 0;
    struct stat st {};
    if (stat(Platform::Files::ResolveDiskPath(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    fileTime = Platform::Files::UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return true;
}

std::string DSoundManager::CacheFileName(const std::string& name) {
    // Names with a drive or a leading separator, and the shortest ones, are absolute
    // as far as the cache is concerned: they get none.
    if (name.size() <= 2 || name[0] == '\\' || name[0] == '/' || name[1] == ':')
        return {};
    return GetDataFolder() + "cached\\" + name + ".wav";
}

bool DSoundManager::LoadSoundFile(uint32_t id, const std::string& name) {
    if (id >= kSoundCount)
        return false;
    UnloadSound(id);
    if (device == nullptr)
        return true;
    fileName[id] = name;
    std::string cache = CacheFileName(name);
    if (!cache.empty()) {
        if (LoadWavSound(id, cache))
            return true;
        MakeFolders(GetFolderOf(cache));
    }
    if (LoadWavSound(id, name + ".wav"))
        return true;  // a WAV source needs no cache
    std::string source;
    if (useSampleLibrary && LoadFModSound(id, name + ".mp3"))
        source = name + ".mp3";
    else if (LoadOggSound(id, name + ".ogg"))
        source = name + ".ogg";
    else if (LoadAuSound(id, name + ".au"))
        source = name + ".au";
    else
        return false;
    // A cache that cannot be written costs only the decoding next time.
    WriteCachedWav(cache, id, source);
    return true;
}

bool DSoundManager::LoadWavSound(uint32_t id, const std::string& file) {
    if (id >= kSoundCount || device == nullptr)
        return false;
    SoundFile f(file);
    if (!f)
        return false;
    const int64_t fileSize = f.Size();
    uint32_t riffSize = 0;
    if (!f.Tag("RIFF") || !f.U32(riffSize) || !f.Tag("WAVE"))
        return false;
    uint16_t bits = 16, channelCount = 1;
    uint32_t rate = 22050;
    uint8_t mask = 0;
    uint32_t length = 0;
    for (;;) {
        if (ArchiveFileAtEnd(f.Handle()))
            return false;
        char chunk[4];
        uint32_t size = 0;
        if (f.Read(chunk, 4) != 4 || !f.U32(size))
            return false;
        int64_t at = f.Tell();
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint16_t tag = 0, align = 0;
            uint32_t bytesPerSecond = 0;
            if (!f.U16(tag) || !f.U16(channelCount) || !f.U32(rate) || !f.U32(bytesPerSecond) ||
                !f.U16(align) || !f.U16(bits))
                return false;
            if (tag != WAVE_FORMAT_PCM)
                return false;
        } else if (std::memcmp(chunk, "dep ", 4) == 0) {
            uint16_t nameLength = 0;
            if (!f.U16(nameLength))
                return false;
            std::string source(nameLength > 255 ? 255 : nameLength, '\0');
            uint32_t low = 0, high = 0;
            if (!f.ReadAll(source.data(), source.size()) || !f.U32(low) || !f.U32(high))
                return false;
            uint64_t now = 0;
            GetFileWriteTime(source, now);
            if (static_cast<uint32_t>(now >> 32) != high || static_cast<uint32_t>(now) != low)
                return false;  // stale: the source changed since
        } else if (std::memcmp(chunk, "xor ", 4) == 0) {
            if (!f.ReadAll(&mask, 1))
                return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            length = size;
            break;
        }
        if (!f.SeekTo(at + size))
            return false;
    }
    // A stated length past the end is a damaged file, found before allocating.
    if (fileSize < 0 || static_cast<int64_t>(f.Tell()) + length > fileSize)
        return false;
    uint8_t* data = BeginFill(id, channelCount, rate, bits, length);
    if (data == nullptr)
        return false;
    bool complete = f.ReadAll(data, length);
    f.Close();
    MaskBytes(data, length, mask);
    return EndFill(id, data, complete);
}

bool DSoundManager::LoadOggSound(uint32_t id, const std::string& file) {
    if (id >= kSoundCount || device == nullptr)
        return false;
    SoundFile f(file);
    if (!f)
        return false;
    OggVorbis_File vf;
    ov_callbacks callbacks{&OggRead, &OggSeekCallback, &OggClose, &OggTell};
    if (ov_open_callbacks(f.Handle(), &vf, nullptr, 0, callbacks) < 0)
        return false;
    f.Release();  // ov_clear closes it from here on
    struct Clear {
        OggVorbis_File* vf;
        ~Clear() { ov_clear(vf); }
    } clear{&vf};
    vorbis_info* info = ov_info(&vf, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2)
        return false;
    // Every link of a chained file must share one format: the buffer has one.
    for (long link = 0; link < ov_streams(&vf); ++link) {
        vorbis_info* other = ov_info(&vf, link);
        if (other == nullptr || other->channels != info->channels || other->rate != info->rate)
            return false;
    }
    const uint16_t channelCount = static_cast<uint16_t>(info->channels);
    const uint32_t blockAlign = channelCount * 2;
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (total < 0 || static_cast<uint64_t>(total) * blockAlign > kMaxBufferBytes)
        return false;
    const uint32_t length = static_cast<uint32_t>(total * blockAlign);
    if (info->rate < 0)
        return false;
    uint8_t* data = BeginFill(id, channelCount, static_cast<uint32_t>(info->rate), 16, length);
    if (data == nullptr)
        return false;
    uint32_t filled = 0;
    while (filled < length) {
        int bitstream = 0;
        long got = ov_read(&vf, reinterpret_cast<char*>(data) + filled,
                           static_cast<int>(length - filled), &bitstream);
        if (got <= 0)
            break;
        filled += static_cast<uint32_t>(got);
    }
    return EndFill(id, data, filled == length);
}

bool DSoundManager::LoadAuSound(uint32_t id, const std::string& file) {
    if (id >= kSoundCount || device == nullptr)
        return false;
    SoundFile f(file);
    if (!f || !f.Tag(".snd"))
        return false;
    const int64_t fileSize = f.Size();
    uint32_t offset = 0, size = 0, encoding = 0, rate = 0, channelCount = 0;
    if (!f.BigU32(offset) || !f.BigU32(size) || !f.BigU32(encoding) || !f.BigU32(rate) ||
        !f.BigU32(channelCount) || !f.SeekTo(offset))
        return false;
    uint16_t bits;
    if (encoding == 1)
        bits = 16;  // mu-law, decoded
    else if (encoding == 2)
        bits = 8;
    else
        return false;
    if (channelCount < 1 || channelCount > 2 || fileSize < offset)
        return false;
    // 0xFFFFFFFF is the format's "unknown size": the data runs to the end of the file.
    // Any other size past the end is a cut file, found before allocating.
    const uint64_t there = static_cast<uint64_t>(fileSize - offset);
    if (size == kAuUnknownSize)
        size = static_cast<uint32_t>(std::min<uint64_t>(there, kAuUnknownSize));
    else if (size > there)
        return false;
    const uint64_t length = static_cast<uint64_t>(bits) * size / 8;
    if (length > kMaxBufferBytes)
        return false;
    uint8_t* data = BeginFill(id, static_cast<uint16_t>(channelCount), rate, bits,
                              static_cast<uint32_t>(length));
    if (data == nullptr)
        return false;
    std::vector<uint8_t> raw(size);
    bool complete = f.ReadAll(raw.data(), size);
    f.Close();
    if (encoding == 1) {
        for (uint32_t i = 0; i < size; ++i) {
            uint16_t s = static_cast<uint16_t>(MuLawSample(raw[i]));
            data[2 * i] = static_cast<uint8_t>(s);
            data[2 * i + 1] = static_cast<uint8_t>(s >> 8);
        }
    } else {
        // Signed 8-bit samples in DirectSound's unsigned form.
        for (uint32_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(raw[i] + 128);
    }
    return EndFill(id, data, complete);
}

bool DSoundManager::LoadFModSound(uint32_t id, const std::string& file) {
    if (!useSampleLibrary || fmod == nullptr || id >= kSoundCount)
        return false;
    // The sample library reads the file itself, from disk, not through the archive.
    FSOUND_SAMPLE* sample = fmod->FSOUND_Sample_Load(-1, file.c_str(), 0, 0);
    if (sample == nullptr)
        return false;
    const FModSampleFormat f = GetFModSampleFormat(*fmod, sample);
    const uint32_t length = f.bytes;
    uint8_t* data = BeginFill(id, f.channels, static_cast<uint32_t>(f.rate), f.bits, length);
    if (data == nullptr) {
        fmod->FSOUND_Sample_Free(sample);
        return false;
    }
    void* part1 = nullptr;
    void* part2 = nullptr;
    unsigned int length1 = 0, length2 = 0;
    if (fmod->FSOUND_Sample_Lock(sample, 0, static_cast<int>(length), &part1, &part2, &length1,
                                 &length2)) {
        std::memcpy(data, part1, std::min<uint32_t>(length1, length));
        fmod->FSOUND_Sample_Unlock(sample, part1, part2, length1, length2);
    }
    // A failed sample lock leaves the buffer silent, but the sound loaded.
    bool loaded = EndFill(id, data, true);
    fmod->FSOUND_Sample_Free(sample);
    return loaded;
}

bool DSoundManager::WriteCachedWav(const std::string& cache, uint32_t id,
                                   const std::string& source) {
    if (cache.empty() || id >= kSoundCount || soundBuffer[id] == nullptr)
        return false;
    const uint32_t length = dataLength[id];
    void* data = nullptr;
    uint32_t locked = 0;
    if (Failed(soundBuffer[id]->Lock(0, length, &data, &locked, nullptr, nullptr, 0)))
        return false;
    WaveFormat format;
    soundBuffer[id]->GetFormat(&format);
    const uint32_t blockAlign = format.channels * format.bitsPerSample / 8;
    uint64_t sourceTime = 0;
    GetFileWriteTime(source, sourceTime);
    const uint32_t n = static_cast<uint32_t>(source.size());

    Tamo::Buffer header;
    PutTag(header, "RIFF");
    header.PutInt32(static_cast<int32_t>(63 + n + length));
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    header.PutInt32(16);
    header.PutInt16(WAVE_FORMAT_PCM);
    header.PutInt16(static_cast<int16_t>(format.channels));
    header.PutInt32(static_cast<int32_t>(format.samplesPerSec));
    header.PutInt32(static_cast<int32_t>(format.samplesPerSec * blockAlign));
    header.PutInt16(static_cast<int16_t>(blockAlign));
    header.PutInt16(static_cast<int16_t>(format.bitsPerSample));
    PutTag(header, "dep ");
    header.PutInt32(static_cast<int32_t>(n + 10));
    header.PutInt16(static_cast<int16_t>(n));
    header.PutBytes(source.data(), static_cast<int>(n));
    header.PutInt32(static_cast<int32_t>(sourceTime));
    header.PutInt32(static_cast<int32_t>(sourceTime >> 32));
    PutTag(header, "xor ");
    header.PutInt32(1);
    header.PutByte(kCacheMask);
    PutTag(header, "data");
    header.PutInt32(static_cast<int32_t>(length));
    std::vector<uint8_t> out(header.GetData(), header.GetData() + header.GetByteCount());
    out.reserve(out.size() + length);
    // The mask goes on a copy: the live buffer may be playing on the mixer's thread.
    const size_t headerBytes = out.size();
    const auto* pcm = static_cast<const uint8_t*>(data);
    out.insert(out.end(), pcm, pcm + length);
    MaskBytes(out.data() + headerBytes, length, kCacheMask);
    bool unlocked = Succeeded(soundBuffer[id]->Unlock(data, locked, nullptr, 0));
    // Whole or not at all: a crash leaves no truncated cache behind.
    bool written = Platform::Files::WriteFileAtomic(cache, out.data(), out.size());
    return unlocked && written;
}

}  // namespace Tamo
