// The twelve channels of the lobby: stake multiplier and entry gold, their texts, and
// the channel titles.
#include "services/app_context.h"

namespace hd {

const std::array<std::array<int, 2>, Global::kChannels> Global::value{{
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

const std::array<std::array<const char*, 2>, Global::kChannels> Global::value_string{{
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

const std::array<const char*, Global::kChannels> Global::tier_string{
    "Beginner", "Normal-I", "Normal-II", "Normal-III", "Middle-I", "Middle-II",
    "Middle-III", "Rich-I", "Rich-II", "Rich-III", "Super Rich", "GOD",
};

}  // namespace hd
