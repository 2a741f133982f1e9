/*
 * Starts threads and checks their ids, joining and priority. Each worker reports through atomics,
 * which the test's own thread reads after Join and compares with its own id and nice value.
 */
#include "platform/system/Thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>

using namespace Platform;

namespace {

// With PRIO_PROCESS, Linux takes a thread's kernel id and reads that one thread's nice value; a
// higher number means a lower priority.
int NiceOf(ThreadId id) {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(id));
}

}  // namespace

TEST(Thread, RunsBodyOnItsOwnKernelThread) {
    const ThreadId self = CurrentThreadId();
    Thread thread;
    EXPECT_EQ(thread.Id(), 0u);
    std::atomic<ThreadId> seen{0};
    ASSERT_TRUE(thread.Start([&] { seen = CurrentThreadId(); }));
    EXPECT_FALSE(thread.Start([] {}));  // one body per thread object
    thread.Join();
    EXPECT_FALSE(thread.Joinable());
    EXPECT_NE(seen.load(), 0u);
    EXPECT_NE(seen.load(), self);
    EXPECT_EQ(thread.Id(), seen.load());
}

TEST(Thread, LoweringAppliesToTheCallingThreadOnlyAndRaisingIsIgnored) {
    const int mainNice = NiceOf(CurrentThreadId());
    if (mainNice >= 10)
        GTEST_SKIP() << "already running below the level this test lowers to";
    // -100 lies outside the nice range of -20 to 19, so a body that never ran cannot pass the
    // EXPECT_GT below.
    std::atomic<int> lowered{-100}, afterRaise{-100};
    Thread worker;
    ASSERT_TRUE(worker.Start([&] {
        SetCurrentThreadPriority(ThreadPriority::Lowest);
        lowered = NiceOf(CurrentThreadId());
        SetCurrentThreadPriority(ThreadPriority::Highest);
        SetCurrentThreadPriority(ThreadPriority::Normal);
        afterRaise = NiceOf(CurrentThreadId());
    }));
    worker.Join();
    EXPECT_GT(lowered.load(), mainNice);
    EXPECT_EQ(afterRaise.load(), lowered.load());
    EXPECT_EQ(NiceOf(CurrentThreadId()), mainNice);
}
