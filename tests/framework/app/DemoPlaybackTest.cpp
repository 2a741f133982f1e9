// Recording window input into the stream and replaying it: the bit layout of each
// kind of event, the replay at the recorded update counts, the hand-over of other
// threads' outside operations, the HTTP client's read-ahead and the playback
// controls with their dialogs (headless).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/DemoFile.h"
#include "framework/app/TamoAppBase.h"
#include "framework/graphics/display/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/files/SettingsStore.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Thread.h"
#include "platform/window/Headless.h"
#include "platform/window/ModalDialog.h"
#include "platform/window/Window.h"
#include "tests/framework/app/FrameTimingSeam.h"
#include "tests/framework/widgets/WidgetTestSupport.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using namespace Platform::Window;
using TamoTest::Log;
using TamoTest::LoggingWidget;
using TamoTest::TempHome;
using TamoTest::WriteWholeFile;

// Feeds window messages, file and registry calls or HTTP results to a recording application, then
// hands its bit stream to a second one and checks that the same things happen at the same update
// counts. Bits and Fields spell the stream out for comparison, while Replay moves it from recorder
// to player. Scene supplies a widget that logs what reaches it, and ThreadedRun plays the main
// thread's part while another thread works. The order within a test matters: record first, call
// Replay next, then set the player's count and flags and let it play. This key is the registry
// path the applications use for their stored values.
constexpr const char* kKey = "Tamo Test\\Playback";

// Hands a recording to a player bit for bit.
void Replay(TamoAppBase& recorder, TamoAppBase& player) {
    Buffer& from = recorder.demoStream;
    from.Rewind();
    while (!from.IsExhausted())
        player.demoStream.PutBits(static_cast<uint32_t>(from.GetBits(1, false)), 1);
    // After the copy the player's stream has to be read from its start, and the playing flag makes
    // later calls take their results from it.
    player.demoStream.Rewind();
    player.demoPlaying = true;
}

// Takes the stream by value, so rewinding and reading it leaves the caller's read position alone.
std::string Bits(Buffer stream) {
    std::string out;
    stream.Rewind();
    while (!stream.IsExhausted())
        out += stream.GetBits(1, false) ? '1' : '0';
    return out;
}

// The expected bits, field by field as the layout lists them.
struct Fields {
    Buffer b;
    // The calls return the object itself so that a layout can be written as one chain; the chain's
    // result is copied before the temporary it started from goes away.
    Fields& Put(uint32_t value, int count) {
        b.PutBits(value, count);
        return *this;
    }
    // A long event starts with ten bits: four for the updates since the previous event, a 0, and
    // five for the command.
    Fields& Head(uint32_t delta, uint32_t command) {
        return Put(delta, 4).Put(0, 1).Put(command, 5);
    }
    // Moves and button events take the short head of six bits: the step, a 1, and one bit that is
    // 0 for a move and 1 for a button.
    Fields& Short(uint32_t delta, uint32_t kind) { return Put(delta, 4).Put(1, 1).Put(kind, 1); }
};

QueuedMessage Mouse(uint32_t message, int x, int y) {
    // The mask keeps a negative x out of the upper half: -50 becomes 0xFFCE there, and without the
    // mask its sign bits would overwrite y.
    return QueuedMessage{0, message, 0, static_cast<LPARAM>((y << 16) | (x & 0xFFFF))};
}

// An application with one logging widget over the whole drawing area.
struct Scene {
    Log log;
    TamoAppBase app;
    LoggingWidget widget{&log, "w", 0, 0, 800, 600};
    Scene() {
        // Both rectangles are equal, so window coordinates reach the widget unchanged and the
        // expected numbers can be read straight from the messages.
        app.widgetManager->SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
        app.widgetManager->AddChild(&widget);
        app.widgetManager->FocusWidget(&widget);
        // Moves are recorded relative to the last position, so this starting point decides which
        // of the cases fit the short form.
        app.demoMouseX = 100;
        app.demoMouseY = 100;
        // Entering the window is its own event; these cases start inside.
        app.mouseInWindow = true;
        // Adding and focusing the widget can leave entries of their own; the comparison between
        // live run and replay starts from an empty log.
        log.clear();
    }
    // The widget is destroyed before the application, whose manager would otherwise be left
    // holding a pointer to it.
    ~Scene() { app.widgetManager->RemoveChild(&widget); }
};

// The queued-input handling calls the window layer (capture), so it runs.
class DemoRecording : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Initialize(Backend::Headless)); }
    void TearDown() override { Platform::Window::Shutdown(); }
    // A recording application writes its demo file when destroyed.
    TempHome home;
};

TEST_F(DemoRecording, EventsHaveTheirLayoutAndReplayAsTheyWereHandled) {
    struct Case {
        const char* name;
        int update;
        std::vector<QueuedMessage> messages;
        Fields expected;
    };
    // A step holds at most 15, so 40 updates become 15, 15 and 10. From (100, 100), a move to
    // (131, 69) fits six signed bits on each axis, but 32 doesn't and goes out as a twelve-bit
    // position. Button counts are negative for the right button: -2 is its double click, -1 a
    // single press or release. A wheel value of -240 is two notches of 120 back, stored as -2.
    Case cases[] = {
        {"a 40-update gap",
         40,
         {{0, WM_KEYDOWN, 'A', 0}},
         Fields().Head(15, DEMO_IDLE).Head(15, DEMO_IDLE).Head(10, DEMO_KEY_DOWN).Put('A', 8)},
        {"(31, -31) is a short move",
         0,
         {Mouse(WM_MOUSEMOVE, 131, 69)},
         Fields().Short(0, 0).Put(31, 6).Put(static_cast<uint32_t>(-31) & 0x3F, 6)},
        {"(32, 0) is an absolute move",
         0,
         {Mouse(WM_MOUSEMOVE, 132, 100)},
         Fields().Head(0, DEMO_MOUSE_POSITION).Put(132, 12).Put(100, 12)},
        {"no movement records no move",
         0,
         {Mouse(WM_LBUTTONDOWN, 100, 100)},
         Fields().Short(0, 1).Put(1, 1).Put(1, 3)},
        {"right double click",
         0,
         {Mouse(WM_RBUTTONDBLCLK, 100, 100), Mouse(WM_RBUTTONUP, 100, 100)},
         Fields()
             .Short(0, 1)
             .Put(1, 1)
             .Put(static_cast<uint32_t>(-2) & 7, 3)
             .Short(0, 1)
             .Put(0, 1)
             .Put(static_cast<uint32_t>(-1) & 7, 3)},
        {"a drag",
         3,
         {Mouse(WM_LBUTTONDOWN, 100, 100), Mouse(WM_MOUSEMOVE, 90, 110),
          Mouse(WM_LBUTTONUP, 90, 110)},
         Fields()
             .Short(3, 1)
             .Put(1, 1)
             .Put(1, 3)
             .Short(0, 0)
             .Put(static_cast<uint32_t>(-10) & 0x3F, 6)
             .Put(10, 6)
             .Short(0, 1)
             .Put(0, 1)
             .Put(1, 3)},
        {"minimised uses a whole byte",
         0,
         {{0, WM_SIZE, SIZE_MINIMIZED, 0}},
         Fields().Head(0, DEMO_SIZE).Put(1, 8)},
        {"key up and a typed character",
         0,
         {{0, WM_KEYUP, 0x41, 0}, {0, WM_CHAR, 0xE9, 0}},
         Fields().Head(0, DEMO_KEY_UP).Put(0x41, 8).Head(0, DEMO_KEY_CHAR).Put(0, 1).Put(0xE9, 8)},
        {"a wheel turn back",
         0,
         {{0, WM_MOUSEWHEEL, static_cast<WPARAM>(uint32_t(-240) << 16), 0}},
         Fields().Head(0, DEMO_MOUSE_WHEEL).Put(static_cast<uint32_t>(-2) & 0xFF, 8)},
        {"deactivation", 0, {{0, WM_ACTIVATEAPP, 0, 0}}, Fields().Head(0, DEMO_ACTIVATE).Put(0, 1)},
    };
    for (Case& c : cases) {
        Scene live;
        live.app.demoRecording = true;
        live.app.updateCount = c.update;
        // Messages are handled one by one within the same update, so in a case with several the
        // later ones carry a step of 0, as in the drag.
        for (const QueuedMessage& m : c.messages) {
            // The window procedure sets the active flag before it queues.
            if (m.message == WM_ACTIVATEAPP)
                live.app.active = m.wparam != 0;
            live.app.messageQueue.push_back(m);
            live.app.HandleQueuedMessages();
        }
        EXPECT_EQ(Bits(live.app.demoStream), Bits(c.expected.b)) << c.name;

        Scene replay;
        Replay(live.app, replay.app);
        // The bound on the count ends the loop if the replay loses its place; without it, an event
        // that never came due would hang the test.
        while (!replay.app.demoStream.IsExhausted() && replay.app.updateCount <= c.update) {
            replay.app.PlayDemoEvents();
            // Leaving before the count goes up keeps the player at the update of its last event,
            // as the live run was.
            if (replay.app.demoStream.IsExhausted())
                break;
            ++replay.app.updateCount;
        }
        EXPECT_TRUE(replay.app.demoStream.IsExhausted()) << c.name;
        // The widget has to see the same calls in the same order, so the input can't be told from
        // the live one.
        EXPECT_EQ(replay.log, live.log) << c.name;
        EXPECT_EQ(replay.app.demoMouseX.load(), live.app.demoMouseX.load()) << c.name;
        EXPECT_EQ(replay.app.demoMouseY.load(), live.app.demoMouseY.load()) << c.name;
        EXPECT_EQ(replay.app.minimised, live.app.minimised) << c.name;
    }
}

// Positions are the manager's, clamped to what twelve bits hold, in the live run
// as in the replay.
TEST_F(DemoRecording, MousePositionsAreMappedAndClamped) {
    Scene live;
    // The window is twice the size of the drawing area, so (400, 300) becomes (200, 150). That is
    // 100 away from the starting x, too far for a short move.
    live.app.widgetManager->SetMouseMapping({0, 0, 1600, 1200}, {0, 0, 800, 600});
    live.app.demoRecording = true;
    live.app.messageQueue.push_back(Mouse(WM_MOUSEMOVE, 400, 300));
    // Lies outside the area on both axes: x maps to -25 and is raised to 0, y maps to 15000 and is
    // lowered to 4095, the largest value of twelve bits.
    live.app.messageQueue.push_back(Mouse(WM_MOUSEMOVE, -50, 30000));
    live.app.HandleQueuedMessages();
    live.app.HandleQueuedMessages();
    EXPECT_EQ(Bits(live.app.demoStream), Bits(Fields()
                                                  .Head(0, DEMO_MOUSE_POSITION)
                                                  .Put(200, 12)
                                                  .Put(150, 12)
                                                  .Head(0, DEMO_MOUSE_POSITION)
                                                  .Put(0, 12)
                                                  .Put(4095, 12)
                                                  .b));
    // The live application keeps the clamped position too; otherwise its next relative move would
    // start from a point the player doesn't have.
    EXPECT_EQ(live.app.demoMouseX.load(), 0);
    EXPECT_EQ(live.app.demoMouseY.load(), 4095);
}

TEST(DemoDisplayMode, UsesWholeBytes) {
    TempHome home;  // the recorder writes its demo file when destroyed
    TamoAppBase app;
    app.display = std::make_unique<DDInterface>();
    app.display->refreshRate = 0x13C;  // only the low byte is kept
    app.windowed = true;
    app.demoRecording = true;
    app.RecordDisplayMode();
    // The live value keeps all its bits, 316 in decimal. Just the stream is cut to the low byte
    // 0x3C, so the player ends up with 60.
    EXPECT_EQ(app.refreshRate, 0x13C);
    EXPECT_EQ(Bits(app.demoStream),
              Bits(Fields().Head(0, DEMO_VIDEO_DATA).Put(1, 8).Put(0x3C, 8).b));

    TamoAppBase player;
    Replay(app, player);
    // Set to the opposite of the recorded value, so that a replay which changes nothing is
    // noticed.
    player.windowed = false;
    player.PlayDemoEvents();
    EXPECT_TRUE(player.windowed);
    EXPECT_EQ(player.refreshRate, 0x3C);
}

// Replayed events come at the update counts they were recorded at; an update is
// refused while an event of its count is still to be replayed.
TEST_F(DemoRecording, EventsWaitForTheirUpdate) {
    Scene live;
    live.app.demoRecording = true;
    live.app.updateCount = 2;
    live.app.messageQueue.push_back({0, WM_KEYDOWN, 'K', 0});
    live.app.HandleQueuedMessages();
    live.app.updateCount = 5;
    live.app.messageQueue.push_back({0, WM_CLOSE, 0, 0});
    // The close is recorded without being handled, so the live application doesn't shut down. Its
    // step counts from the key: 5 - 2 = 3.
    live.app.RecordQueuedMessage(live.app.messageQueue.front());
    live.app.messageQueue.clear();

    Scene replay;
    Replay(live.app, replay.app);
    // Marks loading as finished and already replayed, so that nothing but the recorded input can
    // hold up an update.
    replay.app.loadingHandedOver = true;
    replay.app.demoReplay.loadingCompleteReplayed = true;
    std::vector<int> keyAt;
    for (int i = 0; i < 5 && !replay.app.shuttingDown; ++i) {
        std::size_t before = replay.log.size();
        bool updated = replay.app.UpdateIfReady();
        // Looks only at the log entries added by this call. Input is replayed before the update
        // runs, so after a successful update the count is one too high: the key comes in the call
        // that goes from 2 to 3 and is noted as 2.
        for (std::size_t k = before; k < replay.log.size(); ++k)
            if (replay.log[k] == "w:keydown75")
                keyAt.push_back(replay.app.updateCount - (updated ? 1 : 0));
        EXPECT_TRUE(updated);
    }
    EXPECT_EQ(keyAt, std::vector<int>{2});
    EXPECT_EQ(replay.app.updateCount, 5);
    // The close is due at 5: replayed before the next update, which then does not
    // run, as none ran after the recorded close.
    EXPECT_FALSE(replay.app.UpdateIfReady());
    EXPECT_TRUE(replay.app.shuttingDown);
    EXPECT_EQ(replay.app.updateCount, 5);
}

// A key that waits for its answer in nested steps of the main loop, as a dialog's
// RunUntilAnswered does; another key answers.
class AskingWidget : public LoggingWidget {
public:
    // The base class gets no log. This widget keeps its own list, in which each entry also holds
    // the update count and the nesting depth.
    explicit AskingWidget(TamoAppBase& application)
        : LoggingWidget(nullptr, "w", 0, 0, 800, 600), app(application) {}
    void KeyPressed(int key) override {
        keys.push_back(std::string(1, static_cast<char>(key)) + " at " +
                       std::to_string(app.updateCount) + " depth " +
                       std::to_string(app.nestingDepth));
        // The answer arrives in a second KeyPressed call on the same object, made from inside the
        // loop below. Setting the member is what lets the outer call, still waiting further up the
        // stack, go on.
        if (key == 'B')
            answered = true;
        if (key != 'A')
            return;
        // Cleared before waiting, so that an answer left from an earlier question can't end this
        // one at once.
        answered = false;
        bool updated = false;
        // The step limit turns an answer that never comes into the entry "unanswered" instead of a
        // hanging test.
        for (int step = 0; step < 500 && !answered; ++step)
            if (!app.StepMainLoop(updated))
                break;
        keys.push_back(answered ? "answered" : "unanswered");
    }

    Log keys;

private:
    TamoAppBase& app;
    bool answered = false;
};

// The question comes at update 2; its answer and a key after it at update 6, in one
// step of the live run's nested loop and the next of the outer one.
TEST_F(DemoRecording, ANestedLoopGetsItsAnswerAtItsUpdateAndNothingAfterIt) {
    Platform::Clock::SetVirtual(true);
    Platform::Clock::SetMainThread();
    Scene live;
    live.app.demoRecording = true;
    // The live application just records here and runs no updates. The steps in the stream become
    // 2, 4 and 0, so B and C are both due at 6.
    for (auto [update, key] : {std::pair{2, 'A'}, {6, 'B'}, {6, 'C'}}) {
        live.app.updateCount = update;
        live.app.RecordQueuedMessage({0, WM_KEYDOWN, static_cast<WPARAM>(key), 0});
    }

    TamoAppBase player;
    AskingWidget widget(player);
    player.widgetManager->AddChild(&widget);
    player.widgetManager->FocusWidget(&widget);
    Replay(live.app, player);
    player.loadingHandedOver = true;
    player.demoReplay.loadingCompleteReplayed = true;
    bool updated = false;
    // Stops at 8, past the last event, so that a key which comes late would still show up in the
    // list. The step limit again guards against a replay that stops moving.
    for (int step = 0; step < 500 && player.updateCount < 8; ++step)
        player.StepMainLoop(updated);
    // The widget was created after the player and is destroyed before it, so the manager has to
    // let go of it first.
    player.widgetManager->RemoveChild(&widget);
    // B arrives one level deeper than A. "answered" stands before C, which shows that the nested
    // loop ended without taking the next key that was due in the same update.
    EXPECT_EQ(widget.keys, (Log{"A at 2 depth 1", "B at 6 depth 2", "answered", "C at 6 depth 1"}));
    EXPECT_EQ(player.updateCount, 8);
}

// The loading hand-over comes where the recording had it, and what its hooks read
// comes after it.
class HandOverApp : public TamoAppBase {
public:
    std::string readInHook;
    // Reads through the application's own call, so a recorder stores the bytes in its stream and a
    // player gets them from there instead of from disk.
    void ResourcesLoadedEarly() override {
        Buffer b;
        if (LoadFileToBuffer("hook.dat", b))
            readInHook.assign(reinterpret_cast<const char*>(b.GetData()), b.GetByteCount());
    }
};

TEST(DemoReplay, HandOverWaitsForTheRecordedPointAndTheLoadingThread) {
    TempHome home;
    WriteWholeFile("hook.dat", "recorded");
    HandOverApp recorder;
    recorder.demoRecording = true;
    recorder.updateCount = 7;
    // With the loading thread done, the next update makes the hand-over and runs the hook, so the
    // hand-over event comes before the file read in the stream.
    recorder.loadingFinished = true;
    ASSERT_TRUE(recorder.UpdateIfReady());
    EXPECT_EQ(recorder.readInHook, "recorded");
    {
        // A copy is read here, so the recorder's stream keeps its position for the replay.
        Buffer s = recorder.demoStream;
        s.Rewind();
        EXPECT_EQ(s.GetBits(4, false), 7);
        s.GetBits(1, false);
        EXPECT_EQ(static_cast<uint32_t>(s.GetBits(5, false)),
                  static_cast<uint32_t>(DEMO_LOADING_COMPLETE));
    }
    // The file changes between the two runs, so a player that went to disk would return "changed".
    WriteWholeFile("hook.dat", "changed");

    HandOverApp player;
    Replay(recorder, player);
    player.loadingThreadStarted = true;
    // The seven updates from count 0 to 6 come before the recorded hand-over and must not wait for
    // the loading thread.
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(player.UpdateIfReady()) << i;  // loading runs on, no hand-over yet
    EXPECT_FALSE(player.loadingHandedOver);
    // The recording handed over at 7; this loading thread is slower.
    EXPECT_FALSE(player.UpdateIfReady());
    EXPECT_TRUE(player.demoReplay.loadingCompleteReplayed);
    EXPECT_EQ(player.updateCount, 7);
    player.loadingFinished = true;
    EXPECT_TRUE(player.UpdateIfReady());
    EXPECT_TRUE(player.loadingHandedOver);
    EXPECT_EQ(player.readInHook, "recorded");
    EXPECT_TRUE(player.demoStream.IsExhausted());
}

// ---- Other threads' outside operations ----

struct ThreadedRun {
    TamoAppBase app;
    ThreadedRun() {
        app.mainThreadId = Platform::CurrentThreadId();
        app.registryKeyName = kKey;
    }
    // Runs work on another thread and serves the main thread's side until it ends.
    template <typename Work>
    void OnOtherThread(Work work, std::function<void()> mainStep = {}) {
        // The flag is atomic because both threads use it, and it may be a local because the join
        // below keeps this frame alive until the worker has ended.
        std::atomic<bool> finished{false};
        std::thread other([&] {
            work();
            finished = true;
        });
        // The worker may be waiting for the main thread in the middle of a call, so joining it
        // straight away would block both. The main side is served over and over until the work
        // reports its end.
        while (!finished) {
            if (mainStep)
                mainStep();
            else
                app.PlayDemoEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        other.join();
    }
};

TEST(DemoThreads, RecordedOnTheMainThreadAndReplayedWhenDue) {
    TempHome home;
    WriteWholeFile("profile.dat", "profile bytes");
    ThreadedRun recording;
    recording.app.demoRecording = true;
    recording.app.updateCount = 4;
    bool saved = false;
    Buffer loaded;
    bool loadedOk = false;
    recording.OnOtherThread([&] {
        saved = recording.app.SaveFile("copy.dat", "abc", 3);
        loadedOk = recording.app.LoadFileToBuffer("profile.dat", loaded);
    });
    ASSERT_TRUE(saved && loadedOk);
    EXPECT_EQ(loaded.GetByteCount(), 13);
    // Then the main thread's own operation.
    recording.app.updateCount = 9;
    // Recorded at 9, five updates after the other thread's two calls, so the player can't reach it
    // until those are done.
    EXPECT_TRUE(recording.app.WriteRegistryInt("Main", 3));

    // Both files are altered so that a player which touched the disk would be caught: the load
    // would give other bytes, and a real save would bring "copy.dat" back.
    WriteWholeFile("profile.dat", "something else entirely");
    std::filesystem::remove("copy.dat");

    ThreadedRun playing;
    Replay(recording.app, playing.app);
    // Loading counts as still running, so a request from the other thread may yet come and the
    // pending event has to be kept for it.
    playing.app.loadingThreadStarted = true;
    playing.app.loadingHandedOver = playing.app.demoReplay.loadingCompleteReplayed = false;
    playing.app.updateCount = 4;
    // Nothing asked yet: the due event stays pending and the update waits.
    playing.app.PlayDemoEvents();
    EXPECT_FALSE(playing.app.UpdateIfReady());
    // The event's head has already been read and is being held; the payload stays in the stream
    // for whoever asks for it.
    EXPECT_FALSE(playing.app.demoReplay.needNextHead);
    bool replayedSave = false;
    Buffer replayedLoad;
    bool replayedLoadOk = false;
    playing.OnOtherThread([&] {
        // The main side polls many times during this pause and must neither drop the pending event
        // nor let an update through.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a slow loader
        replayedSave = playing.app.SaveFile("copy.dat", "abc", 3);
        replayedLoadOk = playing.app.LoadFileToBuffer("profile.dat", replayedLoad);
    });
    EXPECT_TRUE(replayedSave);
    ASSERT_TRUE(replayedLoadOk);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(replayedLoad.GetData()), 13),
              "profile bytes");
    // The replayed save reports the recorded success without writing a file.
    EXPECT_FALSE(std::filesystem::exists("copy.dat"));
    EXPECT_EQ(playing.app.updateCount, 4);  // both were due at 4
    playing.app.loadingFinished = true;
    // Updates from 4 to 8 may now run; the next recorded event is the registry write at 9, which
    // this thread then makes itself.
    while (playing.app.updateCount < 9)
        ASSERT_TRUE(playing.app.UpdateIfReady());
    EXPECT_TRUE(playing.app.WriteRegistryInt("Main", 3));
    EXPECT_TRUE(playing.app.demoStream.IsExhausted());
}

TEST_F(DemoRecording, WithoutAConsumerTheEventIsSkippedAndLogged) {
    TempHome home;
    TamoAppBase recorder;
    recorder.registryKeyName = kKey;
    recorder.demoRecording = true;
    recorder.updateCount = 1;
    uint8_t bytes[5] = {1, 2, 3, 4, 5};
    // A write and a read are both recorded, so the skipping has to cope with an event that carries
    // a result and with one that also carries data.
    recorder.WriteRegistryValue("Blob", bytes, Platform::kRegBinary, 5);
    uint32_t size = 5, type = 0;
    recorder.ReadRegistryValue("Blob", bytes, size, type);
    recorder.messageQueue.push_back({0, WM_KEYDOWN, 'Z', 0});
    recorder.RecordQueuedMessage(recorder.messageQueue.front());

    Scene player;
    Replay(recorder, player.app);
    player.app.updateCount = 1;
    std::string log;
    Platform::SetDebugCapture([&log](std::string_view text) { log += text; });
    // No loading thread was started here, so nobody is left who could ask for the two registry
    // events. They are passed over together with their data; were the data left behind, the bits
    // after it would be read as the wrong command.
    player.app.PlayDemoEvents();
    Platform::SetDebugCapture(nullptr);
    // Both outside events went with their payloads; the key after them still came.
    EXPECT_NE(log.find("out of step"), std::string::npos) << log;
    EXPECT_EQ(player.log, (Log{"w:keydown90"}));
    EXPECT_TRUE(player.app.demoStream.IsExhausted());
}

TEST(DemoThreads, AfterShutdownAnotherThreadRunsItsOperationItself) {
    TempHome home;
    ThreadedRun recording;
    recording.app.demoRecording = true;
    recording.app.shuttingDown = true;
    bool ok = false;
    // The creating thread just waits in join and serves nothing, so the call can return only if it
    // doesn't wait for the main thread.
    std::thread([&] { ok = recording.app.WriteRegistryInt("Late", 1); }).join();
    EXPECT_TRUE(ok);
    EXPECT_GT(recording.app.demoStream.GetByteCount(), 0);  // recorded at once

    ThreadedRun playing;
    playing.app.demoPlaying = true;
    // Gives the player a stream with something in it, so the unchanged read position further down
    // means the calls left it alone and not that it was empty.
    playing.app.demoStream.PutInt32(-1);
    playing.app.demoStream.Rewind();
    playing.app.shuttingDown = true;
    // The starting values are the opposite of what is expected, so each call has to have changed
    // its own.
    bool wrote = false, read = true;
    int value = 0;
    std::thread([&] {
        wrote = playing.app.SaveFile("late.dat", "x", 1);
        read = playing.app.ReadRegistryInt("Late", value);
    }).join();
    EXPECT_TRUE(wrote);
    EXPECT_FALSE(read);
    EXPECT_EQ(playing.app.demoStream.GetReadPosition(), 0);
    EXPECT_FALSE(std::filesystem::exists("late.dat"));
}

// The game waits for its loading thread after raising its abort flag; a request
// that waits for the main thread then must not wait for ever.
TEST(DemoThreads, AWaitingRequestGivesUpWhenTheEndIsRequested) {
    TempHome home;
    ThreadedRun playing;
    playing.app.demoPlaying = true;
    playing.app.demoStream.PutInt32(-1);
    playing.app.demoStream.Rewind();
    std::atomic<bool> done{false};
    bool wrote = false;
    // This thread's request has no one to answer it: the test never calls PlayDemoEvents or an
    // update.
    std::thread other([&] {
        wrote = playing.app.SaveFile("waiting.dat", "x", 1);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done);  // handed over, and nobody serves it
    // Only the flag changes and the request is still not served, so the waiting side has to notice
    // the flag by itself.
    playing.app.shutdownRequested = true;
    other.join();
    // The abandoned save reports success, yet takes nothing from the stream and writes no file.
    EXPECT_TRUE(wrote);
    EXPECT_EQ(playing.app.demoStream.GetReadPosition(), 0);
    EXPECT_FALSE(std::filesystem::exists("waiting.dat"));
}

// ---- HTTP results and counts ----

TEST(DemoHttp, AForeignTransferLeavesTheEventPending) {
    TempHome home;  // the recorder writes its demo file when destroyed
    TamoAppBase recorder;
    recorder.demoRecording = true;
    recorder.updateCount = 3;
    recorder.RecordDemoHttpResult(7, 4, "reply body");

    TamoAppBase player;
    Replay(recorder, player);
    player.updateCount = 3;
    int result = 0;
    std::string content;
    // Asks for transfer 8 while the event belongs to 7. The refusal must not use up the reply,
    // which the right transfer fetches below.
    EXPECT_FALSE(player.ReadDemoHttpResult(8, result, content));
    bool shortForm = true;
    uint32_t command = 0;
    ASSERT_TRUE(player.PeekDueDemoEvent(shortForm, command));
    EXPECT_FALSE(shortForm);
    EXPECT_EQ(command, static_cast<uint32_t>(DEMO_HTTP_RESULT));
    // The position counts bits, and the head is 4 + 1 + 5 of them. The refused call read the head
    // but none of the payload.
    EXPECT_EQ(player.demoStream.GetReadPosition(), 10);  // right after the head

    // While a transfer is busy the main loop leaves it alone.
    player.demoHttpTransfersBusy = 1;
    player.PlayDemoEvents();
    EXPECT_FALSE(player.UpdateIfReady());
    EXPECT_EQ(player.demoStream.GetReadPosition(), 10);

    ASSERT_TRUE(player.ReadDemoHttpResult(7, result, content));
    EXPECT_EQ(result, 4);
    EXPECT_EQ(content, "reply body");
    // Taking the payload ends the event, and the next call will read a new head.
    EXPECT_TRUE(player.demoReplay.needNextHead);
    EXPECT_TRUE(player.demoStream.IsExhausted());
}

TEST(DemoCounts, CountsBeyondTheStreamEndThePlayback) {
    TempHome home;
    struct Case {
        const char* name;
        uint32_t command;
        std::function<bool(TamoAppBase&)> call;
    } cases[] = {
        {"file read", DEMO_FILE_READ,
         [](TamoAppBase& a) {
             Buffer b;
             return a.LoadFileToBuffer("x.dat", b);
         }},
        {"registry read", DEMO_REGISTRY_GET,
         [](TamoAppBase& a) {
             char data[8];
             uint32_t size = 8, type = 0;
             return a.ReadRegistryValue("X", data, size, type);
         }},
        {"buffer", DEMO_SYNC,
         [](TamoAppBase& a) {
             // Here the returned value means that the buffer was changed. False is expected, so
             // the one byte put in has to survive a count that can't be met.
             Buffer b;
             b.PutByte(9);
             a.SyncBufferWithDemo(b);
             return b.GetByteCount() != 1;
         }},
    };
    for (const Case& c : cases) {
        TamoAppBase player;
        player.registryKeyName = kKey;
        player.demoPlaying = true;
        Buffer& s = player.demoStream;
        // The events are built by hand because a recorder wouldn't write such a count. File and
        // registry reads carry a success bit, the registry read also a type, and the synced buffer
        // has neither before its count.
        s.PutBits(0, 4);
        s.PutBits(0, 1);
        s.PutBits(c.command, 5);
        if (c.command != DEMO_SYNC)
            s.PutBits(1, 1);
        if (c.command == DEMO_REGISTRY_GET)
            s.PutInt32(Platform::kRegBinary);
        // Announces 4294967280 bytes, or -16 when read as signed, while six follow. A size check
        // that trusts the sign or adds in 32 bits would go wrong on it.
        s.PutInt32(static_cast<int32_t>(0xFFFFFFF0u));
        s.PutBytes("abcdef", 6);
        s.Rewind();
        EXPECT_FALSE(c.call(player)) << c.name;
        // The rest of the stream is given up, so later calls don't read the leftover bytes as
        // events.
        EXPECT_TRUE(s.IsExhausted()) << c.name;
    }
}

TEST(DemoClipboard, LongTextsAreCutTheSameInTheLiveRun) {
    TempHome home;  // the recorder writes its demo file when destroyed
    TamoAppBase recorder;
    recorder.demoRecording = true;
    std::string text(40000, 'q');
    std::string live = recorder.SyncStringWithDemo(text);
    // The live run goes on with the shortened text, not the full one. Otherwise the recorder would
    // work with 40000 characters where the player has fewer.
    EXPECT_EQ(live.size(), Buffer::kMaxStringLength);
    TamoAppBase player;
    Replay(recorder, player);
    // The argument is ignored during playback: what the clipboard holds now must not change the
    // outcome.
    EXPECT_EQ(player.SyncStringWithDemo("different clipboard"), live);
}

// ---- Controls ----

TEST(DemoControls, JumpsGoForwardOnlyAndSoundToggles) {
    TamoAppBase app;
    app.demoPlaying = true;
    app.demoReplay.lengthUpdates = 100000;
    app.updateCount = 50;
    struct Case {
        char key;
        int target;
    } cases[] = {{'4', 100000 - 12000}, {'5', 100000 - 9000}, {'9', 100000 - 500}, {'0', 100000}};
    for (const Case& c : cases) {
        // Reset each time, so that a key which does nothing can't pass on the target of the one
        // before.
        app.demoReplay.jumpTarget = 0;
        app.HandleDemoControl(c.key);
        EXPECT_EQ(app.demoReplay.jumpTarget, c.target) << c.key;
    }
    // At or before the current update nothing changes.
    app.updateCount = 99600;
    app.demoReplay.jumpTarget = 1;
    // The place '8' stands for is already behind update 99600, so the earlier target of 1 has to
    // stay.
    app.HandleDemoControl('8');
    EXPECT_EQ(app.demoReplay.jumpTarget, 1);
    // Goes exactly one update further, from 99600 to 99601, and turns on stepping.
    app.HandleDemoControl('N');
    EXPECT_EQ(app.demoReplay.jumpTarget, 99601);
    EXPECT_TRUE(app.demoReplay.stepping);
    // A length near the top of int: computed in 64 bits.
    app.updateCount = 0;
    app.demoReplay.lengthUpdates = INT_MAX;
    app.HandleDemoControl('4');
    EXPECT_EQ(app.demoReplay.jumpTarget, INT_MAX - 12000);

    // Two different volumes, so that restoring one in place of the other would be noticed. The
    // first press remembers both and mutes, the second brings them back, and the letter's case
    // makes no difference.
    app.SetMusicVolume(0.4);
    app.SetSfxVolume(0.7);
    app.HandleDemoControl('s');
    EXPECT_EQ(app.GetMusicVolume(), 0.0);
    EXPECT_EQ(app.GetSfxVolume(), 0.0);
    app.HandleDemoControl('S');
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.4);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.7);
}

class DemoDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        ASSERT_TRUE(Initialize(Backend::Headless));
        app = std::make_unique<TamoAppBase>();
        app->registryKeyName = kKey;
        app->demoPlaying = true;
        // At 10 ms an update this is a recording of 3650 seconds, or 1:00:50, from which the times
        // in the dialogs are worked out.
        app->demoReplay.lengthUpdates = 365000;
        app->updateCount = 200;
        // Any value but 0 will do: it stands for time piled up before a dialog opens, which has to
        // be gone once the dialog closes.
        TimingOf(*app).timeAccumulator = 55.0;
    }
    void TearDown() override {
        // The responder may refer to locals of the finished test, so it goes first. The
        // application then has to be destroyed while the window layer still runs.
        Headless::SetDialogResponder({});
        app.reset();
        Platform::Window::Shutdown();
    }
    void Respond(std::function<void(Headless::DialogControl&)> responder) {
        Headless::SetDialogResponder(std::move(responder));
    }
    void ExpectFrameTimerRestarted() {
        EXPECT_EQ(TimingOf(*app).timeAccumulator, 0.0);
        // Filled again after the check, so that the next dialog in the same test has something to
        // clear.
        TimingOf(*app).timeAccumulator = 55.0;
    }
    Platform::SettingsStore Store() const { return Platform::SettingsStore(kKey); }
    std::string StoredJumpTime() const {
        char data[1000] = {};
        uint32_t size = sizeof data, type = 0;
        if (!Store().QueryValue("SOFTWARE\\Tamo Test\\Playback", "DemoJumpTime", data, size, type))
            return "<none>";
        // Built from the stored size and not up to the first zero, so the comparisons also cover
        // the terminating zero.
        return std::string(data, size);
    }

    TempHome home;
    std::unique_ptr<TamoAppBase> app;
};

TEST_F(DemoDialogTest, MarkerListShowsWhatLiesAheadAndJumpsToIt) {
    // The count stands at 200, so the marker at 100 is already behind and has to be left out of
    // the list.
    app->demoMarkers = {{"a", 100}, {"b", 5000}};
    Headless::DialogView seen;
    Respond([&](Headless::DialogControl& dialog) {
        // The view is copied before the double click closes the dialog, and it is examined after
        // the call has returned.
        seen = dialog.View();
        EXPECT_TRUE(dialog.DoubleClick(100, 0));
        EXPECT_TRUE(dialog.Ended());
    });
    app->HandleDemoControl('L');
    EXPECT_EQ(seen.caption, "Marker List");
    EXPECT_EQ(seen.fontName, "Tahoma");
    const Headless::DialogItemView* list = seen.Item(100);
    ASSERT_NE(list, nullptr);
    // (365000 - 5000) updates of 10 ms are one hour before the end.
    ASSERT_EQ(list->strings.size(), 1u);
    EXPECT_EQ(list->strings[0].first, "b (01:00:00)");
    EXPECT_EQ(list->strings[0].second, 5000);
    EXPECT_GT(list->horizontalExtent, 0);
    EXPECT_EQ(list->rect.left, 10);
    EXPECT_EQ(list->rect.right, seen.client.right - 10);
    EXPECT_EQ(app->demoReplay.jumpTarget, 5000);
    ExpectFrameTimerRestarted();

    app->demoReplay.jumpTarget = 0;
    Respond([](Headless::DialogControl& dialog) {
        // An item is selected before Escape, to show that a selection alone doesn't jump.
        dialog.Select(100, 0);
        dialog.Key(VK_ESCAPE);
        EXPECT_TRUE(dialog.Ended());
    });
    app->ShowDemoMarkerList();
    EXPECT_EQ(app->demoReplay.jumpTarget, 0);
    ExpectFrameTimerRestarted();

    // Nothing ahead: the empty list still closes.
    app->updateCount = 6000;
    Respond([](Headless::DialogControl& dialog) {
        EXPECT_TRUE(dialog.View().Item(100)->strings.empty());
        dialog.Close();
        EXPECT_TRUE(dialog.Ended());
    });
    app->ShowDemoMarkerList();
    EXPECT_EQ(app->demoReplay.jumpTarget, 0);
}

TEST_F(DemoDialogTest, JumpDialogReadsSetsAndStoresTheTime) {
    const char stored[] = "1:30";
    // The size includes the terminating zero, five bytes for "1:30", which is also the form the
    // dialog writes back.
    ASSERT_TRUE(Store().SetValue("SOFTWARE\\Tamo Test\\Playback", "DemoJumpTime", Platform::kRegSz,
                                 stored, sizeof stored));
    Headless::DialogView seen;
    Respond([&](Headless::DialogControl& dialog) {
        seen = dialog.View();
        dialog.Press(IDOK);
    });
    app->HandleDemoControl('J');
    EXPECT_EQ(seen.caption, "Jump To Time");
    const Headless::DialogItemView* edit = seen.Item(100);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text, "1:30");
    // The whole text is selected when the dialog opens, so typing replaces the stored time.
    EXPECT_EQ(edit->selectionStart, 0);
    EXPECT_EQ(edit->selectionEnd, 4);
    // The time counts back from the end. 1:30 is 90 seconds or 9000 updates, and the target lies
    // another 100 updates, one second, before that.
    EXPECT_EQ(app->demoReplay.jumpTarget, 365000 - 9100);
    EXPECT_EQ(StoredJumpTime(), std::string("1:30\0", 5));
    ExpectFrameTimerRestarted();

    // Plain seconds and a form with hours mean the same 90 seconds as the stored text. The entry
    // is stored as typed, not brought into one form.
    for (const char* text : {"90", "0:1:30"}) {
        app->demoReplay.jumpTarget = 0;
        Respond([&](Headless::DialogControl& dialog) {
            dialog.SetText(100, text);
            dialog.Key(VK_RETURN);
        });
        app->ShowDemoJumpDialog();
        EXPECT_EQ(app->demoReplay.jumpTarget, 365000 - 9100) << text;
        EXPECT_EQ(StoredJumpTime(), std::string(text) + '\0');
        ExpectFrameTimerRestarted();
    }

    app->demoReplay.jumpTarget = 0;
    Respond([](Headless::DialogControl& dialog) {
        dialog.SetText(100, "5");
        dialog.Press(IDCANCEL);
    });
    app->ShowDemoJumpDialog();
    EXPECT_EQ(app->demoReplay.jumpTarget, 0);
    // Cancelling leaves the last confirmed text in the store, so "5" doesn't turn up the next
    // time.
    EXPECT_EQ(StoredJumpTime(), std::string("0:1:30\0", 7));
    ExpectFrameTimerRestarted();

    // A time before the current update changes nothing but the stored text.
    app->updateCount = 364000;
    Respond([](Headless::DialogControl& dialog) {
        // 30 seconds lead to 365000 - 3100 = 361900, which lies behind the current 364000, so no
        // jump is set.
        dialog.SetText(100, "30");
        dialog.Press(IDOK);
    });
    app->ShowDemoJumpDialog();
    EXPECT_EQ(app->demoReplay.jumpTarget, 0);
}

}  // namespace
}  // namespace Tamo
