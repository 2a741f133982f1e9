// Counted references to shared pictures, and borrowed (or owned) unshared ones.
#include "framework/graphics/SharedImageHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "framework/graphics/Image.h"

namespace Tamo {
namespace {

// Counts its destructions so that ownership is visible.
class CountedImage : public Image {
public:
    explicit CountedImage(int* destroyed) : destroyed_(destroyed) {}
    ~CountedImage() override { ++*destroyed_; }

private:
    int* destroyed_;
};

class SharedImageHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        entry.image = &picture;
        entry.cleanupFlag = &cleanup;
    }
    Image picture;
    SharedImageEntry entry;
    std::atomic<bool> cleanup{false};
};

TEST_F(SharedImageHandleTest, CopiesCountAndTheLastReleaseRaisesTheFlag) {
    {
        SharedImageHandle first;
        first.AssignShared(&entry);
        EXPECT_EQ(entry.referenceCount, 1);
        {
            SharedImageHandle second(first);
            EXPECT_EQ(entry.referenceCount, 2);
            EXPECT_EQ(second.GetImage(), &picture);
            EXPECT_EQ(second.SharedImage(), &picture);
        }
        EXPECT_EQ(entry.referenceCount, 1);
        EXPECT_FALSE(cleanup);
    }
    EXPECT_EQ(entry.referenceCount, 0);
    EXPECT_TRUE(cleanup);
    // The handle never deletes the shared picture itself.
    EXPECT_EQ(entry.image.load(), &picture);
}

TEST_F(SharedImageHandleTest, AssigningOnlyTakesTheSharedEntry) {
    Image other;
    SharedImageHandle unshared;
    unshared.AssignImage(&other);
    EXPECT_EQ(unshared.GetImage(), &other);
    EXPECT_EQ(unshared.SharedImage(), nullptr);

    SharedImageHandle target;
    target.AssignShared(&entry);
    target = unshared;
    EXPECT_EQ(target.GetImage(), nullptr);
    EXPECT_EQ(entry.referenceCount, 0);

    // A copy, unlike an assignment, borrows the unshared image too.
    SharedImageHandle copy(unshared);
    EXPECT_EQ(copy.GetImage(), &other);
}

TEST_F(SharedImageHandleTest, UnsharedImageWinsOverTheEntry) {
    Image other;
    SharedImageHandle both;
    both.AssignShared(&entry);
    both.unsharedImage = &other;
    EXPECT_EQ(both.GetImage(), &other);
    EXPECT_EQ(both.SharedImage(), &picture);
}

TEST_F(SharedImageHandleTest, ReassigningTheSameEntryKeepsItsReference) {
    SharedImageHandle handle;
    handle.AssignShared(&entry);
    handle.AssignShared(&entry);
    EXPECT_EQ(entry.referenceCount, 1);
    // The count never passed through 0 on the way.
    EXPECT_FALSE(cleanup);

    SharedImageHandle& self = handle;
    handle = self;
    EXPECT_EQ(entry.referenceCount, 1);
    EXPECT_EQ(handle.GetImage(), &picture);
    EXPECT_FALSE(cleanup);

    SharedImageHandle other(handle);
    handle = other;
    EXPECT_EQ(entry.referenceCount, 2);
    EXPECT_FALSE(cleanup);
}

TEST_F(SharedImageHandleTest, ReleaseOfAnEmptyHandleDoesNothing) {
    SharedImageHandle empty;
    empty.Release();
    empty.Release();
    EXPECT_EQ(empty.GetImage(), nullptr);
    EXPECT_FALSE(cleanup);
}

TEST_F(SharedImageHandleTest, OnlyAnOwningHandleDeletesAndCopiesNeverOwn) {
    int destroyed = 0;
    auto* owned = new CountedImage(&destroyed);
    {
        SharedImageHandle owner;
        owner.AssignImage(owned);
        owner.ownsImage = true;
        SharedImageHandle borrower(owner);
        EXPECT_FALSE(borrower.ownsImage);
        borrower.Release();
        EXPECT_EQ(destroyed, 0);
        // Assigning the picture it owns does not delete it under the handle.
        owner.AssignImage(owned);
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(owner.GetImage(), owned);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(SharedImageHandleTest, CountsStayExactAcrossThreads) {
    SharedImageHandle keeper;
    keeper.AssignShared(&entry);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, &keeper] {
            for (int i = 0; i < 5000; ++i) {
                SharedImageHandle copy(keeper);
                SharedImageHandle other;
                other.AssignShared(&entry);
                other = copy;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(entry.referenceCount, 1);
    EXPECT_FALSE(cleanup);
}

// The main thread's purge erases an entry as soon as it sees its count at 0, so the
// handle that drops the last reference, on the loading thread, must not touch the
// entry after its decrement. ThreadSanitizer reports any such access.
TEST(SharedImageHandleRace, TheLastReleaseLeavesTheEntryToThePurge) {
    std::atomic<bool> cleanup{false};
    for (int round = 0; round < 50; ++round) {
        auto entry = std::make_unique<SharedImageEntry>();
        entry->cleanupFlag = &cleanup;
        SharedImageHandle handle;
        handle.AssignShared(entry.get());
        cleanup = false;
        std::thread loader([&handle] { handle.Release(); });
        // As the purge does: an entry at 0 is erased at once.
        while (entry->referenceCount.load() != 0) {
        }
        entry.reset();
        loader.join();
        EXPECT_TRUE(cleanup);
    }
}

}  // namespace
}  // namespace Tamo
