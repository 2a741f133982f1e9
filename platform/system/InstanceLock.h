#pragma once
// One running instance per product and user. The holder keeps an exclusive lock on
// "<name>.lock" and listens on "<name>.sock"; a second instance connects there to
// ask the first to restore its window. Both live in $XDG_RUNTIME_DIR, else in a
// private (0700) folder under the user's cache folder.
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

class InstanceLock {
public:
    explicit InstanceLock(std::string name);
    ~InstanceLock();  // releases
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object now holds the lock (or already did); false when another
    // holder has it.
    bool Acquire();
    bool IsHeld() const;
    void Release();

    // Holder only, never blocks: accepts waiting connections from the same user and
    // returns true when at least one asked for a restore since the last call.
    bool PollRestoreRequest();

    // A second instance: asks the holder to restore. False when nobody listens.
    static bool SendRestoreRequest(const std::string& name);

    // Where the files of a name go (file-safe, hashed when too long).
    static std::string LockPath(const std::string& name);
    static std::string SocketPath(const std::string& name);

private:
    struct Pending {
        int fd;
        uint64_t acceptedNs;
    };

    std::string name_;
    bool held_ = false;
    int lockFd_ = -1;
    int listenFd_ = -1;
    std::string socketPath_;  // where listenFd_ is bound, removed on release
    // Connections accepted before their byte arrived; read again on later polls.
    std::vector<Pending> pending_;
};

}  // namespace Platform
