// Seeded random input for the profile decoder: damaged records, random JSON and random
// bytes. Whatever the input, decoding neither throws nor crashes, and a decoded profile is
// in range and stable: encoding and decoding it again changes and reports nothing.
// HANDDUEL_FUZZ_RUNS raises the number of inputs (default 3000), HANDDUEL_FUZZ_SEED picks
// the seed (default fixed; the failing seed and input number are printed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "profile/player_data.h"

namespace hd {
namespace {

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    return std::strtoull(text, nullptr, 10);
}

// A record of the game with every field set.
std::string SampleRecord() {
    PlayerData p;
    p.mmr = 812;
    p.matches = 40;
    p.wins = 22;
    p.losses = 18;
    p.rank = 11;
    p.max_rank = 12;
    p.placement_matches = 5;
    p.gold = 123456;
    p.gems = 345;
    p.level = 9;
    p.exp = 100;
    p.match_in_progress = true;
    p.running_gold_earned = 35;
    p.name = "Kim \xEA\xB9\x80 [ff0000]x[-]";
    p.hit_point_level = 4;
    p.offline_since = 638'000'000'000'000'000LL;
    return p.Encode();
}

class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    std::string Next(const std::string& sample) {
        switch (Pick(4)) {
            case 0: return RandomBytes();
            case 1: return RandomJson(0);
            default: {
                std::string s = sample;
                const int edits = 1 + Pick(6);
                for (int i = 0; i < edits; ++i) Edit(s);
                return s;
            }
        }
    }

private:
    int Pick(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }

    std::string RandomBytes() {
        std::string s(static_cast<std::size_t>(Pick(64)), '\0');
        for (char& c : s) c = static_cast<char>(Pick(256));
        return s;
    }

    std::string Token() {
        static const char* kTokens[] = {
            "-9223372036854775808", "9223372036854775807", "18446744073709551615", "-2147483648", "2147483647",
            "1e400", "-0", "0.5", "true", "null", "\"\\ud800\"", "\"\\udc00\\ud800\"", "\"\\ud83d\\ude00\"",
            "\"\xff\xfe\"", "\"\xed\xa0\x80\"", "\"\xc0\xaf\"", "\"\x01\"", "\"[-]\"", "[]", "{}", "\"\"",
            "\"level\"", "\"AccountName\"", "\"matches\"", "\"playtime\"", "\"hplevel\"",
        };
        return kTokens[Pick(static_cast<int>(std::size(kTokens)))];
    }

    std::string RandomJson(int depth) {
        if (depth > 3 || Pick(3) == 0) return Token();
        std::string s = "{";
        const int members = Pick(6);
        for (int i = 0; i < members; ++i) {
            if (i) s += ",";
            s += Token() + ":" + RandomJson(depth + 1);
        }
        return s + "}";
    }

    void Edit(std::string& s) {
        if (s.empty()) {
            s = Token();
            return;
        }
        const auto at = static_cast<std::size_t>(Pick(static_cast<int>(s.size())));
        switch (Pick(6)) {
            case 0: s[at] = static_cast<char>(s[at] ^ (1 << Pick(8))); break;
            case 1: s[at] = static_cast<char>(Pick(256)); break;
            case 2: s.erase(at, static_cast<std::size_t>(1 + Pick(8))); break;
            case 3: s.insert(at, Token()); break;
            case 4: s.resize(at); break;
            default: {
                // Replace a number by an extreme one.
                const auto digit = s.find_first_of("0123456789", at);
                if (digit == std::string::npos) break;
                const auto end = s.find_first_not_of("0123456789", digit);
                s.replace(digit, end - digit, Pick(2) ? "9223372036854775807" : "2147483648");
                break;
            }
        }
    }

    std::mt19937_64 random_;
};

TEST(ProfileDecoderFuzz, AnyInputDecodesSafelyAndStably) {
    const std::uint64_t runs = EnvNumber("HANDDUEL_FUZZ_RUNS", 3000);
    const std::uint64_t seed = EnvNumber("HANDDUEL_FUZZ_SEED", 20261223);
    const std::string sample = SampleRecord();
    Mutator mutator(seed);
    for (std::uint64_t i = 0; i < runs; ++i) {
        const std::string input = mutator.Next(sample);
        SCOPED_TRACE("HANDDUEL_FUZZ_SEED=" + std::to_string(seed) + " input " + std::to_string(i));
        DecodedProfile d;
        ASSERT_NO_THROW(d = PlayerData::Decode(input));
        if (!d.data) {
            ASSERT_FALSE(d.error.empty());
            continue;
        }
        // In range, valid text, a name within its length: a second pass finds nothing.
        const std::string encoded = d.data->Encode();
        const DecodedProfile again = PlayerData::Decode(encoded);
        ASSERT_TRUE(again.data) << encoded;
        ASSERT_TRUE(again.clamped.empty()) << again.clamped.front() << " in " << encoded;
        ASSERT_TRUE(again.badMembers.empty()) << encoded;
        ASSERT_FALSE(again.textRepaired) << encoded;
        ASSERT_EQ(*again.data, *d.data) << encoded;
    }
}

}  // namespace
}  // namespace hd
