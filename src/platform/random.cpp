#include "platform/random.h"

#include <cmath>
#include <numbers>

namespace hd {

namespace {

struct WideProduct {
    std::uint64_t high;
    std::uint64_t low;
};

// The full 128-bit product of two 64-bit numbers, in 32-bit halves (no 128-bit type needed).
WideProduct Multiply(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kLowHalf = 0xffffffffu;
    const std::uint64_t lowLow = (a & kLowHalf) * (b & kLowHalf);
    const std::uint64_t lowHigh = (a & kLowHalf) * (b >> 32);
    const std::uint64_t highLow = (a >> 32) * (b & kLowHalf);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kLowHalf) + (highLow & kLowHalf);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), a * b};
}

}  // namespace

std::uint64_t UniformBelow(std::mt19937_64& generator, std::uint64_t count) {
    WideProduct product = Multiply(generator(), count);
    if (product.low < count) {
        // 2^64 mod count: the products of that many outputs would favour some values.
        const std::uint64_t threshold = (0 - count) % count;
        while (product.low < threshold) product = Multiply(generator(), count);
    }
    return product.high;
}

int Random::Range(int min, int max) {
    if (!ints_.empty()) {
        int v = ints_.front();
        ints_.pop_front();
        return v;
    }
    if (max <= min) return min;
    const auto count = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(UniformBelow(gen_, count)));
}

float Random::Range(float min, float max) {
    if (!floats_.empty()) {
        float v = floats_.front();
        floats_.pop_front();
        return v;
    }
    if (max <= min) return min;
    // Closed interval: one of the 2^24 + 1 steps 0..2^24 mapped onto [min, max].
    constexpr std::uint64_t kSteps = 1u << 24;
    const float t = static_cast<float>(UniformBelow(gen_, kSteps + 1)) / static_cast<float>(kSteps);
    return min + (max - min) * t;
}

Vec2 Random::InsideUnitCircle() {
    // Polar form with a square-rooted radius: uniform over the disc, always two draws.
    float r = std::sqrt(Range(0.f, 1.f));
    float a = Range(0.f, 2.f * std::numbers::pi_v<float>);
    return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace hd
