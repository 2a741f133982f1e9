#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/display/ResultCodes.h"

namespace {

using namespace Platform::Display;

struct Named {
    uint32_t code;
    const char* name;
};

TEST(ResultName, FixedCodesKeepTheirNames) {
    const Named cases[] = {
        {0x80004001u, "DDERR_UNSUPPORTED"},
        {0x80004002u, "DSERR_NOINTERFACE"},
        {0x80004005u, "DSERR_GENERIC"},
        {0x80040110u, "DSERR_NOAGGREGATION"},
        {0x800401F0u, "DDERR_NOTINITIALIZED"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80070057u, "DDERR_INVALIDPARAMS"},
        {0x88760091u, "DDERR_INVALIDPIXELFORMAT"},
        {0x88760219u, "DDERR_VERTICALBLANKINPROGRESS"},
        {0x88760800u, "D3DERR_INVALIDVERTEXFORMAT"},
        {0x88780096u, "DSERR_BUFFERLOST"},
    };
    for (const Named& c : cases)
        EXPECT_EQ(ResultName(static_cast<int32_t>(c.code)), c.name) << std::hex << c.code;
}

TEST(ResultName, UnnamedCodesAreWrittenInLowerCaseHex) {
    const Named cases[] = {
        {0, "0"},
        {0x887600FBu, "887600fb"},
        {1, "1"},
        {0x80000000u, "80000000"},
        {0x8876FFFFu, "8876ffff"},
    };
    for (const Named& c : cases)
        EXPECT_EQ(ResultName(static_cast<int32_t>(c.code)), c.name);
}

// Every listed code with its constant and its name, one row each: a table the loop
// below walks, so the checks are compiled once rather than once per code.
struct Listed {
    Result constant;
    uint32_t value;
    const char* name;
};
#define TAMO_LISTED_ROW(name, value) {name, value, #name},
const Listed kListed[] = {TAMO_DIRECTX_RESULTS(TAMO_LISTED_ROW)};
#undef TAMO_LISTED_ROW

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Every listed name comes back for its own code: a duplicated value would give one
// of the two the other's name.
TEST(ResultCodes, EveryNameIsItsCodesOnlyName) {
    std::set<uint32_t> codes;
    int dd = 0, d3d = 0, ds = 0;
    for (const Listed& c : kListed) {
        const uint32_t v = c.value;
        const std::string n = c.name;
        EXPECT_TRUE(codes.insert(v).second) << n;
        EXPECT_EQ(ResultName(static_cast<int32_t>(v)), n);
        EXPECT_TRUE(Failed(c.constant)) << n;
        EXPECT_NE(v, 0x887600FBu);
        const bool generic = (v >> 16) == 0x8000 || (v >> 16) == 0x8004 || (v >> 16) == 0x8007;
        if (!generic && StartsWith(n, "DSERR_")) {
            EXPECT_EQ(v >> 16, 0x8878u) << n;
        } else if (!generic) {
            EXPECT_EQ(v >> 16, 0x8876u) << n;
        }
        if (StartsWith(n, "DDERR_"))
            ++dd;
        else if (StartsWith(n, "D3DERR_"))
            ++d3d;
        else if (StartsWith(n, "DSERR_"))
            ++ds;
    }
    EXPECT_EQ(codes.size(), 193u);
    EXPECT_EQ(kNamedResultCount, 193);
    // The generic codes carry three DirectDraw and three DirectSound names and one
    // plain one.
    EXPECT_EQ(dd, 106 + 3);
    EXPECT_EQ(d3d, 70);
    EXPECT_EQ(ds, 10 + 3);
    EXPECT_EQ(DD_OK, 0);
    EXPECT_EQ(E_FAIL, DSERR_GENERIC);
}

}  // namespace
