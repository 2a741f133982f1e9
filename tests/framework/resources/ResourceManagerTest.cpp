/*
 * Takes ResourceManager through its whole cycle: XML descriptions become image, sound and font
 * records, groups of records are loaded through a fake host, loaded resources are handed out by
 * id, and releasing gives them back. Most tests share a fixture that wraps a body in a one-group
 * document, reads it and looks at the manager's maps directly. The fake host logs the calls it
 * gets, and its slots and hold count show what is still in use. A description has to be read
 * before its group can load, and the first error stays until a new load clears it.
 */
#include "framework/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "framework/resources/ImageLib.h"
#include "framework/util/StringHelpers.h"
#include "tests/framework/resources/FakeResourceHost.h"

namespace Tamo {
namespace {

using TamoTest::FakeResourceFont;
using TamoTest::FakeResourceHost;

TEST(ResourceManager, StartsEmptyAndRecordsErrors) {
    int stand = 0;
    // The address of an int serves as the host: it is only compared, and must not be called
    // through.
    auto* host = reinterpret_cast<ResourceHost*>(&stand);
    ResourceManager manager(host);
    EXPECT_EQ(manager.Host(), host);
    EXPECT_TRUE(manager.imageMap.empty());
    EXPECT_TRUE(manager.soundMap.empty());
    EXPECT_TRUE(manager.fontMap.empty());
    EXPECT_TRUE(manager.loadedGroups.empty());
    EXPECT_TRUE(manager.resGroupMap.empty());
    EXPECT_FALSE(manager.HadError());
    EXPECT_EQ(manager.GetErrorText(), "");

    // The result is false even when the text is stored, so a failing method can return the call's
    // result directly.
    EXPECT_FALSE(manager.SetError("Image not found: IMAGE_X"));
    EXPECT_TRUE(manager.HadError());
    EXPECT_EQ(manager.GetErrorText(), "Image not found: IMAGE_X");
    // Only the first error counts.
    EXPECT_FALSE(manager.SetError("Another"));
    EXPECT_EQ(manager.GetErrorText(), "Image not found: IMAGE_X");
}

TEST(ResourceManager, ReleasesItsRecordsWhenDestroyed) {
    // Static because a member function of a local struct cannot use an automatic variable of the
    // enclosing function.
    static int released = 0;
    struct CountingRes : ResourceManager::BaseRes {
        void DeleteResource() override { ++released; }
    };
    {
        // A null host is enough here, since the records' own DeleteResource only counts.
        ResourceManager manager(nullptr);
        // The maps hold raw pointers and the test frees nothing itself; the manager has to release
        // one record from each map, which makes 3.
        manager.imageMap["A"] = new CountingRes;
        manager.soundMap["B"] = new CountingRes;
        manager.fontMap["C"] = new CountingRes;
    }
    EXPECT_EQ(released, 3);
}

// One group named g around the body, the root around that.
std::string Description(const std::string& body, const std::string& group = "g") {
    return "<?xml version=\"1.0\"?>\n<!-- resources -->\n<ResourceDescription>\n<Group name=\"" +
           group + "\">\n" + body + "\n</Group>\n</ResourceDescription>\n";
}

// Host and manager live for one whole test, so several Read calls add to the same maps and share
// one error state.
class ManagerTest : public ::testing::Test {
protected:
    bool Read(const std::string& body, const std::string& group = "g") {
        return manager.ReadDescriptionString(Description(body, group), "x.xml");
    }
    // Gives null for an unknown id. The cast is unchecked and relies on imageMap holding nothing
    // but ImageRes records; the two lookups below rely on the same for their maps.
    ResourceManager::ImageRes* Image(const std::string& id) {
        auto it = manager.imageMap.find(id);
        return it == manager.imageMap.end() ? nullptr
                                            : static_cast<ResourceManager::ImageRes*>(it->second);
    }
    ResourceManager::SoundRes* Sound(const std::string& id) {
        auto it = manager.soundMap.find(id);
        return it == manager.soundMap.end() ? nullptr
                                            : static_cast<ResourceManager::SoundRes*>(it->second);
    }
    ResourceManager::FontRes* FontRecord(const std::string& id) {
        auto it = manager.fontMap.find(id);
        return it == manager.fontMap.end() ? nullptr
                                           : static_cast<ResourceManager::FontRes*>(it->second);
    }
    std::vector<std::string> GroupIds(const std::string& group) {
        std::vector<std::string> ids;
        // Indexing creates an empty entry for an unknown group, so asking about a group that was
        // never filled gives an empty list. The ids come in the order in which the records were
        // added.
        for (auto* res : manager.resGroupMap[group])
            ids.push_back(res->id);
        return ids;
    }

    // Declared before the manager so that it is destroyed after it: the manager's destructor still
    // calls the host to release what is loaded.
    FakeResourceHost host;
    ResourceManager manager{&host};
};

TEST_F(ManagerTest, ReadsRecordsUnderTheDefaultsIntoTheirGroup) {
    // The quoted "data/" must not close SetDefaults early: its real end tag follows.
    ASSERT_TRUE(
        Read("<SetDefaults idprefix=\"IMAGE_\" path=\"data/\"></SetDefaults>\n"
             "<Image path=\"images/a.png\"/>\n"
             "<Image path=\"!program\" id=\"P\"/>\n"
             "<Image path=\"!made\" id=\"M\" variant=\"v\"/>\n"
             "<SetDefaults path=\"snd\\\" idprefix=\"S_/\"/>\n"
             "<Sound path=\"click.wav\" id=\"c\"/>\n"
             "<Font path=\"f.txt\"/>"))
        << manager.GetErrorText();
    // Without an id attribute the id comes from the file name: images/a.png gives a, and the
    // prefix makes it IMAGE_a. The default path goes in front of the record's path, while
    // xmlAttributes keeps the value as written.
    ASSERT_NE(Image("IMAGE_a"), nullptr);
    EXPECT_EQ(Image("IMAGE_a")->path, "data/images/a.png");
    EXPECT_EQ(Image("IMAGE_a")->resGroup, "g");
    EXPECT_EQ(Image("IMAGE_a")->xmlAttributes.at("path"), "images/a.png");
    ASSERT_NE(Image("IMAGE_P"), nullptr);
    // Paths that begin with an exclamation mark do not get the default path. An id given
    // explicitly still gets the prefix, so P becomes IMAGE_P.
    EXPECT_EQ(Image("IMAGE_P")->path, "!program");
    EXPECT_TRUE(Image("IMAGE_P")->fromProgram);
    EXPECT_EQ(Image("IMAGE_M")->path, "!made");
    // Only the exact word !program marks a record as supplied by the program.
    EXPECT_FALSE(Image("IMAGE_M")->fromProgram);
    EXPECT_EQ(Image("IMAGE_M")->variant, "v");
    ASSERT_NE(Sound("S_c"), nullptr);
    // The second SetDefaults replaces both values for what follows. Its backslash comes out as a
    // slash, and the slash at the end of S_/ is dropped, so the id is S_c.
    EXPECT_EQ(Sound("S_c")->path, "snd/click.wav");
    ASSERT_NE(FontRecord("S_f"), nullptr);
    // One list holds all three kinds in document order, which is also the order in which a group
    // loads.
    EXPECT_EQ(GroupIds("g"),
              (std::vector<std::string>{"IMAGE_a", "IMAGE_P", "IMAGE_M", "S_c", "S_f"}));
    EXPECT_FALSE(manager.HadError());
    // The reader is attached only while a description is being read.
    EXPECT_EQ(manager.xmlReader, nullptr);
}

// An image record's fields as one line.
std::string Describe(const ResourceManager::ImageRes& r) {
    // Flags print as 0 or 1 and the colour as hex without leading zeros. Alpha paths and animation
    // appear only when set, so a record with nothing but defaults gives exactly kPlain.
    std::string out =
        "pal=" + std::to_string(r.palletize) + " a4=" + std::to_string(r.a4r4g4b4) +
        " a8=" + std::to_string(r.a8r8g8b8) + " dd=" + std::to_string(r.ddSurface) +
        " rel=" + std::to_string(r.releasePixels) + " min=" + std::to_string(r.minSubdivide) +
        " noalpha=" + std::to_string(r.noAlpha) + " rows=" + std::to_string(r.rows) +
        " cols=" + std::to_string(r.cols) + " color=" + FormatString("%x", r.alphaColor);
    if (!r.alphaImage.empty())
        out += " alpha=" + r.alphaImage;
    if (!r.alphaGridImage.empty())
        out += " grid=" + r.alphaGridImage;
    const ResourceAnimation& a = r.animation;
    if (a.kind != 0) {
        // A dash stands for a frame delay that was never given, which differs from a delay of 0.
        out += " anim=" + std::to_string(a.kind) +
               " delay=" + (a.frameDelay ? std::to_string(*a.frameDelay) : "-") +
               " begin=" + std::to_string(a.beginDelay) + " end=" + std::to_string(a.endDelay) +
               " cels=" + std::to_string(a.cels) + " per=";
        for (int d : a.perFrameDelays)
            out += std::to_string(d) + ",";
        out += " map=";
        for (int m : a.frameMap)
            out += std::to_string(m) + ",";
    }
    return out;
}

struct ImageCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters and digits.
    const char* name;
    std::string attributes;
    bool uses3D;
    std::string expected;
};

// Lets a failing case show its name instead of a dump of the struct's bytes.
void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageAttributes : public ManagerTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ImageAttributes, SetTheRecordsFields) {
    // Has to be set before the read: nobits3d and nobits2d are settled while the element is
    // parsed, not when the picture loads.
    host.uses3D = GetParam().uses3D;
    ASSERT_TRUE(Read("<Image path=\"a.png\" " + GetParam().attributes + " />"))
        << manager.GetErrorText();
    ASSERT_NE(Image("a"), nullptr);
    EXPECT_EQ(Describe(*Image("a")), GetParam().expected);
}

// The record of an image that has only a path. Cases whose attributes must have no effect expect
// this same line.
const char* const kPlain = "pal=1 a4=0 a8=0 dd=0 rel=0 min=0 noalpha=0 rows=1 cols=1 color=ffffff";

// Flags count by presence, so a8r8g8b8="0" still sets its flag. Numbers out of range saturate:
// rows 99999999999 gives 2147483647, while the equally huge negative cols then falls under the
// minimum of 1. Eleven hex digits of colour give ffffffff. An animation's cels are the larger of
// rows and cols, 5 for a grid of 5 by 2. An empty framemap holds one 0, whereas a missing one
// leaves the list empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageAttributes,
    ::testing::Values(
        ImageCase{"Defaults", "", false, kPlain},
        ImageCase{"PresenceFlags", "nopal a4r4g4b4 a8r8g8b8=\"0\" ddsurface minsubdivide noalpha",
                  false, "pal=0 a4=1 a8=1 dd=1 rel=0 min=1 noalpha=1 rows=1 cols=1 color=ffffff"},
        ImageCase{"NoBits", "nobits", false,
                  "pal=1 a4=0 a8=0 dd=0 rel=1 min=0 noalpha=0 rows=1 cols=1 color=ffffff"},
        ImageCase{"NoBits3DWithout3D", "nobits3d", false, kPlain},
        ImageCase{"NoBits3DWith3D", "nobits3d", true,
                  "pal=1 a4=0 a8=0 dd=0 rel=1 min=0 noalpha=0 rows=1 cols=1 color=ffffff"},
        ImageCase{"NoBits2DWithout3D", "nobits2d", false,
                  "pal=1 a4=0 a8=0 dd=0 rel=1 min=0 noalpha=0 rows=1 cols=1 color=ffffff"},
        ImageCase{"NoBits2DWith3D", "nobits2d", true, kPlain},
        ImageCase{"AlphaPathsAndColor",
                  "alphaimage=\"a_.png\" alphagrid=\"g.png\" alphacolor=\"FF0000\"", false,
                  "pal=1 a4=0 a8=0 dd=0 rel=0 min=0 noalpha=0 rows=1 cols=1 color=ff0000 "
                  "alpha=a_.png grid=g.png"},
        // No rows or columns would leave the picture without cels.
        ImageCase{"ZeroAndNegativeGridSizes", "rows=\"0\" cols=\"-3\"", false, kPlain},
        ImageCase{"HugeNumbersSaturate",
                  "rows=\"99999999999\" cols=\"-99999999999\" alphacolor=\"123456789ab\"", false,
                  "pal=1 a4=0 a8=0 dd=0 rel=0 min=0 noalpha=0 rows=2147483647 cols=1 "
                  "color=ffffffff"},
        ImageCase{"UnreadableColorKeepsTheDefault", "alphacolor=\"zz\"", false, kPlain},
        ImageCase{"LoopIgnoresCase",
                  "anim=\"LOOP\" cols=\"4\" framedelay=\"3\" begindelay=\"10\" enddelay=\"20\" "
                  "perframedelay=\"1,,2\" framemap=\"\"",
                  false,
                  "pal=1 a4=0 a8=0 dd=0 rel=0 min=0 noalpha=0 rows=1 cols=4 color=ffffff anim=3 "
                  "delay=3 begin=10 end=20 cels=4 per=1,0,2, map=0,"},
        ImageCase{"PingPongTakesTheLargerOfRowsAndCols", "anim=\"PingPong\" rows=\"5\" cols=\"2\"",
                  false,
                  "pal=1 a4=0 a8=0 dd=0 rel=0 min=0 noalpha=0 rows=5 cols=2 color=ffffff anim=2 "
                  "delay=- begin=0 end=0 cels=5 per= map="},
        ImageCase{"NoneEndsTheReading", "anim=\"none\" framedelay=\"9\"", false, kPlain}),
    [](const auto& info) { return std::string(info.param.name); });

// Each comma starts another entry, and an entry with no number at its front counts as 0. So " 7 ,
// -8,x9," gives 7, -8, 0 for x9 and 0 for the empty piece after the last comma. Empty text is one
// empty entry, not an empty list.
TEST(ResourceManagerReadIntList, ReadsEveryCommaSeparatedNumber) {
    const struct {
        std::string text;
        std::vector<int> expected;
    } cases[] = {
        {"", {0}},
        {"5", {5}},
        {"1,2,,3", {1, 2, 0, 3}},
        {" 7 , -8,x9,", {7, -8, 0, 0}},
        {"99999999999,-99999999999", {INT_MAX, INT_MIN}},
    };
    for (const auto& c : cases) {
        // Starts with a value in it to show that the list is replaced and not added to.
        std::vector<int> list = {42};
        ResourceManager::ReadIntList(list, c.text);
        EXPECT_EQ(list, c.expected) << c.text;
    }
}

TEST_F(ManagerTest, SoundAndFontAttributes) {
    ASSERT_TRUE(
        Read("<Sound path=\"a.wav\" volume=\"0.5\" pan=\"-300\"/>\n"
             "<Sound path=\"b.wav\" volume=\"loud\" pan=\"left\"/>\n"
             "<Sound path=\"c.wav\" pan=\"99999999999\"/>\n"
             "<Font path=\"!sys:Sans Serif\" id=\"sys\" size=\"12\" bold italic underline "
             "shadow />\n"
             "<Font path=\"strip.txt\" image=\"strip.png\" tags=\"a, b\"/>"))
        << manager.GetErrorText();
    EXPECT_DOUBLE_EQ(Sound("a")->volume, 0.5);
    EXPECT_EQ(Sound("a")->pan, -300);
    // -1 means that no volume was given; text that is not a number leaves it so. An unreadable pan
    // gives 0 instead, which is an ordinary pan value.
    EXPECT_DOUBLE_EQ(Sound("b")->volume, -1.0);
    EXPECT_EQ(Sound("b")->pan, 0);
    EXPECT_EQ(Sound("c")->pan, INT_MAX);
    ResourceManager::FontRes* sys = FontRecord("sys");
    EXPECT_TRUE(sys->sysFont);
    // The !sys: prefix selects a system font and is cut off, leaving the name with its space
    // intact.
    EXPECT_EQ(sys->path, "Sans Serif");
    EXPECT_EQ(sys->size, 12);
    EXPECT_TRUE(sys->bold && sys->italic && sys->underline && sys->shadow);
    ResourceManager::FontRes* strip = FontRecord("strip");
    EXPECT_FALSE(strip->sysFont);
    // The strip image is taken as written, without the default path.
    EXPECT_EQ(strip->imagePath, "strip.png");
    EXPECT_EQ(strip->tags, "a, b");
}

TEST_F(ManagerTest, DuplicateIdsFailUnlessRedefinitionIsAllowed) {
    EXPECT_FALSE(Read("<Image path=\"a.png\"/>\n<Image path=\"other/a.jpg\"/>"));
    EXPECT_EQ(manager.GetErrorText(), "Resource already defined. on Line 6 in File 'x.xml'");
    EXPECT_TRUE(manager.hadAlreadyDefinedError);
    // The refused element changes nothing: the first path stays, and the group lists the record
    // once.
    EXPECT_EQ(Image("a")->path, "a.png");
    EXPECT_EQ(GroupIds("g"), std::vector<std::string>{"a"});
}

TEST_F(ManagerTest, ARedefinitionReplacesTheFirstDefinitionWhole) {
    manager.SetAllowRedefinition(true);
    ASSERT_TRUE(
        Read("<Image path=\"a.png\" nopal ddsurface nobits rows=\"4\" anim=\"loop\" "
             "alphaimage=\"m.png\" variant=\"v\"/>\n<Sound path=\"s.wav\"/>"))
        << manager.GetErrorText();
    ResourceManager::ImageRes* first = Image("a");
    ASSERT_NE(first, nullptr);
    // Put in by hand, so the record counts as loaded without a group load. The raw pointer below
    // is kept only for comparing addresses.
    first->image = host.NewImage();
    ResourceImage* loaded = first->image.get();

    // Flags that are only looked at for being present must not survive from the
    // first element; the record, its place, its group and its picture stay.
    ASSERT_TRUE(Read("<Image path=\"b/a.jpg\" cols=\"2\"/>", "h")) << manager.GetErrorText();
    EXPECT_FALSE(manager.HadError());
    // Pointers to the record taken before the redefinition stay valid, because the same object is
    // refilled.
    EXPECT_EQ(Image("a"), first);
    EXPECT_EQ(first->path, "b/a.jpg");
    EXPECT_EQ(first->xmlAttributes.count("nopal"), 0u);
    EXPECT_EQ(first->xmlAttributes.at("cols"), "2");
    // Everything set by the first element is back at its default, with only cols=2 from the
    // second. A merge of the two would still show pal=0, rel=1, rows=4 and the loop.
    EXPECT_EQ(Describe(*first),
              "pal=1 a4=0 a8=0 dd=0 rel=0 min=0 noalpha=0 rows=1 cols=2 color=ffffff");
    EXPECT_TRUE(first->variant.empty());
    // The second definition came in group h, but a record belongs to the group that first defined
    // it. It therefore loads and is released with g, and h gets no entry for it.
    EXPECT_EQ(first->resGroup, "g");
    EXPECT_EQ(first->image.get(), loaded);
    EXPECT_EQ(GroupIds("g"), (std::vector<std::string>{"a", "s"}));
    EXPECT_TRUE(GroupIds("h").empty());
}

// The text is a whole document, not a body, so a case can break the root or the group itself.
struct DescriptionCase {
    const char* name;
    std::string text;
    std::string error;
};

void PrintTo(const DescriptionCase& c, std::ostream* os) {
    *os << c.name;
}

class DescriptionErrors : public ManagerTest,
                          public ::testing::WithParamInterface<DescriptionCase> {};

TEST_P(DescriptionErrors, AreRecordedWithLineAndFile) {
    // Bypasses the fixture's Read, which would wrap the text in another root and shift the lines.
    EXPECT_FALSE(manager.ReadDescriptionString(GetParam().text, "x.xml"));
    EXPECT_EQ(manager.GetErrorText(), GetParam().error);
    // A failed read has to detach the reader too, otherwise later errors would get a line and file
    // that no longer apply.
    EXPECT_EQ(manager.xmlReader, nullptr);
}

// A std::string, so that the cases can join literals to it with a plus sign.
const std::string kRoot = "<ResourceDescription>";

INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionErrors,
    ::testing::Values(
        DescriptionCase{"NoGroupName", kRoot + "<Group>",
                        "No group name specified. on Line 1 in File 'x.xml'"},
        DescriptionCase{"EmptyGroupName", kRoot + "\n<Group name=\"\"/>",
                        "No group name specified. on Line 2 in File 'x.xml'"},
        DescriptionCase{"OtherRoot", "<Resources/>",
                        "Invalid Section 'Resources' on Line 1 in File 'x.xml'"},
        DescriptionCase{"OtherElementInRoot", kRoot + "<Image path=\"a.png\"/>",
                        "Invalid Section 'Image' on Line 1 in File 'x.xml'"},
        DescriptionCase{"TextInRoot", kRoot + "hello<Group name=\"g\"/>",
                        "Element Not Expected 'hello' on Line 1 in File 'x.xml'"},
        DescriptionCase{"ElementAfterRoot", kRoot + "</ResourceDescription>\n<Extra/>",
                        "Invalid Section 'Extra' on Line 2 in File 'x.xml'"},
        DescriptionCase{"EndInsideRoot", kRoot + "\n",
                        "Unexpected End of File on Line 2 in File 'x.xml'"},
        DescriptionCase{"EndInsideGroup", kRoot + "<Group name=\"g\">",
                        "Unexpected End of File on Line 1 in File 'x.xml'"},
        DescriptionCase{"EndInsideAnElement", kRoot + "<Group name=\"g\"><Image path=\"a",
                        "Unexpected End of File on Line 1 in File 'x.xml'"},
        DescriptionCase{"NoRootAtAll", "<!-- only -->",
                        "Unexpected End of File on Line 1 in File 'x.xml'"},
        DescriptionCase{"ReaderError", kRoot + "<Group name=\"g\"></Other>",
                        "End 'Other' Doesn't Match Start 'Group' on Line 1 in File 'x.xml'"},
        DescriptionCase{"UnknownElementInGroup", Description("<Bad/>"),
                        "Invalid Section 'Bad' on Line 5 in File 'x.xml'"},
        DescriptionCase{"TextInGroup", Description("words"),
                        "Element Not Expected 'words' on Line 6 in File 'x.xml'"},
        DescriptionCase{"ChildInsideAResource",
                        Description("<Image path=\"a.png\"><Sound path=\"b.wav\"/></Image>"),
                        "Unexpected element found. on Line 5 in File 'x.xml'"},
        DescriptionCase{"NoPath", Description("<Image id=\"x\"/>"),
                        "No path specified. on Line 5 in File 'x.xml'"},
        DescriptionCase{"BadAnimation", Description("\n\n<Image path=\"a.png\" anim=\"spin\"/>"),
                        "Invalid animation type. on Line 7 in File 'x.xml'"},
        DescriptionCase{"SysFontWithoutSize", Description("<Font path=\"!sys:Sans\" bold />"),
                        "SysFont needs point size on Line 5 in File 'x.xml'"},
        DescriptionCase{"SysFontOfSizeZero", Description("<Font path=\"!sys:Sans\" size=\"0\"/>"),
                        "SysFont needs point size on Line 5 in File 'x.xml'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, ALaterErrorLeavesTheFirstTextInPlace) {
    EXPECT_FALSE(Read("\n\n<Image path=\"a.png\" anim=\"spin\"/>"));
    const std::string first = manager.GetErrorText();
    EXPECT_EQ(first, "Invalid animation type. on Line 7 in File 'x.xml'");
    // This read fails as well and returns false, but neither its message nor the name y.xml
    // replaces what was recorded from x.xml.
    EXPECT_FALSE(manager.ReadDescriptionString(kRoot + "<Group>", "y.xml"));
    EXPECT_EQ(manager.GetErrorText(), first);
    // Without a reader attached nothing is appended.
    ResourceManager fresh(&host);
    fresh.SetError("plain");
    EXPECT_EQ(fresh.GetErrorText(), "plain");
}

TEST_F(ManagerTest, AMissingDescriptionFileIsAnError) {
    EXPECT_FALSE(manager.ReadDescriptionFile("no/such/description.xml"));
    // No line or file suffix here, as the failure comes before there is anything to read.
    EXPECT_EQ(manager.GetErrorText(), "Failed to open description: no/such/description.xml");
}

TEST_F(ManagerTest, LoadWholeGroupStopsAtTheFirstFailure) {
    ASSERT_TRUE(
        Read("<Image path=\"a.png\"/>\n<Image path=\"missing.png\"/>\n"
             "<Image path=\"c.png\"/>"));
    // Records load in the order of the description: a succeeds, missing.png fails, and c is not
    // tried. What was loaded before the failure stays loaded, but the group is not marked.
    EXPECT_FALSE(manager.LoadWholeGroup("g"));
    EXPECT_EQ(manager.GetErrorText(), "Failed to load image: missing.png");
    EXPECT_NE(Image("a")->image, nullptr);
    EXPECT_EQ(Image("c")->image, nullptr);
    EXPECT_EQ(manager.loadedGroups.count("g"), 0u);
    EXPECT_EQ(host.log, (std::vector<std::string>{"Acquire a.png", "Acquire missing.png"}));
    // The next load starts again from a clean error and skips what is loaded.
    EXPECT_FALSE(manager.LoadWholeGroup("g"));
    EXPECT_EQ(host.log.back(), "Acquire missing.png");
    // Two entries from the first try and one from the second: a.png is not acquired again because
    // its record already has a picture.
    EXPECT_EQ(host.log.size(), 3u);
}

TEST_F(ManagerTest, LoadsAGroupRecordByRecord) {
    ASSERT_TRUE(
        Read("<Image path=\"a.png\" alphacolor=\"FF0000\" cols=\"4\" anim=\"once\" "
             "a8r8g8b8 minsubdivide />\n"
             "<Image path=\"!program\" id=\"p\"/>\n"
             "<Sound path=\"a.wav\" volume=\"0.5\" pan=\"-300\"/>\n"
             "<Sound path=\"b.wav\"/>\n"
             "<Font path=\"!sys:Sans\" size=\"9\" bold shadow />\n"
             "<Font path=\"strip.txt\" image=\"strip.png\" tags=\"a, b\tc\"/>\n"
             "<Font path=\"!ref:strip\" id=\"copy\"/>"));
    // Selects the group and starts at its first record; each LoadNextRecord call then loads one,
    // so a caller can do other work between records.
    manager.BeginGroupLoad("g");
    int loads = 0;
    while (manager.LoadNextRecord())
        ++loads;
    // The loop ends the same way on an error as at the end of the group, so the error state has to
    // be asked afterwards.
    EXPECT_FALSE(manager.HadError()) << manager.GetErrorText();
    // Seven records less the !program one, which is passed over without counting as a load.
    EXPECT_EQ(loads, 6);
    // Not marked: only LoadWholeGroup does that.
    EXPECT_TRUE(manager.loadedGroups.empty());

    // The compose colour is the record's while its picture loads, and back after.
    EXPECT_EQ(host.composeColorSeen, 0xFF0000u);
    EXPECT_EQ(gAlphaComposeColor.load(), 0xFFFFFFu);
    ASSERT_EQ(host.setups.size(), 1u);
    // The bits for a8r8g8b8 and minsubdivide are combined into one value, 9.
    EXPECT_EQ(host.setups[0].flags, 8 | 1);
    EXPECT_EQ(host.setups[0].cols, 4);
    EXPECT_TRUE(host.setups[0].palettize);
    ASSERT_EQ(host.animations.size(), 1u);
    EXPECT_EQ(host.animations[0].kind, 1);
    // The larger of 4 columns and the default 1 row.
    EXPECT_EQ(host.animations[0].cels, 4);

    // Sounds take the lowest free slot, so a.wav gets 0 and b.wav gets 1.
    EXPECT_EQ(Sound("a")->soundId, 0);
    EXPECT_DOUBLE_EQ(host.slots[0].volume, 0.5);
    EXPECT_EQ(host.slots[0].pan, -300);
    // No volume given: the sound keeps the sound manager's.
    EXPECT_EQ(Sound("b")->soundId, 1);
    EXPECT_DOUBLE_EQ(host.slots[1].volume, 1.0);
    EXPECT_EQ(host.slots[1].pan, 0);

    auto* copy = static_cast<FakeResourceFont*>(manager.RequireFont("copy"));
    // A !ref: font is made from another record's loaded font. The record strip stands earlier in
    // the group, so its font exists by the time copy is reached.
    EXPECT_EQ(copy->name, "strip.txt+copy");
    auto* strip = static_cast<FakeResourceFont*>(manager.RequireFont("strip"));
    // The tags split at commas and at white space, with no empty tag between the comma and the
    // space after it.
    EXPECT_EQ(strip->tags, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(strip->layersEnsured);
    EXPECT_NE(FontRecord("strip")->image, nullptr);
    // Looking for an unknown id gives null here, where RequireFont would throw.
    EXPECT_EQ(manager.FindLoadedFont("nothing"), nullptr);
    // Six entries, but not one for each load: the strip font needs two, its image before the font
    // itself, and the font made by reference leaves none.
    EXPECT_EQ(host.log, (std::vector<std::string>{"Acquire a.png", "LoadSound a.wav",
                                                  "LoadSound b.wav", "SysFont Sans 9 10001",
                                                  "LoadImage strip.png", "StripFont strip.txt"}));
}

TEST_F(ManagerTest, LoadFailuresNameWhatFailed) {
    const struct {
        std::string body;
        std::string error;
    } cases[] = {
        {"<Font path=\"!ref:absent\"/>", "Ref font not found: absent"},
        {"<Font path=\"f.txt\" image=\"missing.png\"/>", "Failed to load image: missing.png"},
        {"<Font path=\"missing.txt\"/>", "Failed to load font: missing.txt"},
        {"<Sound path=\"missing.wav\"/>", "Failed to load sound: missing.wav"},
    };
    for (const auto& c : cases) {
        // A new manager for each case, since an error left by one case would hide the message of
        // the next.
        ResourceManager fresh(&host);
        ASSERT_TRUE(fresh.ReadDescriptionString(Description(c.body), "x.xml")) << c.body;
        EXPECT_FALSE(fresh.LoadWholeGroup("g")) << c.body;
        EXPECT_EQ(fresh.GetErrorText(), c.error);
    }

    // Every slot taken.
    for (auto& slot : host.slots)
        slot.loaded = true;
    // The description still reads without error: a slot is needed only at load time, so running
    // out of them shows up in LoadWholeGroup.
    ASSERT_TRUE(Read("<Sound path=\"s.wav\"/>"));
    EXPECT_FALSE(manager.LoadWholeGroup("g"));
    EXPECT_EQ(manager.GetErrorText(), "Out of free sound ids");
}

TEST_F(ManagerTest, RequireThrowsItsOwnTextAndKeepsTheFirstError) {
    ASSERT_TRUE(
        Read("<Image path=\"a.png\"/>\n<Sound path=\"s.wav\"/>\n<Font path=\"f.txt\"/>\n"
             "<Image path=\"!program\" id=\"pi\"/>\n<Sound path=\"!program\" id=\"ps\"/>\n"
             "<Font path=\"!program\" id=\"pf\"/>"));
    // Set first so that an exception text taken from the recorded error would show up as this
    // sentence instead of the missing id.
    manager.SetError("an earlier failure");
    const struct {
        std::function<void()> call;
        std::string text;
    } cases[] = {
        {[&] { manager.RequireImage("absent"); }, "Image resource not found: absent"},
        {[&] { manager.RequireSound("s"); }, "Sound resource not found: s"},
        {[&] { manager.RequireFont("f"); }, "Font resource not found: f"},
        {[&] { manager.RequireImage("pi"); }, "Image resource not found: pi"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached only when the call returned normally; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const ResourceManagerException& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
    EXPECT_EQ(manager.GetErrorText(), "an earlier failure");

    // Now a !program record that nobody has filled gives an empty value: null for images and
    // fonts, -1 for sounds.
    manager.SetAllowMissingProgramResources(true);
    EXPECT_EQ(manager.RequireImage("pi"), nullptr);
    EXPECT_EQ(manager.RequireSound("ps"), -1);
    EXPECT_EQ(manager.RequireFont("pf"), nullptr);
    // The permission covers !program records only; an ordinary font that is not loaded still
    // throws.
    EXPECT_THROW(manager.RequireFont("f"), ResourceManagerException);

    // Succeeds despite the earlier error, because a load begins by clearing it, and the !program
    // records do not make the group fail.
    ASSERT_TRUE(manager.LoadWholeGroup("g"));
    std::unique_ptr<ResourceImage> held = manager.RequireImage("a");
    ASSERT_NE(held, nullptr);
    // One hold belongs to the record and one to the caller. The returned pointer is a hold of its
    // own, so the picture can outlast a release of the group.
    EXPECT_EQ(*host.holds, 2);
    EXPECT_EQ(manager.RequireSound("s"), 0);
    EXPECT_NE(manager.RequireFont("f"), nullptr);
}

TEST_F(ManagerTest, ReleasingAGroupReleasesItsRecordsOnly) {
    // The three kinds have separate maps, so the image, the sound and the font can all have the id
    // a.
    ASSERT_TRUE(Read("<Image path=\"a.png\"/><Sound path=\"a.wav\"/><Font path=\"a.txt\"/>"));
    ASSERT_TRUE(Read("<Image path=\"b.png\"/><Sound path=\"b.wav\"/><Font path=\"b.txt\"/>", "h"));
    ASSERT_TRUE(manager.LoadWholeGroup("g"));
    ASSERT_TRUE(manager.LoadWholeGroup("h"));
    EXPECT_EQ(*host.holds, 2);

    // The result tells whether the group was marked as loaded, not how many records were released:
    // 1 here for three records, and 0 when asked again below.
    EXPECT_EQ(manager.ReleaseGroup("g"), 1);
    EXPECT_EQ(Image("a")->image, nullptr);
    // -1 marks a sound without a slot. The id has to be reset, since the slot may be given to
    // another sound next.
    EXPECT_EQ(Sound("a")->soundId, -1);
    EXPECT_EQ(FontRecord("a")->font, nullptr);
    EXPECT_NE(Image("b")->image, nullptr);
    EXPECT_EQ(host.log.back(), "UnloadSound 0");
    EXPECT_EQ(manager.ReleaseGroup("g"), 0);

    // The empty name releases every record of every kind; h stays marked.
    EXPECT_EQ(manager.ReleaseGroup(""), 0);
    EXPECT_EQ(*host.holds, 0);
    EXPECT_EQ(Sound("b")->soundId, -1);
    EXPECT_EQ(FontRecord("b")->font, nullptr);
    EXPECT_EQ(manager.loadedGroups.count("h"), 1u);
    EXPECT_FALSE(host.slots[1].loaded);

    // Released records load again.
    ASSERT_TRUE(manager.LoadWholeGroup("h"));
    EXPECT_NE(Image("b")->image, nullptr);
}

TEST_F(ManagerTest, TheDestructorReleasesWhatIsLoaded) {
    {
        // The inner scope ends the manager while the fixture's host is still there to be
        // inspected.
        ResourceManager local(&host);
        ASSERT_TRUE(local.ReadDescriptionString(
            Description("<Image path=\"a.png\"/><Sound path=\"a.wav\"/>"), "x.xml"));
        ASSERT_TRUE(local.LoadWholeGroup("g"));
        // One hold for the one image; sounds are tracked by their slots instead.
        EXPECT_EQ(*host.holds, 1);
    }
    EXPECT_EQ(*host.holds, 0);
    EXPECT_EQ(host.log.back(), "UnloadSound 0");
}

#ifndef NDEBUG
// The manager takes no lock; a second thread entering while the first is inside an
// operation is caught in debug builds.
TEST(ResourceManagerDeathTest, ASecondThreadInsideAnOperationStops) {
    // This style runs the test binary anew for the child instead of going on from a bare fork,
    // which is unreliable once threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct EnteringHost : FakeResourceHost {
        std::unique_ptr<ResourceImage> AcquireResourceImage(const std::string& path,
                                                            const std::string& variant,
                                                            bool& created) override {
            // The group load is still waiting inside this call when the second thread enters, and
            // the join holds it there, so the overlap does not depend on timing.
            std::thread([this] { manager->RequireSound("s"); }).join();
            return FakeResourceHost::AcquireResourceImage(path, variant, created);
        }
        // Filled in after construction, because the manager needs the host's address first.
        ResourceManager* manager = nullptr;
    };
    // The body runs in a child process and the message is matched as well. Death alone would prove
    // little: without the check, RequireSound would throw for the unknown id, and an exception
    // leaving a thread also ends the process.
    EXPECT_DEATH(
        {
            EnteringHost host;
            ResourceManager manager(&host);
            host.manager = &manager;
            manager.ReadDescriptionString(Description("<Image path=\"a.png\"/>"), "x.xml");
            manager.LoadWholeGroup("g");
        },
        "two threads");
}
#endif

}  // namespace
}  // namespace Tamo
