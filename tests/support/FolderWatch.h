#pragma once
// What happens to the names in one folder, as the kernel reports it (inotify):
// lets a test count the renames a save makes and see the names of its temporary
// files without reaching into the code under test.
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace TamoTest {

class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
            throw std::runtime_error("cannot watch " + folder);
    }
    ~FolderWatch() { close(fd_); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    struct Events {
        std::vector<std::string> created;  // in the order they came
        std::vector<std::string> movedIn;  // names a rename put in place

        long RenamesOnto(const std::string& name) const {
            return std::count(movedIn.begin(), movedIn.end(), name);
        }
    };

    // What happened since the watch began or since the last call. The kernel
    // queues the events before the calls that cause them return.
    Events Take() {
        Events events;
        alignas(inotify_event) char buffer[16384];
        ssize_t n;
        while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(p);
                std::string name = event->len ? std::string(event->name) : std::string();
                if (event->mask & IN_CREATE)
                    events.created.push_back(name);
                if (event->mask & IN_MOVED_TO)
                    events.movedIn.push_back(name);
                p += sizeof(inotify_event) + event->len;
            }
        }
        return events;
    }

private:
    int fd_ = -1;
};

}  // namespace TamoTest
