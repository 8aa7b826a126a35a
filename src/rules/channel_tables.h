// The twelve channels of the lobby: per channel {stake multiplier, entry gold}, their
// texts {multiplier, entry caption}, and the channel titles.
#pragma once

#include <array>

namespace hd::rules {

inline constexpr int kChannelCount = 12;

inline constexpr std::array<std::array<int, 2>, kChannelCount> kChannelValues{{
    {1, 100},
    {3, 3000},
    {5, 5000},
    {10, 10000},
    {30, 30000},
    {50, 50000},
    {100, 100000},
    {300, 300000},
    {500, 500000},
    {1000, 1000000},
    {3000, 3000000},
    {5000, 5000000},
}};

inline constexpr std::array<std::array<const char*, 2>, kChannelCount> kChannelValueTexts{{
    {"1", "100+"},
    {"3", "3000+"},
    {"5", "5000+"},
    {"10", "10000+"},
    {"30", "30000+"},
    {"50", "50000+"},
    {"100", "100000+"},
    {"300", "300000+"},
    {"500", "500000+"},
    {"1000", "1000000+"},
    {"3000", "3000000+"},
    {"5000", "5000000+"},
}};

inline constexpr std::array<const char*, kChannelCount> kChannelTitles{
    "Beginner", "Normal-I", "Normal-II", "Normal-III", "Middle-I", "Middle-II",
    "Middle-III", "Rich-I", "Rich-II", "Rich-III", "Super Rich", "GOD",
};

}  // namespace hd::rules
