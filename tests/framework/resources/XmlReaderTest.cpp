/*
 * The table test feeds XML text to a reader, compares each element it returns with a row of
 * expected fields, then makes one more read that must return false. That last read covers both a
 * clean end and a parse error, which the error text and line number tell apart. Attributes and
 * Order flatten an element's containers to strings so that a row can hold them as literals. The
 * separate tests after the table cover the reader's section between reads, repeated attributes,
 * high bytes and disk files.
 */
#include "framework/resources/XmlReader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TempHome.h"

namespace Tamo {
namespace {

// One element as the table writes it: attributes "name=value;..." in map order,
// the order as names joined with ','.
struct Expected {
    // One of the XMLKIND values, written in the table by the one-letter constants below.
    int kind;
    std::string value;
    std::string section;
    std::string attributes;
    // Differs from the attributes in two ways: it keeps the order of the source, and a name can
    // come twice. When a closing slash follows an attribute's value, that attribute is listed
    // again, so <a x=1/> gives x,x.
    std::string order;
    std::string instruction;
};

struct ReaderCase {
    const char* name;
    std::string input;
    // When false, the reader passes over a comment and returns the element after it.
    bool commentsWanted;
    std::vector<Expected> elements;
    // After the last element: the error text ("" for a clean end) and the line.
    std::string error;
    int line;
};

std::string Attributes(const XmlElement& element) {
    std::string out;
    // The separator goes before an entry, and only once something has been written, so none
    // trails. An empty value still leaves its equals sign: y="" gives y=.
    for (const auto& [name, value] : element.attributes)
        out += (out.empty() ? "" : ";") + name + "=" + value;
    return out;
}

std::string Order(const XmlElement& element) {
    std::string out;
    // A position refers to an entry of the attributes, so the name is read from there and the
    // element must still hold that entry.
    for (auto position : element.attributeOrder)
        out += (out.empty() ? "" : ",") + position->first;
    return out;
}

constexpr int S = XmlElement::XMLKIND_START;
constexpr int E = XmlElement::XMLKIND_END;
constexpr int T = XmlElement::XMLKIND_TEXT;
constexpr int I = XmlElement::XMLKIND_INSTRUCTION;
constexpr int C = XmlElement::XMLKIND_COMMENT;

// The local static is built on the first call, so its use does not depend on the order in which
// globals are initialised. Some rows pin down results that are easy to break: an equals sign
// inside quotes is dropped (q="p=r" gives pr), an unknown entity such as &foo; becomes a lone &,
// and &amp;amp; is decoded once, to &amp;. Inputs with a NUL byte pass their length, since a
// string made from the bare literal would end at the NUL.
const std::vector<ReaderCase>& Cases() {
    static const std::vector<ReaderCase> cases = {
        {"SelfClosingWithQuotedAttributes",
         "<Image path=\"a.png\" id=\"X\"/>",
         false,
         {{S, "Image", "", "id=X;path=a.png", "path,id,id", ""}, {E, "Image", "Image", "", "", ""}},
         "",
         1},
        {"UnquotedValueThenSlash",
         "<a x=1/>",
         false,
         {{S, "a", "", "x=1", "x,x", ""}, {E, "a", "a", "", "", ""}},
         "",
         1},
        {"SlashAfterBlankAndAfterName",
         "<a /><b/>",
         false,
         {{S, "a", "", "", "", ""},
          {E, "a", "a", "", "", ""},
          {S, "b", "", "", "", ""},
          {E, "b", "b", "", "", ""}},
         "",
         1},
        // A quoted value that ends in '/' is only a value: the element stays open
        // until its real end tag.
        {"QuotedSlashDoesNotClose",
         "<SetDefaults path=\"images/\"></SetDefaults>",
         false,
         {{S, "SetDefaults", "", "path=images/", "path", ""},
          {E, "SetDefaults", "SetDefaults", "", "", ""}},
         "",
         1},
        {"QuotedSlashThenRealSlash",
         "<a path=\"images/\"/><b x=\"/\"></b><c \"/\"></c>",
         false,
         {{S, "a", "", "path=images/", "path,path", ""},
          {E, "a", "a", "", "", ""},
          {S, "b", "", "x=/", "x", ""},
          {E, "b", "b", "", "", ""},
          {S, "c", "", "/=", "", ""},
          {E, "c", "c", "", "", ""}},
         "",
         1},
        // A bare attribute takes the slash into its name, so the element stays open.
        {"SlashAfterABareAttributeIsPartOfItsName",
         "<a z/></a>",
         false,
         {{S, "a", "", "z/=", "z/", ""}, {E, "a", "a", "", "", ""}},
         "",
         1},
        {"BlanksAroundEqualsEmptyAndBareAttributes",
         "<a x = \"1\" y=\"\" z q=\"p=r\"></a>",
         false,
         {{S, "a", "", "q=pr;x=1;y=;z=", "x,y,z,q", ""}, {E, "a", "a", "", "", ""}},
         "",
         1},
        {"TextRunsOfSpaceBecomeOneBlank",
         "<a>  hello   world  </a>",
         false,
         {{S, "a", "", "", "", ""}, {T, "hello world", "a", "", "", ""}, {E, "a", "a", "", "", ""}},
         "",
         1},
        {"EntitiesInTextAndAttributes",
         "<a v=\"&lt;&amp;amp;&gt;\">&lt;b&gt; &amp;amp; &cr; &foo; &#65; & x</a>",
         false,
         {{S, "a", "", "v=<&amp;>", "v", ""},
          {T, "<b> &amp; \n & & & x", "a", "", "", ""},
          {E, "a", "a", "", "", ""}},
         "",
         1},
        {"InstructionAndNestedSections",
         "<?xml version=\"1.0\"?>\n<R>\n<G><I/></G>\n</R>",
         false,
         {{I, "xml", "", "", "", " version=\"1.0\""},
          {S, "R", "", "", "", ""},
          {S, "G", "R", "", "", ""},
          {S, "I", "R/G", "", "", ""},
          {E, "I", "R/G/I", "", "", ""},
          {E, "G", "R/G", "", "", ""},
          {E, "R", "R", "", "", ""}},
         "",
         4},
        {"CommentsWanted",
         "<!-- note -- here --><a/>",
         true,
         {{C, "!--", "", "", "", "note -- here "},
          {S, "a", "", "", "", ""},
          {E, "a", "a", "", "", ""}},
         "",
         1},
        {"CommentsDropped",
         "<!-- note --><a/>",
         false,
         {{S, "a", "", "", "", ""}, {E, "a", "a", "", "", ""}},
         "",
         1},
        {"CommentWithoutBlankIsAnElement",
         "<!--x--></!--x-->",
         true,
         {{S, "!--x--", "", "", "", ""}, {E, "!--x--", "!--x--", "", "", ""}},
         "",
         1},
        {"QuoteInTextIsKept",
         "<a>say \"a<b\"</a>",
         false,
         {{S, "a", "", "", "", ""}, {T, "say \"a<b\"", "a", "", "", ""}, {E, "a", "a", "", "", ""}},
         "",
         1},
        // A line feed inside an element is counted before the element returns.
        {"LineFeedInsideElement",
         "<a\nx=\"1\"></a>",
         false,
         {{S, "a", "", "x=1", "x", ""}, {E, "a", "a", "", "", ""}},
         "",
         2},
        {"MismatchedEnd",
         "<a></b>",
         false,
         {{S, "a", "", "", "", ""}},
         "End 'b' Doesn't Match Start 'a'",
         1},
        {"EndAtTopLevel", "\n</a>", false, {}, "Unexpected End", 2},
        {"LessThanInsideTag", "<a <b>", false, {}, "Unexpected '<'", 1},
        {"GreaterThanInText", "x>", false, {}, "Unexpected '>'", 1},
        {"GreaterThanAlone", ">", false, {}, "Unexpected '>'", 1},
        {"ControlCharacter", "<a\x01>", false, {}, "Illegal Character", 1},
        {"NulByteBetweenElements",
         std::string("<a/>\0", 5),
         false,
         {{S, "a", "", "", "", ""}, {E, "a", "a", "", "", ""}},
         "Illegal Character",
         1},
        {"NulByteInsideElement", std::string("<a\0>", 4), false, {}, "Unexpected End of File", 1},
        {"EndOfFileInsideElement", "<a x=\"1\n", false, {}, "Unexpected End of File", 2},
        {"EndOfFileInText",
         "<a>text",
         false,
         {{S, "a", "", "", "", ""}},
         "Unexpected End of File",
         1},
        {"EmptyInput", "", false, {}, "", 1},
    };
    return cases;
}

// GoogleTest finds this by the parameter's namespace, so it must stay beside ReaderCase. Without
// it a failure would print the struct as raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class XmlReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(XmlReaderTable, ReadsTheExpectedElements) {
    const ReaderCase& c = GetParam();
    XmlReader reader;
    reader.OpenString(c.input, "case.xml");
    reader.SetCommentsWanted(c.commentsWanted);
    // One element serves all the reads of a case, so fields left over from the read before would
    // show: the end tag after <a x=1/> must come back with no attributes.
    XmlElement element;
    for (std::size_t i = 0; i < c.elements.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        // Stops here on failure, because the comparisons below would otherwise look at an element
        // that was not read.
        ASSERT_TRUE(reader.ReadElement(element)) << reader.GetErrorText();
        const Expected& e = c.elements[i];
        EXPECT_EQ(element.kind, e.kind);
        EXPECT_EQ(element.value, e.value);
        EXPECT_EQ(element.section, e.section);
        EXPECT_EQ(Attributes(element), e.attributes);
        EXPECT_EQ(Order(element), e.order);
        EXPECT_EQ(element.instruction, e.instruction);
    }
    // This read must come before the checks below, as it is the one that meets the end or the
    // error. It also catches elements beyond those the row lists.
    EXPECT_FALSE(reader.ReadElement(element)) << "kind " << element.kind << " " << element.value;
    EXPECT_EQ(reader.HasFailed(), !c.error.empty());
    // The whole text is compared, so neither the source name nor the line number may be part of
    // it.
    EXPECT_EQ(reader.GetErrorText(), c.error);
    EXPECT_EQ(reader.LineNumber(), c.line);
}

// The names become test name suffixes, so a new row needs a unique one made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, XmlReaderTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The section grows when the start is returned and shrinks when the end is returned, although both
// come from a single tag.
TEST(XmlReader, SectionBetweenSelfClosingStartAndEnd) {
    XmlReader reader;
    reader.OpenString("<Image path=\"a.png\" id=\"X\"/>");
    XmlElement element;
    ASSERT_TRUE(reader.ReadElement(element));
    EXPECT_EQ(reader.CurrentSection(), "Image");
    ASSERT_TRUE(reader.ReadElement(element));
    EXPECT_EQ(reader.CurrentSection(), "");
}

TEST(XmlReader, ReplacedAttributeIsListedAgainAndSlashNameIsNotListed) {
    XmlReader reader;
    XmlElement element;
    EXPECT_TRUE(reader.StoreAttribute(element, "a", "1"));
    // False means the name was already there. The value is still replaced, as the a=2 below shows.
    EXPECT_FALSE(reader.StoreAttribute(element, "a", "2"));
    EXPECT_TRUE(reader.StoreAttribute(element, "/", ""));
    EXPECT_EQ(Attributes(element), "/=;a=2");
    // Both entries refer to the same attribute, so code that walks the order meets a twice, with
    // the value 2 each time.
    EXPECT_EQ(Order(element), "a,a");
}

// These bytes are not valid UTF-8, so decoding would change or refuse them. 0xFF also becomes -1
// in a signed char, the usual value of EOF, and must not be taken for the end of the input.
TEST(XmlReader, EveryByteReachesTheStringsUnchanged) {
    XmlReader reader;
    reader.OpenString("<a n=\"\xe9\xff\">\xe0\x80</a>");
    XmlElement element;
    ASSERT_TRUE(reader.ReadElement(element));
    EXPECT_EQ(element.attributes["n"], "\xe9\xff");
    ASSERT_TRUE(reader.ReadElement(element));
    EXPECT_EQ(element.value, "\xe0\x80");
}

TEST(XmlReader, ReadsADiskFileAndClosesIt) {
    TamoTest::TempHome home;
    const std::string path = home.Path("d.xml");
    TamoTest::WriteWholeFile(path, "<a>\r\n<b/></a>");

    XmlReader reader;
    // A failed open leaves the reader usable: the same object opens the real file next.
    EXPECT_FALSE(reader.OpenFile(home.Path("missing.xml")));
    ASSERT_TRUE(reader.OpenFile(path));
    EXPECT_EQ(reader.SourceName(), path);
    XmlElement element;
    int count = 0;
    while (reader.ReadElement(element))
        ++count;
    // Start of a, start and end of b, end of a. The line break between the tags yields no text
    // element.
    EXPECT_EQ(count, 4);
    // The loop also stops on an error, so the count alone does not prove a clean end.
    EXPECT_FALSE(reader.HasFailed()) << reader.GetErrorText();
    // A carriage return with its line feed counts as one line.
    EXPECT_EQ(reader.LineNumber(), 2);
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
}

}  // namespace
}  // namespace Tamo
