/*
 * Keeps a fixed-size table of the loaded objects and finds the object and segment that hold an
 * address, in the live table or in a snapshot of it. RefreshModuleTable rebuilds the table through
 * AddObject; FindEntry and SnapshotModuleTable read it without a lock and accept a copy once the
 * sequence counter was even before it and unchanged after it. A lookup subtracts the load base
 * from the address and hands the resulting rva to LogicalAddressInSegments for the section and
 * offset. Until the first refresh the table is empty and lookups in it fail.
 */
#include <elf.h>
#include <link.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/crash/Crash.h"
#include "platform/system/Module.h"

namespace Platform::Crash {

namespace {

constexpr size_t kMaxPath = kMaxModulePath;

// Written under the mutex by RefreshModuleTable, read without it by the signal
// handler: the sequence counter is odd while an update runs, and a reader that saw
// it change tries again.
struct ModuleTable {
    std::atomic<uint32_t> sequence{0};
    size_t count = 0;
    ModuleEntry entries[kMaxModules] = {};
};
// constinit: filled from static initialisation (the crash handler's install), so a
// dynamic initialiser must never run after that and empty it.
constinit ModuleTable gTable;
// Keeps two refreshes from interleaving. Readers must not take it: a fault can interrupt the very
// thread that holds it, and the handler would then wait forever.
std::mutex gRefreshMutex;

// Copies at most size - 1 characters and then the terminator; a null source gives an empty string.
// The terminator is written in any case, so size must be at least 1, which callers with an outside
// buffer check first.
void CopyPath(char* to, size_t size, const char* from) {
    size_t i = 0;
    for (; from && from[i] && i + 1 < size; ++i)
        to[i] = from[i];
    to[i] = '\0';
}

int AddObject(dl_phdr_info* info, size_t, void*) {
    // A nonzero result ends dl_iterate_phdr, so objects past the kMaxModules limit are left out.
    if (gTable.count >= kMaxModules)
        return 1;
    ModuleEntry& entry = gTable.entries[gTable.count];
    const char* name = info->dlpi_name;
    // The program itself comes first with an empty name.
    if (!name || !*name)
        CopyPath(entry.path, kMaxPath, ProgramPath().c_str());
    else
        CopyPath(entry.path, kMaxPath, name);
    entry.base = info->dlpi_addr;
    entry.segmentCount = 0;
    // Only PT_LOAD headers take a slot, so a slot's index plus 1 is the section number a lookup
    // reports, not the header's place in the file.
    for (int i = 0; i < info->dlpi_phnum && entry.segmentCount < kMaxSegments; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        entry.segments[entry.segmentCount++] = {header.p_vaddr, header.p_memsz, header.p_filesz};
    }
    ++gTable.count;
    return 0;
}

// The extra limits on i and s matter for lock-free readers: during a refresh the counts may not
// match the entries, and the scan must still stay inside the arrays.
const ModuleEntry* EntryHolding(const ModuleEntry* entries, size_t count, uintptr_t address) {
    for (size_t i = 0; i < count && i < kMaxModules; ++i) {
        const ModuleEntry& entry = entries[i];
        // Without this test the unsigned subtraction below would wrap for modules loaded above the
        // address.
        if (address < entry.base)
            continue;
        const uintptr_t rva = address - entry.base;
        for (size_t s = 0; s < entry.segmentCount && s < kMaxSegments; ++s) {
            const auto& segment = entry.segments[s];
            const uintptr_t extent =
                segment.memsz > segment.filesz ? segment.memsz : segment.filesz;
            if (rva >= segment.vaddr && rva <= segment.vaddr + extent)
                return &entry;
        }
    }
    return nullptr;
}

// Copies the entry holding address out of the table; false when none does.
bool FindEntry(uintptr_t address, ModuleEntry* found) {
    // The attempts are bounded because the fault may have interrupted the refresh on this same
    // thread: the counter then stays odd, and an endless retry would hang the handler.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const uint32_t before = gTable.sequence.load(std::memory_order_acquire);
        if (before & 1)
            continue;
        const ModuleEntry* entry = EntryHolding(gTable.entries, gTable.count, address);
        if (entry)
            std::memcpy(found, entry, sizeof *entry);
        // Keeps the reads of the table before the second look at the counter; otherwise a change
        // during the copy could go unnoticed.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (gTable.sequence.load(std::memory_order_relaxed) == before)
            return entry != nullptr;
    }
    return false;
}

bool LogicalAddressOf(const ModuleEntry& entry, uintptr_t address, char* modulePath,
                      size_t pathSize, uint32_t* section, uintptr_t* offset) {
    if (pathSize)
        CopyPath(modulePath, pathSize, entry.path);
    // The entry's nested Segment is a different type from the free Segment that
    // LogicalAddressInSegments takes, hence the copy by field.
    Segment segments[kMaxSegments];
    const size_t count = entry.segmentCount < kMaxSegments ? entry.segmentCount : kMaxSegments;
    for (size_t i = 0; i < count; ++i)
        segments[i] = {entry.segments[i].vaddr, entry.segments[i].memsz, entry.segments[i].filesz};
    return LogicalAddressInSegments(address - entry.base, segments, count, section, offset);
}

}  // namespace

void RefreshModuleTable() {
    std::lock_guard<std::mutex> lock(gRefreshMutex);
    // The counter turns odd before the first change to the table and even again after the last,
    // which is what readers test.
    gTable.sequence.fetch_add(1, std::memory_order_acq_rel);
    std::atomic_thread_fence(std::memory_order_release);
    gTable.count = 0;
    dl_iterate_phdr(AddObject, nullptr);
    gTable.sequence.fetch_add(1, std::memory_order_release);
}

// The first matching segment wins. With segments at 0 (extent 0x1000) and 0x1000 (extent 0x2000),
// rva 0x1234 lies past the first and gives section 2, offset 0x234. The larger of memsz and filesz
// counts, so zero-filled data beyond the file's bytes is covered too.
bool LogicalAddressInSegments(uintptr_t rva, const Segment* segments, size_t count,
                              uint32_t* section, uintptr_t* offset) {
    *section = 0;
    *offset = 0;
    for (size_t i = 0; i < count; ++i) {
        const Segment& segment = segments[i];
        const uintptr_t extent = segment.memsz > segment.filesz ? segment.memsz : segment.filesz;
        if (rva >= segment.vaddr && rva <= segment.vaddr + extent) {
            *section = static_cast<uint32_t>(i + 1);
            *offset = rva - segment.vaddr;
            return true;
        }
    }
    return false;
}

bool GetLogicalAddress(uintptr_t address, char* modulePath, size_t pathSize, uint32_t* section,
                       uintptr_t* offset) {
    *section = 0;
    *offset = 0;
    if (pathSize)
        modulePath[0] = '\0';
    static ModuleEntry entry;  // the handler's stack is small; one fault at a time
    if (!FindEntry(address, &entry))
        return false;
    return LogicalAddressOf(entry, address, modulePath, pathSize, section, offset);
}

void SnapshotModuleTable(ModuleSnapshot* snapshot) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const uint32_t before = gTable.sequence.load(std::memory_order_acquire);
        if (before & 1)
            continue;
        snapshot->count = gTable.count;
        std::memcpy(snapshot->entries, gTable.entries, sizeof snapshot->entries);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (gTable.sequence.load(std::memory_order_relaxed) == before)
            return;
    }
}

bool GetLogicalAddressIn(const ModuleSnapshot& snapshot, uintptr_t address, char* modulePath,
                         size_t pathSize, uint32_t* section, uintptr_t* offset, uintptr_t* base) {
    *section = 0;
    *offset = 0;
    if (pathSize)
        modulePath[0] = '\0';
    const ModuleEntry* entry = EntryHolding(snapshot.entries, snapshot.count, address);
    if (!entry)
        return false;
    // Written only on a hit; after a failed lookup the caller's base keeps its old value.
    if (base)
        *base = entry->base;
    return LogicalAddressOf(*entry, address, modulePath, pathSize, section, offset);
}

bool GetModuleBase(uintptr_t address, uintptr_t* base) {
    static ModuleEntry entry;
    if (!FindEntry(address, &entry))
        return false;
    *base = entry.base;
    return true;
}

}  // namespace Platform::Crash
