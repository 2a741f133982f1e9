/*
 * Reads the function symbols and loadable segments of a 64-bit ELF file and names the function
 * that holds an rva. Load takes the whole file into memory, checks offsets against its size and
 * leaves the symbols sorted by value, the order Find's binary search relies on. Find returns the
 * stored name, which Demangle can turn into source form.
 */
#include <cxxabi.h>
#include <elf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/crash/Crash.h"

namespace Platform::Crash {

namespace {

template <typename T>
bool ReadAt(const std::string& bytes, size_t offset, T* out) {
    // Subtracting from the size, after the first test, avoids the overflow that offset + sizeof(T)
    // could have with a huge offset from a damaged file.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    std::memcpy(out, bytes.data() + offset, sizeof(T));
    return true;
}

// The function symbols of one symbol-table section and its string table.
void ReadTable(const std::string& bytes, const Elf64_Shdr& table, const Elf64_Shdr& strings,
               std::vector<SymbolFile::Symbol>* out) {
    if (table.sh_entsize != sizeof(Elf64_Sym) || table.sh_offset > bytes.size() ||
        bytes.size() - table.sh_offset < table.sh_size || strings.sh_offset > bytes.size() ||
        bytes.size() - strings.sh_offset < strings.sh_size)
        return;
    const size_t count = table.sh_size / sizeof(Elf64_Sym);
    for (size_t i = 0; i < count; ++i) {
        Elf64_Sym symbol;
        if (!ReadAt(bytes, table.sh_offset + i * sizeof(Elf64_Sym), &symbol))
            return;
        // A zero value marks a symbol without an address here, such as an import. The name test
        // also keeps the room computed below above zero.
        if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0 ||
            symbol.st_name >= strings.sh_size)
            continue;
        const char* name = bytes.data() + strings.sh_offset + symbol.st_name;
        // The name may lack a terminator in a damaged file, so its length is limited to what is
        // left of the string table.
        const size_t room = strings.sh_size - symbol.st_name;
        out->push_back({static_cast<uintptr_t>(symbol.st_value),
                        static_cast<uintptr_t>(symbol.st_size),
                        std::string(name, strnlen(name, room))});
    }
}

}  // namespace

// Replaces what an earlier Load left. The result is false when no function symbol was found, yet
// Segments may be filled even then, as for a stripped file.
bool SymbolFile::Load(const std::string& path) {
    symbols_.clear();
    segments_.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    Elf64_Ehdr header;
    if (!ReadAt(bytes, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return false;
    segments_.clear();
    for (size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr program;
        if (!ReadAt(bytes, header.e_phoff + i * sizeof(Elf64_Phdr), &program))
            break;
        if (program.p_type == PT_LOAD)
            segments_.push_back({static_cast<uintptr_t>(program.p_vaddr),
                                 static_cast<uintptr_t>(program.p_memsz),
                                 static_cast<uintptr_t>(program.p_filesz)});
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i)
        if (!ReadAt(bytes, header.e_shoff + i * sizeof(Elf64_Shdr), &sections[i]))
            return false;
    // The full table when the file keeps it, else the dynamic one.
    for (Elf64_Word wanted : {SHT_SYMTAB, SHT_DYNSYM}) {
        // For a symbol table, sh_link is the index of the section with its names; an index out of
        // range skips the table.
        for (const Elf64_Shdr& section : sections)
            if (section.sh_type == wanted && section.sh_link < sections.size())
                ReadTable(bytes, section, sections[section.sh_link], &symbols_);
        if (!symbols_.empty())
            break;
    }
    std::sort(symbols_.begin(), symbols_.end(),
              [](const Symbol& a, const Symbol& b) { return a.value < b.value; });
    return !symbols_.empty();
}

bool SymbolFile::Empty() const {
    return symbols_.empty();
}

// Takes the last symbol at or below rva and checks its extent. With symbols at 0x1000 (size 0x20)
// and 0x1040 (size 0), rva 0x1010 gives the first with displacement 0x10, 0x1030 gives nothing and
// 0x1050 gives the second with 0x10. A sizeless last symbol has no upper limit.
bool SymbolFile::Find(uintptr_t rva, std::string* name, uintptr_t* displacement) const {
    auto after = std::upper_bound(symbols_.begin(), symbols_.end(), rva,
                                  [](uintptr_t value, const Symbol& s) { return value < s.value; });
    if (after == symbols_.begin())
        return false;
    const Symbol& symbol = *std::prev(after);
    const bool inside = symbol.size ? rva < symbol.value + symbol.size
                                    : (after == symbols_.end() || rva < after->value);
    if (!inside)
        return false;
    *name = symbol.name;
    *displacement = rva - symbol.value;
    return true;
}

// A plain C name such as main fails to demangle and comes back unchanged.
std::string Demangle(const std::string& name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !plain)
        return name;
    std::string result(plain);
    // __cxa_demangle allocates its result with malloc, so it must be released with free once
    // copied.
    std::free(plain);
    return result;
}

}  // namespace Platform::Crash
