// The one random source: integers in [min, max), reals in [min, max].
// Tests can script the next values; scripted values are used before the generator.
#pragma once

#include <cstdint>
#include <deque>
#include <random>

#include "platform/math.h"

namespace hd {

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
    std::mt19937_64 gen_;
    std::deque<int> ints_;
    std::deque<float> floats_;
};

}  // namespace hd
