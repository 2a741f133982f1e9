#include "framework/graphics/SharedImageHandle.h"

#include "framework/graphics/Image.h"

namespace Tamo {

// New references are taken before old ones are dropped: a handle given the entry
// it already holds must never pass through a count of 0, or a purge on the main
// thread could delete the picture in between.

SharedImageHandle::SharedImageHandle(const SharedImageHandle& other)
    : sharedEntry(other.sharedEntry), unsharedImage(other.unsharedImage) {
    if (sharedEntry != nullptr)
        sharedEntry->referenceCount.fetch_add(1);
}

SharedImageHandle& SharedImageHandle::operator=(const SharedImageHandle& other) {
    AssignHandle(other);
    return *this;
}

SharedImageHandle::~SharedImageHandle() {
    Release();
}

void SharedImageHandle::DropReference(SharedImageEntry* entry) {
    // Once the count is 0 the main thread's purge may erase the entry at any moment,
    // so the flag is read before the decrement.
    auto* const cleanupFlag = entry->cleanupFlag;
    if (entry->referenceCount.fetch_sub(1) == 1 && cleanupFlag != nullptr)
        cleanupFlag->store(true);
}

void SharedImageHandle::Release() {
    if (ownsImage && unsharedImage != nullptr)
        delete unsharedImage;
    unsharedImage = nullptr;
    ownsImage = false;
    SharedImageEntry* entry = sharedEntry;
    sharedEntry = nullptr;
    if (entry != nullptr)
        DropReference(entry);
}

void SharedImageHandle::AssignHandle(const SharedImageHandle& other) {
    // Assigning a handle to itself keeps what it holds.
    if (&other == this)
        return;
    SharedImageEntry* entry = other.sharedEntry;
    if (entry != nullptr)
        entry->referenceCount.fetch_add(1);
    Release();
    sharedEntry = entry;
}

void SharedImageHandle::AssignShared(SharedImageEntry* entry) {
    entry->referenceCount.fetch_add(1);
    Release();
    sharedEntry = entry;
}

void SharedImageHandle::AssignImage(Image* image) {
    if (ownsImage && image == unsharedImage) {
        // Releasing first would delete the very picture being assigned: keep it
        // (and its ownership) and drop only the shared reference.
        SharedImageEntry* entry = sharedEntry;
        sharedEntry = nullptr;
        if (entry != nullptr)
            DropReference(entry);
        return;
    }
    Release();
    unsharedImage = image;
}

Image* SharedImageHandle::GetImage() const {
    if (unsharedImage != nullptr)
        return unsharedImage;
    return SharedImage();
}

Image* SharedImageHandle::SharedImage() const {
    return sharedEntry != nullptr ? sharedEntry->image.load() : nullptr;
}

}  // namespace Tamo
