// The shared list of player names: registering a name, and the list read as outside input.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "services/name_registry.h"

namespace hd {
namespace {

using nlohmann::json;
using names::AddName;
using names::kMaxNames;

// `Numbered(3)` gives P0, P1, P2. The number grows with age order, oldest first, so a result shows
// which end of a list was cut.
std::vector<std::string> Numbered(std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(fmt::format("P{}", i));
    return out;
}

// One call of `AddName`: the node before it, the player, and what has to come out. An empty
// `before` stands for a node that does not exist yet, and `problems` says whether at least one
// complaint is expected, not which one.
struct RegisterCase {
    const char* name;
    std::optional<json> before;
    std::string player;
    std::vector<std::string> after;  // the list written and returned
    bool problems;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure in
// place of the raw bytes of the struct.
void PrintTo(const RegisterCase& c, std::ostream* os) { *os << c.name; }

class RegisterNameTest : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(RegisterNameTest, WritesTheListItReturns) {
    const RegisterCase& k = GetParam();
    std::optional<json> node = k.before;
    std::vector<std::string> problems;
    const std::vector<std::string> list = AddName(node, k.player, problems);
    EXPECT_EQ(list, k.after);
    // Stops here if no node was written, since the next line dereferences it. The list is then
    // compared both as returned and as stored, so the two cannot drift apart.
    ASSERT_TRUE(node);
    EXPECT_EQ(node->at("Names"), json(k.after));
    EXPECT_EQ(!problems.empty(), k.problems) << (problems.empty() ? "" : problems.front());
}

std::vector<std::string> Plus(std::vector<std::string> v, std::vector<std::string> more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// The last `n` elements; `n` must not exceed the size of `v`. `Tail(Numbered(100), 99)` is P1 to
// P99.
std::vector<std::string> Tail(std::vector<std::string> v, std::size_t n) {
    return {v.end() - static_cast<std::ptrdiff_t>(n), v.end()};
}

// A name already present keeps its place instead of moving to the end. In "wrong_entries" the two
// overlong names are dropped, not shortened, and "\x01\x02" goes because cleaning leaves nothing
// of it. In "too_many" the newest 100 of 150 are P50 to P149; adding Kim then pushes out P50,
// leaving P51 to P149 and Kim. Unlike "full_list", which is ordinary turnover, this counts as a
// problem.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterNameTest,
    ::testing::Values(
        RegisterCase{"first_name", std::nullopt, "Kim", {"Kim"}, false},
        RegisterCase{"appended", json{{"Names", {"Lee", "Park"}}}, "Kim", {"Lee", "Park", "Kim"}, false},
        RegisterCase{"already_there", json{{"Names", {"Kim", "Lee"}}}, "Kim", {"Kim", "Lee"}, false},
        // A full list loses its oldest name to the new one.
        RegisterCase{"full_list", json{{"Names", Numbered(100)}}, "Kim", Plus(Tail(Numbered(100), 99), {"Kim"}), false},
        // Entries of the wrong kind are dropped; names are cleaned.
        RegisterCase{"wrong_entries",
                     json{{"Names", {"Lee", 42, nullptr, json::object(), "  Park\t", "\x01\x02", std::string(40, 'x'),
                                     std::string(200, 'y'), "\xff\xfeOh"}}},
                     "Kim",
                     {"Lee", "Park", "Oh", "Kim"},
                     true},
        // More than the list may hold: only the newest are trusted.
        RegisterCase{"too_many", json{{"Names", Numbered(150)}}, "Kim", Plus(Tail(Numbered(150), 99), {"Kim"}), true},
        RegisterCase{"names_not_a_list", json{{"Names", "Lee"}}, "Kim", {"Kim"}, true},
        RegisterCase{"node_not_an_object", json("garbage"), "Kim", {"Kim"}, true},
        RegisterCase{"player_name_cleaned", json{{"Names", {"Kim"}}}, " Kim\n", {"Kim"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegisterNameTest, OtherMembersOfTheNodeStay) {
    // "Version" is unknown to the name list, so it shows that the node is edited in place and not
    // rebuilt from the names alone.
    std::optional<json> node = json{{"Names", {"Lee"}}, {"Version", 2}};
    std::vector<std::string> problems;
    AddName(node, "Kim", problems);
    EXPECT_EQ(*node, (json{{"Names", {"Lee", "Kim"}}, {"Version", 2}}));
}

// Having no names yet is a normal state and reports nothing. A list of exactly `kMaxNames` is
// still returned whole, so the limit is inclusive.
TEST(ReadNameListTest, AbsentNodeAndNodeWithoutNames) {
    std::vector<std::string> problems;
    EXPECT_TRUE(names::ReadNameList(std::nullopt, problems).empty());
    EXPECT_TRUE(names::ReadNameList(json::object(), problems).empty());
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(names::ReadNameList(json{{"Names", Numbered(kMaxNames)}}, problems).size(), kMaxNames);
}

}  // namespace
}  // namespace hd
