/*
 * Checks the lock that lets one holder per product name run, and the Unix socket through which
 * others ask that holder to restore itself. Acquire takes the lock and opens the socket,
 * SendRestoreRequest connects to it by name, and the holder learns of requests only when it calls
 * PollRestoreRequest. Both files are found from the name and the environment, so nearly every test
 * first creates a TempHome to keep its files apart from the user's.
 */
#include "platform/system/InstanceLock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/support/TempHome.h"

using Platform::InstanceLock;

namespace {

const std::string kName = "Tamo Test/Product";

// A raw client connection to the holder's socket; -1 when none could be made.
int ConnectTo(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of the array, and the address starts zeroed, so the path
    // always ends in a NUL. A longer path would be cut.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// lstat looks at the entry itself, so even a symbolic link that leads nowhere counts as present.
bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(InstanceLock, TwoHoldersInOneProcessExcludeEachOther) {
    TamoTest::TempHome home;
    InstanceLock first(kName);
    InstanceLock second(kName);
    ASSERT_TRUE(first.Acquire());
    EXPECT_TRUE(first.Acquire());  // already held
    // Exclusion is between objects, not just processes: a second lock on the same name is refused
    // even inside the process that holds it.
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.IsHeld());

    InstanceLock other("another product");
    EXPECT_TRUE(other.Acquire());

    first.Release();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_TRUE(second.Acquire());
    // The former holder gets no preference; once the second object has the lock, the first is
    // refused like anyone else.
    EXPECT_FALSE(first.Acquire());
}

TEST(InstanceLock, RestoreRequestRoundTrip) {
    TamoTest::TempHome home;
    EXPECT_FALSE(InstanceLock::SendRestoreRequest(kName));  // nobody listens yet

    InstanceLock holder(kName);
    ASSERT_TRUE(holder.Acquire());
    EXPECT_FALSE(holder.PollRestoreRequest());
    ASSERT_TRUE(InstanceLock::SendRestoreRequest(kName));
    ASSERT_TRUE(InstanceLock::SendRestoreRequest(kName));
    EXPECT_TRUE(holder.PollRestoreRequest());
    EXPECT_FALSE(holder.PollRestoreRequest());  // both requests were reported at once

    holder.Release();
    // Releasing also removes the socket file, so later senders find nothing to connect to.
    EXPECT_FALSE(Exists(InstanceLock::SocketPath(kName)));
    EXPECT_FALSE(InstanceLock::SendRestoreRequest(kName));
}

TEST(InstanceLock, SilentConnectionNeitherBlocksNorCounts) {
    TamoTest::TempHome home;
    InstanceLock holder(kName);
    ASSERT_TRUE(holder.Acquire());

    const int silent = ConnectTo(InstanceLock::SocketPath(kName));
    ASSERT_GE(silent, 0);
    EXPECT_FALSE(holder.PollRestoreRequest());  // returns although the peer is still open

    const int closedEmpty = ConnectTo(InstanceLock::SocketPath(kName));
    ASSERT_GE(closedEmpty, 0);
    // Closing without sending gives the holder an end of stream with no data, which must not be
    // taken for a request.
    close(closedEmpty);
    EXPECT_FALSE(holder.PollRestoreRequest());

    // A byte that comes late on an accepted connection still counts.
    const char byte = 'x';
    // MSG_NOSIGNAL makes a closed peer show up as an error from send; otherwise SIGPIPE would end
    // the whole test process.
    ASSERT_EQ(send(silent, &byte, 1, MSG_NOSIGNAL), 1);
    EXPECT_TRUE(holder.PollRestoreRequest());
    close(silent);
}

TEST(InstanceLock, StaleSocketFileIsReplaced) {
    TamoTest::TempHome home;
    const std::string path = InstanceLock::SocketPath(kName);
    {
        // What a crashed holder leaves behind: the file, with nobody listening.
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Closing a bound Unix socket leaves its file on disk, and a later bind to the same path
        // fails while that file exists. Acquire therefore has to clear it away.
        close(fd);
    }
    ASSERT_TRUE(Exists(path));
    // The file alone is not proof of a holder: connecting to it fails when nobody listens, and the
    // sender reports that.
    EXPECT_FALSE(InstanceLock::SendRestoreRequest(kName));

    InstanceLock holder(kName);
    ASSERT_TRUE(holder.Acquire());
    ASSERT_TRUE(InstanceLock::SendRestoreRequest(kName));
    EXPECT_TRUE(holder.PollRestoreRequest());
}

TEST(InstanceLock, FilesLiveInTheRuntimeFolderWithSafeNames) {
    TamoTest::TempHome home;
    const std::string runtime = home.Path("runtime");
    struct Case {
        std::string name;
        std::string stem;
    };
    // Bytes that do not suit a file name become a percent sign and two hex digits, so a slash
    // turns into %2F and cannot start a subfolder. Dots stay, and even ".." is harmless as a stem,
    // because the suffix makes it "...lock".
    const Case cases[] = {
        {"Plain-Name_1.0", "Plain-Name_1.0"},
        {"a b/c\\d", "a%20b%2Fc%5Cd"},
        {"..", ".."},
        {"\xE9t\xE9", "%E9t%E9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InstanceLock::LockPath(c.name), runtime + "/" + c.stem + ".lock") << c.name;
        EXPECT_EQ(InstanceLock::SocketPath(c.name), runtime + "/" + c.stem + ".sock") << c.name;
    }
}

TEST(InstanceLock, LongNamesAreHashedToFitASocketAddress) {
    TamoTest::TempHome home;
    const std::string longA(300, 'a');
    // The two names differ only in their 300th character, so merely cutting them to length would
    // make both products share one socket.
    const std::string longB = std::string(299, 'a') + "b";
    const std::string socketA = InstanceLock::SocketPath(longA);
    EXPECT_LT(socketA.size(), sizeof(sockaddr_un{}.sun_path));
    EXPECT_NE(socketA, InstanceLock::SocketPath(longB));
    EXPECT_EQ(socketA, InstanceLock::SocketPath(longA));

    InstanceLock holder(longA);
    ASSERT_TRUE(holder.Acquire());
    // This temporary is destroyed at the end of the statement, and its failed attempt must leave
    // the real holder's lock and socket working, as the request below shows.
    EXPECT_FALSE(InstanceLock(longA).Acquire());
    EXPECT_TRUE(InstanceLock(longB).Acquire());
    ASSERT_TRUE(InstanceLock::SendRestoreRequest(longA));
    EXPECT_TRUE(holder.PollRestoreRequest());
}

TEST(InstanceLock, WithoutRuntimeFolderUsesPrivateCacheFolder) {
    TamoTest::TempHome home;
    unsetenv("XDG_RUNTIME_DIR");
    const std::string folder = home.Path("cache") + "/tamo-run";
    EXPECT_EQ(InstanceLock::LockPath("x"), folder + "/x.lock");
    struct stat st {};
    // Asking for the path is enough to bring the folder into being; no lock has been taken yet.
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The mask strips the file type bits from st_mode, leaving the permissions: access for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // And with no cache setting either: ~/.cache.
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(InstanceLock::LockPath("x"), home.Path("home") + "/.cache/tamo-run/x.lock");

    InstanceLock holder("x");
    ASSERT_TRUE(holder.Acquire());
    ASSERT_TRUE(InstanceLock::SendRestoreRequest("x"));
    EXPECT_TRUE(holder.PollRestoreRequest());
}

TEST(InstanceLock, RequestsFromAnotherUserAreIgnored) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    TamoTest::TempHome home;
    InstanceLock holder(kName);
    ASSERT_TRUE(holder.Acquire());
    // Open the way so only the peer check stands between the stranger and us.
    chmod(home.Root().c_str(), 0755);
    chmod(home.Path("runtime").c_str(), 0755);
    chmod(InstanceLock::SocketPath(kName).c_str(), 0777);

    // The child connects by the holder's path: as another user it would pick a
    // folder of its own.
    const std::string path = InstanceLock::SocketPath(kName);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first, since giving up the root user also gives up the right to
        // change groups.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const int fd = ConnectTo(path);
        const char byte = 'R';
        // _exit ends the child without running the test program's exit handlers or flushing
        // buffers copied from the parent. Code 0 means the byte was sent, 1 that connecting or
        // sending failed, and 2 that the user could not be changed.
        _exit(fd >= 0 && send(fd, &byte, 1, MSG_NOSIGNAL) == 1 ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child ensures its byte was sent before the poll, so a false result there
    // means it was ignored, not late.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the stranger could not even connect";
    EXPECT_FALSE(holder.PollRestoreRequest());
}
