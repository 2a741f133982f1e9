#include "framework/graphics/fonts/FontRenderLock.h"

namespace Tamo {

std::recursive_mutex& FontRenderLock() {
    // Made on first use and never destroyed, so text drawn during static
    // destruction still finds it.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

}  // namespace Tamo
