#include "platform/files/SettingsFormat.h"

#include <algorithm>

namespace Platform::SettingsFormat {

namespace {

constexpr std::string_view kHeader = "tamo-settings 1";
constexpr char kHex[] = "0123456789ABCDEF";

bool IsPlain(unsigned char c) {
    return c >= 0x21 && c <= 0x7E && c != '%' && c != '=' && c != '[' && c != ']' && c != ':';
}

void Escape(std::string_view in, std::string& out) {
    for (char ch : in) {
        auto c = static_cast<unsigned char>(ch);
        if (IsPlain(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Strict: a raw byte that Escape would have escaped is an error, so a damaged
// file is noticed rather than half read.
bool Unescape(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        auto c = static_cast<unsigned char>(in[i]);
        if (c == '%') {
            if (i + 2 >= in.size())
                return false;
            int hi = HexDigit(in[i + 1]);
            int lo = HexDigit(in[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (IsPlain(c)) {
            out += static_cast<char>(c);
        } else {
            return false;
        }
    }
    return true;
}

bool ParseType(std::string_view text, uint32_t& type) {
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value > 0xffffffffu)
        return false;
    type = uint32_t(value);
    return true;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

Key* FindKey(Tree& tree, std::string_view path) {
    for (Key& key : tree.keys) {
        if (EqualNoCase(key.path, path))
            return &key;
    }
    return nullptr;
}

const Key* FindKey(const Tree& tree, std::string_view path) {
    return FindKey(const_cast<Tree&>(tree), path);
}

Value* FindValue(Key& key, std::string_view name) {
    for (Value& value : key.values) {
        if (EqualNoCase(value.name, name))
            return &value;
    }
    return nullptr;
}

Key& AddKey(Tree& tree, std::string_view path) {
    if (Key* key = FindKey(tree, path))
        return *key;
    tree.keys.push_back(Key{std::string(path), {}});
    return tree.keys.back();
}

void SetValue(Key& key, std::string_view name, uint32_t type, std::string_view data) {
    if (Value* value = FindValue(key, name)) {
        value->type = type;
        value->data = std::string(data);
        return;
    }
    key.values.push_back(Value{std::string(name), type, std::string(data)});
}

bool Parse(std::string_view bytes, Tree& tree) {
    tree = Tree{};
    if (bytes.empty())
        return true;  // a file just created holds nothing yet
    bool ok = true;
    bool sawHeader = false;
    Key* current = nullptr;
    std::string name, data;
    std::size_t start = 0;
    while (ok && start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        // Tolerate a file saved with CR LF by an editor.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!sawHeader) {
            ok = line == kHeader;
            sawHeader = true;
        } else if (line.empty() || line[0] == '#') {
            continue;
        } else if (line[0] == '[') {
            ok = line.size() >= 2 && line.back() == ']' &&
                 Unescape(line.substr(1, line.size() - 2), name);
            if (ok)
                current = &AddKey(tree, name);
        } else {
            std::size_t eq = line.find('=');
            std::size_t colon = eq == std::string_view::npos ? eq : line.find(':', eq + 1);
            uint32_t type = 0;
            ok = current && colon != std::string_view::npos &&
                 ParseType(line.substr(eq + 1, colon - eq - 1), type) &&
                 Unescape(line.substr(0, eq), name) && Unescape(line.substr(colon + 1), data);
            if (ok)
                SetValue(*current, name, type, data);
        }
    }
    if (!ok) {
        tree = Tree{};
        return false;
    }
    return true;
}

std::string Serialise(const Tree& tree) {
    std::string out;
    out += kHeader;
    out += '\n';
    for (const Key& key : tree.keys) {
        out += '[';
        Escape(key.path, out);
        out += "]\n";
        for (const Value& value : key.values) {
            Escape(value.name, out);
            out += '=';
            out += std::to_string(value.type);
            out += ':';
            Escape(value.data, out);
            out += '\n';
        }
    }
    return out;
}

}  // namespace Platform::SettingsFormat
