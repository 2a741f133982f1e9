// Demo files on disk: the reader's three error texts, old and long-versioned files,
// the writer, and the numbered recordings of "-recnum" and "-playnum".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/app/DemoFile.h"
#include "framework/app/TamoAppBase.h"
#include "framework/util/StringHelpers.h"
#include "platform/system/DebugOutput.h"
#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using TamoTest::ReadWholeFile;
using TamoTest::TempHome;
using TamoTest::WriteWholeFile;

// Puts demo files together byte by byte and checks them against the program's reader, builder and
// writers. The helpers lay down one field at a time, so a test can spoil a single field; Reader
// then loads the file through a real application object, whose members show what was taken in. The
// format tests hold the builder, the parser and the raw-descriptor writer against one another, and
// the last group runs the command-line options on files in a data folder. Tests that touch the
// disk set up their TempHome first, so that it outlives the applications they create.
constexpr const char* kVersion = "1.2.3";

std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The lowest byte goes first whatever the machine's own byte order: 4242 is 0x1092 and becomes 92
// 10 00 00.
void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
}

// A file written field by field: what the reader must take apart.
std::string RawFile(uint32_t version, const std::string& versionText, const std::string& block,
                    bool withBlock, uint32_t length, const std::string& stream) {
    // The fixed part puts the magic at offset 0, the version at 4, the seed at 8, the text length
    // at 12 and the text itself at 14. The cut-off cases in the damaged-file test rely on these
    // offsets.
    std::string out;
    PutU32(out, kDemoMagic);
    PutU32(out, version);
    PutU32(out, 4242);
    // The text length takes two bytes, low byte first, so a text of 269 bytes is announced as 0D
    // 01.
    out += static_cast<char>(versionText.size() & 0xFF);
    out += static_cast<char>((versionText.size() >> 8) & 0xFF);
    out += versionText;
    // The size written here is the block's true size. A wrong marker count therefore sits inside a
    // correctly framed block and has to be caught while the markers are read.
    if (withBlock) {
        PutU32(out, static_cast<uint32_t>(block.size()));
        out += block;
    }
    PutU32(out, length);
    out += stream;
    return out;
}

std::string MarkerBlock(uint32_t count, const std::vector<DemoMarker>& markers) {
    Buffer b;
    // The count is passed apart from the list so that the two can disagree, which is how the
    // damaged-file test announces more markers than follow.
    b.PutInt32(static_cast<int32_t>(count));
    for (const DemoMarker& m : markers) {
        b.PutString(m.name);
        b.PutInt32(m.updateNumber);
    }
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetByteCount());
}

std::string U32(uint32_t value) {
    std::string out;
    PutU32(out, value);
    return out;
}

// Magic, version, seed and the version text.
std::string Header(uint32_t version) {
    std::string out;
    PutU32(out, kDemoMagic);
    PutU32(out, version);
    PutU32(out, 1);
    // The two length bytes are written by hand and have to be changed together with kVersion,
    // whose text is five characters long. The explicit size 2 keeps the zero byte, at which the
    // literal would otherwise end.
    out += std::string("\x05\x00", 2) + kVersion;
    return out;
}

// An application set up just far enough to read one demo file. The version has to be set before
// Read, because the text in the file is compared with it; the application stays alive afterwards
// so that a test can look at the members the read filled in.
struct Reader {
    TamoAppBase app;
    std::string error;
    explicit Reader(const std::string& path, const std::string& version = kVersion) {
        app.demoFileName = path;
        app.productVersion = version;
    }
    bool Read() { return app.ReadDemoFile(error); }
};

TEST(DemoFileRead, DamagedAndForeignFilesGiveTheirTexts) {
    TempHome home;
    const std::string good = MarkerBlock(1, {{"a", 100}});
    // Each case breaks one thing. With a block of 6 bytes and 6 bytes left, nothing remains for
    // the length; a count of 0x40000000 times four would wrap to 0 in 32 bits, so a careless size
    // check could let it pass; a cut at 10 falls inside the seed, and a cut at 16 leaves two of
    // the version text's five characters.
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"bad magic", "\x77\xEF\xBE\x42" + RawFile(2, kVersion, good, true, 10, "xy").substr(4),
         "Invalid demo file."},
        {"foreign version", RawFile(2, "9.9", good, true, 10, "xy"),
         "This demo file appears to be for '9.9'"},
        {"marker count too high",
         RawFile(2, kVersion, MarkerBlock(2, {{"a", 100}}), true, 10, "xy"), "Invalid demo file."},
        {"count beyond the block's bytes",
         RawFile(2, kVersion, MarkerBlock(0x40000000u, {{"a", 100}}), true, 10, "xy"),
         "Invalid demo file."},
        {"no stream after the length", RawFile(2, kVersion, good, true, 10, ""),
         "Invalid demo file."},
        {"marker block as long as the rest", Header(2) + U32(6) + "123456", "Invalid demo file."},
        {"marker block past the end", Header(2) + U32(0x0FFFFFFF) + "1234567",
         "Invalid demo file."},
        {"no room for the length", Header(1) + "12", "Invalid demo file."},
        {"cut inside the header", RawFile(2, kVersion, good, true, 10, "xy").substr(0, 10),
         "Invalid demo file."},
        {"cut inside the version text", RawFile(2, kVersion, good, true, 10, "xy").substr(0, 16),
         "Invalid demo file."},
        {"empty", "", "Invalid demo file."},
    };
    for (const Case& c : cases) {
        WriteWholeFile("bad.dmo", c.bytes);
        // A fresh application for each case keeps the error text of one file from being mistaken
        // for that of the next.
        Reader r("bad.dmo");
        EXPECT_FALSE(r.Read()) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
    // A missing file has its own text, which repeats the path as it was given, so it can be told
    // from a damaged one.
    Reader missing("nowhere/none.dmo");
    EXPECT_FALSE(missing.Read());
    EXPECT_EQ(missing.error, "Demo file not found: nowhere/none.dmo");
}

TEST(DemoFileRead, GoodFilesGiveSeedMarkersLengthAndStream) {
    TempHome home;
    const std::string block = MarkerBlock(2, {{"a", 100}, {"b", 5000}});
    WriteWholeFile("v2.dmo", RawFile(2, kVersion, block, true, 777, "\x12\x34"));
    Reader r("v2.dmo");
    ASSERT_TRUE(r.Read()) << r.error;
    EXPECT_EQ(r.app.randomSeed, 4242u);
    ASSERT_EQ(r.app.demoMarkers.size(), 2u);
    EXPECT_EQ(r.app.demoMarkers[1].name, "b");
    EXPECT_EQ(r.app.demoMarkers[1].updateNumber, 5000);
    EXPECT_EQ(r.app.demoReplay.lengthUpdates, 777);
    EXPECT_EQ(r.app.demoStream.GetByteCount(), 2);
    // The stream is left at its start, so the first byte read is the first one after the length
    // field.
    EXPECT_EQ(r.app.demoStream.GetByte(), 0x12);

    // Version 1 has no marker block: the length follows the version text.
    WriteWholeFile("v1.dmo", RawFile(1, kVersion, "", false, 55, "\x01"));
    Reader old("v1.dmo");
    ASSERT_TRUE(old.Read()) << old.error;
    EXPECT_TRUE(old.app.demoMarkers.empty());
    EXPECT_EQ(old.app.demoReplay.lengthUpdates, 55);
    EXPECT_EQ(old.app.demoStream.GetByteCount(), 1);
}

TEST(DemoFileRead, LongVersionTextIsComparedOnItsFirst255Bytes) {
    TempHome home;
    const std::string head(255, 'v');
    const std::string block = MarkerBlock(1, {{"m", 9}});
    // The tail differs and must neither matter nor be taken for the block length.
    WriteWholeFile("long.dmo", RawFile(2, head + "-recorded-tail", block, true, 31, "\xAA"));
    // Both texts share their first 255 bytes and differ after that. The file's text is 269 bytes
    // long and has to be skipped whole: a reader that stopped after 255 would take "-rec" for the
    // size of the marker block.
    Reader same("long.dmo", head + "-program-tail");
    ASSERT_TRUE(same.Read()) << same.error;
    ASSERT_EQ(same.app.demoMarkers.size(), 1u);
    EXPECT_EQ(same.app.demoMarkers[0].name, "m");
    EXPECT_EQ(same.app.demoReplay.lengthUpdates, 31);

    // The last compared character differs, which is enough to refuse the file. The message then
    // shows the 255 compared bytes without the tail.
    Reader other("long.dmo", std::string(254, 'v') + "w");
    EXPECT_FALSE(other.Read());
    EXPECT_EQ(other.error, "This demo file appears to be for '" + head + "'");
}

TEST(DemoFileWrite, WrittenFileReadsBackAndAFailureIsLogged) {
    // Declared before the recorder and so destroyed after it, because a recording application
    // writes its file once more from its destructor.
    TempHome home;
    TamoAppBase recorder;
    recorder.demoRecording = true;
    recorder.productVersion = kVersion;
    recorder.randomSeed = 99;
    recorder.demoFileName = "rec/sub/out.dmo";
    recorder.updateCount = 3;
    recorder.RecordDemoCommand(DEMO_MOUSE_ENTER);
    // The count moves on after the last event, and the file's length has to be this 1234, not the
    // 3 at which the event was recorded.
    recorder.updateCount = 1234;
    recorder.WriteDemoFile();

    // The folders "rec" and "rec/sub" were not there before, so a successful read also shows that
    // the writer creates them.
    Reader r("rec/sub/out.dmo");
    ASSERT_TRUE(r.Read()) << r.error;
    EXPECT_EQ(r.app.randomSeed, 99u);
    EXPECT_EQ(r.app.demoReplay.lengthUpdates, 1234);
    EXPECT_TRUE(r.app.demoMarkers.empty());
    EXPECT_EQ(
        AsText(std::vector<uint8_t>(r.app.demoStream.GetData(), r.app.demoStream.GetData() + 2)),
        AsText(std::vector<uint8_t>(recorder.demoStream.GetData(),
                                    recorder.demoStream.GetData() + 2)));
    // The first bytes are the layout's own.
    std::string bytes = ReadWholeFile("rec/sub/out.dmo");
    // The explicit length 8 is needed because the expected bytes contain zeros: the magic with its
    // lowest byte first, then version 2.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x78\xEF\xBE\x42\x02\x00\x00\x00", 8));

    // Not recording: nothing is written.
    TamoAppBase idle;
    idle.demoFileName = "idle.dmo";
    idle.WriteDemoFile();
    EXPECT_FALSE(std::filesystem::exists("idle.dmo"));

    // A folder where the file should be: the write fails, the log says so.
    std::filesystem::create_directories("blocked.dmo/inner");
    std::string log;
    Platform::SetDebugCapture([&log](std::string_view text) { log += text; });
    recorder.demoFileName = "blocked.dmo";
    recorder.WriteDemoFile();
    // The capture refers to the local log, which is destroyed before the recorder. The recorder's
    // destructor tries the blocked path again, so the capture has to be gone by then.
    Platform::SetDebugCapture(nullptr);
    EXPECT_NE(log.find("blocked.dmo"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::is_directory("blocked.dmo"));
}

// The builder and the parser agree on every field.
TEST(DemoFileFormat, BuildAndParseRoundTrip) {
    Buffer stream;
    // Eleven bits fill one byte and three bits of a second, so the stream in the file has to be
    // rounded up to two bytes.
    stream.PutBits(0x5A5, 11);
    // The markers probe the edges of their fields: an empty name, a negative update number, a name
    // too long for a one-byte length and a large number.
    std::vector<DemoMarker> markers = {{"first", 10}, {"", -3}, {std::string(300, 'n'), 1 << 30}};
    std::vector<uint8_t> bytes = BuildDemoFile(0xDEADBEEF, kVersion, markers, 4567, stream);
    DemoFileContents contents;
    std::string error;
    ASSERT_TRUE(ParseDemoFile(bytes.data(), bytes.size(), kVersion, contents, error)) << error;
    EXPECT_EQ(contents.version, 2u);
    EXPECT_EQ(contents.seed, 0xDEADBEEFu);
    ASSERT_EQ(contents.markers.size(), 3u);
    EXPECT_EQ(contents.markers[2].name.size(), 300u);
    EXPECT_EQ(contents.markers[1].updateNumber, -3);
    EXPECT_EQ(contents.length, 4567);
    EXPECT_EQ(contents.stream, std::vector<uint8_t>(stream.GetData(), stream.GetData() + 2));
}

// The crash handler's writer gives the file the builder gives for the stream closed
// by the recorder's own bits: idle fillers for a long pending step, the step, a 0
// bit and command 31. Streams ending inside a byte and on one, empty or longer than
// the writer's bit store.
TEST(DemoFileFormat, TheSignalSafeWriterClosesTheStreamAsTheRecorderWould) {
    struct Case {
        const char* what;
        int streamBits;
        int pendingDelta;
    };
    // The step of 15 is the largest that four bits hold and needs no filler. The step of 6007
    // needs 400 fillers of ten bits each, 500 bytes in all, and leaves 7 for the closing event.
    const Case cases[] = {
        {"empty stream, no step", 0, 0},
        {"inside a byte", 11, 3},
        {"on a byte", 16, 15},
        {"long idle step", 5, 15 * 400 + 7},
        {"long stream", 8 * 5000 + 3, 1},
    };
    // The second name is longer than Buffer::kMaxStringLength, so both writers have to treat an
    // overlong name alike for the files to match.
    const std::vector<DemoMarker> markers = {{"start", 0}, {std::string(40000, 'x'), 7}};
    TempHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer stream;
        // Sets every fifth bit, starting with bit 1, where 1 * 7 + 3 is 10. Five and eight share
        // no factor, so neighbouring bytes differ and a shifted or swapped byte shows.
        for (int i = 0; i < c.streamBits; ++i)
            stream.PutBits((i * 7 + 3) % 5 == 0 ? 1 : 0, 1);
        // The closing bits go into a copy. The writer under test gets the open stream and the
        // pending step, and has to add the same bits itself.
        Buffer closed = stream;
        int delta = c.pendingDelta;
        // The comparison is strict, so a step of exactly kMaxDemoDelta goes straight into the
        // closing event without a filler before it.
        for (; delta > kMaxDemoDelta; delta -= kMaxDemoDelta) {
            closed.PutBits(kMaxDemoDelta, 4);
            closed.PutBits(0, 1);
            closed.PutBits(DEMO_IDLE, 5);
        }
        closed.PutBits(static_cast<uint32_t>(delta), 4);
        closed.PutBits(0, 1);
        closed.PutBits(DEMO_IDLE, 5);
        const std::vector<uint8_t> expected = BuildDemoFile(77, kVersion, markers, 1234, closed);

        const std::string path = home.Path("crash.dmo");
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(file);
        EXPECT_TRUE(
            WriteClosedDemoFile(fileno(file), 77, kVersion, markers, 1234, stream, c.pendingDelta));
        // Closed before the file is read back. The writer worked on the descriptor below this
        // FILE, so nothing of its output waits in the FILE's own buffer.
        std::fclose(file);
        EXPECT_EQ(ReadWholeFile(path), AsText(expected));
    }
    // A descriptor that can't be written to has to be reported as a failure.
    EXPECT_FALSE(WriteClosedDemoFile(-1, 0, kVersion, {}, 0, Buffer(), 0));
}

// ---- Numbered recordings ----

std::vector<std::string> DemoFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    // The directory iterator would throw for a folder that doesn't exist; here that simply counts
    // as no files.
    if (!std::filesystem::exists(folder))
        return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The iterator's order is unspecified, so the names are sorted before they are compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DemoNumberedFiles, RecnumKeepsTheNewestInTheDataFolder) {
    TempHome home;
    SetDataFolder(home.Path("data/"));
    // Each run stands for a new start of the program: the number comes from the files found in the
    // folder, not from anything kept in memory. The third run leaves 2 and 3, as the limit is two.
    for (int run = 1; run <= 3; ++run) {
        TamoAppBase app;
        app.HandleCommandLineOption("-recnum", "2");
        EXPECT_TRUE(app.demoRecording);
        EXPECT_FALSE(app.demoPlaying);
        EXPECT_EQ(app.demoFileName, home.Path("data/tamoapp" + std::to_string(run) + ".dmo"));
        app.WriteDemoFile();
    }
    EXPECT_EQ(DemoFilesIn(home.Path("data")),
              (std::vector<std::string>{"tamoapp2.dmo", "tamoapp3.dmo"}));
    // Nothing was numbered or written in the current folder.
    EXPECT_FALSE(std::filesystem::exists("tamoapp1.dmo"));
}

TEST(DemoNumberedFiles, RecnumWithoutAGoodCountKeepsFive) {
    TempHome home;
    SetDataFolder(home.Path("data/"));
    std::filesystem::create_directories(home.Path("data"));
    for (int n : {1, 2, 3, 4, 5})
        WriteWholeFile(home.Path("data/tamoapp" + std::to_string(n) + ".dmo"), "x");
    // Names that only look numbered are no recordings.
    const std::vector<std::string> decoys = {"tamoappx.dmo", "tamoapp77.dmo.bak", "tamoapp.dmo",
                                             "other99.dmo"};
    for (const std::string& decoy : decoys)
        WriteWholeFile(home.Path("data/" + decoy), "x");
    // The highest real number is 5, so the first run has to take 6. Had a decoy counted, it would
    // be 78 or 100.
    int next = 6;
    for (const char* value : {"", "0", "-3", "abc"}) {
        TamoAppBase app;
        app.HandleCommandLineOption("-recnum", value);
        EXPECT_EQ(app.demoFileName, home.Path("data/tamoapp" + std::to_string(next++) + ".dmo"))
            << value;
        app.WriteDemoFile();
    }
    // Four more recordings at five kept leave 5 to 9, and the decoys survive the clearing out as
    // well.
    std::vector<std::string> expected = decoys;
    for (int n : {5, 6, 7, 8, 9})
        expected.push_back("tamoapp" + std::to_string(n) + ".dmo");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DemoFilesIn(home.Path("data")), expected);
}

TEST(DemoNumberedFiles, PlaynumFindsWhereRecnumRecordsAndKeepsThatFile) {
    TempHome home;
    SetDataFolder(home.Path("data/"));
    Buffer stream;
    stream.PutByte(0);
    std::vector<uint8_t> file = BuildDemoFile(1, kVersion, {}, 20, stream);
    std::filesystem::create_directories(home.Path("data"));
    for (int n : {1, 3, 4})
        WriteWholeFile(home.Path("data/TamoApp" + std::to_string(n) + ".DMO"), AsText(file));
    // A newer recording in the current folder is not one of ours.
    WriteWholeFile("tamoapp9.dmo", AsText(file));
    std::filesystem::create_directories("elsewhere");
    // The value counts back from the newest number, 4: "1" gives 4, "2" gives 3, and "3" gives 2
    // although no such file exists, so gaps are not skipped. An empty value counts as 1.
    struct Case {
        const char* value;
        std::string file;
    } cases[] = {
        {"1", "tamoapp4.dmo"}, {"", "tamoapp4.dmo"}, {"2", "tamoapp3.dmo"}, {"3", "tamoapp2.dmo"}};
    for (const Case& c : cases) {
        TamoAppBase app;
        app.productVersion = kVersion;
        // Set so that the option has to clear it. Left on, the destructor would write over the
        // very recording that was picked for playing.
        app.demoRecording = true;
        app.HandleCommandLineOption("-playnum", c.value);
        EXPECT_TRUE(app.demoPlaying);
        EXPECT_FALSE(app.demoRecording);
        EXPECT_EQ(app.demoFileName, home.Path("data/" + c.file)) << c.value;
    }
    // What -recnum wrote last is what -playnum 1 plays, from any folder.
    {
        TamoAppBase recorder;
        recorder.HandleCommandLineOption("-recnum", "10");
        EXPECT_EQ(recorder.demoFileName, home.Path("data/tamoapp5.dmo"));
        recorder.WriteDemoFile();
    }
    TamoAppBase app;
    app.productVersion = kVersion;
    std::filesystem::current_path("elsewhere");
    app.HandleCommandLineOption("-playnum", "1");
    EXPECT_EQ(app.demoFileName, home.Path("data/tamoapp5.dmo"));
    // With 5 now the newest, "2" leads to number 4. That file is on disk as "TamoApp4.DMO", so the
    // reader has to find it although the case of its name differs.
    app.HandleCommandLineOption("-playnum", "2");
    std::string error;
    EXPECT_TRUE(app.ReadDemoFile(error)) << error;
    EXPECT_EQ(app.demoReplay.lengthUpdates, 20);
}

TEST(DemoOptions, PlayRecordAndDemoFile) {
    TempHome home;
    SetDataFolder(home.Path("data/"));
    TamoAppBase app;
    app.demoFileName = "kept.dmo";
    app.HandleCommandLineOption("-record", "");
    EXPECT_TRUE(app.demoRecording);
    // Playing and recording exclude each other and the later option wins; neither touches the file
    // name set before.
    app.HandleCommandLineOption("-play", "");
    EXPECT_TRUE(app.demoPlaying);
    EXPECT_FALSE(app.demoRecording);
    EXPECT_EQ(app.demoFileName, "kept.dmo");
    // Plain names go into the data folder, while the names here that hold a backslash or start
    // with a slash stay as given. One application takes them all, so each value has to replace the
    // one before.
    struct Case {
        const char* value;
        std::string expected;
    } cases[] = {
        {"a.dmo", home.Path("data/a.dmo")}, {"x", home.Path("data/x")},
        {"C:\\x.dmo", "C:\\x.dmo"},         {"ab\\x.dmo", "ab\\x.dmo"},
        {"/tmp/abs.dmo", "/tmp/abs.dmo"},
    };
    for (const Case& c : cases) {
        app.HandleCommandLineOption("-demofile", c.value);
        EXPECT_EQ(app.demoFileName, c.expected) << c.value;
    }
}

}  // namespace
}  // namespace Tamo
