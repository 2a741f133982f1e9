#pragma once
// The piles, rows and stacks trust their callers with positions, as the card game's
// rules are written; a position out of range is a fault of the caller. Debug and
// sanitizer builds stop at it, release builds carry no test.
#include <cstdio>
#include <cstdlib>

#if !defined(NDEBUG) || defined(TAMO_SANITIZED)
#define HOV_EXPECT(condition, what)                                                         \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "%s:%d: %s (%s)\n", __FILE__, __LINE__, what, #condition); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (false)
#else
#define HOV_EXPECT(condition, what) \
    do {                            \
    } while (false)
#endif
