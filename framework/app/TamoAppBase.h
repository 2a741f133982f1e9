#pragma once
// The framework's application object. One exists per process; the game's
// application derives from it. This is the part of the class that the settings,
// the whole-file access, the keyed texts and the demo stream need; the start-up,
// main loop and window handling complete it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "framework/app/DemoFile.h"
#include "framework/app/ImagesAhead.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/graphics/display/DisplayHost.h"
#include "framework/util/Buffer.h"
#include "framework/util/CriticalSection.h"
#include "framework/util/DeletableObject.h"
#include "framework/util/Rect.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/WidgetHost.h"
#include "platform/system/Module.h"
#include "platform/system/Thread.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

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

class WidgetManager;
class ResourceManager;
class AppResourceHost;
class DDInterface;
class SoundManager;
class MusicInterface;
class Image;
class MemoryImage;
class DDImage;
class Dialog;
class Font;
class SharedImageHandle;
class DebugOverlays;
enum DisplayResult : int;

// One message as the window procedure received it, queued for the main loop.
struct QueuedMessage {
    Platform::Window::WindowHandle window = 0;
    uint32_t message = 0;
    Platform::Window::WPARAM wparam = 0;
    Platform::Window::LPARAM lparam = 0;
};

// An object whose deletion waits until the main loop is back at its depth.
struct PendingDeletion {
    int depth = 0;
    DeletableObject* object = nullptr;
};

// The cursor the application is asked for.
enum CursorKind : int {
    CURSOR_POINTER = 0,
    CURSOR_HAND = 1,
    CURSOR_DRAGGING = 2,
    CURSOR_TEXT = 3,
    CURSOR_CIRCLE_SLASH = 4,
    CURSOR_SIZEALL = 5,
    CURSOR_SIZENESW = 6,
    CURSOR_SIZENS = 7,
    CURSOR_SIZENWSE = 8,
    CURSOR_SIZEWE = 9,
    CURSOR_WAIT = 10,
    CURSOR_NONE = 11,
    CURSOR_CUSTOM = 12,
    NUM_CURSORS = 13,
};

// Where the main loop's step stands: the window's messages, an update, the rest of
// an update that ran, or done until the next step handles messages again.
enum class MainLoopState : int {
    Messages = 0,
    Update = 1,
    FinishUpdate = 2,
    Done = 3,
};

// The virtual operations come first; data members follow, grouped by the
// operations that use them.
class TamoAppBase : public ImageHost,
                    public DisplayHost,
                    public WidgetHost,
                    public ButtonListener,
                    public DialogListener {
public:
    TamoAppBase();
    TamoAppBase(const TamoAppBase&) = delete;
    TamoAppBase& operator=(const TamoAppBase&) = delete;

    // Button-listener operations; ButtonPressedWithClicks forwards to ButtonPressed.
    void ButtonPressedWithClicks(int id, int clickCount) override;
    void ButtonPressed(int id) override;
    void ButtonClick(int id) override;
    void ButtonHeld(int id) override;
    void ButtonEntered(int id) override;
    void ButtonLeft(int id) override;
    void ButtonMouseMoved(int id, int x, int y) override;
    // Dialog-listener operations: the answers of dialog d arrive as button events
    // d + 2000 (button 1000) and d + 3000 (button 1001).
    void DialogButtonPressed(int dialogId, int buttonId) override;
    void DialogButtonClicked(int dialogId, int buttonId) override;
    virtual bool AdvanceFrame(bool allowSleep);
    virtual void StepUpdate();
    virtual bool UpdateIfReady();
    virtual void UpdateWithFraction(float fraction);
    virtual void CreateMainWindow();
    virtual void RefreshCursor();
    virtual void RebuildAllImages();
    virtual void DropAllNativeCopies();
    virtual void DropAllDerivedImageData();
    virtual void ResourcesLoadedEarly();
    virtual void ResourcesLoaded();
    virtual ~TamoAppBase();
    // Initialize passes the invisible window, which owns the music library's output.
    virtual std::unique_ptr<MusicInterface> CreateMusicInterface(
        Platform::Window::WindowHandle ownerWindow);
    virtual void InitializeFinished();
    virtual void ShutdownStarting();
    virtual void MainLoopFinished();
    virtual void LoadResources();
    virtual void SaveSettings();
    virtual void LoadSettings();
    // The file the settings are stored in (empty without a registry key name).
    std::string SettingsFilePath() const;
    virtual void SettingsLoaded();
    virtual Dialog* CreateDialog(int id, bool modal, const std::string& header,
                                 const std::string& lines, const std::string& footer,
                                 int buttonMode);
    virtual void BeforeDisplaySetup();
    virtual void BeginSystemPopup();
    virtual void EndSystemPopup();
    virtual int ShowMessageBoxWide(const std::wstring& text, const std::wstring& caption,
                                   uint32_t type);
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type);
    virtual void ShowErrorBoxWide(const std::wstring& text);
    void ShowErrorBox(const std::string& text) override;
    virtual void LogScreenSaverError(const std::string& text);
    virtual void ScheduleDeletion(DeletableObject* object);
    virtual void WebAddressOpenFailed(const std::string& address);
    virtual void WebAddressOpened(const std::string& address);
    virtual bool OpenWebAddress(const std::string& address, bool quitAfter);
    virtual std::string QueryProductVersion(const std::string& path);
    virtual void HideForCrashReport();
    virtual std::string GetCrashInfoText();
    // Extra fields of the crash report's upload, name to value; none here.
    virtual void AddCrashReportFields(std::map<std::string, std::string>& fields);
    virtual void Shutdown();
    virtual void ReadCommandLine(const std::string& commandLine);
    virtual void SplitCommandLine(const std::string& commandLine);
    virtual void HandleCommandLineOption(const std::string& name, const std::string& value);
    // Another instance's "Notify" message: request 0 brings the window back and to the
    // front; the detail is not read.
    virtual void RestoreAndActivate(Platform::Window::WPARAM request,
                                    Platform::Window::LPARAM detail);
    virtual void NotifyOtherInstanceAndExit();
    virtual void Run();
    virtual void Initialize();
    virtual void DisplayInitStarting();
    virtual void DisplayInitFinished();
    virtual bool ChangeToWorkingFolder(const std::string& programFolder);
    virtual void PlaySoundByIdPanned(int id, int pan);
    virtual void PlaySoundById(int id);
    virtual double GetMasterVolume();
    virtual double GetMusicVolume();
    virtual double GetSfxVolume();
    virtual bool IsMuted();
    virtual void SetMasterVolume(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    virtual double GetLoadingProgress();
    virtual MemoryImage* LoadImage(const std::string& fileName, bool scanAlpha, bool lookForAlpha,
                                   const std::string& alphaName);
    // Starts decoding a picture that a LoadImage of the same name and lookForAlpha,
    // without an alpha file, will want soon; that load takes the pixels. The rest are
    // dropped by ForgetImagesDecodedAhead (and at exit).
    void DecodeImageAhead(const std::string& fileName, bool lookForAlpha);
    void ForgetImagesDecodedAhead();
    void AcquireSharedImage(SharedImageHandle& handle, const std::string& fileName,
                            const std::string& variant, bool* created) override;
    virtual void SetScreenMode(bool windowedMode, bool use3D, bool force);
    virtual void ChangeWindowedMode(bool windowedMode);
    virtual void ReapplyScreenMode();
    virtual void SetDrawInVideoMemory(bool on);
    virtual Dialog* ReplaceDialog(int id, bool modal, const std::string& header,
                                  const std::string& lines, const std::string& footer,
                                  int buttonMode);
    virtual Dialog* FindDialog(int id);
    virtual void InsertDialog(Dialog* dialog);
    virtual void InsertDialogById(int id, Dialog* dialog);
    virtual bool CloseDialog(Dialog* dialog);
    virtual bool CloseDialog(int id);
    virtual bool CloseDialogEx(int id, bool removeFromManager, bool deleteDialog);
    virtual int CountDialogs();
    virtual void ModalDialogOpened();
    virtual void ModalDialogClosed();
    virtual void AppActivated();
    virtual void AppDeactivated();
    virtual bool SwallowSystemChar(int character);
    virtual bool HandleDebugKey(int keyCode);
    virtual bool InterceptKey(int keyCode, bool ctrlHeld, bool altHeld);
    virtual void CloseRequested();
    virtual void SpareHook();
    virtual std::string GetCrashReportExtraText();
    virtual bool SpareQuery(int first, int second);
    virtual bool RedrawIfDue();
    // The redraw that is due passes without drawing (for a run that draws only now and
    // then); the dirty widgets wait for the next one.
    void PassOverRedraw();
    virtual void Repaint(const Rect* rectangle);
    virtual void InitializeStarting();
    virtual void RunMainLoop();
    virtual bool StepMainLoop(bool& updated);
    virtual bool RunUntilUpdated();
    virtual bool AllowsRestore();

    // ---- Registry settings and whole files ----
    bool WriteRegistryValue(const std::string& valueName, const void* data, uint32_t type,
                            uint32_t byteCount);
    bool WriteRegistryString(const std::string& valueName, const std::string& text);
    bool WriteRegistryInt(const std::string& valueName, int value);
    bool WriteRegistryBool(const std::string& valueName, bool value);
    bool ReadRegistryValue(const std::string& valueName, void* data, uint32_t& byteCount,
                           uint32_t& type);
    bool ReadRegistryInt(const std::string& valueName, int& value);
    bool ReadRegistryBool(const std::string& valueName, bool& value);
    void DeleteRegistryValue(const std::string& valueName);
    // One value of a grouped write: a value name as WriteRegistryValue takes it,
    // the registry type and the bytes.
    struct RegistryWrite {
        std::string valueName;
        uint32_t type = 0;
        std::string data;
        bool refused = false;  // no bytes to take (a null block of a positive size)

        static RegistryWrite Int(const std::string& valueName, int value);
        static RegistryWrite Bool(const std::string& valueName, bool value);
        static RegistryWrite String(const std::string& valueName, const std::string& text);
    };
    // Writes each value as WriteRegistryValue would, in order, with one rewrite of
    // the store; each write's outcome is recorded and replayed as its own.
    // Outcome i belongs to writes[i].
    std::vector<bool> WriteRegistryValues(const std::vector<RegistryWrite>& writes);
    bool SaveFile(const std::string& path, const void* data, int byteCount);
    bool SaveBufferToFile(const std::string& path, const Buffer& buffer);
    bool LoadFileToBuffer(const std::string& path, Buffer& buffer, bool bypassDemo = false);
    bool DeleteFileUnlessPlaying(const std::string& path);

    // ---- Keyed framework texts ----
    void StoreText(const std::wstring& text, const std::string& key);
    std::string LookupText(const std::string& key, const std::string& defaultText) const;

    // ---- Cursors ----
    void SetCursorKind(int kind);
    void SetCustomCursorsEnabled(bool enabled);

    // ---- Demo stream primitives ----
    void WriteDemoTimeStep();
    bool ReadDemoTimeStep();
    void SyncBufferWithDemo(Buffer& buffer);
    std::string SyncStringWithDemo(const std::string& text);
    bool SyncByteWithDemo(bool liveValue);

    // ---- Demo files, replay and its controls ----
    // False with the error text when the file is missing, damaged or foreign.
    bool ReadDemoFile(std::string& error);
    // Only while recording; the file is replaced whole or not at all.
    void WriteDemoFile();
    // Numbered recordings prefix + N + ".dmo" (the prefix may name a folder): the
    // largest number, 0 when there is none; deletes the smallest first when asked
    // and at least keepCount exist.
    int FindDemoFileNumber(const std::string& prefix, int keepCount, bool deleteOldest);
    void ShowDemoMarkerList();
    void ShowDemoJumpDialog();
    void ToggleDemoSound();
    // "hh:mm:ss" of the playing demo's time from that update to its end.
    std::string DemoTimeLeftText(int fromUpdate) const;
    // The jump target for a typed "h:m:s", "m:s" or "s" text; false when it would
    // not lie ahead.
    bool JumpToDemoTimeText(const std::string& text);
    // Sets the jump target unless it lies at or before the current update.
    bool SetDemoJumpTarget(int64_t target);
    // The pending event, when one is due now and nobody has taken it yet.
    bool PeekDueDemoEvent(bool& shortForm, uint32_t& command);
    // A transfer's result from a due command 17 that carries its id; another
    // transfer's event is left pending and its bits unread.
    bool ReadDemoHttpResult(int transferId, int& result, std::string& content);
    void RecordDemoHttpResult(int transferId, int result, const std::string& content);

    // ==== Members: names and settings ====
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
    // The last SaveSettings stored not every value (the store's file could not be
    // written); an application that tells its user looks at it after the base call.
    bool settingsSaveFailed = false;
    std::atomic<bool> windowClosed{false};
    bool screenSaverMode = false;

    // ==== Members: demo state. The update count is the program's clock ====
    // Atomic: the crash handler clears them from a signal handler.
    std::atomic<bool> demoRecording{false};
    std::atomic<bool> demoPlaying{false};
    Buffer demoStream;
    int updateCount = 0;
    std::vector<DemoMarker> demoMarkers;
    // Transfers of the HTTP client that may still take a command 17.
    std::atomic<int> demoHttpTransfersBusy{0};
    // Where replay stands in the stream, and what its typed controls asked of the
    // main loop.
    struct DemoReplay {
        // The update of the last event read, and the head of the next one once read.
        int lastEventUpdateCount = 0;
        bool needNextHead = true;
        bool pendingShortForm = false;
        uint32_t pendingCommand = 0;
        // Command 9 was replayed: the hand-over may happen, and must before more events.
        bool loadingCompleteReplayed = false;
        // The controls: set by the typed controls, acted on by the main loop.
        bool paused = false;
        bool fastForwardToEnd = false;
        bool stepping = false;
        bool mutedForFastForward = false;
        int jumpTarget = 0;
        int lengthUpdates = 0;
        uint32_t lastFastForwardRedrawTick = 0;
        // The volumes a playing demo set aside; put back at shut-down.
        double savedMusicVolume = 0.0;
        double savedSfxVolume = 0.0;
    };
    DemoReplay demoReplay;

    // ==== Members: construction, start-up, main loop, shut-down ====
    // (owned by the start-up and main-loop code: TamoAppBase.cpp, MainLoop.cpp,
    // Shutdown.cpp)
    DisplayResult InitDisplay();
    uint32_t ResetFrameTimer();
    void AccumulateFrameTime();
    void DeletePendingObjects();
    void RestoreDisplayMode();
    // Before Initialize has finished the process ends here with the code; after it,
    // Shutdown runs and the entry point ends the process with the code once Run
    // returns (settings saved, threads waited for).
    void RestoreDisplayAndExit(int exitCode);
    // The display could not be set up and no fallback is left: says so and ends.
    void ExitOnDisplayFailure(DisplayResult result);
    // Mode 0 saves the window's rectangle (first one kept), others move it back.
    bool SaveOrRestoreWindowRect(Platform::Window::WindowHandle window, int mode);
    bool IsScreenSaverMode() const { return screenSaverMode; }
    // The per-user data folder: $XDG_DATA_HOME (else ~/.local/share) + company +
    // product. False, and nothing set, when the user's folder cannot be found.
    bool SetUpDataFolder();
    // Removes from the data folder (and its sound cache) what saves killed part way
    // left behind; at start-up, before anything is saved there.
    void RemoveStaleSaveTemporaries();
    // The process exit code asked for by RestoreDisplayAndExit once start-up had
    // finished; -1 when none. The entry point ends the process with it.
    static int RequestedExitCode();
    // Sets that code without ending anything: for a failure that ends the run
    // through the orderly shut-down (any thread).
    static void RequestExitCode(int exitCode);

    // Names and folders.
    std::string captionPrefix;
    std::string programFolder;
    std::string productVersion;
    std::string demoFileBaseName = "tamoapp";
    std::string demoFileName;
    uint32_t randomSeed = 0;
    uint32_t loadTick = 0;
    Platform::ThreadId mainThreadId = 0;

    // Window and drawing area.
    int width = 800;
    int height = 600;
    int colorDepth = 32;
    bool actuallyWindowed = true;
    // A full-screen main window whose first frame is still to come: the window
    // system settles its full-screen state after it (SettleFullScreen).
    bool fullScreenToSettle = false;
    bool desktopModeChanged = false;
    bool fullScreenForced = false;
    bool windowedModeUnavailable = false;
    bool maximizeBox = false;
    Platform::Window::WindowHandle mainWindow = 0;
    Platform::Window::WindowHandle invisibleWindow = 0;
    Rect displayCentringRect;
    int windowAspectNumerator = 4;
    int windowAspectDenominator = 3;
    bool windowAspectFlag = false;
    bool widenDrawingArea = false;
    int minimumVideoMemory = 6;
    int recommendedVideoMemory = 14;
    bool automatic3D = false;
    bool test3D = false;
    bool tabletPC = false;
    bool pageFlippingAllowed = true;
    bool accept8BitCharacters = true;
    // Window rectangles saved around a change of the desktop mode; never emptied.
    std::map<Platform::Window::WindowHandle, Platform::Window::IntRect> savedWindowRects;

    // Owned objects (deleted by the destructor in its order).
    std::unique_ptr<WidgetManager> widgetManager;
    std::unique_ptr<ResourceManager> resourceManager;
    // What the resource manager loads through; it goes after the manager.
    std::unique_ptr<AppResourceHost> resourceHost;
    std::unique_ptr<DDInterface> display;
    std::unique_ptr<SoundManager> soundManager;
    std::unique_ptr<MusicInterface> musicInterface;
    std::vector<PendingDeletion> pendingDeletions;
    // The application's own lock: guards the live images and shared images until
    // a display exists (the display's lock does after that).
    CriticalSection ownLock;
    // Entry i = min(i, 255): the sum of two colour components indexes it directly.
    uint8_t saturationTable[512] = {};

    // Sound.
    bool soundOff = false;
    bool useFmod = false;

    // Start-up and life-cycle flags. Those another thread reads are atomic.
    bool singleInstance = true;
    std::unique_ptr<Platform::InstanceLock> instanceLock;
    uint32_t notifyMessageId = 0;
    bool initialized = false;
    std::atomic<bool> crashState{false};
    std::atomic<bool> shuttingDown{false};
    bool leaveNestedLoops = false;
    std::atomic<bool> shutdownRequested{false};
    bool inMainLoop = false;
    // The developer's boxes in the corner of the frame: kind 0 the frame rate,
    // kind 1 the mouse position, and the demo time while a demo plays. Nothing in
    // the program shows them.
    bool debugOverlayShown = false;
    int overlayKind = 0;
    std::unique_ptr<DebugOverlays> debugOverlays;

    // Frame timing: what a product or the display sets, and the depth of the loops
    // that deferred deletion and modal dialogs go by.
    int frameTime = 10;
    double updateRateMultiplier = 1.0;
    int refreshRate = 100;
    bool smoothVSyncTiming = false;
    bool sleepFramePacing = true;
    int nestingDepth = 0;
    // The main loop's own account of time, updates, draws and presents. Only the
    // application touches it; tests reach it through FrameTimingSeam.
    struct FrameTiming {
        double timeAccumulator = 0.0;
        uint32_t lastAccumulationTime = 0;
        int holdOffTime = 0;
        double fractionAccumulator = 0.0;
        MainLoopState mainLoopState = MainLoopState::Messages;
        int steppingMode = 0;
        int updatesSinceDraw = 0;
        // The cursor thread reads these two.
        std::atomic<int> drawCount{0};
        std::atomic<uint32_t> nextPresentAllowedTime{0};
        int sleepCount = 0;
        bool updateRanSinceDraw = true;
        bool redrawPending = false;
        bool drawingInProgress = false;
        bool forcePresent = false;
        uint32_t lastPresentTime = 0;
        int drawTimeTotal = 0;
        int lastPresentDuration = 0;
        bool smoothTimingDisabled = false;
        int vsyncUpdatesInWindow = 0;
        uint32_t vsyncWindowStart = 0;
        int vsyncFastWindows = 0;
        bool presentFailing = false;
        uint32_t lastPresentRetry = 0;
        uint32_t lastRedrawSaverPoll = 0;
    };

private:
    friend struct FrameTimingSeam;
    FrameTiming frameTiming;
    // What the next present must show: the whole frame, or the areas drawn since
    // the last one (draw-surface coordinates).
    bool presentWhole = true;
    std::vector<Rect> presentAreas;
    // Set while RedrawIfDue's present runs with areas.
    const std::vector<Rect>* repaintAreas = nullptr;
    // After an update ran: the whole updates a fraction step above 1 has gathered,
    // each after the demo events due before it, then the smooth update with the
    // step. countTowardsDraw counts each extra update towards the next forced draw.
    void FinishFractionalUpdate(double fractionStep, bool countTowardsDraw);

public:
    // ==== Members: window input, threads, cursors, boxes, command line, services ====
    // Open dialogs by id, and the same dialogs in the order they were inserted
    // (Dialogs.cpp). The application owns them.
    std::map<int, Dialog*> dialogMap;
    std::list<Dialog*> dialogList;
    // (owned by WindowProc.cpp, Threads.cpp, MessageBoxes.cpp, CommandLine.cpp,
    // Services.cpp, LiveImages.cpp)
    // The window procedure of the main and the invisible window.
    static Platform::Window::LRESULT MainWindowProc(Platform::Window::WindowHandle window,
                                                    uint32_t message,
                                                    Platform::Window::WPARAM wparam,
                                                    Platform::Window::LPARAM lparam);
    Platform::Window::LRESULT HandleWindowMessage(Platform::Window::WindowHandle window,
                                                  uint32_t message, Platform::Window::WPARAM wparam,
                                                  Platform::Window::LPARAM lparam);
    bool HandleQueuedMessages();
    void SetActiveState();
    void ClearKeyStates();
    // Replays the input events due at this update count; inside a nested loop (a
    // dialog waiting for its answer) only the first. True when one was replayed.
    bool PlayDemoEvents();
    void RecordDisplayMode();

    void LaunchLoadingThread();
    static void LoadingThreadMain(TamoAppBase* application);
    void LaunchCursorThread();
    static void CursorThreadMain(TamoAppBase* application);
    void WaitForLoadingThread();
    // Wakes the cursor thread and waits for its end.
    void WaitForCursorThread();

    // Where one thread waits for another it waits for that thread's signal, never
    // for time: the clock may be virtual, and then no time passes while it waits.
    // Whoever changes what another thread may be waiting for raises the signal.
    void SignalThreads();
    // Until `ready` holds. With limitMs >= 0 the wait also ends after that much real
    // time, for a consumer that raises no signal.
    void WaitForThreadSignal(const std::function<bool()>& ready, int limitMs = -1);
    // Another thread has handed the main thread a box or an outside operation.
    bool MainThreadHasRequests();
    // The main loop's pause in favour of the loading thread.
    void LeaveTimeToLoadingThread(int ms);

    // The process command line, rebuilt from argv by the entry point.
    static std::string BuildCommandLine(int argc, const char* const* argv);
    static void SetProcessCommandLine(const std::string& commandLine);
    static std::string ProcessCommandLine();
    bool ScreenSaverFilterMessage(Platform::Window::WindowHandle window, uint32_t message,
                                  Platform::Window::WPARAM wparam, Platform::Window::LPARAM lparam,
                                  Platform::Window::LRESULT& result);
    void PollScreenSaverActive(uint32_t now);

    void PutClipboardText(const std::string& text);
    std::string GetClipboardText();

    // The widget tree's host: the services and flags above, as the controls ask
    // for them.
    std::string ReadClipboardText() override;
    void WriteClipboardText(const std::string& text) override;
    void ChangeCursorKind(int kind) override;
    bool RunModalStep(bool& updated) override;
    Dialog* LookUpDialog(int id) override;
    bool CloseDialogWithId(int id) override;
    DialogListener* DialogAnswers() override;
    bool Accepts8BitCharacters() const override;
    bool FollowsWithSystemCaret() const override;
    Platform::Window::WindowHandle CaretWindow() const override;
    int DrawingWidth() const override;
    int DrawingHeight() const override;
    std::unique_ptr<Font> CreateControlFont(const std::string& faceName, int pointSize,
                                            int charSet) override;

    // The images' host: the live set, the saturation table, the display's facts.
    void AddLiveImage(MemoryImage* image) override;
    void RemoveLiveImage(MemoryImage* image) override;
    void DropImageTextures(Image* image) override;
    const uint8_t* SaturationTableBytes() const override;
    const DisplayPixelFormat* DisplayFormat() const override;
    bool ReadImageTexturesBack(MemoryImage* image, uint32_t* words) override;
    // The display's host: the window state and the settings store.
    bool IsWindowMinimisedForDisplay() const override;
    bool WriteDisplaySetting(const std::string& name, const std::string& text) override;
    VideoCardTestInputs VideoCardTestInputsForDisplay() const override;
    std::string DisplaySettingsKey() const override;
    bool IsPlayingDemoForDisplay() const override;
    std::string SyncDisplayTextWithDemo(const std::string& text) override;
    bool SyncDisplayFlagWithDemo(bool flag) override;
    void FreshVideoCardResult() override;
    MemoryImage* DuplicateImage(Image* source) override;
    bool IsScreenDestination(const Image* image) const override;
    void SetHardwareAcceleration(bool on, bool reinitialize);
    bool Uses3D() const override;
    bool Is3DTestClean() const;
    // New images the caller owns: a rectangle of source, or all of it.
    static MemoryImage* CopyImageRect(Image* source, const Rect& rect, TamoAppBase* application);
    static MemoryImage* DuplicateImage(Image* source, TamoAppBase* application);
    // Deletes the shared images no handle refers to, when a release asked for it.
    void PurgeUnusedSharedImages();
    // Deletes every shared image and entry, referenced or not: for the destructor.
    void DeleteAllSharedImages();

    // Pieces of the queued-input handling and of boxes asked for on other threads.
    void RecordQueuedMessage(const QueuedMessage& queued);
    void RecordDemoCommand(uint32_t command);
    void HandleDemoControl(int character);
    void HandleMainTimer(Platform::Window::WindowHandle window);
    void HandleQueuedMouse(const QueuedMessage& queued);
    bool OnMainThread() const;
    int RunBoxOnMainThread(const std::string& text, std::function<int()> box);
    void RunPendingBoxes();

    // Window input. The queue is touched by the main thread only.
    std::deque<QueuedMessage> messageQueue;
    bool active = true;
    bool minimised = false;
    bool minimisedSeenByWindowProc = false;
    bool lastReportedActive = true;
    bool windowDisabled = false;
    bool mouseInWindow = false;
    bool ctrlHeld = false;
    bool altHeld = false;
    bool unicodeDefaultProcessing = false;
    bool debugKeysEnabled = false;
    bool muteOnFocusLoss = true;
    bool monitorPowerDownAllowed = true;
    uint32_t lastInputTime = 0;
    uint32_t lastTimerTick = 0;
    uint32_t timerGapStart = 0;
    uint32_t lastMonitorPowerOffTick = 0;
    // The base of relative mouse moves in the demo stream.
    std::atomic<int> demoMouseX{0};
    std::atomic<int> demoMouseY{0};

    // Loading and cursor threads. What another thread reads or writes is atomic.
    bool autoStartLoading = true;
    std::atomic<bool> loadingThreadStarted{false};
    std::atomic<bool> loadingFinished{false};
    bool loadingHandedOver = false;
    std::atomic<bool> loadingInProgress{false};
    std::atomic<int> loadingStepsDone{0};
    std::atomic<int> loadingStepsTotal{0};
    std::atomic<bool> cursorThreadRunning{false};
    // The mouse in client coordinates as the main thread last saw it: x in the low
    // 32 bits, y in the high 32 bits, so the cursor thread never reads half a move.
    std::atomic<uint64_t> publishedCursorPosition{0};
    // Declared before the threads, so that it outlives their last signal.
    std::mutex threadSignalLock;
    std::condition_variable threadSignal;
    Platform::Thread loadingThread;
    Platform::Thread cursorThread;

    // Cursors.
    int cursorKind = CURSOR_POINTER;
    Image* customCursorImages[NUM_CURSORS] = {};
    Platform::Window::CursorHandle overrideCursor = 0;
    // Hand (kind 1) and dragging (kind 2), made by Initialize.
    Platform::Window::CursorHandle builtInCursors[2] = {0, 0};
    bool systemCursorShown = true;

    // Screen mode and images.
    bool drawInVideoMemory = false;
    bool changed3DThisRun = false;
    std::set<MemoryImage*> liveImages;
    ImagesAhead imagesAhead;
    // The music library loaded while the windows are made; dropped (the music
    // interface holding its own) once that interface is made.
    std::future<std::unique_ptr<Platform::Module>> musicLibraryAhead;
    // By (upper-cased file name, upper-cased variant). The table owns the images.
    std::map<std::pair<std::string, std::string>, SharedImageEntry> sharedImages;
    // Raised by the release that drops an entry's count to 0 (on either thread).
    std::atomic<bool> sharedImagesNeedCleanup{false};

    // Message boxes.
    bool systemPopupShowing = false;
    // Boxes other threads asked for, waiting for the main thread.
    struct BoxRequest;
    std::mutex boxRequestLock;
    std::deque<std::shared_ptr<BoxRequest>> boxRequests;

    // Command line and screen-saver mode.
    bool commandLineRead = false;
    std::string workingFolder;
    // The two screen savers: the system's, whose run pauses a windowed program, and
    // ours in screen-saver mode, which ends on input after its password check.
    struct ScreenSaver {
        // The system's: while paused the main loop neither updates nor presents.
        bool paused = false;
        uint32_t lastPoll = 0;
        uint32_t timeout = 0;
        bool systemActive = false;
        // Ours: a close under way, the window's first creation seen, the mouse it
        // started at and the moves since, and the password check.
        bool closing = false;
        bool createdSeen = false;
        int mouseX = 0;
        int mouseY = 0;
        int mouseMoves = 0;
        int (*passwordCheck)(Platform::Window::WindowHandle) = nullptr;
    };
    ScreenSaver screenSaver;

    // Web address being opened.
    bool webAddressOpening = false;
    bool webAddressQuitAfter = false;
    std::string webAddress;
    uint32_t webAddressOpenTick = 0;

protected:
    void SplitRegistryName(const std::string& valueName, std::string& keyPath,
                           std::string& name) const;
    void BeginDemoCommand(uint32_t command);
    bool ReadDemoOutcome();
    void ReadDemoHead();
    bool ReadDemoBytes(uint32_t count, Buffer& into);
    // Outside operations called on another thread while a demo runs wait for the
    // main thread to run them; false when the caller must run it itself (the main
    // thread, no demo, or shutting down).
    bool HandDemoOperationToMainThread(const std::function<void()>& operation);
    bool ServeDemoRequest();
    // The stream is closed to this call: the window closed, or another thread
    // after the hand-over stopped.
    bool DemoStreamClosedHere() const;
    // A count read from the stream that runs past its end ends the playback.
    bool DemoCountFits(uint64_t count);
    bool DemoEventDueNow();
    void ReplayDemoEvent(const DemoEvent& event);
    // Real-time wait for the loading thread's next request (never the clock's).
    void WaitForDemoRequest();

    std::map<std::string, std::wstring> keyedTexts;
    // The demo stream is shared with the loading thread's file reads.
    CriticalSection demoLock;
    struct DemoRequest;
    std::mutex demoRequestLock;
    std::condition_variable demoRequestChanged;
    std::deque<std::shared_ptr<DemoRequest>> demoRequests;
};

}  // namespace Tamo
