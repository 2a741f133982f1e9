#pragma once
// Every lock of the framework is one of these: re-entrant, entered and left directly,
// bracketed by Create and Destroy.
#include "platform/system/CriticalSection.h"

namespace Tamo {

using CriticalSection = Platform::CriticalSection;
using CriticalSectionGuard = Platform::CriticalSectionGuard;

}  // namespace Tamo
