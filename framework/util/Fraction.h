#pragma once
// A reduced integer ratio, used to compare aspect ratios.

namespace Tamo {

class Fraction {
public:
    int numerator = 1;
    int denominator = 1;

    constexpr Fraction() = default;

    // Both divided by their greatest common divisor (Euclid with signed remainders,
    // so signs follow from it: 0/d gives 0/1, n/0 gives 1/0, and 0/0 gives 0/1).
    void Set(int n, int d);

    friend bool operator==(const Fraction&, const Fraction&) = default;
};

}  // namespace Tamo
