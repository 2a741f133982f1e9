#include "framework/util/Fraction.h"

#include <cstdint>

namespace Tamo {

void Fraction::Set(int n, int d) {
    if (n == 0 && d == 0) {
        numerator = 0;
        denominator = 1;
        return;
    }
    // 64-bit so that INT_MIN with -1 neither traps in the remainder nor overflows in
    // the division; the quotient is cut back to 32 bits like the stored ints.
    int64_t g = n;
    int64_t r = d;
    while (r != 0) {
        int64_t next = g % r;
        g = r;
        r = next;
    }
    numerator = static_cast<int>(static_cast<int64_t>(n) / g);
    denominator = static_cast<int>(static_cast<int64_t>(d) / g);
}

}  // namespace Tamo
