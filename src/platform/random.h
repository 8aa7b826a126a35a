// The one random source: integers in [min, max), reals in [min, max].
// Tests can script the next values; scripted values are used before the generator.
// The numbers are mapped onto ranges here, not by the standard library's distributions
// (whose results each library chooses), so a seed gives the same values everywhere.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <deque>
#include <random>

#include "platform/math.h"

namespace hd {

// A uniform draw in [0, count) from one 64-bit generator output or more: the output times
// `count` as a 128-bit product, its high half the draw; a product whose low half falls below
// 2^64 mod count is drawn again, so every value is equally likely. The same values as
// libstdc++'s uniform_int_distribution over a 64-bit engine, which seeds stored before
// this mapping was ours relied on. `count` must be at least 1.
std::uint64_t UniformBelow(std::mt19937_64& generator, std::uint64_t count);

// A uniform real in [min, max) from one 64-bit generator output (std::mt19937_64's): the
// output over 2^64, rounded to T and kept below 1, times (max - min) plus min (which may
// round up to max itself, as the standard distribution's may). The same values as
// libstdc++'s uniform_real_distribution over a 64-bit engine, so seeds drawn through it
// replay as before. For draws of their own source (the monkey's input, its frame times).
template <std::floating_point T, class Generator>
T UniformReal(Generator& generator, T min, T max) {
    static_assert(Generator::min() == 0 && Generator::max() == ~std::uint64_t{0}, "a generator of 64-bit outputs");
    constexpr T kTwoToThe64 = T(18446744073709551616.0);
    T unit = static_cast<T>(generator()) / kTwoToThe64;
    if (unit >= T(1)) unit = std::nextafter(T(1), T(0));  // an output rounded up to 2^64
    return unit * (max - min) + min;
}

class Random {
public:
    explicit Random(std::uint64_t seed = 0x4844u) : gen_(seed) {}

    void Seed(std::uint64_t seed) { gen_.seed(seed); }

    // Uniform integer in [min, max); returns min when max <= min.
    int Range(int min, int max);
    // Uniform real in [min, max].
    float Range(float min, float max);
    // Uniform point in the unit disc.
    Vec2 InsideUnitCircle();

    // Scripted values, consumed first-in first-out by the matching form.
    void PushInt(int v) { ints_.push_back(v); }
    void PushFloat(float v) { floats_.push_back(v); }
    bool ScriptEmpty() const { return ints_.empty() && floats_.empty(); }

private:
    std::mt19937_64 gen_;  // its output sequence is fixed by the standard
    std::deque<int> ints_;
    std::deque<float> floats_;
};

}  // namespace hd
