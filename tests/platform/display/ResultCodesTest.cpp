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

// Every listed name comes back for its own code: a duplicated value would give one
// of the two the other's name.
TEST(ResultCodes, EveryNameIsItsCodesOnlyName) {
    std::set<uint32_t> codes;
    int dd = 0, d3d = 0, ds = 0;
#define CHECK_ONE(name, value)                                                            \
    {                                                                                     \
        uint32_t v = value;                                                               \
        EXPECT_TRUE(codes.insert(v).second) << #name;                                     \
        EXPECT_EQ(ResultName(static_cast<int32_t>(v)), #name);                            \
        EXPECT_TRUE(Failed(name)) << #name;                                               \
        EXPECT_NE(v, 0x887600FBu);                                                        \
        std::string n = #name;                                                            \
        bool generic = (v >> 16) == 0x8000 || (v >> 16) == 0x8004 || (v >> 16) == 0x8007; \
        if (!generic && n.rfind("DSERR_", 0) == 0) {                                      \
            EXPECT_EQ(v >> 16, 0x8878u) << #name;                                         \
        } else if (!generic) {                                                            \
            EXPECT_EQ(v >> 16, 0x8876u) << #name;                                         \
        }                                                                                 \
        if (n.rfind("DDERR_", 0) == 0)                                                    \
            ++dd;                                                                         \
        else if (n.rfind("D3DERR_", 0) == 0)                                              \
            ++d3d;                                                                        \
        else if (n.rfind("DSERR_", 0) == 0)                                               \
            ++ds;                                                                         \
    }
    TAMO_DIRECTX_RESULTS(CHECK_ONE)
#undef CHECK_ONE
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
