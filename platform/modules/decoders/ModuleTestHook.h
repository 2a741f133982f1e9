#pragma once
// The test hook both music modules export besides their libraries' entry points:
// the calls made into the module since the log was last cleared, one per line as
// "Name(arg,arg)", and how many samples, streams and modules it holds.
#ifdef __cplusplus
extern "C" {
#endif

typedef struct TamoMusicModuleCounts {
    int samples;
    int streams;
    int modules;
} TamoMusicModuleCounts;

// The log as one text; the pointer stays valid until the next call.
typedef const char* (*TamoMusicTest_CallLog_t)(void);
typedef void (*TamoMusicTest_ClearLog_t)(void);
typedef TamoMusicModuleCounts (*TamoMusicTest_Counts_t)(void);
// fmod.so only: FSOUND_Sample_Lock hands out at most this many bytes (0: no limit).
typedef void (*TamoMusicTest_LimitSampleLock_t)(unsigned int bytes);

#ifdef __cplusplus
}

#include <string>
#include <type_traits>

namespace Platform::Music {

// The module's side: every entry point notes itself here.
void LogCall(const std::string& line);

// One argument as the log shows it: numbers as they are, texts quoted, pointers as
// "p" or "null".
template <typename T>
std::string LogArgument(T value) {
    if constexpr (std::is_same_v<T, const char*>)
        return value ? std::string("\"") + value + "\"" : "null";
    else if constexpr (std::is_pointer_v<T>)
        return value ? "p" : "null";
    else
        return std::to_string(value);
}

// The log's line of a call: "name(arg,arg)".
template <typename... T>
std::string CallLine(const char* name, T... args) {
    std::string line = std::string(name) + "(";
    bool first = true;
    ((line += (first ? "" : ",") + LogArgument(args), first = false), ...);
    return line + ")";
}

// Logs "name(arg,arg)".
template <typename... T>
void Note(const char* name, T... args) {
    LogCall(CallLine(name, args...));
}
std::string CallLogText();
// A copy of the log that stays until the next call, for the exported hook.
const char* CallLogCopy();
void ClearCallLog();

}  // namespace Platform::Music
#endif
