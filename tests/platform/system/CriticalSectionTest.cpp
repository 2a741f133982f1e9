/*
 * Checks that a critical section lets its owner enter again, keeps other threads out until every
 * enter is matched by a leave, and serves as a standard lockable type.
 */
#include "platform/system/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "platform/system/Thread.h"

namespace {

using namespace Platform;

// The attempt needs a thread of its own, since the owner's would succeed by re-entry. Join comes
// before the result is read, and a successful enter is undone at once so the probe leaves the
// section as it found it.
bool TryFromAnotherThread(CriticalSection& section) {
    std::atomic<bool> got{false};
    Thread other;
    EXPECT_TRUE(other.Start([&] {
        got = section.TryEnter();
        if (got)
            section.Leave();
    }));
    other.Join();
    return got;
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreadsUntilFullyLeft) {
    CriticalSection section;
    CriticalSection::Create(section);
    section.Enter();
    {
        CriticalSectionGuard inner(section);  // the same thread enters again
        EXPECT_FALSE(TryFromAnotherThread(section));
    }
    EXPECT_FALSE(TryFromAnotherThread(section));
    section.Leave();
    EXPECT_TRUE(TryFromAnotherThread(section));
    CriticalSection::Destroy(section);
}

TEST(CriticalSection, WorksWithStandardGuards) {
    CriticalSection section;
    {
        std::lock_guard<CriticalSection> guard(section);
        EXPECT_FALSE(TryFromAnotherThread(section));
    }
    EXPECT_TRUE(TryFromAnotherThread(section));
}

}  // namespace
