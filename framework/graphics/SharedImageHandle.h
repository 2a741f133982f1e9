#pragma once
// Pictures that several users draw (font layers, resource images) are loaded once
// and shared. The application keeps one entry per picture in its shared-image
// table; handles count the users of an entry. A handle may instead borrow an image
// that is not shared at all. The last handle to let go of an entry only raises the
// table's clean-up flag: the application's purge pass deletes the picture.
#include <atomic>

namespace Tamo {

class Image;

// Owned by the application's shared-image table. The loading thread and the main
// thread both take and drop references, so the count is atomic; the image is
// stored after the table's lock is left, so it is atomic too.
struct SharedImageEntry {
    SharedImageEntry() = default;
    SharedImageEntry(const SharedImageEntry&) = delete;
    SharedImageEntry& operator=(const SharedImageEntry&) = delete;

    std::atomic<Image*> image{nullptr};
    std::atomic<int> referenceCount{0};
    // The owning table's clean-up flag, raised when the count drops to 0. The
    // entry carries it because the graphics library cannot reach the application
    // class; null for an entry no table owns.
    std::atomic<bool>* cleanupFlag = nullptr;
};

class SharedImageHandle {
public:
    SharedImageHandle() = default;
    // Shares the other's entry and borrows its unshared image: a copy never owns.
    SharedImageHandle(const SharedImageHandle& other);
    // AssignHandle.
    SharedImageHandle& operator=(const SharedImageHandle& other);
    ~SharedImageHandle();

    // Deletes an owned unshared image, drops the entry's count; empty afterwards.
    void Release();
    // Takes the other's entry only; its unshared image is not taken over.
    void AssignHandle(const SharedImageHandle& other);
    // entry must not be null.
    void AssignShared(SharedImageEntry* entry);
    void AssignImage(Image* image);

    // The unshared image when there is one, else the shared entry's.
    Image* GetImage() const;
    Image* SharedImage() const;

    // Not owned: counted.
    SharedImageEntry* sharedEntry = nullptr;
    Image* unsharedImage = nullptr;
    // Nothing in the program sets it; every handle borrows its unshared image.
    bool ownsImage = false;

private:
    static void DropReference(SharedImageEntry* entry);
};

}  // namespace Tamo
