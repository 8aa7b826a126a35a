// The opponent's line-up: decided each turn from the hand statistics of real players at
// this stage, or from the fixed opponent tables where there are none, then dealt onto
// the opponent's hand slots one card at a time.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "services/app_context.h"
#include "match/game_engine.h"
#include "match/ui_manager.h"
#include "opponent/collective_deck.h"
#include "opponent/opponent.h"
#include "platform/engine.h"
#include "profile/player_data.h"

namespace hd {

namespace {

// Rank decides first, then the high number: {2, 4} is weaker than {2, 9} and than {3, 2}. Equal
// hands are not weaker than each other, which stable_sort requires.
bool Weaker(const Hand& a, const Hand& b) { return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]); }

int ProfileRank(const AppContext& context) { return context.profile ? context.profile->rank : 1; }

// Logarithm of x to `base`; not a number for a base of 1 or less, where none exists.
float LogBase(float x, float base) {
    if (base <= 0.f || base == 1.f) return std::nanf("");
    return std::log(x) / std::log(base);
}

// Text that does not start with a number gives 0, since from_chars then leaves `v` alone; anything
// after the digits is ignored.
int ToInt(std::string_view s) {
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// "R-H" as a hand.
Hand ParseHand(std::string_view s) {
    // "3-10" gives {3, 10}. Without a dash the whole text is the rank and the high number is 0.
    auto dash = s.find('-');
    return {ToInt(s.substr(0, dash)), dash == std::string_view::npos ? 0 : ToInt(s.substr(dash + 1))};
}

}  // namespace

Engine& Opponent::engine() const { return match_.engine(); }

// Changes enemy_hands for this stage, then starts the sequence that deals them and sets up the
// battle. The list carries over from stage to stage, and stage 1 appends without clearing, so it
// must be empty when a match begins. Each way out starts CreateRandomHands exactly once, as that
// is what ends in opponent_ready.
void Opponent::PreparePlayerHands() {
    MatchState& g = *match_.state;
    Random& rnd = engine().random();
    Log& log = engine().log();
    // SetBattleParameters appends the dealt cards to this list, so last turn's entries have to go
    // first.
    match_.opponent_deck.clear();

    // The tutorial opponent plays a scripted line-up for the whole match.
    const bool tutorialDone = AppContext::Of(engine()).profile && AppContext::Of(engine()).profile->bCompleteTutorial;
    // Stage 1 sets the flag, which keeps the script in force even if the profile is marked
    // complete during the match. Stages after the third add nothing and deal the same hands again.
    if (!tutorialDone || match_.bTutorialInProgress) {
        auto& h = g.enemy_hands;
        if (g.stage == 1) {
            match_.bTutorialInProgress = true;
            h.push_back({1, 2});
            h.push_back({1, 2});
        } else if (g.stage == 2 || g.stage == 3) {
            // Guarantees that h[0] and h[1] exist before they are overwritten.
            if (h.size() < 2) h.resize(2, Hand{1, 2});
            h[0] = {2, 2};
            h[1] = g.stage == 2 ? Hand{1, 4} : Hand{2, 4};
            if (g.stage == 3) h.push_back({1, 6});
        }
        match_.StartSequence(CreateRandomHands(false));
        return;
    }

    // Opening hands: one of the fixed pairs.
    if (g.stage == 1) {
        std::string_view entry = g.opponent_first_lineups[static_cast<std::size_t>(rnd.Range(0, 15))];
        auto split = entry.find('_');
        g.enemy_hands.push_back(ParseHand(entry.substr(0, split)));
        g.enemy_hands.push_back(ParseHand(entry.substr(split + 1)));
    }

    const CollectiveDeck* deck = AppContext::Of(engine()).collectiveStatistics.get();
    // Stage s is read from index s - 1, so the deck needs at least s stages; with four stored,
    // stage 5 goes to the fixed tables.
    if (!deck || static_cast<int>(deck->Stage.size()) < g.stage) {
        match_.StartSequence(CreateRandomHands(true));
        return;
    }

    if (g.stage >= 2) {
        const StageData& S = deck->Stage[static_cast<std::size_t>(g.stage - 1)];
        std::vector<UpgradeHand> pending;
        // Positions the opponent already holds may be upgraded, later ones may gain a hand. A
        // failed roll does not end the loop, so a later position's hand then takes the next free
        // place. A hand added here is not upgraded in the same pass, because the list never grows
        // past i + 1.
        for (std::size_t i = 0; i < S.Hand.size(); ++i) {
            const HandData& row = S.Hand[i];
            if (i < g.enemy_hands.size()) {
                const Hand e = g.enemy_hands[i];
                // The division is in whole numbers: profile ranks 1 to 14 give base 3 and 15 to 29
                // give base 2. The offset then runs from 0 to 2, or to about 3.17, so higher
                // profiles meet stronger upgrades.
                const float base = static_cast<float>(3 - ProfileRank(AppContext::Of(engine())) / 15);
                const float offset = LogBase(rnd.Range(1.f, 9.f), base);
                // Without a logarithm (a base of 1 or less) the hand is left alone.
                if (std::isnan(offset)) continue;
                // With a mean rank of 5.5 and an offset of 1 the target is 3.5: a hand of rank 2
                // goes on to GetUpgrade, one of rank 4 stays as it is.
                const float target = std::min(9.f, offset + row.rank - 3.f);
                if (!(target > static_cast<float>(e[0]))) continue;
                UpgradeHand u = GetUpgrade(e[0], e[1], target);
                if (u.bUpgrade)
                    g.enemy_hands[i] = u.hand;
                else
                    pending.push_back(u);
                // For a pending hand this shows the old hand, which is still in place.
                log.Write("UPGRADE : " + std::to_string(g.enemy_hands[i][0]) + "," +
                          std::to_string(g.enemy_hands[i][1]));
            } else {
                const float roll = rnd.Range(0.f, 1.f);
                if (roll < row.rate) {
                    log.Write(fmt::format("Card Rate - {}, Roll Rate - {}", row.rate, roll));
                    // Only the hand is used here, whatever bUpgrade says. The floor of 1 keeps a
                    // failed roll in GetClosestHand from falling back to rank 0.
                    g.enemy_hands.push_back(GetUpgrade(0, 0, std::max(1.f, row.rank)).hand);
                }
            }
        }
        // Pending upgrades replace the weakest hands they beat, one position each.
        if (!pending.empty()) {
            std::stable_sort(g.enemy_hands.begin(), g.enemy_hands.end(),
                             [](const Hand& a, const Hand& b) { return Weaker(b, a); });
            std::stable_sort(pending.begin(), pending.end(),
                             [](const UpgradeHand& a, const UpgradeHand& b) { return Weaker(a.hand, b.hand); });
            std::vector<bool> taken(g.enemy_hands.size(), false);
            // Example: {4, 9}, {2, 5}, {1, 8} with {2, 3} and {3, 6} pending. {2, 3} replaces {1,
            // 8}; {3, 6} finds that place taken and replaces {2, 5}. A pending hand that beats no
            // free place is dropped.
            for (const UpgradeHand& u : pending) {
                for (std::size_t p = g.enemy_hands.size(); p-- > 0;) {
                    if (taken[p] || !Weaker(g.enemy_hands[p], u.hand)) continue;
                    g.enemy_hands[p] = u.hand;
                    taken[p] = true;
                    break;
                }
            }
        }
    }
    match_.StartSequence(CreateRandomHands(false));
}

// Each list holds the ranks a hand may grow into, in ascending order, which the tie rule in
// GetClosestHand relies on. Rank 0 stands for an empty position. From rank 7 up the same hand
// comes back marked as an upgrade, so the caller writes it back unchanged.
UpgradeHand Opponent::GetUpgrade(int current_rank, int current_high, float target) {
    switch (current_rank) {
        case 0: return GetClosestHand(0, 0, target, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        case 1: return GetClosestHand(1, current_high, target, {2, 3, 4, 5, 6, 7, 8, 9});
        case 2: return GetClosestHand(2, current_high, target, {3, 4, 7, 8});
        case 3: return GetClosestHand(3, current_high, target, {7});
        case 4: return GetClosestHand(4, current_high, target, {7, 8});
        case 5:
        case 6: return GetClosestHand(current_rank, current_high, target, {9});
        default: return UpgradeHand(Hand{current_rank, current_high});
    }
}

UpgradeHand Opponent::GetClosestHand(int rank, int high, float target_rank, const std::vector<int>& candidates) {
    Random& rnd = engine().random();
    const int profileRank = ProfileRank(AppContext::Of(engine()));
    UpgradeHand u;
    int a = std::max(high, rnd.Range(2, 15));
    int closest = static_cast<int>(target_rank);
    // Larger than any distance that occurs, so the first candidate is always taken.
    float best = 10.f;
    for (int c : candidates) {
        const float d = std::fabs(target_rank - static_cast<float>(c));
        // On a tie the lower rank was met first, and the higher one wins only by a roll that
        // favours high profile ranks: for target 3.5, ranks 3 and 4 are both 0.5 away.
        if (d < best) {
            closest = c;
            best = d;
        } else if (d == best && rnd.Range(0, 30) < profileRank) {
            closest = c;
        }
    }
    // A rank above the target needs a roll of its own. For target 3.7 and closest rank 4, failure
    // gives 3. The fallback need not be among the candidates. Results at or below the target also
    // keep bUpgrade false, so the caller queues them as pending.
    if (static_cast<float>(closest) > target_rank) {
        if (rnd.Range(0, 30) < profileRank) {
            u.bUpgrade = true;
        } else {
            engine().log().Write("Upgrade failed");
            u.bUpgrade = false;
            closest = static_cast<int>(target_rank);
        }
    }
    // Hands built on the old cards keep their high number.
    if ((closest == 2 && rank == 1) || (closest == 4 && (rank == 1 || rank == 2)) ||
        (closest == 8 && rank >= 1 && rank <= 4))
        a = high;
    else if (closest == 5 || closest == 6)
        a = std::max(5, a);
    // {1, 9} grown to rank 2 keeps 9; grown to rank 3 it gets the roll, but no less than 9.
    u.hand = {closest, a};
    return u;
}

// This is a coroutine that pauses after each dealt card. It holds references into the match and
// the engine, so both must outlive it.
Sequence Opponent::CreateRandomHands(bool empty) {
    MatchState& g = *match_.state;
    Random& rnd = engine().random();
    bool deal = true;
    if (empty) {
        if (g.stage < 2) {
            deal = false;  // no statistics at the first stage: the opening hands wait
        } else {
            // The level must be at least 1, as it indexes both tables less one. It also limits the
            // size of the line-up below.
            const int L = g.OpponentLevel();
            const auto& row = g.opponent_rank_chances[static_cast<std::size_t>(L - 1)];
            const int width = g.opponent_number_bound[static_cast<std::size_t>(L - 1)];
            Hand fresh;
            const int a = rnd.Range(0, 100);
            if (g.opponent_combined_percent * static_cast<float>(g.stage) > static_cast<float>(a)) {
                const int c = rnd.Range(0, 100);
                int d = 8;
                int sum = 0;
                // Adds up the chances until they reach the roll: with 10, 20, … and a roll of 25
                // the sums are 10 and 30, so d is 1 and the rank 3. If the row falls short of the
                // roll, d stays 8 and the rank is 10.
                for (int k = 0; k < 8; ++k) {
                    sum += static_cast<int>(row[static_cast<std::size_t>(k)]);
                    if (sum >= c) {
                        d = k;
                        break;
                    }
                }
                fresh = {d + 2, rnd.Range(2, width + 2)};
            } else {
                fresh = {1, rnd.Range(0, width) + 2};
            }
            auto& h = g.enemy_hands;
            // Puts the weakest hand at h[0], the one a fresh hand replaces once the line-up is
            // full, provided the fresh hand is at least as strong.
            std::stable_sort(h.begin(), h.end(), Weaker);
            if (static_cast<int>(h.size()) < L)
                h.push_back(fresh);
            else if (!Weaker(fresh, h[0]))
                h[0] = fresh;
        }
    }

    if (deal && match_.Cards_Panel) {
        const std::size_t n = std::min(g.enemy_hands.size(), g.hand_enemy.size());
        for (std::size_t i = 0; i < n; ++i) {
            Slot* slot = g.hand_enemy[i].get();
            Card* c = slot ? match_.NewCard(*match_.Cards_Panel) : nullptr;
            if (!c) continue;
            const Hand h = g.enemy_hands[i];
            c->placement = Placement::HandSlot;
            if (h[0] == 1)
                c->SetCard(h[1], rnd.Range(0, 4), std::nullopt, Side::Opponent);
            else
                c->UpgradeCardtoHand(h, {});
            // Slot and card must point at each other: SetBattleParameters and ClearEnemyHand find
            // the opponent's cards through the slot. The card's parent is the panel, not the slot,
            // hence the world position.
            c->Parent_Slot = slot;
            c->side = Side::Opponent;
            c->node().SetWorldPosition(slot->node().WorldPosition());
            c->node().localScale = {c->Battle_Scale, c->Battle_Scale};
            slot->card = c;
            c->StartAnimation("Place");
            co_await Seconds{0.1f};
        }
    }

    // The order matters. SetBattleParameters first fills empty hand slots from the merge grid and
    // records player_hands; SellUnusedCards then clears what is left, and SaveDeck sends the
    // recorded hands. Selling first would take away cards that could still fight.
    SetBattleParameters();
    SellUnusedCards();
    SaveDeck();
    match_.opponent_ready = true;
    if (UIManager* ui = UIManager::Running(engine()); ui && ui->txt_EnemyDamage)
        ui->txt_EnemyDamage->SetText(std::to_string(match_.CalcTotalDamage(g.hand_enemy, true)));
}

}  // namespace hd
