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
// digits). So any name and any value bytes round-trip, and no line holds a raw
// space, tab, CR or control byte. Blank lines and lines starting with '#' are
// skipped. Anything else makes the whole file unparsable.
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

struct Key {
    std::string path;  // sub-key path below the application key, '\' between parts
    std::vector<Value> values;

    bool operator==(const Key&) const = default;
};

// Keys in file order. Key paths are unique and value names unique within a key,
// both compared without regard to ASCII case.
struct Tree {
    std::vector<Key> keys;

    bool operator==(const Tree&) const = default;
};

// ASCII case folding, as registry names compare.
bool EqualNoCase(std::string_view a, std::string_view b);

// False (and `tree` empty) when the bytes are not a settings file. A repeated
// section is merged into the first one of that path; a repeated value replaces
// the earlier one.
bool Parse(std::string_view bytes, Tree& tree);
std::string Serialise(const Tree& tree);

Key* FindKey(Tree& tree, std::string_view path);
const Key* FindKey(const Tree& tree, std::string_view path);
Value* FindValue(Key& key, std::string_view name);

// The key of that path, appended when missing.
Key& AddKey(Tree& tree, std::string_view path);
// Sets or replaces a value (the earlier spelling of its name is kept).
void SetValue(Key& key, std::string_view name, uint32_t type, std::string_view data);

}  // namespace Platform::SettingsFormat
