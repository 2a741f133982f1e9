// HTTP replies come from whatever server answers: the parser must never crash, never
// hold more than its limits, and must give the same outcome and body however the
// bytes are split across reads. The first byte seeds the split points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/diagnostics/HttpResponseParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Tamo::HttpResponseParser;
    if (size == 0)
        return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    HttpResponseParser whole;
    whole.Feed(bytes, length);
    whole.Close();

    HttpResponseParser split;
    size_t at = 0;
    while (at < length) {
        seed = seed * 1103515245u + 12345u;
        size_t piece = 1 + (seed >> 16) % 300;
        if (piece > length - at)
            piece = length - at;
        split.Feed(bytes + at, piece);
        at += piece;
    }
    split.Close();

    if (whole.State() == HttpResponseParser::Running || whole.State() != split.State())
        std::abort();
    if (whole.Content() != split.Content())
        std::abort();
    if (whole.Content().size() > HttpResponseParser::kMaxContent)
        std::abort();
    return 0;
}
