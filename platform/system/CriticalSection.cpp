#include "platform/system/CriticalSection.h"

namespace Platform {

// The mutex is usable from construction, so creating and destroying only mark the
// bounds of a lock's life for the callers that keep them.
CriticalSection& CriticalSection::Create(CriticalSection& section) {
    return section;
}

void CriticalSection::Destroy(CriticalSection& section) {
    (void)section;
}

}  // namespace Platform
