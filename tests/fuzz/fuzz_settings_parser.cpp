// Settings files come from disk and may be damaged or edited by hand: parsing must
// never crash, a bad line must cost only itself, and whatever parses must survive
// a write and a read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/SettingsFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace Format = Platform::SettingsFormat;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Format::Tree first;
    std::vector<std::size_t> skipped;
    const bool parsed = Format::Parse(input, first, &skipped);
    if (!parsed) {
        if (!first.keys.empty() || !skipped.empty())
            std::abort();  // a file that is not ours leaves nothing behind
        return 0;
    }
    // Skipped lines are named once each, in order, and exist.
    std::size_t lines = 0;
    for (char c : input)
        lines += c == '\n';
    lines += !input.empty() && input.back() != '\n';
    for (std::size_t i = 0; i < skipped.size(); ++i) {
        if (skipped[i] == 0 || skipped[i] > lines || (i > 0 && skipped[i] <= skipped[i - 1]))
            std::abort();
    }
    // The index finds every key and value under any spelling.
    for (const Format::Key& key : first.keys) {
        Format::Key* found = Format::FindKey(first, Format::FoldCase(key.path));
        if (found != &key)
            std::abort();
        for (const Format::Value& value : key.values) {
            if (Format::FindValue(*found, value.name) != &value)
                std::abort();
        }
    }
    // What we write reads back whole: nothing skipped, nothing changed.
    const std::string bytes = Format::Serialise(first);
    Format::Tree second;
    if (!Format::Parse(bytes, second, &skipped) || !skipped.empty())
        std::abort();
    if (!(first == second))
        std::abort();
    if (Format::Serialise(second) != bytes)
        std::abort();
    // A byte-order mark in front changes nothing.
    Format::Tree marked;
    if (!input.starts_with("\xEF\xBB\xBF") &&
        (!Format::Parse("\xEF\xBB\xBF" + std::string(input), marked) || !(marked == first)))
        std::abort();
    return 0;
}
