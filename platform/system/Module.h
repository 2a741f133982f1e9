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

private:
    explicit Module(void* handle);
    void* handle_;
};

// "_Name@12" -> "Name"; other names unchanged.
std::string UndecorateSymbol(const std::string& symbol);

// The running program's file (links resolved) and its folder (no trailing '/').
std::string ProgramPath();
std::string ProgramFolder();
// Tests point module loading at another folder.
void SetProgramFolderForTesting(const std::string& folder);

}  // namespace Platform
