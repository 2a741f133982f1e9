#pragma once
// Memory given its pages ahead of the first write.
#include <cstddef>

namespace Platform {

// Has the system back the whole pages of [start, start + bytes) with memory on a
// thread of its own, as a first write to each would, without changing what they
// hold: a large buffer about to be written whole (the screen's, the presenter's
// image) then costs its writer no page faults. Nothing happens where the system
// cannot (kernels before 5.14) or the thread does not start.
void PrefaultInBackground(void* start, std::size_t bytes);

}  // namespace Platform
