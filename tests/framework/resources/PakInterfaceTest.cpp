/*
 * Runs the archive file functions down both of their routes. With no interface published, opening,
 * seeking and reading work on real files in a temporary directory; once a recording fake is
 * published, the same calls land in the fake's methods and its log shows what arrived. The tests
 * share the process-wide interface pointer and nothing here withdraws it, so the disk tests have
 * to run before the one that publishes.
 */
#include "framework/resources/PakInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

using TamoTest::TempHome;
using TamoTest::WriteWholeFile;

// The byte is kept as an int until it has been compared with -1, so a 0xFF byte does not end the
// loop early.
std::string ReadAll(ArchiveFileHandle* file) {
    std::string out;
    for (int c = ReadArchiveFileChar(file); c != -1; c = ReadArchiveFileChar(file))
        out.push_back(static_cast<char>(c));
    return out;
}

// Without a published interface every call reaches the disk through the file layer.
TEST(ArchiveFileWithoutInterface, ReadsTheDiskWithProgramPaths) {
    TempHome home;
    std::filesystem::create_directories("data/Sub");
    // Five bytes: 01 FF 0D 0A 7A. The CR LF pair shows that "rb" leaves line ends alone.
    WriteWholeFile("data/Sub/file.bin", std::string("\x01\xff\r\nz", 5));
    ASSERT_EQ(GetArchiveInterface(), nullptr);

    // Case and separators both differ from the name created above, so a plain open on a
    // case-sensitive disk would fail.
    ArchiveFileHandle* file = OpenArchiveFile("DATA\\sub\\FILE.bin", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->entry, nullptr);
    ASSERT_EQ(SeekArchiveFile(file, 0, SEEK_END), 0);
    EXPECT_EQ(TellArchiveFile(file), 5);
    SeekArchiveFile(file, 0, SEEK_SET);
    // 0xFF is a byte like any other, not the end.
    EXPECT_EQ(ReadArchiveFileChar(file), 0x01);
    // Through a signed char this byte would come back as -1 and look like the end.
    EXPECT_EQ(ReadArchiveFileChar(file), 0xff);
    char rest[8] = {};
    // Eight items of one byte are asked for and three bytes are left, so the short count 3 is the
    // result, not an error.
    EXPECT_EQ(ReadArchiveFile(rest, 1, sizeof rest, file), 3u);
    EXPECT_EQ(std::string(rest, 3), "\r\nz");
    EXPECT_EQ(CloseArchiveFile(file), 0);

    EXPECT_EQ(OpenArchiveFile("data\\missing.bin", "rb"), nullptr);
}

TEST(ArchiveFileWithoutInterface, EndIsReportedOnlyAfterAFailedRead) {
    TempHome home;
    WriteWholeFile("two.txt", "a\r\nb");
    ArchiveFileHandle* file = OpenArchiveFile("two.txt", "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadArchiveFileChar(file), 'a');
    EXPECT_EQ(ReadArchiveFileChar(file), '\n');  // text mode reads CR LF as LF
    EXPECT_EQ(ReadArchiveFileChar(file), 'b');
    // All four bytes are consumed, yet the end shows only once a read has failed, as with feof.
    EXPECT_EQ(ArchiveFileAtEnd(file), 0);
    EXPECT_EQ(ReadArchiveFileChar(file), -1);
    EXPECT_NE(ArchiveFileAtEnd(file), 0);
    CloseArchiveFile(file);
}

// Records what reaches it and serves one fixed text.
class FakePak : public PakInterface {
public:
    std::vector<std::string> calls;
    std::string text = "pak";

    ArchiveFileHandle* NullOpen(const void*, const void*) override { return nullptr; }
    // Succeeds for any name, without looking at the disk. The handle is allocated here and freed
    // in Close, so each open needs one close.
    ArchiveFileHandle* Open(const std::string& path, const char* mode) override {
        calls.push_back("open " + path + " " + mode);
        return new ArchiveFileHandle;
    }
    int Close(ArchiveFileHandle* handle) override {
        calls.push_back("close");
        delete handle;
        return 0;
    }
    // Only SEEK_END is told apart, and its offset is ignored; any other origin takes the offset as
    // an absolute position.
    int Seek(ArchiveFileHandle* handle, int32_t offset, int origin) override {
        calls.push_back("seek " + std::to_string(offset) + " " + std::to_string(origin));
        handle->position = origin == SEEK_END ? static_cast<int32_t>(text.size()) : offset;
        return 0;
    }
    int32_t Tell(ArchiveFileHandle* handle) override { return handle->position; }
    std::size_t Read(void* buffer, std::size_t size, std::size_t count,
                     ArchiveFileHandle* handle) override {
        // The position must not lie past the text, or the unsigned subtraction wraps. At position
        // 1 a request for 8 bytes gives min(8, 2) = 2.
        std::size_t n = std::min(size * count, text.size() - handle->position);
        text.copy(static_cast<char*>(buffer), n, handle->position);
        handle->position += static_cast<int32_t>(n);
        // Counts whole items, so size must not be 0: three bytes read as items of two return 1.
        return n / size;
    }
    int GetChar(ArchiveFileHandle* handle) override {
        if (handle->position >= static_cast<int32_t>(text.size()))
            return -1;
        return static_cast<unsigned char>(text[handle->position++]);
    }
    int UngetChar(int c, ArchiveFileHandle*) override { return c; }
    wchar_t* ReadWideLine(wchar_t* buffer, int, ArchiveFileHandle*) override { return buffer; }
    char* ReadLine(char*, int, ArchiveFileHandle*) override { return nullptr; }
    // True as soon as the position reaches the end, without the failed read that the disk route
    // needs.
    int AtEnd(ArchiveFileHandle* handle) override {
        return handle->position >= static_cast<int32_t>(text.size());
    }
    ArchiveFindState* FindFirst(const std::string&, Platform::Files::FindRecord&) override {
        return nullptr;
    }
    int FindNext(ArchiveFindState*, Platform::Files::FindRecord&) override { return 0; }
    int FindEnd(ArchiveFindState*) override { return 1; }
};

TEST(ArchiveFileWithInterface, FirstPublishedInterfaceStaysAndServesEveryCall) {
    TempHome home;
    WriteWholeFile("on-disk.txt", "disk");
    // Static because the published pointer outlives this test's body.
    static FakePak first, second;
    EXPECT_TRUE(PublishArchiveInterface(&first));
    // A different interface is refused, while publishing the current one again, as below, still
    // reports success.
    EXPECT_FALSE(PublishArchiveInterface(&second));
    EXPECT_TRUE(PublishArchiveInterface(&first));
    EXPECT_EQ(GetArchiveInterface(), &first);

    // Even a name that exists on disk goes through the interface.
    ArchiveFileHandle* file = OpenArchiveFile("on-disk.txt", "rb");
    ASSERT_NE(file, nullptr);
    SeekArchiveFile(file, 0, SEEK_END);
    // 3 is the length of "pak"; the file on disk would give 4.
    EXPECT_EQ(TellArchiveFile(file), 3);
    SeekArchiveFile(file, 0, SEEK_SET);
    EXPECT_EQ(ReadAll(file), "pak");
    EXPECT_NE(ArchiveFileAtEnd(file), 0);
    CloseArchiveFile(file);

    // Tell, GetChar and AtEnd leave no entry in the log, so only the open, the two seeks and the
    // close appear.
    EXPECT_EQ(first.calls,
              (std::vector<std::string>{"open on-disk.txt rb", "seek 0 2", "seek 0 0", "close"}));
    EXPECT_TRUE(second.calls.empty());
}

}  // namespace
}  // namespace Tamo
