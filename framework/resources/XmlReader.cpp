/*
 * Pulls one element at a time (start, end, text, instruction or comment) out of an archive file or
 * a string in memory. A source is opened first, then ReadElement is called until it returns false,
 * which means the end of the input or a recorded error. Characters come through NextCharacter,
 * which serves pushed-back ones before the source and counts lines. The path of open elements in
 * currentSection lasts between calls, and end tags are checked against it. Entities are decoded
 * after markup has been recognised, so an encoded '<' cannot open a tag.
 */
#include "framework/resources/XmlReader.h"

#include "framework/resources/PakInterface.h"
#include "framework/util/StringHelpers.h"

namespace Tamo {

namespace {

// Looks at the low byte alone, so 0x0120 would count as a space here but not in IsWideSpace. For
// characters from a source, which are 1 to 255, the two agree.
bool IsSpaceByte(uint16_t c) {
    const unsigned low = c & 0xFF;
    return (low >= 9 && low <= 13) || low == 32;
}

bool IsWideSpace(uint16_t c) {
    return (c >= 9 && c <= 13) || c == 32;
}

// The character an entity name stands for, or '&' for a name we do not know.
template <typename Char>
Char EntityCharacter(const std::basic_string<Char>& name) {
    static const struct {
        const char* name;
        char value;
    } kEntities[] = {{"lt", '<'},    {"amp", '&'},  {"gt", '>'}, {"quot", '"'},
                     {"apos", '\''}, {"nbsp", ' '}, {"cr", '\n'}};
    for (const auto& entity : kEntities) {
        const std::string known = entity.name;
        // The sizes must match first: this form of std::equal takes its length from name and would
        // run past a shorter known.
        if (name.size() == known.size() &&
            std::equal(name.begin(), name.end(), known.begin(),
                       [](Char a, char b) { return a == static_cast<Char>(b); }))
            return static_cast<Char>(entity.value);
    }
    return static_cast<Char>('&');
}

// Makes one pass and does not scan its output again, so "&amp;lt;" becomes "&lt;" and not "<". An
// '&' with no ';' after it is copied as it stands; an unknown name is replaced whole, so "a&foo;b"
// becomes "a&b".
template <typename Char>
std::basic_string<Char> DecodeEntities(const std::basic_string<Char>& text) {
    std::basic_string<Char> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == static_cast<Char>('&')) {
            const std::size_t end = text.find(static_cast<Char>(';'), i + 1);
            if (end != std::basic_string<Char>::npos) {
                out.push_back(EntityCharacter(text.substr(i + 1, end - i - 1)));
                i = end + 1;
                continue;
            }
        }
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

bool EndsWith(const std::string& text, const char* tail) {
    const std::string t = tail;
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

std::string XmlDecodeEntities(const std::string& text) {
    return DecodeEntities(text);
}

std::wstring XmlDecodeEntitiesWide(const std::wstring& text) {
    return DecodeEntities(text);
}

XmlElement::XmlElement() = default;
XmlElement::~XmlElement() = default;

XmlReader::XmlReader() = default;

XmlReader::~XmlReader() {
    Close();
}

// The old source is closed before the new one is tried, so after a failure nothing is attached,
// while fileName still names the earlier source.
bool XmlReader::OpenFile(const std::string& path) {
    Close();
    file = OpenArchiveFile(path, "r");
    if (file == nullptr)
        return false;
    fileName = path;
    sourceAttached = true;
    return true;
}

// Keeps its own copy of source. Close has left file null, which is what makes NextSourceCharacter
// read from text.
void XmlReader::OpenString(const std::string& source, const std::string& name) {
    Close();
    text = source;
    textPosition = 0;
    fileName = name;
    sourceAttached = true;
}

void XmlReader::Close() {
    if (file != nullptr)
        CloseArchiveFile(file);
    file = nullptr;
    text.clear();
    textPosition = 0;
    sourceAttached = false;
}

// A later message replaces an earlier one.
void XmlReader::SetError(const std::string& errorMessage) {
    failed = true;
    errorText = errorMessage;
}

// Returns false when the name was already present; the later value wins and the name is listed in
// attributeOrder once more. An attribute named "/" goes into the map but not into the order.
bool XmlReader::StoreAttribute(XmlElement& element, const std::string& name,
                               const std::string& value) {
    auto [position, isNew] = element.attributes.insert_or_assign(name, value);
    if (name != "/")
        element.attributeOrder.push_back(position);
    return isNew;
}

XmlReader::Read XmlReader::NextSourceCharacter(uint16_t& c) {
    if (file != nullptr) {
        const int byte = ReadArchiveFileChar(file);
        if (byte < 0)
            return ArchiveFileAtEnd(file) ? Read::End : Read::Unreadable;
        c = static_cast<uint16_t>(byte);
    } else {
        if (textPosition >= text.size())
            return Read::End;
        // Going through unsigned char keeps bytes from 0x80 up in the range 128 to 255; a signed
        // char would widen to a large 16-bit value.
        c = static_cast<unsigned char>(text[textPosition++]);
    }
    // A NUL byte cannot be told from a broken read.
    return c == 0 ? Read::Unreadable : Read::Character;
}

XmlReader::Read XmlReader::NextCharacter(uint16_t& c) {
    Read result = Read::Character;
    if (!pushBack.empty()) {
        c = pushBack.back();
        pushBack.pop_back();
    } else if (sourceAttached) {
        result = NextSourceCharacter(c);
    } else {
        result = Read::End;
    }
    if (result == Read::Character && c == '\n')
        ++lineNumber;
    return result;
}

// pushBack is a stack read from its end, so the characters go on in reverse and come off in
// reading order, ahead of the rest of the source.
void XmlReader::PushBack(const std::string& characters) {
    for (auto it = characters.rbegin(); it != characters.rend(); ++it)
        pushBack.push_back(static_cast<unsigned char>(*it));
}

bool XmlReader::ReadElement(XmlElement& element) {
    for (;;) {
        element.kind = XmlElement::XMLKIND_NONE;
        // Taken before this element changes the path: a "Group" start inside "ResourceDescription"
        // carries "ResourceDescription", and its end carries "ResourceDescription/Group".
        element.section = currentSection;
        element.value.clear();
        element.instruction.clear();
        element.attributes.clear();
        element.attributeOrder.clear();

        bool hasSpace = false;
        bool inQuote = false;
        // Tells a finished empty value from one not begun: in b="" c="1" the pending value is
        // empty, yet c must start a new attribute.
        bool quoteClosed = false;
        bool inAttribute = false;
        bool inAttributeValue = false;
        // Whether the last character stored was a '/' read outside quotes: only such
        // a slash closes an element, so a quoted value such as "images/" does not.
        bool slashLast = false;
        std::wstring pendingName;
        std::wstring pendingValue;
        std::string lastStoredName;
        bool haveLastStored = false;

        // Does not clear the pending strings; a caller that goes on to another attribute has to.
        auto storePending = [&] {
            StoreAttribute(element, ToNarrow(XmlDecodeEntitiesWide(pendingName)),
                           ToNarrow(XmlDecodeEntitiesWide(pendingValue)));
        };

        bool complete = false;
        while (!complete) {
            uint16_t c = 0;
            const Read read = NextCharacter(c);
            if (read != Read::Character) {
                if (read == Read::Unreadable)
                    SetError("Illegal Character");
                // Whitespace alone leaves the kind at NONE, so input may end after trailing blanks
                // without an error; ending inside an element or text is one.
                if (element.kind != XmlElement::XMLKIND_NONE)
                    SetError("Unexpected End of File");
                return false;
            }
            const char narrow = static_cast<char>(c & 0xFF);

            if (element.kind == XmlElement::XMLKIND_COMMENT) {
                element.instruction.push_back(narrow);
                // For "<!-- hi -->" the instruction has grown to "hi -->" here and is cut to "hi
                // ".
                if (c == '>' && EndsWith(element.instruction, "-->")) {
                    element.instruction.resize(element.instruction.size() - 3);
                    complete = true;
                }
                continue;
            }
            if (element.kind == XmlElement::XMLKIND_INSTRUCTION) {
                // The name goes to value up to the first whitespace; that whitespace and all after
                // it go to instruction. Thus <?xml version="1.0"?> gives "xml" and "
                // version="1.0"", quotes included, because this branch comes before quote
                // handling.
                std::string& target = (!element.instruction.empty() || IsWideSpace(c))
                                          ? element.instruction
                                          : element.value;
                target.push_back(narrow);
                if (c == '>' && EndsWith(target, "?>")) {
                    target.resize(target.size() - 2);
                    complete = true;
                }
                continue;
            }

            bool ordinary = false;
            if (c == '"') {
                inQuote = !inQuote;
                if (!inQuote)
                    quoteClosed = true;
                // Quotes in text are kept as characters, in tags they are dropped. In both, what
                // stands between them is ordinary, so a "<b>" c is a single text.
                if (element.kind == XmlElement::XMLKIND_NONE ||
                    element.kind == XmlElement::XMLKIND_TEXT)
                    ordinary = true;
                else
                    continue;
            } else if (inQuote) {
                ordinary = true;
            }

            if (!ordinary) {
                if (c == '<') {
                    if (element.kind == XmlElement::XMLKIND_TEXT) {
                        // The '<' belongs to the next element, so the next call must see it again.
                        pushBack.push_back(c);
                        complete = true;
                        continue;
                    }
                    if (element.kind == XmlElement::XMLKIND_NONE) {
                        element.kind = XmlElement::XMLKIND_START;
                        continue;
                    }
                    SetError("Unexpected '<'");
                    return false;
                }
                if (c == '>') {
                    if (element.kind == XmlElement::XMLKIND_START) {
                        bool selfClosing = false;
                        if (pendingName == L"/") {
                            // "<a />": the bare slash is no attribute.
                            selfClosing = slashLast;
                            if (!selfClosing)
                                storePending();
                        } else {
                            if (!pendingName.empty() || !pendingValue.empty()) {
                                storePending();
                                lastStoredName = ToNarrow(XmlDecodeEntitiesWide(pendingName));
                                haveLastStored = true;
                            }
                            if (haveLastStored) {
                                std::string& stored = element.attributes[lastStoredName];
                                // In <a b="c"/> the slash follows the closing quote without a gap
                                // and was gathered into the value as "c/"; it is taken off again
                                // here.
                                if (slashLast && !stored.empty() && stored.back() == '/') {
                                    const std::string trimmed =
                                        XmlDecodeEntities(stored.substr(0, stored.size() - 1));
                                    StoreAttribute(element, lastStoredName, trimmed);
                                    selfClosing = true;
                                }
                            } else if (slashLast && !element.value.empty() &&
                                       element.value.back() == '/') {
                                // With no attributes, as in <a/>, the slash was gathered into the
                                // name.
                                element.value.pop_back();
                                selfClosing = true;
                            }
                        }
                        pendingName.clear();
                        pendingValue.clear();
                        // The made-up end tag is read by the next call, so callers get a start and
                        // an end for <a/> just as for <a></a>, and the path is shortened by the
                        // same code.
                        if (selfClosing)
                            PushBack("</" + element.value + ">");
                        currentSection = currentSection.empty()
                                             ? element.value
                                             : currentSection + "/" + element.value;
                        complete = true;
                        continue;
                    }
                    if (element.kind == XmlElement::XMLKIND_END) {
                        const std::size_t slash = currentSection.rfind('/');
                        if (slash == std::string::npos && currentSection.empty()) {
                            SetError("Unexpected End");
                            return false;
                        }
                        // With the path "ResourceDescription/Group" the name must be "Group"; the
                        // erase below then leaves "ResourceDescription". A path without a slash is
                        // emptied.
                        const std::string last = slash == std::string::npos
                                                     ? currentSection
                                                     : currentSection.substr(slash + 1);
                        if (last != element.value) {
                            SetError("End '" + element.value + "' Doesn't Match Start '" + last +
                                     "'");
                            return false;
                        }
                        currentSection.erase(slash == std::string::npos ? 0 : slash);
                        complete = true;
                        continue;
                    }
                    SetError("Unexpected '>'");
                    return false;
                }
                if (c == '/' && element.kind == XmlElement::XMLKIND_START &&
                    element.value.empty()) {
                    element.kind = XmlElement::XMLKIND_END;
                    continue;
                }
                if (c == '?' && element.kind == XmlElement::XMLKIND_START &&
                    element.value.empty()) {
                    element.kind = XmlElement::XMLKIND_INSTRUCTION;
                    continue;
                }
                if (IsSpaceByte(c)) {
                    // Blanks before the first character are dropped. Later ones are only
                    // remembered, and count when another character follows, so trailing blanks
                    // vanish too.
                    if (!element.value.empty())
                        hasSpace = true;
                    // Whitespace right after "!--" turns the start into a comment; from then on
                    // the characters are taken raw up to "-->".
                    if (element.kind == XmlElement::XMLKIND_START && element.value == "!--")
                        element.kind = XmlElement::XMLKIND_COMMENT;
                    continue;
                }
                if (c <= 32) {
                    SetError("Illegal Character");
                    return false;
                }
            }

            // An ordinary character.
            if (element.kind == XmlElement::XMLKIND_NONE)
                element.kind = XmlElement::XMLKIND_TEXT;
            if (element.kind == XmlElement::XMLKIND_END ||
                element.kind == XmlElement::XMLKIND_TEXT) {
                // A run of blanks becomes one space: "a", a line break and "b" give "a b".
                if (hasSpace) {
                    element.value.push_back(' ');
                    hasSpace = false;
                }
                element.value.push_back(narrow);
                continue;
            }
            // A start element: its name, then attributes.
            if (hasSpace) {
                // The first gap ends the element name. A later one ends an attribute if the next
                // character is not '=' or if its value is complete, so b = "c" stays one
                // attribute.
                if (!inAttribute) {
                    inAttribute = true;
                    inAttributeValue = false;
                } else if ((!inAttributeValue && c != '=') ||
                           (inAttributeValue && (!pendingValue.empty() || quoteClosed))) {
                    storePending();
                    pendingName.clear();
                    pendingValue.clear();
                    inAttributeValue = false;
                }
                hasSpace = false;
            }
            if (!inAttribute) {
                element.value.push_back(narrow);
            } else if (c == '=') {
                inAttributeValue = true;
                // Forgets the previous attribute's quotes; otherwise, in b="2" c= "1", the gap
                // after the second '=' would store c with an empty value.
                quoteClosed = false;
                continue;
            } else if (inAttributeValue) {
                pendingValue.push_back(static_cast<wchar_t>(c));
            } else {
                pendingName.push_back(static_cast<wchar_t>(c));
            }
            // Reached for stored characters alone, so quotes and blanks leave it unchanged and "<a
            // / >" still closes itself.
            slashLast = c == '/' && !inQuote;
        }

        if (!pendingName.empty() || !pendingValue.empty())
            storePending();
        // Done after the path was updated and end names compared, so both work on names as written
        // in the source.
        element.value = XmlDecodeEntities(element.value);
        // An unwanted comment starts the outer loop afresh, and the caller gets the element after
        // it.
        if (element.kind == XmlElement::XMLKIND_COMMENT && !commentsWanted)
            continue;
        return true;
    }
}

}  // namespace Tamo
