#include "platform/system/Module.h"

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>

namespace Platform {

namespace {

std::atomic<int> freeCount{0};
std::atomic<ModuleChangeHook> changeHook{nullptr};

void ModulesChanged() {
    if (ModuleChangeHook hook = changeHook.load())
        hook();
}

std::mutex& FolderMutex() {
    static std::mutex m;
    return m;
}

std::string& FolderOverride() {
    static std::string folder;
    return folder;
}

bool EndsWithNoCase(const std::string& text, const char* suffix) {
    size_t n = std::char_traits<char>::length(suffix);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The library's file in folder: the exact name if it is there, else the first entry
// that matches without regard to case (the names callers use were written for a
// file system that ignores case).
std::string FindInFolder(const std::string& folder, const std::string& file) {
    std::string exact = folder + "/" + file;
    if (IsRegularFile(exact))
        return exact;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, file.c_str()) != 0)
            continue;
        std::string candidate = folder + "/" + entry->d_name;
        if (IsRegularFile(candidate)) {
            found = candidate;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Built-in modules by their library file name, lower case ("ddraw.so").
struct BuiltIns {
    std::mutex mutex;
    std::map<std::string, Module::BuiltInLookup> lookups;
};

BuiltIns& TheBuiltIns() {
    static BuiltIns builtIns;
    return builtIns;
}

// The file name Load looks for: folder dropped, "x.dll" and "x" both "x.so".
std::string LibraryFileName(const std::string& name) {
    size_t cut = name.find_last_of("/\\");
    std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
    if (file.empty() || file == "." || file == "..")
        return {};
    if (EndsWithNoCase(file, ".dll")) {
        file.replace(file.size() - 4, 4, ".so");
    } else if (file.find('.') == std::string::npos) {
        // A bare name means the default extension, as it did for the original loader.
        file += ".so";
    }
    return file;
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void RegisterBuiltInModule(const std::string& name, Module::BuiltInLookup lookup) {
    std::string key = LowerCase(LibraryFileName(name));
    if (key.empty())
        return;
    BuiltIns& builtIns = TheBuiltIns();
    std::lock_guard<std::mutex> lock(builtIns.mutex);
    if (lookup)
        builtIns.lookups[key] = lookup;
    else
        builtIns.lookups.erase(key);
}

void SetModuleChangeHook(ModuleChangeHook hook) {
    changeHook.store(hook);
}

std::string UndecorateSymbol(const std::string& symbol) {
    // stdcall decoration: a leading underscore, the name, '@' and the argument bytes.
    if (symbol.size() < 4 || symbol[0] != '_')
        return symbol;
    size_t at = symbol.rfind('@');
    if (at == std::string::npos || at < 2 || at + 1 == symbol.size())
        return symbol;
    for (size_t i = at + 1; i < symbol.size(); ++i) {
        if (symbol[i] < '0' || symbol[i] > '9')
            return symbol;
    }
    return symbol.substr(1, at - 1);
}

std::string ProgramPath() {
    char resolved[PATH_MAX];
    if (!realpath("/proc/self/exe", resolved))
        return {};
    return resolved;
}

std::string ProgramFolder() {
    {
        std::lock_guard<std::mutex> lock(FolderMutex());
        if (!FolderOverride().empty())
            return FolderOverride();
    }
    std::string path = ProgramPath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void SetProgramFolderForTesting(const std::string& folder) {
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    std::lock_guard<std::mutex> lock(FolderMutex());
    FolderOverride() = trimmed;
}

std::unique_ptr<Module> Module::Load(const std::string& name) {
    // Only the file name counts: whatever folder the caller had in mind, libraries
    // come from the program folder and nowhere else.
    std::string file = LibraryFileName(name);
    if (file.empty())
        return nullptr;
    {
        BuiltIns& builtIns = TheBuiltIns();
        std::lock_guard<std::mutex> lock(builtIns.mutex);
        auto it = builtIns.lookups.find(LowerCase(file));
        if (it != builtIns.lookups.end()) {
            std::unique_ptr<Module> module(new Module(nullptr));
            module->lookup_ = it->second;
            return module;
        }
    }
    std::string folder = ProgramFolder();
    if (folder.empty())
        return nullptr;
    std::string path = FindInFolder(folder == "/" ? std::string() : folder, file);
    if (path.empty() || path[0] != '/')
        return nullptr;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    ModulesChanged();
    return std::unique_ptr<Module>(new Module(handle));
}

Module::Module(void* handle) : handle_(handle) {}

Module::~Module() {
    if (handle_) {
        dlclose(handle_);
        ModulesChanged();
    }
    freeCount.fetch_add(1, std::memory_order_acq_rel);
}

void* Module::Find(const std::string& symbol) const {
    if ((!handle_ && !lookup_) || symbol.empty())
        return nullptr;
    // Built-in and opened modules answer the same way: the name as given, then undecorated.
    auto resolve = [this](const std::string& name) {
        return lookup_ ? lookup_(name) : dlsym(handle_, name.c_str());
    };
    if (void* found = resolve(symbol))
        return found;
    std::string plain = UndecorateSymbol(symbol);
    return plain == symbol ? nullptr : resolve(plain);
}

int Module::FreeCount() {
    return freeCount.load(std::memory_order_acquire);
}

}  // namespace Platform
