// Construction and start-up of the application object: the defaults every other
// part relies on, Initialize, the main window and the application's side of the
// display set-up.
#include "framework/app/TamoAppBase.h"
#include "framework/graphics/ImageHost.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <future>
#include <new>
#include <vector>

#include "framework/app/CrashHosting.h"
#include "framework/app/DebugOverlays.h"
#include "framework/app/HttpDemoHosting.h"
#include "framework/app/ResourceHosting.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/graphics/display/D3DTester.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/resources/ImageLib.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/FModMusicInterface.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/MusicLibraries.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/files/Files.h"
#include "platform/system/Clock.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/Module.h"
#include "platform/system/Thread.h"

namespace Tamo {

using namespace Platform::Window;

TamoAppBase* gTamoApp = nullptr;

namespace {

// A sound buffer that cannot be duplicated, or a music library that is missing or
// lacks an entry point, ends the program: the sound layer names the failure in a
// box of its own (without an owner window) and the application leaves with code 1.
void OnSoundFatalError(const char* boxText, const char* caption, bool errorIcon) {
    if (boxText != nullptr)
        MessageBox(0, boxText, caption, errorIcon ? MB_ICONERROR : MB_OK);
    if (gTamoApp != nullptr)
        gTamoApp->RestoreDisplayAndExit(1);
    else
        std::exit(1);
}

constexpr uint32_t kMainTimerId = 100;

// The built-in cursors and the window icon, drawn as text: '.' transparent,
// '#' black, 'o' white. Rows are padded to 32 with transparent pixels.
const char* const kHandCursorArt[] = {
    "",
    "",
    "",
    "",
    "...........##",
    "..........#oo#",
    "..........#oo#",
    "..........#oo#",
    "..........#oo#",
    "..........#oo###",
    "..........#oo#oo###",
    "..........#oo#oo#oo##",
    "..........#oo#oo#oo#o#",
    ".......##.#oo#oo#oo#o#",
    ".......#o##oooooooooo#",
    ".......#oo#oooooooooo#",
    "........#o#oooooooooo#",
    "........#ooooooooooooo#",
    ".........#ooooooooooo#",
    ".........#ooooooooooo#",
    "..........#ooooooooo#",
    "..........#ooooooooo#",
    "...........#ooooooo#",
    "...........#ooooooo#",
    "...........#########",
};

const char* const kDraggingCursorArt[] = {
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "............##.##.##",
    "...........#oo#oo#oo##",
    "...........#oo#oo#oo#o#",
    "........##.#oooooooooo#",
    "........#o##oooooooooo#",
    "........#ooooooooooooo#",
    ".........#oooooooooooo#",
    ".........#ooooooooooooo#",
    "..........#ooooooooooo#",
    "..........#ooooooooooo#",
    "...........#ooooooooo#",
    "...........#ooooooooo#",
    "............#ooooooo#",
    "............#ooooooo#",
    "............#########",
};

struct CursorMasks {
    uint8_t andMask[128];
    uint8_t xorMask[128];
};

template <std::size_t Rows>
CursorMasks MasksFromArt(const char* const (&art)[Rows]) {
    CursorMasks masks{};
    for (int y = 0; y < 32; ++y) {
        const char* row = y < static_cast<int>(Rows) ? art[y] : "";
        bool ended = false;
        for (int x = 0; x < 32; ++x) {
            char c = '.';
            if (!ended) {
                if (row[x] == '\0')
                    ended = true;
                else
                    c = row[x];
            }
            uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            int index = y * 4 + x / 8;
            if (c == '.')
                masks.andMask[index] |= bit;
            else if (c == 'o')
                masks.xorMask[index] |= bit;
        }
    }
    return masks;
}

// The window icon: a dark green card with a light rim.
std::vector<uint32_t> MainIconPixels() {
    std::vector<uint32_t> pixels(32 * 32, 0u);
    for (int y = 2; y < 30; ++y) {
        for (int x = 6; x < 26; ++x) {
            bool rim = y == 2 || y == 29 || x == 6 || x == 25;
            pixels[y * 32 + x] = rim ? 0xFFE8E0C0u : 0xFF1E6B3Au;
        }
    }
    return pixels;
}

}  // namespace

TamoAppBase::TamoAppBase() {
    gTamoApp = this;
    SetCurrentImageHost(this);
    SetCurrentWidgetHost(this);

    // The display, sound and version libraries of the original platform are built
    // in here; only the image codec is a module of its own.
    LoadJpeg2000Codec();

    std::string programPath = Platform::ProgramPath();
    programFolder = GetFolderOf(programPath);
    productVersion = QueryProductVersion(programPath);

    loadTick = Platform::Clock::TickCount();
    frameTiming.lastPresentTime = loadTick;
    frameTiming.nextPresentAllowedTime = loadTick;
    CriticalSection::Create(ownLock);

    for (int i = 0; i < 512; ++i)
        saturationTable[i] = static_cast<uint8_t>(i < 255 ? i : 255);

    // Texts a product may replace; nothing in the framework looks these up.
    StoreText(L"OK", "DIALOG_BUTTON_OK");
    StoreText(L"CANCEL", "DIALOG_BUTTON_CANCEL");
    StoreText(L"Update Check", "UPDATE_CHECK_TITLE");
    StoreText(L"Checking if there are any updates available for this product ...",
              "UPDATE_CHECK_BODY");
    StoreText(L"Up to Date", "UP_TO_DATE_TITLE");
    StoreText(L"There are no updates available for this product at this time.", "UP_TO_DATE_BODY");
    StoreText(L"New Version", "NEW_VERSION_TITLE");
    StoreText(
        L"There is an update available for this product.  Would you like to visit "
        L"the web site to download it?",
        "NEW_VERSION_BODY");

    demoFileName = demoFileBaseName + ".dmo";

    widgetManager = std::make_unique<WidgetManager>(this);
    resourceHost = std::make_unique<AppResourceHost>(*this);
    resourceManager = std::make_unique<ResourceManager>(resourceHost.get());

    SetCrashReportApplication(this);
    RegisterHttpDemoHost(this);
    RegisterCrashReportHost(this);
    // No tablet input is recognised, so page flipping stays allowed.
    tabletPC = false;
    pageFlippingAllowed = true;
}

// ---- Hooks ----

void TamoAppBase::ButtonPressedWithClicks(int id, int /*clickCount*/) {
    ButtonPressed(id);
}
void TamoAppBase::ButtonPressed(int /*id*/) {}
void TamoAppBase::ButtonClick(int /*id*/) {}
void TamoAppBase::ButtonHeld(int /*id*/) {}
void TamoAppBase::ButtonEntered(int /*id*/) {}
void TamoAppBase::ButtonLeft(int /*id*/) {}
void TamoAppBase::ButtonMouseMoved(int /*id*/, int /*x*/, int /*y*/) {}

void TamoAppBase::SettingsLoaded() {}
void TamoAppBase::InitializeStarting() {}
void TamoAppBase::InitializeFinished() {}
void TamoAppBase::BeforeDisplaySetup() {}
void TamoAppBase::DisplayInitStarting() {}
void TamoAppBase::DisplayInitFinished() {}
void TamoAppBase::SpareHook() {}

bool TamoAppBase::ChangeToWorkingFolder(const std::string& /*programFolder*/) {
    return false;
}

// ---- Keyed texts ----

void TamoAppBase::StoreText(const std::wstring& text, const std::string& key) {
    keyedTexts[key] = text;
}

std::string TamoAppBase::LookupText(const std::string& key, const std::string& defaultText) const {
    auto it = keyedTexts.find(key);
    if (it == keyedTexts.end())
        return defaultText;
    return ToNarrow(it->second);
}

// ---- Start-up ----

bool TamoAppBase::SetUpDataFolder() {
    std::string base = Platform::Files::UserDataFolder();
    if (base.empty())
        return false;
    std::string folder = StripTrailingSeparator(base) + "/" + companyName + "/" + productName + "/";
    SetDataFolder(folder);
    // A name is taken as absolute when it carries a drive ("C:..."), a folder of
    // two letters ("ab\...") or starts at the root.
    bool absolute =
        demoFileName.size() >= 2 &&
        (demoFileName[1] == ':' || (demoFileName.size() >= 3 && demoFileName[2] == '\\'));
    if (!demoFileName.empty() && demoFileName[0] == '/')
        absolute = true;
    if (!absolute)
        demoFileName = GetDataFolder() + demoFileName;
    return true;
}

void TamoAppBase::RemoveStaleSaveTemporaries() {
    // A whole-file save that was killed leaves its temporary beside the file it was
    // to replace. One whose process is gone, or that nobody has written to for a
    // minute (its process id may have been given to another), belongs to no save
    // still under way: a save writes its few bytes at once.
    timespec before{};
    ::clock_gettime(CLOCK_REALTIME, &before);
    before.tv_sec -= 60;
    const std::string folder = GetDataFolder();
    int removed = Platform::Files::RemoveStaleTemporariesIn(folder, before);
    removed += Platform::Files::RemoveStaleTemporariesIn(folder + "cached", before);
    if (removed > 0)
        DebugPrint("Removed %d temporaries of unfinished saves from %s\r\n", removed,
                   folder.c_str());
}

void TamoAppBase::Initialize() {
    mainThreadId = Platform::CurrentThreadId();
    Platform::Clock::SetMainThread();
    if (shuttingDown)
        return;
    // Before anything reads them: the settings written at exit, after the change to
    // the program's folder, must go where the start-up read them from.
    Platform::Files::PinPathVariables();

    if (!IsInitialized() && !Platform::Window::Initialize()) {
        // No display and a bad headless script are the caller's to mend: they are
        // told how, where a box could not be seen. The box is for a window system
        // that is there and fails.
        StartFailure failure = LastStartFailure();
        if (failure == StartFailure::NoDisplay || failure == StartFailure::Script) {
            std::fprintf(stderr, "%s: %s\n", productName.c_str(), LastStartFailureText().c_str());
            RestoreDisplayAndExit(failure == StartFailure::Script ? 2 : 1);
            return;
        }
        MessageBox(0,
                   LookupText("APP_REQUIRES_DIRECTX",
                              "This application requires DirectX to run.  You can get DirectX at "
                              "https://packages.debian.org/libsdl2-2.0-0"),
                   LookupText("YOU_NEED_DIRECTX", "You need DirectX"), MB_ICONERROR);
        RestoreDisplayAndExit(1);
        return;
    }

    InitializeStarting();
    LoadSettings();

    // Without a per-user folder the data folder stays unset and the demo file name
    // relative.
    if (SetUpDataFolder())
        RemoveStaleSaveTemporaries();

    SettingsLoaded();
    // The settings key and the data folder are known now: a fault from here on is
    // reported into that folder, with the report server under that key.
    PublishCrashFacts(this, false);

    if (!commandLineRead)
        ReadCommandLine(ProcessCommandLine());
    if (screenSaverMode)
        singleInstance = false;

    // The music library loads on a thread of its own while the windows are made: the
    // music interface made after them finds it loaded.
    if (!soundOff)
        musicLibraryAhead = std::async(std::launch::async, [fmod = useFmod] {
            return Platform::Module::Load(fmod ? kFModLibraryFile : kBassLibraryFile);
        });

    if (!ChangeToWorkingFolder(programFolder)) {
        const std::string& folder = workingFolder.empty() ? programFolder : workingFolder;
        if (!folder.empty() && !Platform::Files::ChangeFolder(folder))
            DebugPrint("Cannot change to the folder %s\r\n", folder.c_str());
    }

    notifyMessageId = RegisterMessage("Notify" + productName);

    // A headless run shows no window to bring to the front, nor one that another
    // instance should give way to: it neither holds the lock nor hands over.
    if (!HeadlessRun()) {
        instanceLock = std::make_unique<Platform::InstanceLock>(productName + "Mutex");
        if (!instanceLock->Acquire())
            NotifyOtherInstanceAndExit();
        else
            SetInstanceLock(instanceLock.get());
    }

    randomSeed = Platform::Clock::TickCount();
    SeedRandom(randomSeed);
    if (demoPlaying) {
        std::string error;
        if (!ReadDemoFile(error)) {
            demoPlaying = false;
            ShowErrorBox(error);
            RestoreDisplayAndExit(1);
            return;
        }
    }
    std::srand(Platform::Clock::TickCount());

    unicodeDefaultProcessing = false;

    WindowDesc invisible;
    invisible.kind = WindowKind::Invisible;
    invisible.title = windowTitle;
    invisible.procedure = &TamoAppBase::MainWindowProc;
    invisible.userData = this;
    invisibleWindow = CreateWindow(invisible);

    static const CursorMasks hand = MasksFromArt(kHandCursorArt);
    static const CursorMasks dragging = MasksFromArt(kDraggingCursorArt);
    builtInCursors[0] = CreateCursorFromMasks(32, 32, 11, 4, hand.andMask, hand.xorMask);
    builtInCursors[1] = CreateCursorFromMasks(32, 32, 15, 10, dragging.andMask, dragging.xorMask);

    BeforeDisplaySetup();

    widgetManager->SetMouseMapping(Rect(0, 0, width, height), Rect(0, 0, width, height));

    if (windowed && !desktopModeChanged) {
        IntRect client = GetMaximizedClientArea();
        if (width >= client.Width() || height >= client.Height()) {
            windowed = false;
            fullScreenForced = true;
        }
    }

    if (desktopModeChanged) {
        // The desktop keeps its mode here (full screen scales instead), so a mode
        // change always counts as failed.
        if (mainWindow != 0)
            SaveOrRestoreWindowRect(mainWindow, 0);
        desktopModeChanged = false;
        windowed = false;
    }

    CreateMainWindow();

    if (demoPlaying) {
        // The display mode the recording started with.
        CriticalSectionGuard guard(demoLock);
        if (ReadDemoTimeStep() && !demoReplay.pendingShortForm &&
            demoReplay.pendingCommand == DEMO_VIDEO_DATA) {
            demoReplay.needNextHead = true;
            DemoEvent event;
            if (DecodeDemoEvent(demoStream, false, DEMO_VIDEO_DATA, event)) {
                windowed = event.flag;
                refreshRate = event.refreshRate;
            }
        }
    }

    SetSoundFatalErrorHook(&OnSoundFatalError);
    if (soundManager == nullptr)
        soundManager = std::make_unique<DSoundManager>(soundOff ? 0 : mainWindow, useFmod);
    SetSfxVolume(sfxVolume);
    musicInterface = CreateMusicInterface(invisibleWindow);
    musicLibraryAhead = {};
    SetMusicVolume(musicVolume);

    if (screenSaverMode)
        SetCursorKind(CURSOR_NONE);

    InitializeFinished();
    initialized = true;
    // The report's own lines and the hooks' answers, ready before any fault.
    PublishCrashFacts(this, true);
}

void TamoAppBase::NotifyOtherInstanceAndExit() {
    if (!singleInstance)
        return;
    // The holder's window layer turns this request into our "Notify" message.
    bool answered =
        notifyMessageId != 0 && Platform::InstanceLock::SendRestoreRequest(productName + "Mutex");
    // Whoever started this one sees why nothing opens, debug output on or off.
    std::fprintf(stderr, "%s already runs for this user: %s\n", productName.c_str(),
                 answered ? "its window was asked to come to the front, this start ends"
                          : "it did not answer, this start ends");
    RestoreDisplayAndExit(0);
}

void TamoAppBase::CreateMainWindow() {
    const WindowHandle replaced = mainWindow;
    if (mainWindow != 0) {
        SetUserData(mainWindow, nullptr);
        DestroyWindow(mainWindow);
        mainWindow = 0;
        widgetManager->SetDestinationImage(nullptr);
    }

    WindowDesc desc;
    desc.title = windowTitle;
    desc.procedure = &TamoAppBase::MainWindowProc;
    desc.userData = this;
    bool framed = demoPlaying || (windowed && !desktopModeChanged);
    if (framed) {
        desc.kind = WindowKind::Framed;
        desc.maximizeBox = maximizeBox;
        IntRect outer = OuterRectFromClient(IntRect{0, 0, width, height});
        int outerWidth = outer.Width();
        int outerHeight = outer.Height();
        IntRect work = GetWorkArea();
        int x = 64;
        int y = 64;
        if (preferredX != -1) {
            x = preferredX;
            y = preferredY;
            if (x < work.left + 4)
                x = work.left + 4;
            if (y < work.top + 4)
                y = work.top + 4;
            if (x + outerWidth >= work.right - 4)
                x = work.right - 4 - outerWidth;
            if (y + outerHeight >= work.bottom - 4)
                y = work.bottom - 4 - outerHeight;
        }
        desc.x = x;
        desc.y = y;
        desc.width = outerWidth;
        desc.height = outerHeight;
        mainWindow = CreateWindow(desc);
        if (mainWindow != 0 && preferredX == -1) {
            int centredX = work.left + (work.Width() - outerWidth) / 2;
            int centredY = work.top + static_cast<int>(0.382 * (work.Height() - outerHeight));
            MoveWindow(mainWindow, centredX, centredY, outerWidth, outerHeight);
        }
        actuallyWindowed = true;
        fullScreenToSettle = false;
    } else {
        desc.kind = WindowKind::FullScreen;
        desc.x = 0;
        desc.y = 0;
        desc.width = width;
        desc.height = height;
        mainWindow = CreateWindow(desc);
        actuallyWindowed = false;
        fullScreenToSettle = mainWindow != 0;
    }

    if (mainWindow != 0) {
        // A close of the window this one replaces (pressed in the update that
        // switched the screen mode) is still waiting in the queue: it asked to end
        // the program, and the window it named is gone, so it names this one now.
        if (replaced != 0)
            for (QueuedMessage& queued : messageQueue)
                if (queued.message == WM_CLOSE && queued.window == replaced)
                    queued.window = mainWindow;
        SetUserData(mainWindow, this);
        std::vector<uint32_t> icon = MainIconPixels();
        SetWindowIcon(mainWindow, icon.data(), 32, 32);
        if (notifyMessageId != 0)
            SetNotifyTarget(mainWindow, notifyMessageId);
    }

    if (display == nullptr) {
        display = std::make_unique<DDInterface>();
        display->host = this;
        bool stored3D = false;
        if (ReadRegistryBool("Is3D", stored3D)) {
            if (automatic3D) {
                automatic3D = false;
                test3D = true;
            }
            if (stored3D)
                test3D = true;
            display->Set3D(stored3D);
        }
    }

    DisplayResult result;
    if (mainWindow != 0) {
        result = InitDisplay();
    } else {
        // A refused window fails like the display set-up that needs it: full screen
        // as a refused exclusive mode (so windowed mode is tried), framed as a plain
        // failure.
        display->errorText = "CreateWindow: the main window could not be created";
        result = actuallyWindowed ? RESULT_FAIL : RESULT_EXCLUSIVE_FAIL;
    }

    // A fresh video-card result replaces the user's stored choice.
    if (display->tester != nullptr && display->tester->fresh)
        DeleteRegistryValue("Is3D");

    if (actuallyWindowed && result == RESULT_INVALID_COLORDEPTH) {
        if (windowedModeUnavailable) {
            ShowErrorBox(LookupText("PLEASE_SET_COLOR_DEPTH",
                                    "Please set your desktop color depth to 16 bit."));
            RestoreDisplayAndExit(1);
            return;
        }
        fullScreenForced = true;
        ChangeWindowedMode(false);
        return;
    }

    if (!actuallyWindowed &&
        (result == RESULT_EXCLUSIVE_FAIL || result == RESULT_DISPCHANGE_FAIL)) {
        if (fullScreenForced) {
            // Windowed mode cannot be asked for while full screen is forced; going on
            // would leave the program without a display.
            ExitOnDisplayFailure(result);
            return;
        }
        windowedModeUnavailable = true;
        ChangeWindowedMode(true);
    } else if (result == RESULT_3D_FAIL) {
        SetHardwareAcceleration(false, true);
        return;
    } else if (result != RESULT_OK) {
        if (display->Is3D()) {
            SetHardwareAcceleration(false, true);
            return;
        }
        ExitOnDisplayFailure(result);
        return;
    }

    bool wasActive = active;
    active = mainWindow != 0 && HasFocus(mainWindow);
    minimisedSeenByWindowProc = false;
    if (minimised) {
        if (muteOnFocusLoss)
            Unmute(true);
        minimised = false;
        SetActiveState();
    } else if (active != wasActive) {
        SetActiveState();
    }

    RebuildAllImages();
    widgetManager->SetDestinationImage(display->ScreenImage());
    widgetManager->InvalidateTree();
    if (mainWindow != 0)
        SetTimer(mainWindow, kMainTimerId, static_cast<uint32_t>(frameTime));
}

DisplayResult TamoAppBase::InitDisplay() {
    DisplayInitStarting();
    DropAllNativeCopies();
    display->drawWidth = width;
    display->drawHeight = height;
    display->requestedBitsPerPixel = colorDepth;
    display->widenDrawingArea = widenDrawingArea;
    display->pageFlippingAllowed = pageFlippingAllowed;
    DisplayResult result = display->InitDisplay(mainWindow, actuallyWindowed);
    RecordDisplayMode();
    if (result == RESULT_OK) {
        displayCentringRect =
            Rect((width - display->drawWidth) / 2, (height - display->drawHeight) / 2,
                 display->drawWidth, display->drawHeight);
        widgetManager->SetMouseMapping(display->presentationRect, displayCentringRect);
        DisplayInitFinished();
    }
    return result;
}

void TamoAppBase::ExitOnDisplayFailure(DisplayResult result) {
    ShowErrorBox(LookupText("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
                 DDInterface::DisplayResultName(result) + " " + display->errorText);
    RestoreDisplayAndExit(1);
}

std::unique_ptr<MusicInterface> TamoAppBase::CreateMusicInterface(WindowHandle /*ownerWindow*/) {
    // Without memory for it the program goes on without music, as without a device.
    if (soundOff)
        return std::unique_ptr<MusicInterface>(new (std::nothrow) MusicInterface());
    if (useFmod)
        return std::unique_ptr<MusicInterface>(new (std::nothrow) FModMusicInterface());
    return std::unique_ptr<MusicInterface>(new (std::nothrow) BassMusicInterface(invisibleWindow));
}

}  // namespace Tamo
