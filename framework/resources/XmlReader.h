#pragma once
// Cuts a resource description into elements one call at a time: start elements with
// their attributes, end elements, text, processing instructions and comments. It is
// a small tokenizer, not a validating parser: the open elements are remembered only
// as a "/"-joined section path, a fixed set of named entities is decoded, lines are
// counted for error messages, and a self-closing element comes back as a start
// element followed by a synthetic end element.
//
// Every byte of the source is one character with its own value (0..255), so every
// byte reaches the narrow strings unchanged.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tamo {

struct ArchiveFileHandle;

struct XmlElement {
    enum Kind : int {
        XMLKIND_NONE = 0,
        XMLKIND_START = 1,
        XMLKIND_END = 2,
        XMLKIND_TEXT = 3,
        XMLKIND_INSTRUCTION = 4,
        XMLKIND_COMMENT = 5,
    };
    using AttributeMap = std::map<std::string, std::string>;

    XmlElement();
    ~XmlElement();
    // The order holds positions in this element's own map, so a copy could not keep it.
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

    int kind = XMLKIND_NONE;
    // The reader's section when the element began: for a start element the path of
    // its parent, for an end element the path that still holds the element closed.
    std::string section;
    // Element name, text, or an instruction's target.
    std::string value;
    // The rest of an instruction, or a comment's text.
    std::string instruction;
    AttributeMap attributes;
    // Positions in attributes in the order they were stored; a replaced attribute
    // is listed again.
    std::vector<AttributeMap::iterator> attributeOrder;
};

class XmlReader {
public:
    XmlReader();
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Opens path with OpenArchiveFile (an archive entry or a disk file); the name
    // is the path as given. False when it cannot be opened.
    bool OpenFile(const std::string& path);
    // Reads from a copy of text instead of a file.
    void OpenString(const std::string& text, const std::string& name = std::string());
    // Detaches the source (and closes the file); the position state stays.
    void Close();
    bool IsOpen() const { return sourceAttached; }

    void SetCommentsWanted(bool wanted) { commentsWanted = wanted; }

    // The next element; false at the clean end of input or after an error
    // (HasFailed and GetErrorText tell which).
    bool ReadElement(XmlElement& element);

    int LineNumber() const { return lineNumber; }
    std::string SourceName() const { return fileName; }
    bool HasFailed() const { return failed; }
    const std::string& GetErrorText() const { return errorText; }
    const std::string& CurrentSection() const { return currentSection; }

    // Sets the failed flag and replaces the error text.
    void SetError(const std::string& text);
    // Enters the attribute, replacing an existing value. Unless the name is exactly
    // "/", its position is appended to the order. True when the name was new.
    bool StoreAttribute(XmlElement& element, const std::string& name, const std::string& value);

private:
    enum class Read { Character, End, Unreadable };
    Read NextCharacter(uint16_t& c);
    Read NextSourceCharacter(uint16_t& c);
    void PushBack(const std::string& text);

    std::string fileName;
    std::string errorText;
    bool failed = false;
    int lineNumber = 1;
    bool sourceAttached = false;
    bool commentsWanted = false;
    // The last pushed is read first.
    std::vector<uint16_t> pushBack;
    std::string currentSection;

    ArchiveFileHandle* file = nullptr;
    std::string text;
    std::size_t textPosition = 0;
};

// Replaces "&lt;", "&amp;", "&gt;", "&quot;", "&apos;", "&nbsp;" (a blank) and "&cr;"
// (a line feed); any other "&name;" becomes a lone '&'; a '&' without a later ';'
// stays.
std::string XmlDecodeEntities(const std::string& text);
std::wstring XmlDecodeEntitiesWide(const std::wstring& text);

}  // namespace Tamo
