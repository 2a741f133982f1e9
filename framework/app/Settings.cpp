// Registry-style settings and whole-file access. Each operation is also a demo
// recording point: while recording its outcome goes into the stream, while playing
// the outcome comes from the stream and the store and the disk are left alone.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/resources/PakInterface.h"
#include "framework/util/StringHelpers.h"
#include "platform/files/Files.h"
#include "platform/files/SettingsStore.h"

namespace Tamo {

namespace {

// Volumes are stored as whole hundredths. The small bias keeps values such as 0.58,
// whose product with 100 falls just short of 58, from losing a hundredth each run.
int VolumeToStored(double volume) {
    // 0.58 times 100 comes out as 57.99999999999999; with the bias it truncates to 58, which
    // StoredToVolume turns back into 0.58. Digits beyond the hundredth are dropped, so 0.579 is
    // stored as 57.
    return static_cast<int>(std::trunc(volume * 100.0 + 1e-9));
}

// The file is the user's to edit; a volume outside 0..1 would reach the mixer.
double StoredToVolume(int stored) {
    // A stored 250 comes back as 1.0 and a stored -5 as 0.0.
    return std::clamp(stored / 100.0, 0.0, 1.0);
}

}  // namespace

// Splits at the last backslash, so a value name may carry subkeys. With the key name "Game",
// "Sound\Left" gives the path "SOFTWARE\Game\Sound" and the name "Left", while a plain "Muted"
// gives "SOFTWARE\Game" and "Muted". Both outputs are overwritten.
void TamoAppBase::SplitRegistryName(const std::string& valueName, std::string& keyPath,
                                    std::string& name) const {
    keyPath = "SOFTWARE\\" + StripTrailingSeparator(registryKeyName);
    std::size_t p = valueName.rfind('\\');
    if (p == std::string::npos) {
        name = valueName;
    } else {
        keyPath += "\\" + valueName.substr(0, p);
        name = valueName.substr(p + 1);
    }
}

// Lays the number out low byte first whatever the host's byte order, so 300 becomes 2C 01 00 00.
// ReadRegistryInt puts it together the same way, and the two must change together. The shifts work
// on the unsigned copy, which lets negative values make the round trip as well.
TamoAppBase::RegistryWrite TamoAppBase::RegistryWrite::Int(const std::string& valueName,
                                                           int value) {
    std::string bytes(4, '\0');
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(v >> (8 * i));
    return {valueName, Platform::kRegDword, std::move(bytes)};
}

TamoAppBase::RegistryWrite TamoAppBase::RegistryWrite::Bool(const std::string& valueName,
                                                            bool value) {
    return Int(valueName, value ? 1 : 0);
}

TamoAppBase::RegistryWrite TamoAppBase::RegistryWrite::String(const std::string& valueName,
                                                              const std::string& text) {
    // The byte count takes in the terminating zero.
    return {valueName, Platform::kRegSz, std::string(text.c_str(), text.size() + 1)};
}

// The result runs parallel to the writes, one outcome for each, and has that length on every
// return path. Without a key name nothing is stored and every outcome is false.
std::vector<bool> TamoAppBase::WriteRegistryValues(const std::vector<RegistryWrite>& writes) {
    std::vector<bool> outcomes(writes.size(), false);
    if (registryKeyName.empty())
        return outcomes;
    // The handed-over call is this same method again and fills outcomes through the reference. It
    // has to come before the lock below: the main thread takes demoLock in its own call and would
    // block if this thread held it while waiting.
    if (HandDemoOperationToMainThread([&] { outcomes = WriteRegistryValues(writes); }))
        return outcomes;
    CriticalSectionGuard guard(demoLock);
    if (demoPlaying) {
        // Takes one outcome for each write in list order, refused ones included, because recording
        // puts one command in the stream for each. Once the stream is closed the writes count as
        // done and no more bits are read.
        for (std::size_t i = 0; i < writes.size(); ++i)
            outcomes[i] = DemoStreamClosedHere() || ReadDemoOutcome();
        return outcomes;
    }
    std::vector<Platform::SettingsStore::ValueWrite> taken;
    // Maps the store's results back to the caller's positions. If the second of three writes is
    // refused, taken holds two entries and from holds 0 and 2, so stored[1] lands in outcomes[2]
    // and outcomes[1] stays false.
    std::vector<std::size_t> from;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (writes[i].refused)
            continue;
        Platform::SettingsStore::ValueWrite write;
        SplitRegistryName(writes[i].valueName, write.keyPath, write.valueName);
        write.type = writes[i].type;
        write.data = writes[i].data;
        taken.push_back(std::move(write));
        from.push_back(i);
    }
    Platform::SettingsStore store(StripTrailingSeparator(registryKeyName));
    std::vector<bool> stored = store.SetValues(taken);
    for (std::size_t j = 0; j < from.size(); ++j)
        outcomes[from[j]] = stored[j];
    // Runs over outcomes and not over stored, so that a refused write is recorded too. Skipping it
    // would leave playback one outcome short and shift everything read after it.
    if (demoRecording) {
        for (bool ok : outcomes) {
            BeginDemoCommand(DEMO_REGISTRY_SET);
            demoStream.PutBits(ok ? 1 : 0, 1);
        }
    }
    return outcomes;
}

bool TamoAppBase::WriteRegistryValue(const std::string& valueName, const void* data, uint32_t type,
                                     uint32_t byteCount) {
    RegistryWrite write{valueName, type, {}};
    if (data)
        write.data.assign(static_cast<const char*>(data), byteCount);
    // A null pointer with a count above zero has no bytes to store and is refused, yet still goes
    // through the batch so that the demo stream gets its outcome. Null with a count of zero writes
    // an empty value.
    write.refused = !data && byteCount > 0;
    return WriteRegistryValues({write})[0];
}

bool TamoAppBase::WriteRegistryString(const std::string& valueName, const std::string& text) {
    return WriteRegistryValues({RegistryWrite::String(valueName, text)})[0];
}

bool TamoAppBase::WriteRegistryInt(const std::string& valueName, int value) {
    return WriteRegistryValues({RegistryWrite::Int(valueName, value)})[0];
}

bool TamoAppBase::WriteRegistryBool(const std::string& valueName, bool value) {
    return WriteRegistryValues({RegistryWrite::Bool(valueName, value)})[0];
}

// byteCount is the size of the caller's buffer on entry and the size of the value on success. A
// failed read leaves both byteCount and type as they were.
bool TamoAppBase::ReadRegistryValue(const std::string& valueName, void* data, uint32_t& byteCount,
                                    uint32_t& type) {
    if (registryKeyName.empty())
        return false;
    bool handed = false;
    if (HandDemoOperationToMainThread(
            [&] { handed = ReadRegistryValue(valueName, data, byteCount, type); }))
        return handed;
    CriticalSectionGuard guard(demoLock);
    if (demoPlaying) {
        // A closed stream has no value to give, so the read fails and the caller keeps its
        // default; writes report success in the same situation.
        if (DemoStreamClosedHere())
            return false;
        if (!ReadDemoOutcome())
            return false;
        uint32_t recordedType = demoStream.GetInt32();
        uint32_t recordedCount = demoStream.GetInt32();
        Buffer recorded;
        // The bytes are taken from the stream before their size is judged. Returning early for a
        // value that does not fit would leave them unread, and the next command would be decoded
        // from the middle of them.
        bool complete = ReadDemoBytes(recordedCount, recorded);
        // A recorded value larger than the caller's buffer fails the read, as the
        // store itself would have; nothing is copied.
        if (!complete || recordedCount > byteCount)
            return false;
        if (recordedCount > 0)
            std::copy_n(recorded.GetData(), recordedCount, static_cast<uint8_t*>(data));
        type = recordedType;
        byteCount = recordedCount;
        return true;
    }
    std::string keyPath, name;
    SplitRegistryName(valueName, keyPath, name);
    Platform::SettingsStore store(StripTrailingSeparator(registryKeyName));
    // The store works on a copy of the size, so the caller's count changes only after success.
    uint32_t size = byteCount;
    uint32_t storedType = 0;
    bool ok = store.QueryValue(keyPath, name, data, size, storedType);
    // Playback above reads in this order: outcome bit, type, size, bytes. A failed read is
    // recorded as the bit alone.
    if (demoRecording) {
        BeginDemoCommand(DEMO_REGISTRY_GET);
        demoStream.PutBits(ok ? 1 : 0, 1);
        if (ok) {
            demoStream.PutInt32(storedType);
            demoStream.PutInt32(size);
            demoStream.PutBytes(static_cast<const uint8_t*>(data), static_cast<int>(size));
        }
    }
    if (!ok)
        return false;
    type = storedType;
    byteCount = size;
    return true;
}

// Anything but exactly four bytes is a failure, and value is then left untouched. LoadSettings
// relies on that to keep its defaults.
bool TamoAppBase::ReadRegistryInt(const std::string& valueName, int& value) {
    uint8_t bytes[4] = {};
    uint32_t count = 4;
    uint32_t type = 0;
    if (!ReadRegistryValue(valueName, bytes, count, type) || count != 4)
        return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    value = static_cast<int>(v);
    return true;
}

bool TamoAppBase::ReadRegistryBool(const std::string& valueName, bool& value) {
    int stored = 0;
    if (!ReadRegistryInt(valueName, stored))
        return false;
    value = stored != 0;
    return true;
}

void TamoAppBase::DeleteRegistryValue(const std::string& valueName) {
    if (registryKeyName.empty())
        return;
    std::string keyPath, name;
    SplitRegistryName(valueName, keyPath, name);
    Platform::SettingsStore store(StripTrailingSeparator(registryKeyName));
    store.DeleteValue(keyPath, name);
}

// Mutes the program made by itself are not saved as the user's choice: with a mute count of 2, one
// of them automatic, Muted is stored as true; with 1 and 1 it is stored as false.
void TamoAppBase::SaveSettings() {
    // One rewrite of the store for all of them; each is still its own write, with
    // its own outcome, to the demo stream.
    std::vector<RegistryWrite> writes = {
        RegistryWrite::Int("MusicVolume", VolumeToStored(musicVolume)),
        RegistryWrite::Int("SfxVolume", VolumeToStored(sfxVolume)),
        RegistryWrite::Bool("Muted", muteCount - automaticMuteCount > 0),
    };
    // A headless run's window stands on a pretend desktop: its place and mode would
    // move the user's next real window.
    if (!Platform::Window::HeadlessRun()) {
        writes.push_back(RegistryWrite::Int("ScreenMode", windowed ? 0 : 1));
        writes.push_back(RegistryWrite::Int("PreferredX", preferredX));
        writes.push_back(RegistryWrite::Int("PreferredY", preferredY));
    }
    writes.push_back(RegistryWrite::Bool("CustomCursors", customCursorsEnabled));
    // Takes back the 1 that LoadSettings wrote at the start. A run that ends without getting here
    // leaves the 1 behind for the next start to find.
    writes.push_back(RegistryWrite::Int("InProgress", 0));
    writes.push_back(RegistryWrite::Bool("WaitForVSync", waitForVSync));
    std::vector<bool> outcomes = WriteRegistryValues(writes);
    // Without a key name every outcome is false although nothing was meant to be stored, so that
    // case must not count as a failed save.
    settingsSaveFailed = !registryKeyName.empty() &&
                         std::find(outcomes.begin(), outcomes.end(), false) != outcomes.end();
}

std::string TamoAppBase::SettingsFilePath() const {
    if (registryKeyName.empty())
        return {};
    return Platform::SettingsStore(StripTrailingSeparator(registryKeyName)).FilePath();
}

void TamoAppBase::LoadSettings() {
    // Set even when there turns out to be no key name; Shutdown then still calls SaveSettings,
    // which stores nothing.
    settingsLoaded = true;
    registryKeyName = LookupText("RegistryKey", registryKeyName);
    if (registryKeyName.empty())
        return;

    // Shared by the reads below. After a failed read it still holds the previous setting's number,
    // so it may be used only where its own read succeeded.
    int value = 0;
    if (ReadRegistryInt("MusicVolume", value))
        musicVolume = StoredToVolume(value);
    if (ReadRegistryInt("SfxVolume", value))
        sfxVolume = StoredToVolume(value);
    // A negative count from an edited file would make muting impossible.
    if (ReadRegistryInt("Muted", value))
        muteCount = std::max(value, 0);
    if (ReadRegistryInt("ScreenMode", value))
        windowed = value == 0;
    // A preferredX of -1 makes CreateMainWindow place the window itself instead of using the
    // stored position.
    if (ReadRegistryInt("PreferredX", value))
        preferredX = value;
    if (ReadRegistryInt("PreferredY", value))
        preferredY = value;
    bool flag = false;
    if (ReadRegistryBool("CustomCursors", flag))
        SetCustomCursorsEnabled(flag);
    if (ReadRegistryBool("WaitForVSync", flag))
        waitForVSync = flag;
    // Has to be read before the write below, which would otherwise make every earlier run look
    // unfinished. If the value is missing, previousRunInOrder keeps its default.
    if (ReadRegistryInt("InProgress", value))
        previousRunInOrder = value == 0;

    if (!screenSaverMode)
        WriteRegistryInt("InProgress", 1);
}

// A negative byteCount fails before the conversion to an unsigned size, where -1 would become an
// enormous length. Only the outcome is recorded, not the contents.
bool TamoAppBase::SaveFile(const std::string& path, const void* data, int byteCount) {
    bool handed = false;
    if (HandDemoOperationToMainThread([&] { handed = SaveFile(path, data, byteCount); }))
        return handed;
    CriticalSectionGuard guard(demoLock);
    if (demoPlaying) {
        if (DemoStreamClosedHere())
            return true;
        return ReadDemoOutcome();
    }
    // Placed after the playback branch, so that playing a demo creates no folders either.
    MakeFolders(GetFolderOf(path));
    // Written in full or not at all: a crash or a full disk must not leave a
    // truncated file that a later start reads as damaged.
    bool ok = byteCount >= 0 &&
              Platform::Files::WriteFileAtomic(path, data, static_cast<std::size_t>(byteCount));
    if (demoRecording) {
        BeginDemoCommand(DEMO_FILE_WRITE);
        demoStream.PutBits(ok ? 1 : 0, 1);
    }
    return ok;
}

bool TamoAppBase::SaveBufferToFile(const std::string& path, const Buffer& buffer) {
    return SaveFile(path, buffer.GetData(), buffer.GetByteCount());
}

// With bypassDemo the file is read from disk even during playback, on the calling thread, and
// leaves no trace in the stream; demoLock is still taken. On failure the caller's buffer keeps its
// old contents.
bool TamoAppBase::LoadFileToBuffer(const std::string& path, Buffer& buffer, bool bypassDemo) {
    bool handed = false;
    if (!bypassDemo &&
        HandDemoOperationToMainThread([&] { handed = LoadFileToBuffer(path, buffer, false); }))
        return handed;
    CriticalSectionGuard guard(demoLock);
    if (demoPlaying && !bypassDemo) {
        if (DemoStreamClosedHere())
            return false;
        if (!ReadDemoOutcome())
            return false;
        uint32_t length = demoStream.GetInt32();
        // Collected apart from the caller's buffer, which is reset only once the recorded bytes
        // have arrived in full.
        Buffer recorded;
        if (!ReadDemoBytes(length, recorded))
            return false;
        buffer.Reset();
        const uint8_t* bytes = recorded.GetData();
        for (uint32_t i = 0; i < length; ++i)
            buffer.PutByte(bytes[i]);
        return true;
    }
    bool record = demoRecording && !bypassDemo;

    std::vector<uint8_t> block;
    bool ok = false;
    if (ArchiveFileHandle* file = OpenArchiveFile(path, "rb")) {
        SeekArchiveFile(file, 0, SEEK_END);
        int32_t length = TellArchiveFile(file);
        SeekArchiveFile(file, 0, SEEK_SET);
        // A failed tell or a short read must not hand back a partly filled block.
        if (length >= 0) {
            block.resize(static_cast<std::size_t>(length));
            // An empty file counts as a success: zero bytes asked for, zero read, and the buffer
            // ends up empty.
            ok = ReadArchiveFile(block.data(), 1, block.size(), file) == block.size();
        }
        CloseArchiveFile(file);
    }
    // The whole contents go into the stream, so playback gives the same bytes even if the file has
    // since changed or gone.
    if (record) {
        BeginDemoCommand(DEMO_FILE_READ);
        demoStream.PutBits(ok ? 1 : 0, 1);
        if (ok) {
            demoStream.PutInt32(static_cast<uint32_t>(block.size()));
            demoStream.PutBytes(block.data(), static_cast<int>(block.size()));
        }
    }
    if (!ok)
        return false;
    buffer.Reset();
    buffer.SetBytes(block.data(), static_cast<int>(block.size()));
    return true;
}

// While playing it reports success and leaves the disk alone: SaveFile writes nothing then, so the
// file at this path would be one from outside the demo.
bool TamoAppBase::DeleteFileUnlessPlaying(const std::string& path) {
    if (demoPlaying)
        return true;
    return Platform::Files::Delete(path);
}

}  // namespace Tamo
