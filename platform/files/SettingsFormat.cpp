/*
 * Turns settings text into a tree of keys and values and back, working in memory only. Parse trims
 * and sorts the lines, decodes their escaped parts and stores them through AddKey and SetValue, so
 * repeats merge just as direct edits do; Serialise walks the tree in stored order and escapes the
 * parts again. Lookups ignore ASCII case, and larger lists use NameIndex, which holds hashes and
 * positions but no names. Positions must therefore follow each append and erase, and a returned
 * pointer or reference can dangle once its vector grows or shrinks.
 */
#include "platform/files/SettingsFormat.h"

#include <algorithm>
#include <array>

namespace Platform::SettingsFormat {

namespace {

constexpr std::string_view kHeader = "tamo-settings 1";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kHex[] = "0123456789ABCDEF";

// Bytes that stand for themselves in the file.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x21; c <= 0x7E; ++c)
        plain[c] = c != '%' && c != '=' && c != '[' && c != ']' && c != ':';
    return plain;
}();

bool IsPlain(char c) {
    // Where char is signed, a byte from 0x80 up would be a negative index without the cast.
    return kPlain[static_cast<unsigned char>(c)];
}

// Appends the plain bytes of `in` from `from` on, up to the first byte that is
// not; returns its position (in.size() when there is none).
std::size_t AppendPlainRun(std::string_view in, std::size_t from, std::string& out) {
    std::size_t end = from;
    while (end < in.size() && IsPlain(in[end]))
        ++end;
    if (end > from)
        out.append(in.data() + from, end - from);
    return end;
}

// Alternates between copying a plain run and encoding the one byte that stopped it: "a b" gives
// "a", then "%20", then "b".
void Escape(std::string_view in, std::string& out) {
    for (std::size_t i = AppendPlainRun(in, 0, out); i < in.size();
         i = AppendPlainRun(in, i + 1, out)) {
        auto c = static_cast<unsigned char>(in[i]);
        const char escaped[3] = {'%', kHex[c >> 4], kHex[c & 15]};
        out.append(escaped, 3);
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
// line is skipped rather than read as something else.
bool Unescape(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = AppendPlainRun(in, 0, out); i < in.size();
         i = AppendPlainRun(in, i + 3, out)) {
        // Both digits must lie inside the input: "%4" has size 2 and fails, while "%41" passes and
        // gives 4 * 16 + 1 = 65, 'A'. On failure `out` keeps what was decoded so far, so callers
        // must check the result first.
        if (in[i] != '%' || i + 2 >= in.size())
            return false;
        int hi = HexDigit(in[i + 1]);
        int lo = HexDigit(in[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

bool ParseType(std::string_view text, uint32_t& type) {
    // Ten digits hold the largest uint32_t, 4294967295, and even 9999999999 fits the 64-bit sum,
    // so the range check below sees the true value. Leading zeros count towards the ten.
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

char FoldChar(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Most keys hold a value or two: a scan beats hashing them.
constexpr std::size_t kIndexedFrom = 8;

// Rebuilds from nothing, because an erase moves every later value down one place and the index has
// no way to renumber or remove a single entry.
void BuildIndex(Key& key) {
    key.index.Clear();
    key.index.Reserve(key.values.size());
    for (std::size_t i = 0; i < key.values.size(); ++i)
        key.index.Insert(key.values[i].name, i);
}

std::size_t FindPosition(const Key& key, std::string_view name) {
    // An empty index means the key is small enough to scan, not that it has no values.
    if (key.index.Empty()) {
        for (std::size_t i = 0; i < key.values.size(); ++i) {
            if (EqualNoCase(key.values[i].name, name))
                return i;
        }
        return NameIndex::kNone;
    }
    return key.index.Find(name,
                          [&](std::size_t i) -> std::string_view { return key.values[i].name; });
}

}  // namespace

void NameIndex::Clear() {
    slots_.clear();
    count_ = 0;
}

void NameIndex::Reserve(std::size_t count) {
    // Doubles from 16 until `count` names fill at most half the slots: 8 names fit in 16, 9 need
    // 32. The size stays a power of two, so that `size - 1` works as a mask. The table never
    // shrinks here.
    std::size_t size = 16;
    while (size < count * 2)
        size *= 2;
    if (size <= slots_.size())
        return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    for (const Slot& slot : old) {
        if (slot.position == 0)
            continue;
        // The stored hash is enough to place an entry again, so growing needs no access to the
        // names.
        std::size_t i = slot.hash & (size - 1);
        while (slots_[i].position != 0)
            i = (i + 1) & (size - 1);
        slots_[i] = slot;
    }
}

void NameIndex::Insert(std::string_view name, std::size_t position) {
    // Grows before the table would pass half full, which leaves a free slot to end each probe here
    // and in Find. The first insert makes 16 slots; the ninth asks for room for 18 names and gets
    // 64.
    if ((count_ + 1) * 2 > slots_.size())
        Reserve(count_ + 1 > 8 ? (count_ + 1) * 2 : 8);
    const uint32_t hash = Hash(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].position != 0)
        i = (i + 1) & mask;
    slots_[i] = Slot{hash, uint32_t(position + 1)};
    ++count_;
}

// FNV-1a over the folded bytes, so that names equal but for case meet.
uint32_t NameIndex::Hash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(FoldChar(c))) * 16777619u;
    return hash;
}

std::string FoldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = FoldChar(c);
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Equal sizes also keep b[i] in range in the loop below.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldChar(a[i]) != FoldChar(b[i]))
            return false;
    }
    return true;
}

Key* FindKey(Tree& tree, std::string_view path) {
    std::size_t at =
        tree.index.Find(path, [&](std::size_t i) -> std::string_view { return tree.keys[i].path; });
    return at == NameIndex::kNone ? nullptr : &tree.keys[at];
}

const Key* FindKey(const Tree& tree, std::string_view path) {
    // The cast only shares the lookup; the other overload changes nothing in the tree.
    return FindKey(const_cast<Tree&>(tree), path);
}

Value* FindValue(Key& key, std::string_view name) {
    std::size_t at = FindPosition(key, name);
    return at == NameIndex::kNone ? nullptr : &key.values[at];
}

Key& AddKey(Tree& tree, std::string_view path) {
    if (Key* key = FindKey(tree, path))
        return *key;
    // The size before the append is the position the new key is about to take.
    tree.index.Insert(path, tree.keys.size());
    tree.keys.push_back(Key{std::string(path), {}, {}});
    return tree.keys.back();
}

bool SetValue(Key& key, std::string_view name, uint32_t type, std::string_view data) {
    if (Value* value = FindValue(key, name)) {
        if (value->type == type && value->data == data)
            return false;
        value->type = type;
        value->data = std::string(data);
        return true;
    }
    key.values.push_back(Value{std::string(name), type, std::string(data)});
    // The ninth value builds the index over the whole list; later ones are added singly. Up to
    // eight, the index stays empty and FindPosition scans.
    if (!key.index.Empty())
        key.index.Insert(name, key.values.size() - 1);
    else if (key.values.size() > kIndexedFrom)
        BuildIndex(key);
    return true;
}

bool DeleteValue(Key& key, std::string_view name) {
    std::size_t at = FindPosition(key, name);
    if (at == NameIndex::kNone)
        return false;
    key.values.erase(key.values.begin() + std::ptrdiff_t(at));
    if (key.values.size() > kIndexedFrom)
        BuildIndex(key);
    else
        key.index.Clear();
    return true;
}

bool Parse(std::string_view bytes, Tree& tree, std::vector<std::size_t>* skippedLines) {
    // The tree is emptied before the input is read, so `bytes` must not point into it.
    tree = Tree{};
    if (skippedLines)
        skippedLines->clear();
    // Some editors put a byte-order mark before the first line of a UTF-8 file.
    if (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    // A raw '[' starts a section and appears nowhere else in a file we wrote.
    const auto sections =
        std::min(std::size_t(std::count(bytes.begin(), bytes.end(), '[')), bytes.size() / 3);
    // Only an estimate to save regrowth. The shortest section line, "[]" and its newline, takes
    // three bytes, so a third of the size caps what a file full of '[' can reserve.
    tree.keys.reserve(sections);
    tree.index.Reserve(sections);
    constexpr std::size_t kNoKey = std::size_t(-1);
    bool sawHeader = false;
    std::size_t current = kNoKey;  // values below a section that did not parse are skipped
    std::string name, data;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines and comments are dropped, so the numbers match what an editor
        // shows.
        ++lineNumber;
        // CR LF from an editor, and spaces an editor left at the end: no line we
        // write ends in a raw space, tab or CR.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        if (!sawHeader) {
            if (line != kHeader) {
                tree = Tree{};
                if (skippedLines)
                    skippedLines->clear();
                return false;
            }
            sawHeader = true;
            continue;
        }
        bool ok;
        if (line[0] == '[') {
            ok = line.size() >= 2 && line.back() == ']' &&
                 Unescape(line.substr(1, line.size() - 2), name);
            // Kept as a position, not a pointer, since a later AddKey may move the keys. "[]"
            // gives the empty path, which is the application key.
            current = ok ? std::size_t(&AddKey(tree, name) - tree.keys.data()) : kNoKey;
        } else {
            std::size_t eq = line.find('=');
            std::size_t colon = eq == std::string_view::npos ? eq : line.find(':', eq + 1);
            uint32_t type = 0;
            // The order matters: with no '=' or ':' found, the checks stop before any substr uses
            // those positions. For "a=1:b", `eq` is 1 and `colon` is 3, giving type "1" and data
            // "b". A further raw '=' or ':' in the data makes Unescape fail.
            ok = current != kNoKey && colon != std::string_view::npos &&
                 ParseType(line.substr(eq + 1, colon - eq - 1), type) &&
                 Unescape(line.substr(0, eq), name) && Unescape(line.substr(colon + 1), data);
            if (ok)
                SetValue(tree.keys[current], name, type, data);
        }
        if (!ok && skippedLines)
            skippedLines->push_back(lineNumber);
    }
    // Input with nothing but blank lines and comments, or no bytes at all, also ends here, as
    // success with an empty tree.
    return true;
}

std::string Serialise(const Tree& tree) {
    std::size_t estimate = kHeader.size() + 1;
    for (const Key& key : tree.keys) {
        estimate += key.path.size() + 3;
        // The 13 covers '=', up to ten type digits, ':' and the newline. Escapes add two bytes
        // each and are not counted, so the string may still grow.
        for (const Value& value : key.values)
            estimate += value.name.size() + value.data.size() + 13;
    }
    std::string out;
    out.reserve(estimate);
    out += kHeader;
    out += '\n';
    for (const Key& key : tree.keys) {
        out += '[';
        Escape(key.path, out);
        out += "]\n";
        for (const Value& value : key.values) {
            // A line that starts with '#' is a comment to the reader, so a name
            // that starts with one has it escaped; anywhere else '#' is plain, as
            // files already written have it.
            std::string_view name = value.name;
            if (name.starts_with('#')) {
                // "#a" is written as "%23a", which Unescape turns back into "#a".
                out += "%23";
                name.remove_prefix(1);
            }
            Escape(name, out);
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
