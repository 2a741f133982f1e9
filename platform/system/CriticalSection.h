#pragma once
// The one lock kind of the program: re-entrant, entered and left explicitly, with a
// guard for scopes. Create and Destroy exist because callers bracket a lock's life
// with them; the mutex itself is ready from construction.
#include <mutex>

namespace Platform {

class CriticalSection {
public:
    static CriticalSection& Create(CriticalSection& section);
    static void Destroy(CriticalSection& section);

    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }

    // For std::lock_guard and friends.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex mutex_;
};

class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(CriticalSection& s) : section_(s) { section_.Enter(); }
    ~CriticalSectionGuard() { section_.Leave(); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    CriticalSection& section_;
};

}  // namespace Platform
