#pragma once
// Threads of the program: started with a body, joined by their owner.
#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {

using ThreadId = uint32_t;

// The kernel's id of the calling thread (gettid).
ThreadId CurrentThreadId();

enum class ThreadPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest };

// Raising needs privileges we do not have and is a no-op; lowering applies to the
// calling thread only.
void SetCurrentThreadPriority(ThreadPriority priority);

// Run by every thread Start begins, first on the new thread and last before it ends
// (the crash layer records the thread's stack there). Null hooks do nothing.
using ThreadHook = void (*)();
void SetThreadHooks(ThreadHook started, ThreadHook ending);

class Thread {
public:
    Thread();
    ~Thread();  // joins a thread that is still joinable
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when the thread could not be started (nothing runs then).
    bool Start(std::function<void()> body);
    void Join();
    bool Joinable() const;
    ThreadId Id() const;  // 0 until the thread runs

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Platform
