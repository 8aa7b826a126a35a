/*
 * Builds and strengthens the opponent's list of hands in place, comparing hands by rank and then
 * by high number. The opening and scripted line-ups use fixed hands, while AddTableHand draws one
 * from the level tables. UpgradeLineUp turns statistics rows into target ranks; UpgradedHand
 * limits which ranks a hand can reach and ClosestHand picks among them. The result replaces its
 * hand at once or waits to push out a weaker one. The draws share one random source, so adding or
 * reordering one shifts those after it.
 */
#include "match/core/opponent_line_up.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "match/core/match_tables.h"

namespace hd {

namespace {

bool WeakerHand(const Hand& a, const Hand& b) { return a.rank < b.rank || (a.rank == b.rank && a.high < b.high); }

// Logarithm of x to `base`; not a number for a base of 1 or less, where none exists.
float LogBase(float x, float base) {
    if (base <= 0.f || base == 1.f) return std::nanf("");
    return std::log(x) / std::log(base);
}

// "R-H" as a hand.
Hand ParseHand(std::string_view s) {
    auto number = [](std::string_view t) {
        int v = 0;
        for (char ch : t) v = v * 10 + (ch - '0');
        return v;
    };
    const auto dash = s.find('-');
    return {number(s.substr(0, dash)), number(s.substr(dash + 1))};
}

void Note(const LineUpNotes& notes, LineUpNote note) {
    if (notes) notes(note);
}

}  // namespace

void OpeningLineUp(std::vector<Hand>& hands, Random& random) {
    // The upper end is left out, so 0 to 14 covers the fifteen entries; "1-3_2-4" appends {1, 3}
    // and {2, 4}.
    const std::string_view entry = kOpeningLineUps[static_cast<std::size_t>(random.Range(0, 15))];
    const auto split = entry.find('_');
    hands.push_back(ParseHand(entry.substr(0, split)));
    hands.push_back(ParseHand(entry.substr(split + 1)));
}

void ScriptedLineUp(std::vector<Hand>& h, int stage) {
    if (stage == 1) {
        h.push_back({1, 2});
        h.push_back({1, 2});
    } else if (stage == 2 || stage == 3) {
        // The next lines write positions 0 and 1, so a shorter list must be filled up first.
        if (h.size() < 2) h.resize(2, Hand{1, 2});
        h[0] = {2, 2};
        h[1] = stage == 2 ? Hand{1, 4} : Hand{2, 4};
        if (stage == 3) h.push_back({1, 6});
    }
}

void UpgradeLineUp(std::vector<Hand>& h, const LineUpStageStatistics& stage, int profileRank, Random& random,
                   const LineUpNotes& notes) {
    std::vector<Hand> pending;
    for (std::size_t i = 0; i < stage.size(); ++i) {
        const LineUpPosition& row = stage[i];
        if (i < h.size()) {
            const Hand e = h[i];
            // Whole-number division: profileRank 0 to 14 gives base 3, 15 to 29 base 2, and 30 to
            // 44 base 1. The smaller base stretches the same roll: 9 is worth 2 in base 3 but
            // about 3.17 in base 2.
            const float base = static_cast<float>(3 - profileRank / 15);
            const float offset = LogBase(random.Range(1.f, 9.f), base);
            // Without a logarithm (a base of 1 or less) the hand is left alone.
            if (std::isnan(offset)) continue;
            // With row.rank 4 and base 3, a roll of 9 gives 2 + 4 - 3 = 3: a hand of rank 2 tries
            // to grow, one of rank 3 is left alone.
            const float target = std::min(9.f, offset + row.rank - 3.f);
            if (!(target > static_cast<float>(e.rank))) continue;
            const HandUpgrade u = UpgradedHand(e.rank, e.high, target, profileRank, random, notes);
            if (u.upgraded)
                h[i] = u.hand;
            else
                pending.push_back(u.hand);
            Note(notes, {LineUpNote::Kind::Upgrade, h[i]});
        } else {
            // A failed roll leaves no gap: a later row that succeeds appends at the next free
            // place.
            const float roll = random.Range(0.f, 1.f);
            if (roll < row.rate) {
                Note(notes, {LineUpNote::Kind::NewPosition, {}, row.rate, roll});
                h.push_back(UpgradedHand(0, 0, std::max(1.f, row.rank), profileRank, random, notes).hand);
            }
        }
    }
    // Pending upgrades replace the weakest hands they beat, one position each.
    if (!pending.empty()) {
        // Strongest first, so the search from the back meets the weakest hand first; `taken` keeps
        // one pending hand from replacing another just placed.
        std::stable_sort(h.begin(), h.end(), [](const Hand& a, const Hand& b) { return WeakerHand(b, a); });
        std::stable_sort(pending.begin(), pending.end(), WeakerHand);
        std::vector<bool> taken(h.size(), false);
        for (const Hand& u : pending)
            for (std::size_t p = h.size(); p-- > 0;) {
                if (taken[p] || !WeakerHand(h[p], u)) continue;
                h[p] = u;
                taken[p] = true;
                break;
            }
    }
}

void AddTableHand(std::vector<Hand>& h, int stage, int level, Random& random) {
    // `level` must be 1 to 7, as it indexes both tables unchecked.
    const auto& row = kOpponentRankChances[static_cast<std::size_t>(level - 1)];
    const int width = kOpponentNumberBound[static_cast<std::size_t>(level - 1)];
    Hand fresh;
    const int a = random.Range(0, 100);
    // From stage 7 on the hand is always a combined one, since 15 * 7 = 105 exceeds every draw.
    if (kCombinedPercentPerStage * static_cast<float>(stage) > static_cast<float>(a)) {
        const int c = random.Range(0, 100);
        // Stays 8, giving rank 10, when the first eight sums fall short of c. At level 3, c = 45
        // passes 30 and stops at 80, so d = 1 and the rank is 3.
        int d = 8;
        int sum = 0;
        for (int k = 0; k < 8; ++k) {
            sum += static_cast<int>(row[static_cast<std::size_t>(k)]);
            if (sum >= c) {
                d = k;
                break;
            }
        }
        fresh = {d + 2, random.Range(2, width + 2)};
    } else {
        fresh = {1, random.Range(0, width) + 2};
    }
    // Weakest first, the reverse of UpgradeLineUp's order, so h[0] is the hand to replace.
    std::stable_sort(h.begin(), h.end(), WeakerHand);
    if (static_cast<int>(h.size()) < level)
        h.push_back(fresh);
    else if (!WeakerHand(fresh, h[0]))
        h[0] = fresh;
}

HandUpgrade UpgradedHand(int rank, int high, float target, int profileRank, Random& random, const LineUpNotes& notes) {
    switch (rank) {
    case 0: return ClosestHand(0, 0, target, {1, 2, 3, 4, 5, 6, 7, 8, 9}, profileRank, random, notes);
    case 1: return ClosestHand(1, high, target, {2, 3, 4, 5, 6, 7, 8, 9}, profileRank, random, notes);
    case 2: return ClosestHand(2, high, target, {3, 4, 7, 8}, profileRank, random, notes);
    case 3: return ClosestHand(3, high, target, {7}, profileRank, random, notes);
    case 4: return ClosestHand(4, high, target, {7, 8}, profileRank, random, notes);
    case 5:
    case 6: return ClosestHand(rank, high, target, {9}, profileRank, random, notes);
    // Ranks from 7 up stay as they are without a draw; marking them upgraded keeps them out of the
    // pending hands.
    default: return {true, {rank, high}};
    }
}

HandUpgrade ClosestHand(int rank, int high, float target, std::initializer_list<int> candidates, int profileRank,
                        Random& random, const LineUpNotes& notes) {
    HandUpgrade u;
    int a = std::max(high, random.Range(2, 15));
    int closest = static_cast<int>(target);
    float best = 10.f;
    for (int c : candidates) {
        // Candidates are listed in rising order, so a won tie takes the higher one: target 2.5
        // lies 0.5 from both 2 and 3, and 3 needs a roll below profileRank.
        const float d = std::fabs(target - static_cast<float>(c));
        if (d < best) {
            closest = c;
            best = d;
        } else if (d == best && random.Range(0, 30) < profileRank) {
            closest = c;
        }
    }
    // Only a rank above the target that wins this roll is marked upgraded; others go out unmarked.
    // From rank 3 with target 3.5 the sole candidate is 7, and a lost roll falls back to 3.
    if (static_cast<float>(closest) > target) {
        if (random.Range(0, 30) < profileRank) {
            u.upgraded = true;
        } else {
            Note(notes, {LineUpNote::Kind::UpgradeFailed});
            closest = static_cast<int>(target);
        }
    }
    // Hands built on the old cards keep their high number.
    if ((closest == 2 && rank == 1) || (closest == 4 && (rank == 1 || rank == 2)) || (closest == 8 && rank >= 1 && rank <= 4))
        a = high;
    else if (closest == 5 || closest == 6)
        a = std::max(5, a);
    u.hand = {closest, a};
    return u;
}

}  // namespace hd
