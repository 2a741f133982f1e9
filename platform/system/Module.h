#pragma once
// Shared libraries loaded at run time, only from the program folder.
#include <memory>
#include <string>

namespace Platform {

class Module {
public:
    // Drops any folder from name, maps "x.dll" to "x.so" and opens
    // <program folder>/x.so by absolute path (the file name matched without regard
    // to case). Null when there is no such library; nothing is reported.
    static std::unique_ptr<Module> Load(const std::string& name);
    ~Module();  // frees the library; counted
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The symbol as given, else undecorated ("_Name@12" -> "Name"). Null if absent.
    void* Find(const std::string& symbol) const;

    // How many modules were freed so far in this process.
    static int FreeCount();

    // A module built into the program: Find asks lookup, nothing is opened.
    using BuiltInLookup = void* (*)(const std::string& symbol);

private:
    explicit Module(void* handle);
    void* handle_;
    BuiltInLookup lookup_ = nullptr;
};

// Makes Load(name) answer with lookup before any file is sought ("x.dll", matched
// without regard to case and to any folder). A null lookup removes the name.
void RegisterBuiltInModule(const std::string& name, Module::BuiltInLookup lookup);

// Run after a library was opened or closed (the crash layer refreshes its table of
// loaded objects there). Null does nothing.
using ModuleChangeHook = void (*)();
void SetModuleChangeHook(ModuleChangeHook hook);

// "_Name@12" -> "Name"; other names unchanged.
std::string UndecorateSymbol(const std::string& symbol);

// The running program's file (links resolved) and its folder (no trailing '/').
std::string ProgramPath();
std::string ProgramFolder();
// Tests point module loading at another folder.
void SetProgramFolderForTesting(const std::string& folder);

}  // namespace Platform
