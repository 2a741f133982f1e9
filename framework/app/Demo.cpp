// The demo stream: the primitives every recording point is built from, the demo
// file, the replay of input at the update counts it was recorded at, the hand-over
// of other threads' outside operations to the main thread, and the playback
// controls with their two dialogs.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/app/TamoAppBase.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/files/Files.h"
#include "platform/files/SettingsStore.h"
#include "platform/window/ModalDialog.h"

namespace Tamo {

namespace {

constexpr int kMaxDelta = kMaxDemoDelta;
// The smallest heads: a short form takes six bits, a long form ten.
constexpr int kShortHeadBits = 6;
constexpr int kLongHeadBits = 10;

constexpr int kMarkerListId = 100;
constexpr int kJumpEditId = 100;
constexpr uint32_t kJumpTimeCapacity = 1000;
constexpr std::size_t kJumpTextLimit = 500;
// The longest real-time wait for a consumer of a due event that raises no signal.
constexpr int kDemoConsumerWaitMs = 2;

using namespace Platform::Window;

// Every item of a template starts on a 4-byte boundary.
void AlignDialogItem(DialogTemplateWriter& writer) {
    writer.AlignItem();
}

}  // namespace

struct TamoAppBase::DemoRequest {
    std::function<void()> work;
    bool taken = false;
    bool done = false;
};

// ---- Primitives ----

void TamoAppBase::WriteDemoTimeStep() {
    int delta = updateCount - demoReplay.lastEventUpdateCount;
    // Longer gaps than one head can say are bridged by filler events.
    while (delta > kMaxDelta) {
        demoStream.PutBits(kMaxDelta, 4);
        demoStream.PutBits(0, 1);
        demoStream.PutBits(DEMO_IDLE, 5);
        delta -= kMaxDelta;
    }
    demoStream.PutBits(static_cast<uint32_t>(delta), 4);
    demoReplay.lastEventUpdateCount = updateCount;
}

bool TamoAppBase::ReadDemoTimeStep() {
    if (demoReplay.needNextHead) {
        // A stream read from a file ends on a whole byte; the zero bits padding it
        // never make a whole head (their form bit asks for the long one).
        int left = demoStream.GetBitLength() - demoStream.GetReadPosition();
        if (left < kShortHeadBits) {
            demoStream.SetReadPosition(demoStream.GetBitLength());
            return false;
        }
        int delta = demoStream.GetBits(4, false);
        bool shortForm = demoStream.GetBits(1, false) != 0;
        if (!shortForm && left < kLongHeadBits) {
            demoStream.SetReadPosition(demoStream.GetBitLength());
            return false;
        }
        demoReplay.lastEventUpdateCount += delta;
        demoReplay.pendingShortForm = shortForm;
        demoReplay.pendingCommand =
            static_cast<uint32_t>(demoStream.GetBits(shortForm ? 1 : 5, false));
        demoReplay.needNextHead = false;
    }
    return demoReplay.lastEventUpdateCount == updateCount;
}

void TamoAppBase::BeginDemoCommand(uint32_t command) {
    WriteDemoTimeStep();
    demoStream.PutBits(0, 1);
    demoStream.PutBits(command, 5);
}

void TamoAppBase::ReadDemoHead() {
    ReadDemoTimeStep();
    // Fillers carry nothing; an outside operation that follows a long quiet spell
    // must not take one for its own event when no update loop consumed them.
    while (!demoReplay.needNextHead && !demoReplay.pendingShortForm &&
           demoReplay.pendingCommand == DEMO_IDLE && !demoStream.IsExhausted()) {
        demoReplay.needNextHead = true;
        ReadDemoTimeStep();
    }
    demoReplay.needNextHead = true;
}

bool TamoAppBase::ReadDemoOutcome() {
    ReadDemoHead();
    return demoStream.GetBits(1, false) != 0;
}

bool TamoAppBase::DemoCountFits(uint64_t count) {
    if (DemoBytesLeft(demoStream, count))
        return true;
    // What follows would be read from the wrong place; nothing more is replayed.
    DebugPrint("Demo stream: a count of %llu runs past the end; playback ends\r\n",
               static_cast<unsigned long long>(count));
    demoStream.SetReadPosition(demoStream.GetBitLength());
    demoReplay.needNextHead = true;
    return false;
}

bool TamoAppBase::ReadDemoBytes(uint32_t count, Buffer& into) {
    into.Reset();
    if (!DemoCountFits(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        into.PutByte(demoStream.GetByte());
    return true;
}

bool TamoAppBase::DemoStreamClosedHere() const {
    return windowClosed || !OnMainThread();
}

void TamoAppBase::SyncBufferWithDemo(Buffer& buffer) {
    if (HandDemoOperationToMainThread([&] { SyncBufferWithDemo(buffer); }))
        return;
    CriticalSectionGuard guard(demoLock);
    if (demoRecording) {
        BeginDemoCommand(DEMO_SYNC);
        int count = buffer.GetByteCount();
        demoStream.PutInt32(count);
        const uint8_t* data = buffer.GetData();
        for (int i = 0; i < count; ++i)
            demoStream.PutByte(data[i]);
    } else if (demoPlaying && !DemoStreamClosedHere()) {
        ReadDemoHead();
        uint32_t count = static_cast<uint32_t>(demoStream.GetInt32());
        Buffer recorded;
        if (!ReadDemoBytes(count, recorded))
            return;
        buffer.Reset();
        int n = recorded.GetByteCount();
        const uint8_t* data = recorded.GetData();
        for (int i = 0; i < n; ++i)
            buffer.PutByte(data[i]);
    }
}

std::string TamoAppBase::SyncStringWithDemo(const std::string& text) {
    // Without a demo there is nothing to sync, and the stream's 16-bit string length
    // would cut a long text (a large clipboard paste) to nothing.
    if (!demoRecording && !demoPlaying)
        return text;
    // The stream holds at most this much; the live run sees what the replay will.
    std::string kept = text.substr(0, std::min(text.size(), Buffer::kMaxStringLength));
    Buffer buffer;
    buffer.PutString(kept);
    SyncBufferWithDemo(buffer);
    buffer.Rewind();
    return buffer.GetString();
}

bool TamoAppBase::SyncByteWithDemo(bool liveValue) {
    Buffer buffer;
    buffer.PutBool(liveValue);
    SyncBufferWithDemo(buffer);
    buffer.Rewind();
    return buffer.GetBool();
}

// ---- The file ----

bool TamoAppBase::ReadDemoFile(std::string& error) {
    std::FILE* file = Platform::Files::Open(demoFileName, "rb");
    if (file == nullptr) {
        error = "Demo file not found: " + demoFileName;
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = kInvalidDemoFileText;
        return false;
    }

    DemoFileContents contents;
    if (!ParseDemoFile(bytes.data(), bytes.size(), productVersion, contents, error))
        return false;
    randomSeed = contents.seed;
    SeedRandom(randomSeed);
    demoMarkers = std::move(contents.markers);
    demoReplay.lengthUpdates = contents.length;

    CriticalSectionGuard guard(demoLock);
    demoStream.Reset();
    demoStream.PutBytes(contents.stream.data(), static_cast<int>(contents.stream.size()));
    demoStream.Rewind();
    demoReplay.lastEventUpdateCount = 0;
    demoReplay.needNextHead = true;
    return true;
}

void TamoAppBase::WriteDemoFile() {
    if (!demoRecording)
        return;
    std::vector<uint8_t> bytes;
    {
        CriticalSectionGuard guard(demoLock);
        bytes = BuildDemoFile(randomSeed, productVersion, demoMarkers, updateCount, demoStream);
    }
    std::string folder = GetFolderOf(demoFileName);
    if (!folder.empty())
        MakeFolders(folder);
    // Replaced whole: a failed write leaves the earlier recording as it was.
    if (!Platform::Files::WriteFileAtomic(demoFileName, bytes.data(), bytes.size()))
        DebugPrint("Cannot write the demo file %s\r\n", demoFileName.c_str());
}

int TamoAppBase::FindDemoFileNumber(const std::string& prefix, int keepCount, bool deleteOldest) {
    std::string folder = GetFolderOf(prefix);
    std::string base = folder.empty() ? prefix : prefix.substr(folder.size() + 1);
    Platform::Files::DirectorySearch search;
    Platform::Files::FindRecord record;
    if (!search.First(prefix + "*.dmo", record))
        return 0;
    std::vector<std::pair<int, std::string>> numbered;
    const std::string lowerBase = ToLower(base);
    do {
        const std::string& name = record.name;
        std::size_t digits = name.size() - std::min(name.size(), base.size() + 4);
        if (digits == 0 || digits > 9 || record.IsDirectory())
            continue;
        if (ToLower(name.substr(0, base.size())) != lowerBase ||
            ToLower(name.substr(name.size() - 4)) != ".dmo")
            continue;
        std::string number = name.substr(base.size(), digits);
        if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        numbered.emplace_back(std::atoi(number.c_str()), name);
    } while (search.Next(record));
    search.End();
    if (numbered.empty())
        return 0;
    std::sort(numbered.begin(), numbered.end());
    if (deleteOldest && static_cast<int>(numbered.size()) >= keepCount) {
        std::string oldest = numbered.front().second;
        Platform::Files::Delete(folder.empty() ? oldest : folder + "/" + oldest);
    }
    return numbered.back().first;
}

// ---- Hand-over to the main thread ----

bool TamoAppBase::HandDemoOperationToMainThread(const std::function<void()>& operation) {
    if ((!demoRecording && !demoPlaying) || OnMainThread())
        return false;
    auto request = std::make_shared<DemoRequest>();
    request->work = operation;
    std::unique_lock<std::mutex> lock(demoRequestLock);
    // Once the program ends nobody serves the queue; the game may even be waiting
    // for this thread (its abort flag is the shut-down request).
    auto ending = [this] { return shuttingDown || windowClosed || shutdownRequested; };
    if (ending())
        return false;
    demoRequests.push_back(request);
    demoRequestChanged.notify_all();
    // Outside the queue's lock: a waiting main thread looks at the queue under its
    // signal's lock.
    lock.unlock();
    SignalThreads();
    lock.lock();
    while (!request->done) {
        if (!request->taken && ending()) {
            demoRequests.erase(std::find(demoRequests.begin(), demoRequests.end(), request));
            return false;
        }
        demoRequestChanged.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
}

bool TamoAppBase::ServeDemoRequest() {
    std::shared_ptr<DemoRequest> request;
    {
        std::lock_guard<std::mutex> lock(demoRequestLock);
        if (demoRequests.empty())
            return false;
        request = demoRequests.front();
        demoRequests.pop_front();
        request->taken = true;
    }
    request->work();
    {
        std::lock_guard<std::mutex> lock(demoRequestLock);
        request->done = true;
    }
    demoRequestChanged.notify_all();
    return true;
}

void TamoAppBase::WaitForDemoRequest() {
    // The loading thread's request or its end wakes this; the limit is for the HTTP
    // client's transfers, which take their events themselves and raise nothing.
    WaitForThreadSignal(
        [this] {
            bool loading = loadingThreadStarted && !loadingFinished;
            if ((!loading && demoHttpTransfersBusy == 0) || shutdownRequested || shuttingDown)
                return true;
            std::lock_guard<std::mutex> lock(demoRequestLock);
            return !demoRequests.empty();
        },
        kDemoConsumerWaitMs);
}

// ---- Replay ----

bool TamoAppBase::DemoEventDueNow() {
    CriticalSectionGuard guard(demoLock);
    if (demoReplay.needNextHead && demoStream.IsExhausted())
        return false;
    ReadDemoTimeStep();
    // An event left behind (a consumer that came late) is still replayed at once.
    return !demoReplay.needNextHead && demoReplay.lastEventUpdateCount <= updateCount;
}

bool TamoAppBase::PeekDueDemoEvent(bool& shortForm, uint32_t& command) {
    CriticalSectionGuard guard(demoLock);
    if (!demoPlaying || !DemoEventDueNow())
        return false;
    shortForm = demoReplay.pendingShortForm;
    command = demoReplay.pendingCommand;
    return true;
}

bool TamoAppBase::ReadDemoHttpResult(int transferId, int& result, std::string& content) {
    CriticalSectionGuard guard(demoLock);
    if (windowClosed)
        return false;
    bool shortForm = false;
    uint32_t command = 0;
    if (!PeekDueDemoEvent(shortForm, command) || shortForm || command != DEMO_HTTP_RESULT)
        return false;
    int before = demoStream.GetReadPosition();
    if (demoStream.GetInt32() != transferId) {
        // Another transfer's result: it stays for that one, bit for bit.
        demoStream.SetReadPosition(before);
        return false;
    }
    result = demoStream.GetByte();
    int length = demoStream.GetInt16();
    demoReplay.needNextHead = true;
    if (length > 0 && !DemoCountFits(static_cast<uint64_t>(length)))
        return false;
    content.clear();
    for (int i = 0; i < length; ++i)
        content += static_cast<char>(demoStream.GetByte());
    return true;
}

void TamoAppBase::RecordDemoHttpResult(int transferId, int result, const std::string& content) {
    CriticalSectionGuard guard(demoLock);
    if (!demoRecording)
        return;
    BeginDemoCommand(DEMO_HTTP_RESULT);
    demoStream.PutInt32(transferId);
    demoStream.PutByte(static_cast<uint8_t>(result));
    demoStream.PutString(content);
}

bool TamoAppBase::PlayDemoEvents() {
    if (demoRecording) {
        // Another thread's outside operations are recorded here, between updates.
        while (ServeDemoRequest()) {
        }
        return false;
    }
    if (!demoPlaying || shuttingDown)
        return false;
    // A replayed event may open a dialog that waits for its answer in nested steps
    // of the main loop, and those come back here for the events that fall due. In
    // them one event is replayed per step, as the live run handled one message per
    // step: the nested loop looks for its answer after each, and what followed the
    // answer is replayed by the level that opened the dialog, once it is gone.
    const bool oneOnly = nestingDepth > 1;
    bool replayed = false;

    while (!shuttingDown && !(demoReplay.loadingCompleteReplayed && !loadingHandedOver) &&
           !(oneOnly && replayed)) {
        // Once command 9 is replayed the hand-over comes first: its hooks read the
        // events that follow it.
        enum class Next { Stop, Serve, Wait, Skipped, Act } next = Next::Stop;
        DemoEvent event;
        {
            CriticalSectionGuard guard(demoLock);
            if (!DemoEventDueNow())
                break;
            bool shortForm = demoReplay.pendingShortForm;
            uint32_t command = demoReplay.pendingCommand;
            bool outside = !shortForm && IsDemoOutsideCommand(command);
            bool http = !shortForm && command == DEMO_HTTP_RESULT;
            if (outside || http) {
                bool waiting = false;
                if (outside) {
                    std::lock_guard<std::mutex> lock(demoRequestLock);
                    waiting = !demoRequests.empty();
                }
                bool consumerMayCome =
                    http ? demoHttpTransfersBusy > 0 : loadingThreadStarted && !loadingFinished;
                if (waiting) {
                    next = Next::Serve;
                } else if (consumerMayCome) {
                    // The event stays pending: dropping it would misread its payload.
                    next = Next::Wait;
                } else {
                    demoReplay.needNextHead = true;
                    DecodeDemoEvent(demoStream, shortForm, command, event);
                    DebugPrint("Demo playback out of step: command %u at update %d skipped\r\n",
                               command, updateCount);
                    next = Next::Skipped;
                }
            } else {
                demoReplay.needNextHead = true;
                if (!DecodeDemoEvent(demoStream, shortForm, command, event))
                    break;
                next = Next::Act;
            }
        }
        if (next == Next::Serve) {
            ServeDemoRequest();
        } else if (next == Next::Wait) {
            WaitForDemoRequest();
            break;
        } else if (next == Next::Act) {
            ReplayDemoEvent(event);
            replayed = true;
        }
    }
    return replayed;
}

void TamoAppBase::ReplayDemoEvent(const DemoEvent& event) {
    WidgetManager* manager = widgetManager.get();
    if (event.shortForm) {
        if (event.command == 0) {
            demoMouseX += event.dx;
            demoMouseY += event.dy;
            if (manager != nullptr)
                manager->HandleMouseMove(demoMouseX, demoMouseY);
        } else if (manager != nullptr) {
            // The live run hands every button message to the manager as a move
            // first; a press without movement has no move event of its own.
            manager->HandleMouseMove(demoMouseX, demoMouseY);
            if (event.flag)
                manager->HandleMouseDown(demoMouseX, demoMouseY,
                                         static_cast<ClickCode>(event.clickCode));
            else
                manager->HandleMouseUp(demoMouseX, demoMouseY,
                                       static_cast<ClickCode>(event.clickCode));
        }
        return;
    }
    switch (event.command) {
        case DEMO_MOUSE_POSITION:
            demoMouseX = event.x;
            demoMouseY = event.y;
            if (manager != nullptr)
                manager->HandleMouseMove(event.x, event.y);
            break;
        case DEMO_ACTIVATE:
            active = event.flag;
            SetActiveState();
            if (active && !windowed && manager != nullptr)
                manager->InvalidateTree();
            if (webAddressOpening && !active)
                WebAddressOpened(webAddress);
            break;
        case DEMO_SIZE:
            if (shuttingDown)
                break;
            if (event.flag != minimised) {
                minimised = event.flag;
                if (minimised) {
                    Mute(true);
                } else {
                    Unmute(true);
                    if (manager != nullptr)
                        manager->InvalidateTree();
                }
            }
            SetActiveState();
            break;
        case DEMO_KEY_DOWN:
            if (manager != nullptr)
                manager->HandleKeyDown(event.key);
            break;
        case DEMO_KEY_UP:
            if (manager != nullptr)
                manager->HandleKeyUp(event.key);
            break;
        case DEMO_KEY_CHAR:
            if (manager != nullptr)
                manager->HandleChar(static_cast<signed char>(event.key & 0xFF));
            break;
        case DEMO_CLOSE:
            Shutdown();
            break;
        case DEMO_MOUSE_ENTER:
            mouseInWindow = true;
            RefreshCursor();
            break;
        case DEMO_MOUSE_EXIT:
            if (manager != nullptr)
                manager->HandleMouseExit(demoMouseX, demoMouseY);
            mouseInWindow = false;
            RefreshCursor();
            break;
        case DEMO_LOADING_COMPLETE:
            demoReplay.loadingCompleteReplayed = true;
            break;
        case DEMO_MOUSE_WHEEL:
            if (manager != nullptr)
                manager->HandleMouseWheel(event.steps);
            break;
        case DEMO_VIDEO_DATA:
            windowed = event.flag;
            refreshRate = event.refreshRate;
            break;
        default:
            break;
    }
}

// ---- Playback controls ----

void TamoAppBase::ToggleDemoSound() {
    double music = GetMusicVolume();
    if (music != 0.0) {
        demoReplay.savedMusicVolume = music;
        SetMusicVolume(0.0);
    } else {
        SetMusicVolume(demoReplay.savedMusicVolume);
    }
    double sfx = GetSfxVolume();
    if (sfx != 0.0) {
        demoReplay.savedSfxVolume = sfx;
        SetSfxVolume(0.0);
    } else {
        SetSfxVolume(demoReplay.savedSfxVolume);
    }
}

bool TamoAppBase::SetDemoJumpTarget(int64_t target) {
    // Backwards there is nothing to run to; the replay only goes forward.
    if (target <= updateCount)
        return false;
    demoReplay.jumpTarget = static_cast<int>(std::min<int64_t>(target, INT_MAX));
    return true;
}

std::string TamoAppBase::DemoTimeLeftText(int fromUpdate) const {
    const int64_t ms = (int64_t{demoReplay.lengthUpdates} - fromUpdate) * frameTime;
    const int64_t seconds = ms / 1000;
    return FormatString("%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                        static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
}

bool TamoAppBase::JumpToDemoTimeText(const std::string& text) {
    int64_t seconds = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t colon = text.find(':', start);
        std::string part =
            text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        int64_t number = std::strtoll(part.c_str(), nullptr, 10);
        // Far beyond any recording; kept small enough that nothing below overflows.
        seconds = std::clamp<int64_t>(seconds * 60 + number, -(int64_t{1} << 40), int64_t{1} << 40);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    int64_t back = (seconds + 1) * 1000 / std::max(frameTime, 1);
    return SetDemoJumpTarget(int64_t{demoReplay.lengthUpdates} - back);
}

namespace {

class MarkerListHandler : public DialogHandler {
public:
    explicit MarkerListHandler(TamoAppBase& application) : app_(application) {}

    void OnInitDialog(DialogOperations& dialog) override {
        IntRect client = dialog.GetClientRect();
        dialog.MoveItem(kMarkerListId, IntRect{client.left + 10, client.top + 10, client.right - 10,
                                               client.bottom - 10});
        int widest = 0;
        for (const DemoMarker& marker : app_.demoMarkers) {
            if (marker.updateNumber <= app_.updateCount)
                continue;
            std::string text = FormatString("%s (%s)", marker.name.c_str(),
                                            app_.DemoTimeLeftText(marker.updateNumber).c_str());
            int index = dialog.AddString(kMarkerListId, text);
            dialog.SetItemData(kMarkerListId, index, marker.updateNumber);
            widest = std::max(widest, dialog.MeasureText(text).x);
        }
        dialog.SetHorizontalExtent(kMarkerListId, widest + dialog.AverageCharWidth());
    }

    void OnCommand(DialogOperations& dialog, int id, int notification) override {
        if (id == kMarkerListId && notification == kDialogDoubleClick) {
            int selection = dialog.GetSelection(kMarkerListId);
            if (selection == kDialogError)
                return;
            intptr_t update = dialog.GetItemData(kMarkerListId, selection);
            if (update > app_.updateCount) {
                app_.SetDemoJumpTarget(update);
                dialog.EndDialog(1);
            }
        } else if (id == IDCANCEL) {
            // Esc and the close box: otherwise an empty list could never be left.
            dialog.EndDialog(IDCANCEL);
        }
    }

private:
    TamoAppBase& app_;
};

class JumpDialogHandler : public DialogHandler {
public:
    JumpDialogHandler(TamoAppBase& application, Platform::SettingsStore* store, std::string keyPath)
        : app_(application), store_(store), keyPath_(std::move(keyPath)) {}

    void OnInitDialog(DialogOperations& dialog) override {
        std::string text;
        if (store_ != nullptr) {
            char stored[kJumpTimeCapacity] = {};
            uint32_t size = kJumpTimeCapacity;
            uint32_t type = 0;
            if (store_->QueryValue(keyPath_, "DemoJumpTime", stored, size, type))
                text.assign(stored, strnlen(stored, size));
        }
        dialog.SetItemText(kJumpEditId, text);
        dialog.SelectText(kJumpEditId, 0, -1);
    }

    void OnCommand(DialogOperations& dialog, int id, int /*notification*/) override {
        if (id == IDOK) {
            std::string text = dialog.GetItemText(kJumpEditId, kJumpTextLimit);
            if (store_ != nullptr)
                store_->SetValue(keyPath_, "DemoJumpTime", Platform::kRegSz, text.c_str(),
                                 static_cast<uint32_t>(text.size() + 1));
            app_.JumpToDemoTimeText(text);
        }
        dialog.EndDialog(id);
    }

private:
    TamoAppBase& app_;
    Platform::SettingsStore* store_;
    std::string keyPath_;
};

}  // namespace

void TamoAppBase::ShowDemoMarkerList() {
    DialogTemplateWriter writer("Marker List", "Tahoma", 8, DialogUnitsRect{10, 10, 200, 200});
    AlignDialogItem(writer);
    writer.AddItem(
        DialogItemKind::ListBox, kMarkerListId,
        kDialogStyleNotify | kDialogStyleHScroll | kDialogStyleVScroll | kDialogStyleSunken,
        DialogUnitsRect{5, 5, 190, 195}, "");
    MarkerListHandler handler(*this);
    RunModalDialog(mainWindow, writer.Bytes(), handler);
    // The time the dialog was up is not to be caught up.
    ResetFrameTimer();
}

void TamoAppBase::ShowDemoJumpDialog() {
    DialogTemplateWriter writer("Jump To Time", "Tahoma", 8, DialogUnitsRect{10, 10, 200, 50});
    AlignDialogItem(writer);
    writer.AddItem(DialogItemKind::Edit, kJumpEditId, kDialogStyleSunken,
                   DialogUnitsRect{5, 5, 190, 15}, "");
    AlignDialogItem(writer);
    writer.AddItem(DialogItemKind::DefaultButton, IDOK, 0, DialogUnitsRect{30, 25, 60, 15}, "Ok");
    AlignDialogItem(writer);
    writer.AddItem(DialogItemKind::Button, IDCANCEL, 0, DialogUnitsRect{100, 25, 60, 15}, "Cancel");

    // Read and written in the store itself: ReadRegistryValue would take the
    // answer from the stream that is being played.
    std::string keyPath, name;
    SplitRegistryName("DemoJumpTime", keyPath, name);
    Platform::SettingsStore store(StripTrailingSeparator(registryKeyName));
    JumpDialogHandler handler(*this, registryKeyName.empty() ? nullptr : &store, keyPath);
    RunModalDialog(mainWindow, writer.Bytes(), handler);
    ResetFrameTimer();
}

}  // namespace Tamo
