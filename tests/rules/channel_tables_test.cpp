// The channel tables: stakes, entry gold, their texts and the titles agree.
#include <gtest/gtest.h>

#include <string>

#include "rules/channel_tables.h"

namespace hd {
namespace {

// Walks the channels by index and compares each row of the shared tables with literal stake, entry
// gold and title lists, so a shifted row shows up as a mismatch. The texts are derived from the
// same literals: channel 1 must hold 3 and 3000, written "3" and "3000+".
TEST(ChannelTablesTest, TablesAgree) {
    const int stake[] = {1, 3, 5, 10, 30, 50, 100, 300, 500, 1000, 3000, 5000};
    const int entry[] = {100, 3000, 5000, 10000, 30000, 50000, 100000, 300000, 500000, 1000000, 3000000, 5000000};
    const char* title[] = {"Beginner", "Normal-I",   "Normal-II", "Normal-III", "Middle-I",   "Middle-II",
                           "Middle-III", "Rich-I", "Rich-II",   "Rich-III",   "Super Rich", "GOD"};
    // The three literal lists are indexed up to kChannelCount, so they must grow together with it.
    for (int i = 0; i < rules::kChannelCount; ++i) {
        const auto u = static_cast<std::size_t>(i);
        EXPECT_EQ(rules::kChannelValues[u][0], stake[i]);
        EXPECT_EQ(rules::kChannelValues[u][1], entry[i]);
        EXPECT_EQ(std::string(rules::kChannelValueTexts[u][0]), std::to_string(stake[i]));
        EXPECT_EQ(std::string(rules::kChannelValueTexts[u][1]), std::to_string(entry[i]) + "+");
        EXPECT_EQ(std::string(rules::kChannelTitles[u]), title[i]);
    }
}

}  // namespace
}  // namespace hd
