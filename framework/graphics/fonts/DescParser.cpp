/*
 * Cuts a file into commands and helps a derived class read their parameters. LoadFile gathers the
 * characters of one command, ExecuteLine splits them into a value tree and passes it to
 * ExecuteCommand, and only then is the next command read, so defines made by one command are there
 * for the next. Tokens keep their quotes, which is how later steps tell a quoted text from a name
 * in defineMap. The Get methods look names up there and convert the values.
 */
#include "framework/graphics/fonts/DescParser.h"

#include <algorithm>

#include "framework/resources/PakInterface.h"
#include "framework/util/StringHelpers.h"

namespace Tamo {

namespace {

bool IsQuote(char c) {
    return c == '\'' || c == '"';
}

// Values in the tree, lists and texts alike, and how deep its lists nest (0 for a
// text): what a copy of it adds to a resolved command.
struct TreeSize {
    std::size_t elements = 0;
    int depth = 0;
};

// Counts the value itself as one element: (a, (b, c)) gives 5 elements and depth 2, an empty list
// 1 and 1. ResolveInto measures before cloning, so an oversized define is refused before it is
// copied.
TreeSize MeasureTree(const DataElement& value) {
    TreeSize size{1, 0};
    if (!value.isList)
        return size;
    const auto& list = static_cast<const ListDataElement&>(value);
    int deepest = 0;
    for (const auto& element : list.elements) {
        TreeSize inner = MeasureTree(*element);
        size.elements += inner.elements;
        deepest = std::max(deepest, inner.depth);
    }
    size.depth = deepest + 1;
    return size;
}

}  // namespace

std::unique_ptr<DataElement> SingleDataElement::Clone() const {
    return std::make_unique<SingleDataElement>(*this);
}

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true) {
    elements.reserve(other.elements.size());
    for (const auto& element : other.elements)
        elements.push_back(element->Clone());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other) {
    // Clearing first would delete the very elements about to be copied.
    if (&other == this)
        return *this;
    // All elements are deleted before copying starts, so other must not be a list nested inside
    // this one.
    elements.clear();
    for (const auto& element : other.elements)
        elements.push_back(element->Clone());
    return *this;
}

std::unique_ptr<DataElement> ListDataElement::Clone() const {
    return std::make_unique<ListDataElement>(*this);
}

DescParser::DescParser() = default;
DescParser::~DescParser() = default;

bool DescParser::SetError(const std::string& message) {
    errorText = message;
    return false;
}

// Keys in defineMap must be upper-case, or this lookup never finds them. The map keeps ownership:
// the pointer is good only until its entry is replaced or erased.
DataElement* DescParser::FindDefine(const std::string& name) {
    auto it = defineMap.find(ToUpper(name));
    return it == defineMap.end() ? nullptr : it->second.get();
}

std::string DescParser::DereferenceMessage(const std::string& name) {
    return "Unable to Dereference \"" + name + "\"";
}

bool DescParser::LoadFile(const std::string& path) {
    currentLineNumber = 0;
    errorText.clear();
    ArchiveFileHandle* file = OpenArchiveFile(path, "r");
    if (file == nullptr)
        return false;

    int lineFeeds = 0;
    int pushedBack = -1;
    bool failed = false;
    while (!ArchiveFileAtEnd(file)) {
        // These start afresh with each command, so what follows a ';' counts as a line start:
        // leading blanks are dropped and a '#' there opens a comment.
        bool atLineStart = true;
        bool lineIndented = false;
        bool inComment = false;
        bool inSingle = false;
        bool inDouble = false;
        bool escapePending = false;
        auto add = [&](char c) {
            if (currentCommandText.empty())
                currentLineNumber = lineFeeds + 1;
            currentCommandText += c;
        };
        for (;;) {
            int next;
            if (pushedBack >= 0) {
                next = pushedBack;
                pushedBack = -1;
            } else {
                next = ReadArchiveFileChar(file);
            }
            if (next < 0)
                break;
            const char c = static_cast<char>(next);
            if (c == '\r')
                continue;
            if (c == '\n')
                ++lineFeeds;
            if (atLineStart) {
                if (c == ' ' || c == '\t') {
                    lineIndented = true;
                    continue;
                }
                if (c == '\n')
                    continue;
                // The character just read belongs to the next command, so it is held back for the
                // next pass. It is never a line feed, so no line is counted twice.
                if ((optionFlags & kUnindentedLineStartsCommand) != 0 && !lineIndented &&
                    !currentCommandText.empty()) {
                    pushedBack = next;
                    break;
                }
                if (c == '#')
                    inComment = true;
                atLineStart = false;
            }
            // The line feed stays in the command as a separator, so words on neighbouring lines do
            // not run together; a comment's line feed goes with the comment.
            if (c == '\n') {
                atLineStart = true;
                lineIndented = false;
                if (inComment)
                    inComment = false;
                else
                    add('\n');
                continue;
            }
            if (inComment)
                continue;
            // Backslashes are passed on for TokenizeLine to remove. They are tracked here so that
            // an escaped quote does not end the quoted text and let a ';' inside it cut the
            // command.
            if (c == '\\' && (inSingle || inDouble)) {
                if (escapePending) {
                    add('\\');
                    escapePending = false;
                    add('\\');
                } else {
                    escapePending = true;
                }
                continue;
            }
            if ((c == '\'' && !inDouble) || (c == '"' && !inSingle)) {
                if (escapePending) {
                    // An escaped quote neither opens nor closes.
                    add('\\');
                    add(c);
                    escapePending = false;
                } else {
                    if (c == '\'')
                        inSingle = !inSingle;
                    else
                        inDouble = !inDouble;
                    add(c);
                }
                continue;
            }
            if (c == ';' && !inSingle && !inDouble && (optionFlags & kSemicolonEndsCommand) != 0)
                break;
            if (escapePending) {
                add('\\');
                escapePending = false;
            }
            add(c);
        }
        if (!currentCommandText.empty()) {
            if (!ExecuteLine(currentCommandText)) {
                failed = true;
                break;
            }
            currentCommandText.clear();
        }
    }
    // After a failure errorText stays but the line number is gone, so a message naming the line
    // has to be built while the command runs.
    currentCommandText.clear();
    currentLineNumber = 0;
    CloseArchiveFile(file);
    return !failed;
}

bool DescParser::ExecuteLine(const std::string& text) {
    ListDataElement list;
    if (!TokenizeLine(text, list, false))
        return false;
    if (list.Count() == 0)
        return true;
    if (list[0].isList)
        return SetError("Missing Command");
    return ExecuteCommand(list);
}

// Calls itself for each '(' with the same pos, so the inner call stops just past its ')' and the
// outer one goes on from there. Set A ('x, y', 3) gives three values: Set, A and a list of two,
// 'x, y' with its quotes and 3.
bool DescParser::TokenizeLine(const std::string& text, ListDataElement& list, bool insideList,
                              std::size_t* position, int depth) {
    std::size_t localPosition = 0;
    std::size_t& pos = position != nullptr ? *position : localPosition;
    bool inSingle = false;
    bool inDouble = false;
    bool escapePending = false;
    // The text being filled, null between values. The list owns it; each element is allocated on
    // its own, so the pointer survives growth of the list's vector.
    SingleDataElement* token = nullptr;
    auto append = [&](char c) {
        if (token == nullptr) {
            auto element = std::make_unique<SingleDataElement>();
            token = element.get();
            list.Append(std::move(element));
        }
        token->value += c;
    };
    while (pos < text.size()) {
        const char c = text[pos++];
        if (escapePending) {
            escapePending = false;
            append(c);
        } else if (c == '\'') {
            if (!inDouble)
                inSingle = !inSingle;
            append(c);
        } else if (c == '"') {
            if (!inSingle)
                inDouble = !inDouble;
            append(c);
        } else if (c == '\\') {
            escapePending = true;
        } else if (inSingle || inDouble) {
            append(c);
        } else if (c == ')') {
            if (insideList)
                return true;
            return SetError("Unexpected List End");
        } else if (c == '(') {
            // A '(' directly after a text, as in a(b), is refused; a separator must come between.
            // The command itself has depth 0, so 32 nested lists pass and the 33rd fails, which
            // also bounds the recursion.
            if (token != nullptr || depth >= kMaxListDepth)
                return SetError("Unexpected List Start");
            auto inner = std::make_unique<ListDataElement>();
            if (!TokenizeLine(text, *inner, true, &pos, depth + 1))
                return false;
            list.Append(std::move(inner));
        } else if (c == ' ' || c == '\t' || c == '\n' || c == ',') {
            token = nullptr;
        } else {
            append(c);
        }
    }
    if (inSingle)
        return SetError("Unterminated Single Quotes");
    if (inDouble)
        return SetError("Unterminated Double Quotes");
    if (insideList)
        return SetError("Unterminated List");
    return true;
}

// Only the first character decides, so -x and 3d are immediate too and ResolveInto never looks
// them up.
bool DescParser::IsImmediate(const std::string& text) {
    if (text.empty())
        return false;
    const char c = text[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || IsQuote(c);
}

// Drops a quote of the opening kind unless the same quote stands before it: 'it''s' loses its
// outer quotes and the first inner one and becomes it's. Quotes of the other kind stay.
std::string DescParser::Unquote(const std::string& text) {
    if (text.empty() || !IsQuote(text[0]))
        return text;
    const char q = text[0];
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != q || (i > 0 && text[i - 1] == q))
            out += text[i];
    }
    return out;
}

bool DescParser::ResolveDefines(const ListDataElement& source, ListDataElement& destination) {
    std::size_t produced = 0;
    return ResolveInto(source, destination, produced, 0);
}

// All levels share produced, so it counts the whole result, not one list. On failure destination
// keeps what was appended before.
bool DescParser::ResolveInto(const ListDataElement& source, ListDataElement& destination,
                             std::size_t& produced, int level) {
    for (const auto& element : source.elements) {
        if (element->isList) {
            auto inner = std::make_unique<ListDataElement>();
            ++produced;
            if (!ResolveInto(static_cast<const ListDataElement&>(*element), *inner, produced,
                             level + 1))
                return false;
            destination.Append(std::move(inner));
            continue;
        }
        const std::string& text = static_cast<const SingleDataElement&>(*element).value;
        if (text.empty())
            continue;
        if (IsQuote(text[0])) {
            destination.Append(std::make_unique<SingleDataElement>(Unquote(text)));
            ++produced;
        } else if (!IsImmediate(text)) {
            // The define is copied as stored and names inside it are not resolved again, so a
            // define containing its own name cannot loop.
            DataElement* define = FindDefine(text);
            if (define == nullptr)
                return SetError(DereferenceMessage(text));
            // A copy that would make the value too large, or nest deeper than the
            // tokenizer allows, is refused like a name that cannot be had: real
            // descriptions come nowhere near.
            TreeSize size = MeasureTree(*define);
            // level + 1 counts the lists around the copy, destination included: at level 0 a
            // define 31 deep fits and one 32 deep does not.
            if (produced + size.elements > kMaxResolvedElements ||
                level + 1 + size.depth > kMaxListDepth)
                return SetError(DereferenceMessage(text));
            produced += size.elements;
            destination.Append(define->Clone());
        } else {
            destination.Append(std::make_unique<SingleDataElement>(text));
            ++produced;
        }
    }
    return true;
}

std::string DescParser::ValueToText(const DataElement& value) {
    if (!value.isList)
        return static_cast<const SingleDataElement&>(value).value;
    const auto& list = static_cast<const ListDataElement&>(value);
    std::string out = "(";
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (i > 0)
            out += ", ";
        out += ValueToText(list[i]);
    }
    return out + ")";
}

// Unlike in ResolveInto, an unknown name is no error: the text itself, unquoted, is the result. A
// list, given directly or through a define, fails without setting an error text.
bool DescParser::GetString(const DataElement& value, std::string& out) {
    out.clear();
    if (value.isList)
        return false;
    const std::string& text = static_cast<const SingleDataElement&>(value).value;
    if (DataElement* define = FindDefine(text)) {
        if (define->isList)
            return false;
        out = Unquote(static_cast<SingleDataElement*>(define)->value);
        return true;
    }
    out = Unquote(text);
    return true;
}

// A list is resolved into a local copy. A single must name a define holding a list, whose elements
// are read in place, so their texts come out as stored, with no unquoting or lookup.
bool DescParser::GetStringList(const DataElement& value, std::vector<std::string>& out) {
    out.clear();
    ListDataElement resolved;
    const ListDataElement* items = &resolved;
    if (value.isList) {
        if (!ResolveDefines(static_cast<const ListDataElement&>(value), resolved))
            return false;
    } else {
        const std::string& text = static_cast<const SingleDataElement&>(value).value;
        DataElement* define = FindDefine(text);
        if (define == nullptr)
            return SetError(DereferenceMessage(text));
        if (!define->isList)
            return false;
        items = static_cast<const ListDataElement*>(define);
    }
    for (const auto& element : items->elements) {
        if (element->isList) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<const SingleDataElement&>(*element).value);
    }
    return true;
}

// A list is resolved, but a name yields a plain copy of its define. Failed resolving can leave out
// partly filled, and value must not be out itself, which is emptied first.
bool DescParser::GetList(const DataElement& value, ListDataElement& out) {
    if (value.isList) {
        out.elements.clear();
        return ResolveDefines(static_cast<const ListDataElement&>(value), out);
    }
    DataElement* define = FindDefine(static_cast<const SingleDataElement&>(value).value);
    if (define == nullptr || !define->isList)
        return false;
    out = *static_cast<ListDataElement*>(define);
    return true;
}

// When a text does not parse, out keeps the numbers before it: 4, x, 7 leaves just 4. Use out only
// after a true result; GetDoubleList behaves alike.
bool DescParser::GetIntList(const DataElement& value, std::vector<int>& out) {
    out.clear();
    std::vector<std::string> texts;
    if (!GetStringList(value, texts))
        return false;
    for (const std::string& text : texts) {
        int number = 0;
        if (!ParseInt(text, number))
            return false;
        out.push_back(number);
    }
    return true;
}

bool DescParser::GetDoubleList(const DataElement& value, std::vector<double>& out) {
    out.clear();
    std::vector<std::string> texts;
    if (!GetStringList(value, texts))
        return false;
    for (const std::string& text : texts) {
        double number = 0;
        if (!ParseDouble(text, number))
            return false;
        out.push_back(number);
    }
    return true;
}

}  // namespace Tamo
