#include "platform/random.h"

#include <cmath>
#include <numbers>

namespace hd {

int Random::Range(int min, int max) {
    if (!ints_.empty()) {
        int v = ints_.front();
        ints_.pop_front();
        return v;
    }
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(gen_);
}

float Random::Range(float min, float max) {
    if (!floats_.empty()) {
        float v = floats_.front();
        floats_.pop_front();
        return v;
    }
    if (max <= min) return min;
    // Closed interval: draw 24 random bits and map 0..2^24 onto [min, max].
    std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
    float t = static_cast<float>(d(gen_)) / static_cast<float>(1u << 24);
    return min + (max - min) * t;
}

Vec2 Random::InsideUnitCircle() {
    // Polar form with a square-rooted radius: uniform over the disc, always two draws.
    float r = std::sqrt(Range(0.f, 1.f));
    float a = Range(0.f, 2.f * std::numbers::pi_v<float>);
    return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace hd
