#pragma once
// The vector forms of the pixel routines this processor can run, for the tests that
// compare each of them with the scalar form.
#include <vector>

#include "framework/graphics/pixels/MemoryImageRows.h"

namespace TamoTest {

inline std::vector<Tamo::PixelRows::PixelPath> VectorPaths() {
    using Tamo::PixelRows::PixelPath;
    std::vector<PixelPath> paths;
    for (PixelPath p : {PixelPath::Sse2, PixelPath::Avx2, PixelPath::Avx512})
        if (p <= Tamo::PixelRows::BestPixelPath())
            paths.push_back(p);
    return paths;
}

}  // namespace TamoTest
