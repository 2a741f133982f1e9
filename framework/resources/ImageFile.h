#pragma once
// What the image decoders share: the file they read, closed on every path.
#include <memory>
#include <string>

#include "framework/resources/PakInterface.h"

namespace Tamo::ImageLib {

struct ArchiveFileClose {
    void operator()(ArchiveFileHandle* file) const { CloseArchiveFile(file); }
};
using ImageFile = std::unique_ptr<ArchiveFileHandle, ArchiveFileClose>;

inline ImageFile OpenImageFile(const std::string& path) {
    return ImageFile(OpenArchiveFile(path, "rb"));
}

}  // namespace Tamo::ImageLib
