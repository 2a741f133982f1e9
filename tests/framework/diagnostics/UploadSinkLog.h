/*
 * Turns the sink's log into one record per request: a line starting with "request " opens a
 * record, and the name, size and value that follow are added to the record opened last, so a
 * request line has to come before the first part.
 */
#pragma once
// What upload_sink.py wrote: per request whether Content-Length matched, the Host
// value, and the form's parts in order.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempHome.h"

namespace Tamo {

struct Part {
    std::string name, value;
};
struct Received {
    bool lengthOk = false;
    std::string host;
    std::vector<Part> parts;
};

inline std::vector<Received> ReadSinkLog(const std::string& path) {
    const std::string bytes = TamoTest::ReadWholeFile(path);
    std::vector<Received> requests;
    size_t at = 0;
    auto line = [&] {
        const size_t end = bytes.find('\n', at);
        std::string text = bytes.substr(at, end - at);
        at = end == std::string::npos ? bytes.size() : end + 1;
        return text;
    };
    while (at < bytes.size()) {
        const std::string head = line();
        if (head.rfind("request ", 0) == 0) {
            requests.push_back({head[8] == '1', head.substr(10), {}});
            continue;
        }
        const size_t size = std::strtoul(line().c_str(), nullptr, 10);
        requests.back().parts.push_back({head, bytes.substr(at, size)});
        // The value is taken by length, so it may hold newlines itself; the extra 1 steps over the
        // byte after it.
        at += size + 1;
    }
    return requests;
}

}  // namespace Tamo
