// Portable maths for the synthesiser: built from +, *, floor and ldexp only, so every
// machine produces the same samples regardless of its C library's sin/exp.
#pragma once

#include <cmath>

namespace sfx {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kLn2 = 0.69314718055994530942;

// sin(2*pi*turns) for any real argument.
inline double sinTurns(double turns)
{
    double x = turns - std::floor(turns);  // [0, 1)
    if (x >= 0.5)
        x -= 1.0;  // [-0.5, 0.5)
    if (x > 0.25)
        x = 0.5 - x;
    else if (x < -0.25)
        x = -0.5 - x;  // now |x| <= 0.25, i.e. |r| <= pi/2
    const double r = x * 2.0 * kPi;
    const double r2 = r * r;
    // Taylor series to r^17 written as sin(r) = r - r^3 * s(r^2); error below 1e-13.
    double s = -1.0 / 355687428096000.0;
    s = s * r2 + 1.0 / 1307674368000.0;
    s = s * r2 - 1.0 / 6227020800.0;
    s = s * r2 + 1.0 / 39916800.0;
    s = s * r2 - 1.0 / 362880.0;
    s = s * r2 + 1.0 / 5040.0;
    s = s * r2 - 1.0 / 120.0;
    s = s * r2 + 1.0 / 6.0;
    return r - r * r2 * s;
}

// 2^x for any real argument in a sensible range (|x| < 1000).
inline double exp2Det(double x)
{
    const double whole = std::floor(x);
    const double y = (x - whole) * kLn2;  // [0, ln 2)
    // e^y by Taylor series to y^16; error below 1e-15 for y < ln 2.
    double e = 1.0;
    for (int k = 16; k >= 1; --k)
        e = 1.0 + e * y / k;
    return std::ldexp(e, static_cast<int>(whole));
}

// e^x, via exp2Det.
inline double expDet(double x) { return exp2Det(x / kLn2); }

}  // namespace sfx
