#pragma once
// The settings file, as bytes and as a tree. The file is text, one item a line:
//
//   tamo-settings 1
//   [<key path>]
//   <value name>=<type>:<data>
//
// The first line is the header. A section line opens a key; its path is relative
// to the application key ("" for the application key itself, "Test3D\Deeper" for
// a sub-key). Each value line belongs to the section above it; <type> is decimal.
// Key paths, value names and data are escaped: bytes 0x21..0x7E stand for
// themselves except '%', '=', '[', ']' and ':'; every other byte is %XX (two hex
// digits), and so is a '#' that starts a value name, which would otherwise make
// the line a comment. So any name and any value bytes round-trip, and no line
// holds a raw space, tab, CR or control byte.
//
// Reading is forgiving, because the file is the user's to edit: a UTF-8 byte-order
// mark before the header, blank lines, lines starting with '#' and trailing
// spaces, tabs or CRs are accepted; any other line that does not parse is skipped
// on its own and the rest of the file still counts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::SettingsFormat {

struct Value {
    std::string name;
    uint32_t type = 0;
    std::string data;

    bool operator==(const Value&) const = default;
};

// Places of names in a list, found without regard to ASCII case: open
// addressing over hashes of the folded names, holding positions only, so that a
// file of 30,000 keys costs no allocation per key.
class NameIndex {
public:
    static constexpr std::size_t kNone = std::size_t(-1);

    void Clear();
    void Reserve(std::size_t count);
    // The position given for a name equal to `name` (see EqualNoCase); nameAt(p)
    // must give the name at position p.
    template <typename NameAt>
    std::size_t Find(std::string_view name, const NameAt& nameAt) const;
    // Adds a name that Find does not know.
    void Insert(std::string_view name, std::size_t position);
    bool Empty() const { return count_ == 0; }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t position = 0;  // + 1; 0 marks an empty slot
    };
    static uint32_t Hash(std::string_view name);

    std::vector<Slot> slots_;  // a power of two in size, at most half full
    std::size_t count_ = 0;
};

// Once a key holds more than a few values, the index finds them by name; change
// values only through SetValue and DeleteValue, which keep it.
struct Key {
    std::string path;  // sub-key path below the application key, '\' between parts
    std::vector<Value> values;
    NameIndex index;

    bool operator==(const Key& other) const { return path == other.path && values == other.values; }
};

// Keys in file order. Key paths are unique and value names unique within a key,
// both compared without regard to ASCII case. The index finds keys by path; add
// keys only through AddKey.
struct Tree {
    std::vector<Key> keys;
    NameIndex index;

    bool operator==(const Tree& other) const { return keys == other.keys; }
};

// ASCII case folding, as registry names compare.
std::string FoldCase(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);

// False (and `tree` empty) only when the bytes are not a settings file at all:
// the first line that is not blank or a comment is not the header. Otherwise
// every line that parses counts, and the 1-based numbers of the lines that do
// not go to `skippedLines` when it is given. A value line below a section line
// that did not parse is skipped too, so that no value lands in another key. A
// repeated section is merged into the first one of that path; a repeated value
// replaces the earlier one.
bool Parse(std::string_view bytes, Tree& tree, std::vector<std::size_t>* skippedLines = nullptr);
std::string Serialise(const Tree& tree);

Key* FindKey(Tree& tree, std::string_view path);
const Key* FindKey(const Tree& tree, std::string_view path);
Value* FindValue(Key& key, std::string_view name);

// The key of that path, appended when missing.
Key& AddKey(Tree& tree, std::string_view path);
// Sets or replaces a value (the earlier spelling of its name is kept). False
// when the value was already stored with that type and data.
bool SetValue(Key& key, std::string_view name, uint32_t type, std::string_view data);
// False when the key holds no such value.
bool DeleteValue(Key& key, std::string_view name);

}  // namespace Platform::SettingsFormat

namespace Platform::SettingsFormat {

template <typename NameAt>
std::size_t NameIndex::Find(std::string_view name, const NameAt& nameAt) const {
    if (count_ == 0)
        return kNone;
    const uint32_t hash = Hash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i].position != 0; i = (i + 1) & mask) {
        const std::size_t position = slots_[i].position - 1;
        if (slots_[i].hash == hash && EqualNoCase(nameAt(position), name))
            return position;
    }
    return kNone;
}

}  // namespace Platform::SettingsFormat
