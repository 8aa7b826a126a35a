// The random source maps generator outputs onto ranges itself: known seeds give known values
// on every standard library, and (on libstdc++) the values its distributions gave before.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace hd {
namespace {

struct IntCase {
    std::uint64_t seed;
    int min, max;
    std::vector<int> draws;
};

// Drawn by the earlier std::uniform_int_distribution form; stored seeds replay these.
const IntCase kIntCases[] = {
    {0x4844u, 0, 10, {1, 7, 3, 8, 9, 7}},
    {1, -5, 5, {-4, -4, -1, -5, -2, 4}},
    {42, 0, 1000000, {755155, 639031, 752145, 136272, 903268, 94068}},
    {7, INT_MIN, INT_MAX, {1092576561, 1929733971, -1643193151, 1683254275, -1540726905, -1910860335}},
};

TEST(RandomTest, KnownSeedsGiveKnownIntegers) {
    for (const IntCase& c : kIntCases) {
        Random random(c.seed);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.draws.size(); ++i) got.push_back(random.Range(c.min, c.max));
        EXPECT_EQ(got, c.draws) << "seed " << c.seed << " in [" << c.min << ", " << c.max << ")";
    }
}

TEST(RandomTest, KnownSeedsGiveKnownReals) {
    const struct {
        std::uint64_t seed;
        std::vector<float> draws;
    } cases[] = {
        {3, {0.793829918f, -1.02118146f, 0.951206207f, -0.268155456f}},
        {2024, {1.06342268f, 1.97358036f, -0.671714306f, -0.328514099f}},
    };
    for (const auto& c : cases) {
        Random random;
        random.Seed(c.seed);
        for (float expected : c.draws) EXPECT_EQ(random.Range(-2.f, 3.f), expected) << "seed " << c.seed;
    }
}

// A source's own reals (the monkey's): known values for a seed, in double and float, and an
// output that rounds up to 2^64 in the type still below 1.
TEST(RandomTest, KnownSeedsGiveKnownRealsOfAGenerator) {
    std::mt19937_64 generator(11);
    std::vector<double> doubles;
    for (int i = 0; i < 4; ++i) doubles.push_back(UniformReal(generator, -1.0, 1.0));
    EXPECT_EQ(doubles, (std::vector<double>{-0.66857377479108659, 0.54685171230687857, -0.24394960146469802,
                                            0.39725617299229921}));
    generator.seed(11);
    std::vector<float> floats;
    for (int i = 0; i < 4; ++i) floats.push_back(UniformReal(generator, -2.f, 3.f));
    EXPECT_EQ(floats, (std::vector<float>{-1.1714344f, 1.86712933f, -0.10987401f, 1.49314022f}));

    struct HighestOutput {  // a generator whose every output is 2^64 - 1
        using result_type = std::uint64_t;
        static constexpr result_type min() { return 0; }
        static constexpr result_type max() { return ~result_type{0}; }
        result_type operator()() { return max(); }
    } highest;
    EXPECT_LT(UniformReal(highest, 0.f, 1.f), 1.f);
    EXPECT_LT(UniformReal(highest, 0.0, 1.0), 1.0);
    EXPECT_LE(UniformReal(highest, 10.0, 20.0), 20.0);  // the product may round up to the end
}

TEST(RandomTest, EmptyRangesScriptsAndEnds) {
    Random random(5);
    EXPECT_EQ(random.Range(4, 4), 4);
    EXPECT_EQ(random.Range(4, 1), 4);
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
    random.PushInt(99);
    random.PushFloat(-7.f);
    EXPECT_FALSE(random.ScriptEmpty());
    EXPECT_EQ(random.Range(0, 3), 99);  // scripted values win over the range
    EXPECT_EQ(random.Range(0.f, 1.f), -7.f);
    EXPECT_TRUE(random.ScriptEmpty());
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = random.Range(-1, 2);
        ASSERT_GE(v, -1);
        ASSERT_LT(v, 2);
        sawMin |= v == -1;
        sawMax |= v == 1;
        const float f = random.Range(-1.f, 1.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 1.f);
    }
    EXPECT_TRUE(sawMin && sawMax);
}

#if defined(__GLIBCXX__)
// The mapping is the one libstdc++ uses, draw for draw, also where most draws are rejected
// (a count just above 2^63 turns away almost half the outputs).
TEST(RandomTest, DrawsMatchTheLibstdcxxDistributions) {
    const std::uint64_t counts[] = {1, 2, 3, 10, 52, 1000, (1u << 24) + 1, 1ull << 32, (1ull << 32) + 7,
                                    (1ull << 63) + 1, ~0ull - 1, ~0ull};
    for (std::uint64_t count : counts) {
        std::mt19937_64 ours(count), theirs(count);
        std::uniform_int_distribution<std::uint64_t> distribution(0, count - 1);
        for (int i = 0; i < 500; ++i) ASSERT_EQ(UniformBelow(ours, count), distribution(theirs)) << "count " << count;
        EXPECT_EQ(ours(), theirs()) << "count " << count << ": the same outputs used up";
    }
    for (std::uint64_t seed : {1ull, 77ull, 0xdeadbeefull}) {
        Random random(seed);
        std::mt19937_64 theirs(seed);
        for (int i = 0; i < 300; ++i) {
            const int min = i % 7 - 3, max = min + 1 + i % 40;
            ASSERT_EQ(random.Range(min, max), std::uniform_int_distribution<int>(min, max - 1)(theirs));
            std::uniform_int_distribution<std::uint32_t> steps(0, 1u << 24);
            const float t = static_cast<float>(steps(theirs)) / static_cast<float>(1u << 24);
            ASSERT_EQ(random.Range(-10.f, 20.f), -10.f + 30.f * t);
        }
    }
    // Reals of a source of their own (the monkey's): double and float, wide and narrow ranges.
    for (std::uint64_t seed : {3ull, 0x6d6f6e6b6579ull}) {
        std::mt19937_64 ours(seed), theirs(seed);
        for (int i = 0; i < 500; ++i) {
            ASSERT_EQ(UniformReal(ours, 0.0, 1.0), std::uniform_real_distribution<double>(0.0, 1.0)(theirs));
            ASSERT_EQ(UniformReal(ours, -360.f, 360.f), std::uniform_real_distribution<float>(-360.f, 360.f)(theirs));
            ASSERT_EQ(UniformReal(ours, 1.f / 240, 0.1f), std::uniform_real_distribution<float>(1.f / 240, 0.1f)(theirs));
        }
    }
}
#endif

}  // namespace
}  // namespace hd
