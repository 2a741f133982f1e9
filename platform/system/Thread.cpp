#include "platform/system/Thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <system_error>
#include <thread>

namespace Platform {

ThreadId CurrentThreadId() {
    return static_cast<ThreadId>(::syscall(SYS_gettid));
}

void SetCurrentThreadPriority(ThreadPriority priority) {
    int nice;
    switch (priority) {
        case ThreadPriority::Idle:
            nice = 19;
            break;
        case ThreadPriority::Lowest:
            nice = 10;
            break;
        case ThreadPriority::BelowNormal:
            nice = 5;
            break;
        default:
            return;  // raising is refused to ordinary users; never try
    }
    // On Linux a nice value set for a thread id applies to that thread alone.
    const id_t self = static_cast<id_t>(CurrentThreadId());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0 && current >= nice)
        return;  // already as low: never raise
    ::setpriority(PRIO_PROCESS, self, nice);
}

namespace {
std::atomic<ThreadHook> startedHook{nullptr};
std::atomic<ThreadHook> endingHook{nullptr};
}  // namespace

void SetThreadHooks(ThreadHook started, ThreadHook ending) {
    startedHook.store(started);
    endingHook.store(ending);
}

struct Thread::Impl {
    std::thread thread;
    std::atomic<ThreadId> id{0};
};

Thread::Thread() : impl_(std::make_unique<Impl>()) {}

Thread::~Thread() {
    // An owner that dies on its own thread cannot wait for itself; let it run out.
    if (impl_->thread.joinable() && impl_->thread.get_id() == std::this_thread::get_id())
        impl_->thread.detach();
    Join();
}

bool Thread::Start(std::function<void()> body) {
    if (!body || impl_->thread.joinable())
        return false;
    // Start returns once the thread runs, so its id is known to the caller at once.
    std::promise<void> running;
    std::future<void> started = running.get_future();
    Impl* impl = impl_.get();
    try {
        impl->thread =
            std::thread([impl, running = std::move(running), body = std::move(body)]() mutable {
                if (ThreadHook hook = startedHook.load())
                    hook();
                impl->id.store(CurrentThreadId());
                running.set_value();
                body();
                if (ThreadHook hook = endingHook.load())
                    hook();
            });
    } catch (const std::system_error&) {
        return false;
    }
    started.wait();
    return true;
}

void Thread::Join() {
    if (!impl_->thread.joinable())
        return;
    // A body that joins its own thread would dead-lock; its owner joins it later.
    if (impl_->thread.get_id() == std::this_thread::get_id())
        return;
    impl_->thread.join();
}

bool Thread::Joinable() const {
    return impl_->thread.joinable();
}

ThreadId Thread::Id() const {
    return impl_->id.load();
}

}  // namespace Platform
