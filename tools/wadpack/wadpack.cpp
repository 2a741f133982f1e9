// wadpack: packs resource archives at build time, and lists or extracts them with
// the game's own reader, so there is one archive parser and it is the one shipped.
//
//   wadpack pack OUT.wad [--root DIR] [--time T] FILE...
//   wadpack list ARCHIVE
//   wadpack extract ARCHIVE DIR
//
// pack: each FILE (a folder stands for every regular file beneath it) is stored
// under its path relative to DIR (default: the current folder) with '\' separators
// and its case kept. T fixes every entry's time (a FILETIME) for reproducible
// output; otherwise each file's modification time is used.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "framework/resources/ArchiveFormat.h"
#include "framework/resources/PakInterface.h"
#include "platform/files/Files.h"

namespace fs = std::filesystem;
namespace Format = Tamo::ArchiveFormat;

namespace {

// Returns 2 so that callers can end with "return Usage();". Status 2 marks a bad command line and
// 1 a run that failed. The text goes to stderr, leaving stdout to the listing.
int Usage() {
    std::fprintf(stderr,
                 "usage: wadpack pack OUT.wad [--root DIR] [--time T] FILE...\n"
                 "       wadpack list ARCHIVE\n"
                 "       wadpack extract ARCHIVE DIR\n");
    return 2;
}

// Replaces the contents of data with the whole file, growing it chunk by chunk, so no size is
// needed beforehand. After a false return, data may hold a partial file and must not be used.
bool ReadDiskFile(const fs::path& path, std::vector<uint8_t>& data) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    data.clear();
    uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    // fread returns 0 both at the end of the file and on an error, so ferror decides which it was.
    // It has to be asked before fclose.
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Why `name` cannot be stored, or empty when it can. A stored name must be found
// again by the game's lookup: one '\' between components, no "..", no drive.
std::string NameProblem(const std::string& name) {
    if (name.empty() || name.size() > Format::kMaxNameLength)
        return "must be 1-255 bytes";
    if (name.front() == '\\')
        return "starts with a separator";
    if (name.find("\\\\") != std::string::npos)
        return "has a doubled separator";
    if (name.find(':') != std::string::npos)
        return "contains ':'";
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return "contains '/' or a zero byte";
    std::size_t begin = 0;
    // The last component has no separator after it, so end is set to the name's length and begin
    // then passes it, ending the loop. For "a\..", "a" is compared at 0 to 1, then ".." at 2 to 4,
    // which is refused. A name like "a..b" passes because whole components are compared.
    while (begin <= name.size()) {
        std::size_t end = name.find('\\', begin);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(begin, end - begin, "..") == 0)
            return "has a \"..\" component";
        begin = end + 1;
    }
    return {};
}

std::string Upper(const std::string& text) {
    std::string out = text;
    // toupper is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast to unsigned char.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Appends to out only on success. A folder that cannot be walked to its end fails as a whole, so
// an archive is not built from part of it.
bool CollectFiles(const fs::path& path, std::vector<fs::path>& out) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        std::vector<fs::path> found;
        for (fs::recursive_directory_iterator it(path, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file(error))
                found.push_back(it->path());
        }
        if (error)
            return false;
        // Directory order depends on the file system. Sorting gives the same entry order for the
        // same tree, which reproducible output needs as much as a fixed time.
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
        return true;
    }
    if (!fs::is_regular_file(path, error))
        return false;
    out.push_back(path);
    return true;
}

int Pack(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    std::string output = argv[2];
    fs::path root = ".";
    bool fixedTime = false;
    uint64_t time = 0;
    std::vector<fs::path> inputs;
    // Options and files may be mixed. FILE arguments are resolved against the current folder, not
    // against DIR, and since root is used only after this loop, a --root placed last still applies
    // to all files. An option with no value after it is taken as a file name.
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (arg == "--time" && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            time = std::strtoull(argv[++i], &end, 10);
            // Three separate failures: errno for a number too large for the type, end == argv[i]
            // for no digits at all, and a character left over, as in "12x".
            if (errno != 0 || end == argv[i] || *end != '\0') {
                std::fprintf(stderr, "wadpack: bad time \"%s\"\n", argv[i]);
                return 2;
            }
            fixedTime = true;
        } else if (!CollectFiles(arg, inputs)) {
            std::fprintf(stderr, "wadpack: cannot read \"%s\"\n", arg.c_str());
            return 1;
        }
    }
    if (!Tamo::IsArchiveFileName(fs::path(output).filename().string())) {
        std::fprintf(stderr, "wadpack: \"%s\" must end in \"wad\"\n", output.c_str());
        return 1;
    }

    std::error_code error;
    // Root and inputs are both made absolute with links and ".." resolved, because
    // lexically_relative compares only the text of the two paths. A linked file is therefore named
    // after its target's location.
    fs::path base = fs::weakly_canonical(fs::absolute(root), error);
    if (error) {
        std::fprintf(stderr, "wadpack: bad root \"%s\"\n", root.c_str());
        return 1;
    }
    std::vector<Format::PackedFile> files;
    std::map<std::string, std::string> keys;
    for (const fs::path& input : inputs) {
        fs::path full = fs::weakly_canonical(fs::absolute(input), error);
        // With base /w/data and input data/ui/a.txt, full is /w/data/ui/a.txt and relative is
        // ui/a.txt, stored as "ui\a.txt". An error gives an empty path, which the next test
        // refuses along with paths that climb out of the root.
        fs::path relative = error ? fs::path() : full.lexically_relative(base);
        std::string generic = relative.generic_string();
        if (generic.empty() || generic.rfind("..", 0) == 0) {
            std::fprintf(stderr, "wadpack: \"%s\" is not inside the root\n", input.c_str());
            return 1;
        }
        // Must come before the separators are replaced: afterwards a single file called "a\b"
        // could not be told from file b in folder a.
        if (generic.find('\\') != std::string::npos) {
            std::fprintf(stderr, "wadpack: \"%s\" has a '\\' in a file name\n", input.c_str());
            return 1;
        }
        Format::PackedFile file;
        file.name = generic;
        std::replace(file.name.begin(), file.name.end(), '/', '\\');
        std::string problem = NameProblem(file.name);
        if (!problem.empty()) {
            std::fprintf(stderr, "wadpack: name \"%s\" %s\n", file.name.c_str(), problem.c_str());
            return 1;
        }
        std::string key = Upper(file.name);
        // The stored name may differ from its lookup form in case only. If normalizing changes
        // anything else, the name is refused here rather than packed under a key that lookups
        // would miss.
        if (Tamo::NormalizeArchivePath(file.name) != key) {
            std::fprintf(stderr, "wadpack: name \"%s\" would not be found again\n",
                         file.name.c_str());
            return 1;
        }
        // Maps each key to the name first stored under it, so the message can show both.
        // "Ui\A.txt" and "ui\a.TXT" collide on "UI\A.TXT". Giving a file twice, or a folder and a
        // file inside it, also ends here.
        auto [at, added] = keys.emplace(key, file.name);
        if (!added) {
            std::fprintf(stderr, "wadpack: \"%s\" and \"%s\" have the same key\n",
                         at->second.c_str(), file.name.c_str());
            return 1;
        }
        if (!ReadDiskFile(full, file.data)) {
            std::fprintf(stderr, "wadpack: cannot read \"%s\"\n", input.c_str());
            return 1;
        }
        if (fixedTime) {
            file.fileTime = time;
        } else {
            struct stat info {};
            if (::stat(full.c_str(), &info) != 0) {
                std::fprintf(stderr, "wadpack: cannot stat \"%s\"\n", input.c_str());
                return 1;
            }
            file.fileTime =
                Platform::Files::UnixTimeToFileTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
        }
        files.push_back(std::move(file));
    }

    std::vector<uint8_t> archive;
    std::string why;
    // The archive is built in memory and written last, so a failure in any earlier step leaves an
    // existing output file untouched.
    if (!Format::BuildArchive(files, archive, &why)) {
        std::fprintf(stderr, "wadpack: %s\n", why.c_str());
        return 1;
    }
    if (!Platform::Files::WriteFileAtomic(output, archive.data(), archive.size())) {
        std::fprintf(stderr, "wadpack: cannot write \"%s\"\n", output.c_str());
        return 1;
    }
    return 0;
}

// The archive added to a fresh interface. AddArchive takes the path in lookup form,
// so it is given absolute, with '\' separators.
bool LoadArchive(Tamo::PakInterface& pak, const std::string& path) {
    std::error_code error;
    // lexically_normal removes "." and ".." by text alone. A failure of absolute is left in error
    // and reported by the test below.
    fs::path full = fs::absolute(path, error).lexically_normal();
    std::string name = full.generic_string();
    if (error || !Tamo::IsArchiveFileName(name)) {
        std::fprintf(stderr, "wadpack: \"%s\" must end in \"wad\"\n", path.c_str());
        return false;
    }
    std::replace(name.begin(), name.end(), '/', '\\');
    if (!pak.AddArchive(name)) {
        std::fprintf(stderr, "wadpack: \"%s\" is not a readable archive\n", path.c_str());
        return false;
    }
    return true;
}

bool ReadEntry(Tamo::PakInterface& pak, const Tamo::ArchiveEntry& entry,
               std::vector<uint8_t>& data) {
    Tamo::ArchiveFileHandle* handle = pak.OpenEntry(entry.name);
    if (!handle)
        return false;
    // The buffer takes its size from the entry, and a read that returns fewer bytes counts as a
    // failure. Empty entries skip Read, since data() may then be null. The handle is closed before
    // the result is judged, so neither outcome leaks it.
    data.assign(entry.size, 0);
    std::size_t n = data.empty() ? 0 : pak.Read(data.data(), 1, data.size(), handle);
    pak.Close(handle);
    return n == data.size();
}

int List(int argc, char** argv) {
    if (argc != 3)
        return Usage();
    Tamo::PakInterface pak;
    if (!LoadArchive(pak, argv[2]))
        return 1;
    for (const Tamo::ArchiveEntry& entry : pak.ListEntries())
        std::printf("%10" PRIu32 " %20" PRIu64 " %s\n", entry.size, entry.fileTime,
                    entry.name.c_str());
    return 0;
}

// The relative disk path for a stored name, or empty when it would leave the
// folder (absolute, "..", "." or empty components, a drive or a zero byte).
fs::path SafeRelativePath(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos || name.find(':') != std::string::npos)
        return {};
    fs::path out;
    std::size_t begin = 0;
    // Running while begin equals the length makes a trailing separator yield an empty last part,
    // so "a\" is refused, as is "\a" for its empty first part. "ui\a.txt" becomes ui/a.txt.
    while (begin <= name.size()) {
        std::size_t end = name.find_first_of("\\/", begin);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(begin, end - begin);
        if (part.empty() || part == "." || part == "..")
            return {};
        // An absolute right-hand side would replace out instead of extending it, but part cannot
        // contain '/', as the name was split on it.
        out /= part;
        begin = end + 1;
    }
    return out;
}

int Extract(int argc, char** argv) {
    if (argc != 4)
        return Usage();
    Tamo::PakInterface pak;
    if (!LoadArchive(pak, argv[2]))
        return 1;
    fs::path folder = argv[3];
    std::vector<Tamo::ArchiveEntry> entries = pak.ListEntries();
    // Every name is checked before anything is written.
    for (const Tamo::ArchiveEntry& entry : entries) {
        if (SafeRelativePath(entry.name).empty()) {
            std::fprintf(stderr, "wadpack: refusing \"%s\": it would land outside \"%s\"\n",
                         entry.name.c_str(), folder.c_str());
            return 1;
        }
    }
    // Existing files are overwritten, and files already extracted stay in place if a later entry
    // fails. Stored times are not applied to the new files.
    for (const Tamo::ArchiveEntry& entry : entries) {
        fs::path target = folder / SafeRelativePath(entry.name);
        std::vector<uint8_t> data;
        if (!ReadEntry(pak, entry, data)) {
            std::fprintf(stderr, "wadpack: cannot read entry \"%s\"\n", entry.name.c_str());
            return 1;
        }
        std::error_code error;
        // The error is not tested here: if the folder is missing, fopen fails and that is reported
        // below.
        fs::create_directories(target.parent_path(), error);
        std::FILE* file = std::fopen(target.c_str(), "wb");
        bool ok =
            file && (data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size());
        // fclose flushes buffered data, so a full disk may show up only here, after fwrite has
        // reported success.
        if (file && std::fclose(file) != 0)
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "wadpack: cannot write \"%s\"\n", target.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

// Commands get the full argv, so their own arguments start at argv[2] and their argc checks count
// the program and command names.
int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    std::string command = argv[1];
    if (command == "pack")
        return Pack(argc, argv);
    if (command == "list")
        return List(argc, argv);
    if (command == "extract")
        return Extract(argc, argv);
    return Usage();
}
