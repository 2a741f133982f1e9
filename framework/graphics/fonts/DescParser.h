#pragma once
// A small command language read from text files. The file is cut into commands
// (one per line, or ended by ';'), each command is split into a tree of values -
// plain texts and parenthesised lists - and handed to ExecuteCommand, which a
// derived class supplies. Names defined earlier can be replaced by their values.
// The first command that fails stops the file.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tamo {

class DataElement {
public:
    explicit DataElement(bool list) : isList(list) {}
    virtual ~DataElement() = default;
    // A deep copy.
    virtual std::unique_ptr<DataElement> Clone() const = 0;

    const bool isList;
};

class SingleDataElement : public DataElement {
public:
    SingleDataElement() : DataElement(false) {}
    explicit SingleDataElement(const std::string& text) : DataElement(false), value(text) {}
    SingleDataElement(const SingleDataElement& other) : DataElement(false), value(other.value) {}
    SingleDataElement& operator=(const SingleDataElement& other) {
        value = other.value;
        return *this;
    }
    std::unique_ptr<DataElement> Clone() const override;

    std::string value;
};

class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    // Clones every element of the other list, in order.
    ListDataElement(const ListDataElement& other);
    // Replaces the elements by clones of the other's; assigning a list to itself
    // leaves it as it is.
    ListDataElement& operator=(const ListDataElement& other);
    std::unique_ptr<DataElement> Clone() const override;

    std::size_t Count() const { return elements.size(); }
    DataElement& operator[](std::size_t i) const { return *elements[i]; }
    void Append(std::unique_ptr<DataElement> element) { elements.push_back(std::move(element)); }

    std::vector<std::unique_ptr<DataElement>> elements;
};

class DescParser {
public:
    // Option bits.
    static constexpr int kSemicolonEndsCommand = 1;
    // An unindented line starts a new command. Nothing in the program sets it.
    static constexpr int kUnindentedLineStartsCommand = 2;
    // Lists nest at most this deep: real descriptions nest 2 deep, and a deeper tree
    // only costs stack in every walk over it.
    static constexpr int kMaxListDepth = 32;
    // At most this many values (lists and texts, counted through every level) come
    // out of one resolving of defines; defines built from doubled defines would
    // otherwise grow without bound.
    static constexpr std::size_t kMaxResolvedElements = 65536;

    DescParser();
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    // Stores the message as the error text; always false, so callers can return it.
    virtual bool SetError(const std::string& message);
    // The define stored under the upper-cased name, or null.
    virtual DataElement* FindDefine(const std::string& name);
    // Element 0 is the command word, the rest its parameters; false stops the file.
    virtual bool ExecuteCommand(ListDataElement& command) = 0;
    virtual ~DescParser();

    // Runs the whole file, read through the archive layer in text mode. False when it
    // cannot be opened (nothing reported) or a command failed.
    bool LoadFile(const std::string& path);
    bool ExecuteLine(const std::string& text);
    // Splits text from position on (a local index from 0 when none is given) into
    // values appended to list. insideList: a ')' completes the list being filled,
    // which lies depth levels deep.
    bool TokenizeLine(const std::string& text, ListDataElement& list, bool insideList,
                      std::size_t* position = nullptr, int depth = 0);
    // A number, a sign or a quoted text: not a name.
    static bool IsImmediate(const std::string& text);
    // Strips the quotes; a doubled quote inside stands for one.
    static std::string Unquote(const std::string& text);
    // Copies source into the (empty) destination with names replaced by copies of
    // their defines and quoted texts unquoted.
    bool ResolveDefines(const ListDataElement& source, ListDataElement& destination);
    // "(a, (b, c))" for lists, the text for a single.
    static std::string ValueToText(const DataElement& value);

    bool GetString(const DataElement& value, std::string& out);
    bool GetStringList(const DataElement& value, std::vector<std::string>& out);
    bool GetList(const DataElement& value, ListDataElement& out);
    bool GetIntList(const DataElement& value, std::vector<int>& out);
    bool GetDoubleList(const DataElement& value, std::vector<double>& out);

    // "Unable to Dereference \"name\"".
    static std::string DereferenceMessage(const std::string& name);

    // Bit values above; kSemicolonEndsCommand after construction.
    int optionFlags = kSemicolonEndsCommand;
    // The last message the base SetError stored.
    std::string errorText;
    // While LoadFile runs: the 1-based line of the current command's first character,
    // and the command's text. 0 and empty otherwise.
    int currentLineNumber = 0;
    std::string currentCommandText;
    // Upper-cased name to value; the parser owns the values.
    std::map<std::string, std::unique_ptr<DataElement>> defineMap;

private:
    // level: how deep the destination list lies.
    bool ResolveInto(const ListDataElement& source, ListDataElement& destination,
                     std::size_t& produced, int level);
};

}  // namespace Tamo
