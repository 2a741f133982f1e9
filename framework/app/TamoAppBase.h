#pragma once
// The framework's application object. One exists per process; the game's
// application derives from it. This is the part of the class that the settings,
// the whole-file access, the keyed texts and the demo stream need; the start-up,
// main loop and window handling complete it.
#include <cstdint>
#include <map>
#include <string>

#include "framework/util/Buffer.h"
#include "framework/util/CriticalSection.h"

namespace Tamo {

class TamoAppBase;

// The one application object, set by the constructor and cleared by the destructor.
extern TamoAppBase* gTamoApp;

// Commands of the demo stream's long form.
enum DemoCommand : uint32_t {
    DEMO_MOUSE_POSITION = 0,
    DEMO_ACTIVATE = 1,
    DEMO_SIZE = 2,
    DEMO_KEY_DOWN = 3,
    DEMO_KEY_UP = 4,
    DEMO_KEY_CHAR = 5,
    DEMO_CLOSE = 6,
    DEMO_MOUSE_ENTER = 7,
    DEMO_MOUSE_EXIT = 8,
    DEMO_LOADING_COMPLETE = 9,
    DEMO_REGISTRY_GET = 11,
    DEMO_REGISTRY_SET = 12,
    DEMO_FILE_READ = 15,
    DEMO_FILE_WRITE = 16,
    DEMO_HTTP_RESULT = 17,
    DEMO_SYNC = 18,
    DEMO_MOUSE_WHEEL = 21,
    DEMO_VIDEO_DATA = 23,
    DEMO_IDLE = 31,
};

class TamoAppBase {
public:
    TamoAppBase();
    virtual ~TamoAppBase();
    TamoAppBase(const TamoAppBase&) = delete;
    TamoAppBase& operator=(const TamoAppBase&) = delete;

    // Shows the cursor for the current state; without a display there is nothing
    // to show.
    virtual void RefreshCursor();
    virtual void SaveSettings();
    virtual void LoadSettings();
    // Hook: the subclass reads its own stored values here.
    virtual void SettingsLoaded();

    // Registry-style settings under "SOFTWARE\" + the registry key name. A value
    // name "Sub\Name" addresses the value Name in the sub-key Sub.
    bool WriteRegistryValue(const std::string& valueName, const void* data, uint32_t type,
                            uint32_t byteCount);
    bool WriteRegistryString(const std::string& valueName, const std::string& text);
    bool WriteRegistryInt(const std::string& valueName, int value);
    bool WriteRegistryBool(const std::string& valueName, bool flag);
    bool ReadRegistryValue(const std::string& valueName, void* data, uint32_t& byteCount,
                           uint32_t& type);
    bool ReadRegistryInt(const std::string& valueName, int& value);
    bool ReadRegistryBool(const std::string& valueName, bool& flag);
    void DeleteRegistryValue(const std::string& valueName);

    // Whole files.
    bool SaveFile(const std::string& path, const void* data, int byteCount);
    bool SaveBufferToFile(const std::string& path, const Buffer& buffer);
    bool LoadFileToBuffer(const std::string& path, Buffer& buffer, bool bypassDemo = false);
    bool DeleteFileUnlessPlaying(const std::string& path);

    // Keyed framework texts.
    void StoreText(const std::wstring& text, const std::string& key);
    std::string LookupText(const std::string& key, const std::string& defaultText) const;

    void SetCustomCursorsEnabled(bool enabled);

    // Demo stream primitives.
    void WriteDemoTimeStep();
    bool ReadDemoTimeStep();
    void SyncBufferWithDemo(Buffer& buffer);
    std::string SyncStringWithDemo(const std::string& text);
    bool SyncByteWithDemo(bool flag);

    // Names and settings.
    std::string companyName;
    std::string productName = "Product";
    std::string windowTitle = "TamoApp";
    std::string registryKeyName;

    double musicVolume = 0.85;
    double sfxVolume = 0.85;
    int muteCount = 0;
    int automaticMuteCount = 0;
    bool windowed = true;
    int preferredX = -1;
    int preferredY = -1;
    bool customCursorsEnabled = false;
    bool waitForVSync = false;
    bool previousRunInOrder = false;
    bool settingsLoaded = false;
    bool windowClosed = false;
    bool screenSaverMode = false;

    // Demo state. The update count is the program's clock.
    bool demoRecording = false;
    bool demoPlaying = false;
    Buffer demoStream;
    int updateCount = 0;
    int lastEventUpdateCount = 0;
    bool needNextHead = true;
    bool pendingShortForm = false;
    uint32_t pendingCommand = 0;

protected:
    // The key path and value name a registry call addresses.
    void SplitRegistryName(const std::string& valueName, std::string& keyPath,
                           std::string& name) const;
    // Starts a long-form event of the demo stream (recording).
    void BeginDemoCommand(uint32_t command);
    // Takes the head of the next outside-operation event (playback) and returns its
    // outcome bit.
    bool ReadDemoOutcome();
    void ReadDemoHead();
    // Copies `count` recorded bytes out of the stream (playback); false when the
    // stream holds fewer.
    bool ReadDemoBytes(uint32_t count, Buffer& into);

    std::map<std::string, std::wstring> keyedTexts;
    // The demo stream is shared with the loading thread's file reads.
    CriticalSection demoLock;
};

}  // namespace Tamo
