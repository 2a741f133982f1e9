/*
 * Names a result code by binary search in a table sorted by unsigned value; a code that is not in
 * the table comes back as bare lowercase hexadecimal digits.
 */
#include "platform/display/ResultCodes.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace Platform::Display {

namespace {

struct NamedCode {
    uint32_t code;
    const char* name;
};

// Built from the one list of names, sorted once for a binary search.
std::array<NamedCode, kNamedResultCount> SortedTable() {
    std::array<NamedCode, kNamedResultCount> table{{
#define TAMO_DIRECTX_NAME_ENTRY(name, value) {value, #name},
        TAMO_DIRECTX_RESULTS(TAMO_DIRECTX_NAME_ENTRY)
#undef TAMO_DIRECTX_NAME_ENTRY
    }};
    std::sort(table.begin(), table.end(),
              [](const NamedCode& a, const NamedCode& b) { return a.code < b.code; });
    return table;
}

}  // namespace

std::string ResultName(Result code) {
    static const auto table = SortedTable();
    // The key is unsigned like the table's codes, because the search must compare in the order the
    // sort used; a negative Result would otherwise sort first.
    uint32_t key = static_cast<uint32_t>(code);
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const NamedCode& entry, uint32_t k) { return entry.code < k; });
    if (it != table.end() && it->code == key)
        return it->name;
    // Eight digits and the terminator fit easily.
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(key));
    return text;
}

}  // namespace Platform::Display
