#include <mutex>
#include <string>

#include "platform/modules/decoders/ModuleTestHook.h"

namespace Platform::Music {

namespace {

struct Log {
    std::mutex lock;
    std::string text;
    std::string copy;
};

// Goes with the module when it is unloaded.
Log& TheLog() {
    static Log log;
    return log;
}

}  // namespace

void LogCall(const std::string& line) {
    Log& log = TheLog();
    std::lock_guard<std::mutex> guard(log.lock);
    // A long run keeps only its recent calls.
    if (log.text.size() > (1u << 20))
        log.text.erase(0, log.text.size() / 2);
    log.text += line;
    log.text += '\n';
}

std::string CallLogText() {
    Log& log = TheLog();
    std::lock_guard<std::mutex> guard(log.lock);
    return log.text;
}

const char* CallLogCopy() {
    Log& log = TheLog();
    std::lock_guard<std::mutex> guard(log.lock);
    log.copy = log.text;
    return log.copy.c_str();
}

void ClearCallLog() {
    Log& log = TheLog();
    std::lock_guard<std::mutex> guard(log.lock);
    log.text.clear();
}

}  // namespace Platform::Music

// Exported from each module that links the decoders.
extern "C" __attribute__((visibility("default"))) const char* TamoMusicTest_CallLog(void) {
    return Platform::Music::CallLogCopy();
}

extern "C" __attribute__((visibility("default"))) void TamoMusicTest_ClearLog(void) {
    Platform::Music::ClearCallLog();
}
