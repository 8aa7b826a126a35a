// Support of the seeded random-input tests: run count and seed from the environment
// (HANDDUEL_FUZZ_RUNS raises the number of inputs, HANDDUEL_FUZZ_SEED picks the seed;
// unset or unreadable values leave the defaults, which keep `make test` short) and a
// seeded source of random bytes and pieces.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace hd::fuzz {

inline std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    return end && *end == '\0' ? v : fallback;
}

inline std::uint64_t Runs(std::uint64_t fallback) { return EnvNumber("HANDDUEL_FUZZ_RUNS", fallback); }
inline std::uint64_t Seed() { return EnvNumber("HANDDUEL_FUZZ_SEED", 20261223); }

// Names the input of a failure so that it can be run again.
inline std::string Trace(std::uint64_t seed, std::uint64_t input) {
    return "HANDDUEL_FUZZ_SEED=" + std::to_string(seed) + " input " + std::to_string(input);
}

// Random choices from one seed.
class Source {
public:
    explicit Source(std::uint64_t seed) : rng_(seed) {}
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    bool OneIn(std::size_t n) { return Below(n) == 0; }
    char Byte() { return static_cast<char>(Below(256)); }
    std::string Bytes(std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s.push_back(Byte());
        return s;
    }
    template <class T>
    T Pick(const std::vector<T>& v) {
        return v[Below(v.size())];
    }
    // Text made of pieces that the parsers treat specially, mixed with random bytes.
    std::string Pieces(const std::vector<std::string>& pieces, std::size_t count) {
        std::string s;
        for (std::size_t i = 0; i < count; ++i) s += OneIn(4) ? Bytes(1 + Below(3)) : Pick(pieces);
        return s;
    }

private:
    std::mt19937_64 rng_;
};

}  // namespace hd::fuzz
