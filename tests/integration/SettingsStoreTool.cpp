// The settings store of any program from the command line, for the integration
// scripts: they switch a program's "Is3D" on and read what it stored.
//   settings_store KEY set-dword NAME VALUE
//   settings_store KEY set-string NAME TEXT
//   settings_store KEY get NAME        prints the value (a number or a text) or <none>
//   settings_store KEY delete NAME
// NAME may name a sub-key ("Test3D\RuntimeError").
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/SettingsStore.h"

namespace {

void Split(const std::string& key, const std::string& name, std::string& path, std::string& value) {
    path = "SOFTWARE\\" + key;
    value = name;
    const size_t slash = name.rfind('\\');
    if (slash != std::string::npos) {
        path += "\\" + name.substr(0, slash);
        value = name.substr(slash + 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: settings_store KEY set-dword|set-string|get|delete NAME [VALUE]\n");
        return 2;
    }
    const std::string key = argv[1], command = argv[2];
    std::string path, name;
    Split(key, argv[3], path, name);
    Platform::SettingsStore store(key);
    if (command == "set-dword" && argc == 5) {
        const uint32_t value = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
        return store.SetValue(path, name, Platform::kRegDword, &value, 4) ? 0 : 1;
    }
    if (command == "set-string" && argc == 5) {
        const std::string text = argv[4];
        return store.SetValue(path, name, Platform::kRegSz, text.c_str(),
                              static_cast<uint32_t>(text.size() + 1))
                   ? 0
                   : 1;
    }
    if (command == "delete")
        return store.DeleteValue(path, name) ? 0 : 1;
    if (command == "get") {
        char data[4096] = {};
        uint32_t size = sizeof(data) - 1, type = 0;
        if (!store.QueryValue(path, name, data, size, type)) {
            std::printf("<none>\n");
            return 0;
        }
        if (type == Platform::kRegDword) {
            uint32_t value = 0;
            std::memcpy(&value, data, 4);
            std::printf("%u\n", value);
        } else {
            std::printf("%s\n", std::string(data, std::strlen(data)).c_str());
        }
        return 0;
    }
    std::fprintf(stderr, "settings_store: unknown command %s\n", command.c_str());
    return 2;
}
