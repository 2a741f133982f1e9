/*
 * Turns a result code into its symbolic name by binary search in a table that is sorted on the
 * first call and kept from then on. A code the table lacks comes back as plain hex digits.
 */
#include "framework/graphics/DirectXErrors.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/display/ResultCodes.h"

namespace Tamo {

namespace {

struct NamedCode {
    uint32_t code;
    const char* name;
};

// Built from the one list of names, sorted once for a binary search.
std::array<NamedCode, Platform::Display::kNamedResultCount> SortedTable() {
    std::array<NamedCode, Platform::Display::kNamedResultCount> table{{
#define TAMO_DIRECTX_NAME_ENTRY(name, value) {value, #name},
        TAMO_DIRECTX_RESULTS(TAMO_DIRECTX_NAME_ENTRY)
#undef TAMO_DIRECTX_NAME_ENTRY
    }};
    std::sort(table.begin(), table.end(),
              [](const NamedCode& a, const NamedCode& b) { return a.code < b.code; });
    return table;
}

}  // namespace

std::string DirectXErrorName(int32_t code) {
    static const auto table = SortedTable();
    // Failure codes are negative as int32_t; the unsigned key matches the table's order.
    uint32_t key = static_cast<uint32_t>(code);
    auto it = std::lower_bound(table.begin(), table.end(), key,
                               [](const NamedCode& entry, uint32_t k) { return entry.code < k; });
    // lower_bound only finds the first entry not below key, so equality is tested too.
    if (it != table.end() && it->code == key)
        return it->name;
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(key));
    return text;
}

}  // namespace Tamo
