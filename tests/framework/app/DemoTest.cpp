/*
 * Checks that TamoAppBase can record the outcomes of registry, file and sync calls into its bit
 * stream and answer the same calls from that stream later. Most cases use a recorder and a player:
 * the recorder runs against the real disk and store, Replay copies its bits over, and the player
 * repeats the calls. The stream is read strictly in order, so the player has to make the calls in
 * the recorded sequence, with its update count moved along to match. Many cases end on
 * IsExhausted, which shows that playback consumed exactly what was recorded. Others write a stream
 * by hand to test the edges.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "platform/files/SettingsStore.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using TamoTest::ReadWholeFile;
using TamoTest::TempHome;
using TamoTest::WriteWholeFile;

constexpr const char* kKey = "Tamo Test\\Demo";

// The start of one event, in the order its bits stand in the stream.
struct Head {
    uint32_t delta;
    // Decides how wide the command after it is: 1 bit when set, 5 when clear.
    bool shortForm;
    uint32_t command;
};

// Hands a recording to a player bit for bit, so that the end of the stream is where
// the recording ended rather than at the padding of its last byte.
void Replay(TamoAppBase& recorder, TamoAppBase& player) {
    // This reads the recorder's own stream, so its read position is at the end afterwards. The
    // player's stream should be empty beforehand, as the bits are appended to it.
    Buffer& from = recorder.demoStream;
    from.Rewind();
    while (!from.IsExhausted())
        player.demoStream.PutBits(from.GetBits(1, false), 1);
    player.demoStream.Rewind();
    player.demoPlaying = true;
}

// Reads 4 bits of delta, the form bit and then the command, so a long head takes 10 bits. The
// order and widths must match what the recorder writes, or every later read is shifted.
Head ReadHead(Buffer& stream) {
    Head h;
    h.delta = stream.GetBits(4, false);
    h.shortForm = stream.GetBits(1, false) != 0;
    h.command = stream.GetBits(h.shortForm ? 1 : 5, false);
    return h;
}

TEST(DemoTimeStep, LongGapsAreBridgedWithFillers) {
    TempHome home;  // the recorder writes its demo file when destroyed
    TamoAppBase app;
    app.demoRecording = true;
    // The delta has 4 bits and holds at most 15, so a gap of 40 becomes 15 + 15 + 10. The first
    // two are complete idle events, and the last 10 belongs to the event that follows.
    app.updateCount = 40;
    app.WriteDemoTimeStep();
    // WriteDemoTimeStep leaves the stream just after the delta; the caller adds the form bit and
    // the command.
    app.demoStream.PutBits(0, 1);
    app.demoStream.PutBits(DEMO_CLOSE, 5);
    // The next gap is measured from here, so the fillers and the final delta must add up to the
    // whole 40.
    EXPECT_EQ(app.demoReplay.lastEventUpdateCount, 40);

    Buffer& s = app.demoStream;
    s.Rewind();
    for (uint32_t delta : {15u, 15u}) {
        Head h = ReadHead(s);
        EXPECT_EQ(h.delta, delta);
        EXPECT_FALSE(h.shortForm);
        EXPECT_EQ(h.command, static_cast<uint32_t>(DEMO_IDLE));
    }
    Head h = ReadHead(s);
    EXPECT_EQ(h.delta, 10u);
    EXPECT_EQ(h.command, static_cast<uint32_t>(DEMO_CLOSE));
    // Three long heads of 10 bits are 30 bits, and nothing else was written.
    EXPECT_TRUE(s.IsExhausted());
}

TEST(DemoTimeStep, ReadingTellsWhetherTheEventIsDue) {
    TempHome home;  // the recorder writes its demo file when destroyed
    TamoAppBase recorder;
    recorder.demoRecording = true;
    recorder.updateCount = 3;
    recorder.WriteDemoTimeStep();
    recorder.demoStream.PutBits(0, 1);
    recorder.demoStream.PutBits(DEMO_MOUSE_ENTER, 5);

    TamoAppBase player;
    Replay(recorder, player);
    player.updateCount = 2;
    // The event lies 3 updates after the start, so at update 2 it is not due. Its head has been
    // taken from the stream by now and waits in pendingCommand until a later call finds it due.
    EXPECT_FALSE(player.ReadDemoTimeStep());
    EXPECT_FALSE(player.demoReplay.needNextHead);
    EXPECT_EQ(player.demoReplay.pendingCommand, static_cast<uint32_t>(DEMO_MOUSE_ENTER));
    player.updateCount = 3;
    EXPECT_TRUE(player.ReadDemoTimeStep());  // the head is not read twice
    EXPECT_EQ(player.demoReplay.lastEventUpdateCount, 3);
}

// The outcome of every registry and file operation of a recorded run comes back
// during playback, even though the disk and the store have changed meanwhile.
struct RecordedRun {
    // These have no initializer of their own; Exercise clears them with the empty braces.
    bool wroteInt, wroteFile, readFile, readMissing, readInt;
    int intValue = 0;
    std::string fileText;
    std::string synced;
    bool syncedByte;
};

// Runs the same calls at the same update counts for the recorder and the player. A call added,
// removed or moved here changes both sides together, which keeps the stream in step.
RecordedRun Exercise(TamoAppBase& app) {
    RecordedRun run{};
    app.updateCount = 1;
    app.LoadSettings();
    app.updateCount = 5;
    run.wroteInt = app.WriteRegistryInt("Score", 77);
    // The gap from 5 to 60 is 55, stored as three fillers of 15 and a final delta of 10.
    app.updateCount = 60;  // a long quiet spell: fillers in between
    run.wroteFile = app.SaveFile("save\\game.dat", "saved!", 6);
    Buffer b;
    run.readFile = app.LoadFileToBuffer("save\\game.dat", b);
    run.fileText.assign(reinterpret_cast<const char*>(b.GetData()), b.GetByteCount());
    Buffer none;
    // The failed read is an event too, so playback can report the failure even when the file
    // exists by then.
    run.readMissing = app.LoadFileToBuffer("save\\none.dat", none);
    app.updateCount = 61;
    run.readInt = app.ReadRegistryInt("Score", run.intValue);
    run.synced = app.SyncStringWithDemo("clipboard text");
    run.syncedByte = app.SyncByteWithDemo(true);
    return run;
}

TEST(DemoReplay, OutsideOperationsAnswerFromTheStream) {
    TempHome home;
    TamoAppBase recorder;
    recorder.registryKeyName = kKey;
    recorder.musicVolume = 0.3;
    // Saved before recording starts, so the volume reaches the stream only through the
    // LoadSettings call in Exercise.
    recorder.SaveSettings();
    recorder.demoRecording = true;
    RecordedRun recorded = Exercise(recorder);
    ASSERT_TRUE(recorded.wroteInt && recorded.wroteFile && recorded.readFile && recorded.readInt);
    EXPECT_FALSE(recorded.readMissing);
    EXPECT_EQ(recorded.fileText, "saved!");
    EXPECT_EQ(recorded.synced, "clipboard text");

    // Change the world: the file says something else, the store is gone.
    WriteWholeFile("save/game.dat", "other");
    // A player that looked at the disk would now find this file and report readMissing as true.
    WriteWholeFile("save/none.dat", "now here");
    std::filesystem::remove(Platform::SettingsStore(kKey).FilePath());

    TamoAppBase player;
    player.registryKeyName = kKey;
    Replay(recorder, player);
    RecordedRun replayed = Exercise(player);

    EXPECT_DOUBLE_EQ(player.musicVolume, 0.3);
    EXPECT_EQ(replayed.wroteInt, recorded.wroteInt);
    EXPECT_EQ(replayed.wroteFile, recorded.wroteFile);
    EXPECT_EQ(replayed.readFile, recorded.readFile);
    EXPECT_EQ(replayed.fileText, "saved!");
    EXPECT_FALSE(replayed.readMissing);
    EXPECT_EQ(replayed.readInt, recorded.readInt);
    EXPECT_EQ(replayed.intValue, 77);
    EXPECT_EQ(replayed.synced, "clipboard text");
    EXPECT_TRUE(replayed.syncedByte);
    EXPECT_TRUE(player.demoStream.IsExhausted());

    // Playback touched neither the disk nor the store.
    EXPECT_EQ(ReadWholeFile("save/game.dat"), "other");
    EXPECT_FALSE(std::filesystem::exists(Platform::SettingsStore(kKey).FilePath()));
    // During playback the call reports success and leaves the file where it is.
    EXPECT_TRUE(player.DeleteFileUnlessPlaying("save/game.dat"));
    EXPECT_TRUE(std::filesystem::exists("save/game.dat"));
}

TEST(DemoReplay, RecordedValueLargerThanTheBufferFailsAndKeepsTheStreamInStep) {
    TempHome home;
    TamoAppBase recorder;
    recorder.registryKeyName = kKey;
    recorder.demoRecording = true;
    recorder.WriteRegistryString("Name", "a long recorded text");
    char big[64];
    uint32_t size = sizeof big, type = 0;
    ASSERT_TRUE(recorder.ReadRegistryValue("Name", big, size, type));
    recorder.WriteRegistryInt("After", 5);

    TamoAppBase player;
    player.registryKeyName = kKey;
    Replay(recorder, player);
    // The argument differs from the recorded text on purpose: the answer is the recorded outcome,
    // not the result of a new write.
    EXPECT_TRUE(player.WriteRegistryString("Name", "ignored"));
    char small[4] = {'k', 'e', 'e', 'p'};
    // The capacity goes in through size, so it is set again for the smaller buffer. The recorded
    // text has 20 characters and cannot fit in 4 bytes.
    size = sizeof small;
    EXPECT_FALSE(player.ReadRegistryValue("Name", small, size, type));
    EXPECT_EQ(std::string(small, 4), "keep");
    // This event stands right after the oversized value. It can be read correctly only if the
    // failed read still consumed that value completely.
    EXPECT_TRUE(player.WriteRegistryInt("After", 5));
    EXPECT_TRUE(player.demoStream.IsExhausted());
}

// A group of values reaches the store in one rewrite, but the stream holds each
// write's own event and outcome, exactly as the same writes one at a time leave
// them, and a replay answers each write from it.
TEST(DemoReplay, AGroupedWriteIsRecordedAsItsWritesOneByOne) {
    TempHome home;
    using Write = TamoAppBase::RegistryWrite;
    const std::vector<Write> writes = {Write::Int("A", -2), Write::String("Sub\\B", "b"),
                                       Write::Bool("C", true)};
    TamoAppBase grouped, single;
    // Both applications write under the same key and so to the same store, while each keeps its
    // own stream.
    for (TamoAppBase* app : {&grouped, &single}) {
        app->registryKeyName = kKey;
        app->demoRecording = true;
    }
    auto writeOneByOne = [&] {
        std::vector<bool> outcomes;
        for (const Write& w : writes)
            outcomes.push_back(single.WriteRegistryValue(w.valueName, w.data.data(), w.type,
                                                         static_cast<uint32_t>(w.data.size())));
        return outcomes;
    };
    // First while the store cannot be written: a file holds the folder's place.
    WriteWholeFile(home.Path("config/tamo"), "not a folder");
    grouped.updateCount = single.updateCount = 3;
    const std::vector<bool> failed(3, false), stored(3, true);
    EXPECT_EQ(grouped.WriteRegistryValues(writes), failed);
    EXPECT_EQ(writeOneByOne(), failed);
    std::filesystem::remove(home.Path("config/tamo"));
    // Both counts move together, so both streams bridge the same gap of 37 as 15 + 15 + 7.
    grouped.updateCount = single.updateCount = 40;
    EXPECT_EQ(grouped.WriteRegistryValues(writes), stored);
    EXPECT_EQ(writeOneByOne(), stored);

    // Equal lengths must be certain before the bytes are compared, because the count of one stream
    // bounds the read of both.
    ASSERT_EQ(grouped.demoStream.GetBitLength(), single.demoStream.GetBitLength());
    EXPECT_EQ(std::memcmp(grouped.demoStream.GetData(), single.demoStream.GetData(),
                          static_cast<std::size_t>(grouped.demoStream.GetByteCount())),
              0);

    std::filesystem::remove(Platform::SettingsStore(kKey).FilePath());
    TamoAppBase player;
    player.registryKeyName = kKey;
    Replay(grouped, player);
    player.updateCount = 3;
    // The store could be written now, yet the recorded failures come back, one for each write.
    EXPECT_EQ(player.WriteRegistryValues(writes), failed);
    player.updateCount = 40;
    EXPECT_EQ(player.WriteRegistryValues(writes), stored);
    EXPECT_TRUE(player.demoStream.IsExhausted());
    EXPECT_FALSE(std::filesystem::exists(Platform::SettingsStore(kKey).FilePath()));
}

TEST(DemoReplay, AfterTheWindowClosedNothingIsReadFromTheStream) {
    TempHome home;
    TamoAppBase player;
    player.registryKeyName = kKey;
    player.demoPlaying = true;
    player.windowClosed = true;
    // A marker of 32 set bits; a call that took even one bit would spoil the read at the end.
    player.demoStream.PutInt32(0xffffffffu);
    player.demoStream.Rewind();

    // With the window closed during playback, writes and saves claim success and reads fail, all
    // without the stream.
    EXPECT_TRUE(player.WriteRegistryInt("X", 1));
    int value = 3;
    EXPECT_FALSE(player.ReadRegistryInt("X", value));
    EXPECT_TRUE(player.SaveFile("f.dat", "x", 1));
    Buffer b;
    b.PutByte(4);
    EXPECT_FALSE(player.LoadFileToBuffer("f.dat", b));
    player.SyncBufferWithDemo(b);
    // The byte put in before is still there, so neither the failed load nor the sync changed the
    // buffer.
    EXPECT_EQ(b.GetByteCount(), 1);
    EXPECT_FALSE(std::filesystem::exists("f.dat"));
    // Nothing consumed.
    EXPECT_EQ(player.demoStream.GetInt32(), 0xffffffffu);
}

TEST(DemoReplay, BypassReadsTheDiskAndRecordsNothing) {
    TempHome home;
    WriteWholeFile("demo.dmo", "real bytes");
    TamoAppBase app;
    app.demoRecording = true;
    Buffer b;
    ASSERT_TRUE(app.LoadFileToBuffer("demo.dmo", b, true));
    EXPECT_EQ(app.demoStream.GetByteCount(), 0);

    app.demoRecording = false;
    app.demoPlaying = true;
    ASSERT_TRUE(app.LoadFileToBuffer("demo.dmo", b, true));
    // The player's stream is empty, so these 10 bytes came from the disk. They also replaced the
    // first load's bytes rather than following them.
    EXPECT_EQ(b.GetByteCount(), 10);
}

TEST(DemoReplay, WithoutADemoLongTextsPassThroughWhole) {
    TamoAppBase app;
    std::string longText(100000, 'x');
    EXPECT_EQ(app.SyncStringWithDemo(longText), longText);
    EXPECT_EQ(app.demoStream.GetByteCount(), 0);
}

TEST(DemoReplay, DamagedStreamClaimingHugeLengthFails) {
    TempHome home;
    TamoAppBase player;
    player.demoPlaying = true;
    // A hand-made file read: delta 0, long form, the command, a set outcome bit, then a length of
    // 2147483647 with a single byte behind it. The load has to fail instead of believing the
    // length.
    player.demoStream.PutBits(0, 4);
    player.demoStream.PutBits(0, 1);
    player.demoStream.PutBits(DEMO_FILE_READ, 5);
    player.demoStream.PutBits(1, 1);
    player.demoStream.PutInt32(0x7fffffffu);
    player.demoStream.PutByte('x');
    player.demoStream.Rewind();
    Buffer b;
    EXPECT_FALSE(player.LoadFileToBuffer("any.dat", b));
}

}  // namespace
}  // namespace Tamo
