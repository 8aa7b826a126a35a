// The bot's levels 2 and 3: a line-up sized against the opponent's, bought high cards, its
// own card chosen for each exchange (level 2), and combinations planned over every set of
// its cards with the evaluator (level 3).
//
// The plan's measure is the stage it prepares for: the expected exchanges won less those
// lost, against the opponent's line-up of the stage before (which the board shows and which
// only grows), with the cards beyond the opponent's count as unearned wins.
#include <algorithm>
#include <array>
#include <vector>

#include "match/core/match_bot.h"
#include "rules/card_numbers.h"
#include "rules/hand_evaluation.h"

namespace hd {

namespace {

int Strength(const Hand& h) { return h.rank * 100 + h.high; }

bool UsableCard(const MatchCard& c) { return c.combined || c.number != kJokerNumber; }

// Plans tried in one preparation phase at most: a plan the match refuses is not retried forever.
constexpr int kMaxPlansPerStage = 12;

int FirstFreeBenchSlot(const MatchCore& m) {
    for (int i = 0; i < MatchCore::kBenchSlots; ++i)
        if (!m.bench()[static_cast<std::size_t>(i)]) return i;
    return -1;
}

// A card of the player and where it stands.
struct Owned {
    const MatchCard* card;
    Place place;
};

// The cards of the player that can fight or be combined: bench, merge grid, open hand slots.
std::vector<Owned> OwnedCards(const MatchCore& m) {
    std::vector<Owned> cards;
    for (int i = 0; i < MatchCore::kBenchSlots; ++i)
        if (const auto& c = m.bench()[static_cast<std::size_t>(i)]; c && UsableCard(*c)) cards.push_back({&*c, {Area::Bench, i}});
    for (std::size_t i = 0; i < m.grid().size(); ++i)
        if (const MatchCard& c = m.grid()[i]; UsableCard(c)) cards.push_back({&c, {Area::Grid, static_cast<int>(i)}});
    for (int i = 0; i < MatchCore::kHandSlots; ++i)
        if (const auto& c = m.hand()[static_cast<std::size_t>(i)]; c && m.HandSlotOpen(i) && UsableCard(*c))
            cards.push_back({&*c, {Area::Hand, i}});
    return cards;
}

std::optional<Place> PlaceOf(const MatchCore& m, int id) {
    for (const Owned& o : OwnedCards(m))
        if (o.card->id == id) return o.place;
    return std::nullopt;
}

int OpenHandSlots(const MatchCore& m) {
    int open = 0;
    for (int i = 0; i < MatchCore::kHandSlots; ++i) open += m.HandSlotOpen(i) ? 1 : 0;
    return open;
}

// The opponent's line-up the bot expects in this stage's battles: the one it fielded
// last (it keeps and grows it), or a stage-one guess of two low single cards.
std::vector<Hand> ExpectedOpponent(const MatchCore& m) {
    std::vector<Hand> hands = m.opponentLineUp();
    if (hands.empty()) hands = {Hand{1, 3}, Hand{1, 3}};
    return hands;
}

int ExpectedOpponentCount(const MatchCore& m) {
    const int known = static_cast<int>(m.opponentLineUp().size());
    return std::min(m.OpponentLevel(), std::max(2, known + (m.stage() > 1 ? 1 : 0)));
}

// Whether the line-up wants a level more: its open slots are filled and fewer than one more
// than the opponent is expected to field.
bool WantsExperience(const MatchCore& m, int owned, int slots) {
    return m.level() < 7 && owned >= slots && slots < std::min(7, ExpectedOpponentCount(m) + 1);
}

// Expected exchanges won less exchanges lost of the strongest of `hands` fielded in
// `slots` hand slots against `opponent` (`count` cards), each fought card meeting an
// opponent card drawn at random; a small share of the damage breaks ties.
double LineUpScore(std::vector<Hand> hands, int slots, const std::vector<Hand>& opponent, int count) {
    std::sort(hands.begin(), hands.end(), [](const Hand& a, const Hand& b) { return Strength(a) > Strength(b); });
    const int fielded = std::min(static_cast<int>(hands.size()), slots);
    const int fought = std::min(fielded, count);
    double score = static_cast<double>(fielded - fought) - static_cast<double>(count - fought);
    for (int i = 0; i < fielded; ++i) {
        const Hand& h = hands[static_cast<std::size_t>(i)];
        if (i < fought) {
            int wins = 0, losses = 0;
            for (const Hand& o : opponent) {
                if (Strength(h) > Strength(o)) ++wins;
                if (Strength(h) < Strength(o)) ++losses;
            }
            score += static_cast<double>(wins - losses) / static_cast<double>(opponent.size());
        }
        score += 0.004 * h.high;
    }
    return score;
}

rules::CardValue ValueOf(const MatchCard& c) { return {c.number, c.suit, c.hand, c.combined}; }

struct Combination {
    std::vector<int> ids;  // the cards, in the order they go onto the grid (-1: the extra card)
    double gain = 0.0;
};

// The combination of some of `cards` (plus `extra`, a card the bot could make, when given)
// that raises the line-up score most, net of its price; none when nothing raises it.
// `cards` holds at most a few dozen cards, so every set of two to five is tried.
Combination BestCombination(const std::vector<Owned>& cards, const rules::CardValue* extra, const MatchCore& m) {
    std::vector<rules::CardValue> values;
    for (const Owned& o : cards) values.push_back(ValueOf(*o.card));
    if (extra) values.push_back(*extra);
    const int n = static_cast<int>(values.size());
    const int slots = OpenHandSlots(m);
    const std::vector<Hand> opponent = ExpectedOpponent(m);
    const int count = ExpectedOpponentCount(m);
    std::vector<Hand> all;
    for (const auto& v : values) all.push_back(v.hand);
    const double now = LineUpScore(all, slots, opponent, count);
    const int gold = m.gold();

    Combination best;
    std::array<int, 5> pick{};
    std::vector<Hand> after;
    auto consider = [&](int size) {
        std::array<rules::CardValue, 5> grid;
        int combined = 0;
        for (int i = 0; i < size; ++i) {
            grid[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(pick[static_cast<std::size_t>(i)])];
            combined += grid[static_cast<std::size_t>(i)].combined ? 1 : 0;
        }
        if (combined > 2) return;
        const rules::Evaluation ev = rules::EvaluateHand({grid.data(), static_cast<std::size_t>(size)}, {});
        if (ev.hand.rank < hands::kPair || ev.usedCount != size || ev.hand.rank > gold) return;
        after.clear();
        for (int i = 0, j = 0; i < n; ++i) {
            if (j < size && pick[static_cast<std::size_t>(j)] == i) {
                ++j;
                continue;
            }
            after.push_back(values[static_cast<std::size_t>(i)].hand);
        }
        after.push_back(ev.hand);
        const double gain = LineUpScore(after, slots, opponent, count) - now - 0.01 * ev.hand.rank;
        if (gain <= best.gain + 1e-9) return;
        best.gain = gain;
        best.ids.clear();
        for (int i = 0; i < size; ++i) {
            const int k = pick[static_cast<std::size_t>(i)];
            best.ids.push_back(k < static_cast<int>(cards.size()) ? cards[static_cast<std::size_t>(k)].card->id : -1);
        }
    };
    // Every increasing choice of 2..5 positions.
    for (int size = 2; size <= std::min(5, n); ++size) {
        for (int i = 0; i < size; ++i) pick[static_cast<std::size_t>(i)] = i;
        for (;;) {
            consider(size);
            int i = size - 1;
            while (i >= 0 && pick[static_cast<std::size_t>(i)] == n - size + i) --i;
            if (i < 0) break;
            ++pick[static_cast<std::size_t>(i)];
            for (int j = i + 1; j < size; ++j) pick[static_cast<std::size_t>(j)] = pick[static_cast<std::size_t>(j - 1)] + 1;
        }
    }
    return best;
}

// ---- the exchanges of a stage ------------------------------------------------------------------

// What is left of a stage's exchanges: the player's cards that have not fought, the
// opponent's not yet drawn (it draws one at random for each exchange), the wins and the
// standing damage so far, and the wins each side gets without an exchange.
struct StageLeft {
    std::vector<Hand> mine;
    std::vector<Hand> theirs;
    int exchanges = 0;
    int unopposedMine = 0, unopposedTheirs = 0;
    int hitPointsMine = 0, hitPointsTheirs = 0;
};

// The stage's worth to the player: won +1, lost -1, drawn 0, a win or loss weighed up by the
// winner's damage (its standing cards' highs: the exchanges' winners and the cards that never
// fought), and a win or loss that ends the match counted as such.
double StageWorth(const StageLeft& s, int winsMine, int winsTheirs, int damageMine, int damageTheirs) {
    if (winsMine > winsTheirs) return damageMine >= s.hitPointsTheirs ? 4.0 : 1.0 + 0.02 * damageMine;
    if (winsMine < winsTheirs) return damageTheirs >= s.hitPointsMine ? -4.0 : -1.0 - 0.02 * damageTheirs;
    return 0.0;
}

// The stage's expected worth when the player picks the best card for every exchange left,
// `pick` set to the first pick's position in `s.mine`.
double BestPicks(const StageLeft& s, unsigned usedMine, unsigned usedTheirs, int left, int winsMine, int winsTheirs,
                 int damageMine, int damageTheirs, int* pick) {
    const int n = static_cast<int>(s.mine.size()), m = static_cast<int>(s.theirs.size());
    if (left == 0) {
        for (int i = 0; i < n; ++i)
            if (!(usedMine >> i & 1u)) damageMine += s.mine[static_cast<std::size_t>(i)].high;
        for (int j = 0; j < m; ++j)
            if (!(usedTheirs >> j & 1u)) damageTheirs += s.theirs[static_cast<std::size_t>(j)].high;
        return StageWorth(s, winsMine + s.unopposedMine, winsTheirs + s.unopposedTheirs, damageMine, damageTheirs);
    }
    double best = -1e9;
    for (int i = 0; i < n; ++i) {
        if (usedMine >> i & 1u) continue;
        const Hand& a = s.mine[static_cast<std::size_t>(i)];
        double sum = 0.0;
        int draws = 0;
        for (int j = 0; j < m; ++j) {
            if (usedTheirs >> j & 1u) continue;
            const Hand& b = s.theirs[static_cast<std::size_t>(j)];
            const bool won = Strength(a) > Strength(b), lost = Strength(a) < Strength(b);
            sum += BestPicks(s, usedMine | 1u << i, usedTheirs | 1u << j, left - 1, winsMine + (won ? 1 : 0),
                             winsTheirs + (lost ? 1 : 0), damageMine + (won ? a.high : 0), damageTheirs + (lost ? b.high : 0),
                             nullptr);
            ++draws;
        }
        const double value = draws ? sum / draws : -1e9;
        if (value > best + 1e-12) {
            best = value;
            if (pick) *pick = i;
        }
    }
    return best;
}

// The number of picks and draws an exhaustive search of `left` exchanges visits.
double SearchSize(int mine, int theirs, int left) {
    double size = 1.0, total = 0.0;
    for (int k = 0; k < left; ++k) {
        size *= static_cast<double>((mine - k) * (theirs - k));
        total += size;
    }
    return total;
}

}  // namespace

// ---- preparation -----------------------------------------------------------------------------

MatchBot::Move MatchBot::PrepareAbove1(MatchCore& m) {
    if (m.phaseSeconds() <= 0.f || m.lineUpBeingDealt()) return Move::None;
    if (preparedStage_ == m.stage()) return Move::None;
    if (planStage_ != m.stage()) {
        planStage_ = m.stage();
        plansThisStage_ = 0;
        plan_.clear();
    }
    if (level_ >= 3) {
        if (Move p = CarryOutPlan(m); p != Move::None) return p;
        if (editsJokers)
            if (Move j = EditJoker(m); j != Move::None) return j;
        if (Move b = BuyForLineUp(m); b != Move::None) return b;
        if (Move p = PlanCombination(m); p != Move::None) return p;
    } else {
        if (WantsToCombine(m)) {
            if (m.storeOpen()) return Issue(m, {.kind = CommandKind::CloseStore});
            if (Move c = CombineOnGrid(m); c != Move::None) return c;
        }
        if (editsJokers)
            if (Move j = EditJoker(m); j != Move::None) return j;
        if (Move b = BuyForLineUp(m); b != Move::None) return b;
        if (Move c = CombineOnGrid(m); c != Move::None) return c;
    }
    if (Move f = FillHandSlots(m, 0); f != Move::None) return f;
    if (level_ >= 3)
        if (Move s = SellSpareCard(m); s != Move::None) return s;
    if (Move e = BuyExperience(m); e != Move::None) return e;
    preparedStage_ = m.stage();
    return Issue(m, {.kind = CommandKind::Ready});
}

// More hand slots than the opponent has cards: each card beyond its count wins unopposed.
// Experience is bought once the open slots are filled (a slot without a card wins nothing).
MatchBot::Move MatchBot::BuyExperience(MatchCore& m) {
    if (m.level() >= 7 || m.gold() < MatchCore::kExperiencePrice) return Move::None;
    const int slots = OpenHandSlots(m);
    const int cards = static_cast<int>(OwnedCards(m).size());
    if (cards < slots) return Move::None;
    const int wanted = std::min(7, ExpectedOpponentCount(m) + 1);
    if (slots >= wanted && m.gold() < MatchCore::kExperiencePrice + 20) return Move::None;
    if (m.storeOpen()) return Issue(m, {.kind = CommandKind::CloseStore});
    return Issue(m, {.kind = CommandKind::BuyExperience});
}

// Buys the offer that helps the line-up most: a joker (free, any card), a card that pairs
// with one held, else while hand slots would stay empty or the bench has room, the highest.
MatchBot::Move MatchBot::BuyForLineUp(MatchCore& m) {
    if (!m.storeOpen()) return Move::None;
    if (FirstFreeBenchSlot(m) >= 0) {
        const std::vector<Owned> owned = OwnedCards(m);
        const int slots = OpenHandSlots(m);
        // Gold kept back: a pair's combination, and the experience the line-up wants.
        int reserve = kCombineReserve;
        if (WantsExperience(m, static_cast<int>(owned.size()), slots)) reserve += MatchCore::kExperiencePrice;
        int pick = -1;
        int pickScore = 0;
        for (int i = 0; i < MatchCore::kStoreOffers; ++i) {
            const auto& offer = m.store()[static_cast<std::size_t>(i)];
            if (!offer) continue;
            int score = 0;
            if (offer->number == kJokerNumber) {
                score = 1000;
            } else {
                if (offer->price > m.gold()) continue;
                int matches = 0;
                for (const Owned& o : owned) {
                    const MatchCard& c = *o.card;
                    if ((!c.combined && c.number == offer->number) ||
                        (c.combined && c.hand.high == offer->number && (c.hand.rank == hands::kPair || c.hand.rank == hands::kTriple)))
                        ++matches;
                }
                if (matches > 0)
                    score = 200 + offer->number;
                else if (static_cast<int>(owned.size()) < slots || offer->number >= 10)
                    score = 100 + offer->number;
                if (score > 0 && offer->price + (matches > 0 ? 0 : reserve) > m.gold()) score = 0;
            }
            if (score > pickScore) {
                pick = i;
                pickScore = score;
            }
        }
        if (pick >= 0) return Issue(m, {.kind = CommandKind::Buy, .index = pick});
    }
    return Issue(m, {.kind = CommandKind::CloseStore});
}

// A single card on the bench that pairs with nothing held and is weaker than every card
// in the hand slots is sold when its gold completes a purchase of experience the line-up
// wants, or when the bench is full.
MatchBot::Move MatchBot::SellSpareCard(MatchCore& m) {
    const std::vector<Owned> owned = OwnedCards(m);
    const int slots = OpenHandSlots(m);
    const bool wantsExp =
        WantsExperience(m, static_cast<int>(owned.size()), slots) && m.gold() < MatchCore::kExperiencePrice;
    const bool benchFull = FirstFreeBenchSlot(m) < 0;
    if (!wantsExp && !benchFull) return Move::None;
    int weakestFielded = 100000;
    for (int i = 0; i < MatchCore::kHandSlots; ++i)
        if (const auto& c = m.hand()[static_cast<std::size_t>(i)]; c && m.HandSlotOpen(i) && UsableCard(*c))
            weakestFielded = std::min(weakestFielded, Strength(c->hand));
    int spare = -1;
    for (int i = 0; i < MatchCore::kBenchSlots; ++i) {
        const auto& c = m.bench()[static_cast<std::size_t>(i)];
        if (!c || !UsableCard(*c) || c->combined || Strength(c->hand) >= weakestFielded) continue;
        const bool pairs = std::any_of(owned.begin(), owned.end(), [&](const Owned& o) {
            return o.card->id != c->id &&
                   ((!o.card->combined && o.card->number == c->number) || (o.card->combined && o.card->hand.high == c->number));
        });
        if (pairs) continue;
        if (wantsExp && m.gold() + c->value < MatchCore::kExperiencePrice && !benchFull) continue;
        if (spare < 0 || c->number < m.bench()[static_cast<std::size_t>(spare)]->number) spare = i;
    }
    if (spare < 0) return Move::None;
    if (m.storeOpen()) return Issue(m, {.kind = CommandKind::CloseStore});
    return Issue(m, {.kind = CommandKind::Sell, .card = {Area::Bench, spare}});
}

// ---- level 3: planned combinations ------------------------------------------------------------

MatchBot::Move MatchBot::PlanCombination(MatchCore& m) {
    if (plansThisStage_ >= kMaxPlansPerStage) return Move::None;
    const Combination best = BestCombination(OwnedCards(m), nullptr, m);
    if (best.ids.empty()) return Move::None;
    plan_ = best.ids;
    ++plansThisStage_;
    return CarryOutPlan(m);
}

MatchBot::Move MatchBot::CarryOutPlan(MatchCore& m) {
    if (plan_.empty()) return Move::None;
    for (int id : plan_)
        if (!PlaceOf(m, id)) {
            plan_.clear();
            return Move::None;
        }
    if (m.storeOpen()) return Issue(m, {.kind = CommandKind::CloseStore});
    auto planned = [&](int id) { return std::find(plan_.begin(), plan_.end(), id) != plan_.end(); };
    // Whatever else lies on the grid goes back to the bench first.
    for (std::size_t i = 0; i < m.grid().size(); ++i)
        if (!planned(m.grid()[i].id)) {
            const int empty = FirstFreeBenchSlot(m);
            if (empty < 0) {
                plan_.clear();
                return Move::None;
            }
            return Issue(m, {.kind = CommandKind::MoveToBench, .card = {Area::Grid, static_cast<int>(i)}, .index = empty});
        }
    for (int id : plan_)
        if (const Place at = *PlaceOf(m, id); at.area != Area::Grid) return Issue(m, {.kind = CommandKind::MoveToGrid, .card = at});
    plan_.clear();
    if (m.mergePreview() && m.gold() >= m.mergePrice()) return Issue(m, {.kind = CommandKind::Combine});
    return Move::None;
}

// The card a joker becomes: the number that allows the best combination.
int MatchBot::JokerNumber(const MatchCore& m) const {
    const std::vector<Owned> owned = OwnedCards(m);
    int bestNumber = 14;
    double bestGain = 0.0;
    for (int number = 14; number >= 2; --number) {
        const rules::CardValue extra{number, Suit::Club, {1, number}, false};
        const Combination c = BestCombination(owned, &extra, m);
        if (c.gain > bestGain + 1e-9) {
            bestGain = c.gain;
            bestNumber = number;
        }
    }
    return bestNumber;
}

// ---- battle ----------------------------------------------------------------------------------

// Level 3's card for the exchange: the one that makes the stage worth most, over every way
// the opponent's random draws and its own later picks can go; -1 when the search would
// visit more than battleSearchVisits_ picks and draws (the strongest card then).
int MatchBot::SearchedBattleSlot(const MatchCore& m) const {
    StageLeft s;
    std::vector<int> slots;
    int damageMine = 0, damageTheirs = 0;
    for (int i = 0; i < MatchCore::kHandSlots; ++i)
        if (const auto& c = m.hand()[static_cast<std::size_t>(i)]; c && UsableCard(*c)) {
            if (c->result == BattleResult::NotFought) {
                slots.push_back(i);
                s.mine.push_back(c->hand);
            } else if (c->result == BattleResult::Won) {
                damageMine += c->hand.high;
            }
        }
    for (const auto& c : m.opponentHand())
        if (c && c->result == BattleResult::Won) damageTheirs += c->hand.high;
    for (int slot : m.opponentBattleDeck())
        if (const auto& c = m.opponentHand()[static_cast<std::size_t>(slot)]) s.theirs.push_back(c->hand);
    s.exchanges = std::min({m.battlesThisStage() - m.battleIndex(), static_cast<int>(s.mine.size()),
                            static_cast<int>(s.theirs.size())});
    s.unopposedMine = m.unearnedWinsOwed(Side::Player);
    s.unopposedTheirs = m.unearnedWinsOwed(Side::Opponent);
    s.hitPointsMine = m.hitPoints(Side::Player);
    s.hitPointsTheirs = m.hitPoints(Side::Opponent);
    if (s.exchanges <= 0 || slots.size() > 16 || s.theirs.size() > 16 ||
        SearchSize(static_cast<int>(s.mine.size()), static_cast<int>(s.theirs.size()), s.exchanges) > battleSearchVisits_)
        return -1;
    int pick = -1;
    BestPicks(s, 0u, 0u, s.exchanges, m.wins(Side::Player), m.wins(Side::Opponent), damageMine, damageTheirs, &pick);
    return pick >= 0 ? slots[static_cast<std::size_t>(pick)] : -1;
}

// Picks its own card for each exchange: the strongest that has not fought (level 3: the
// searched one). The opponent's card is drawn at random, so the strongest cards fight and
// the others, when it has more cards than the opponent, win unopposed.
MatchBot::Move MatchBot::BattleAbove1(MatchCore& m) {
    if (m.phase() != Phase::Picking || m.phaseSeconds() <= 0.f || m.autoBattle()) return Move::None;
    // The exchange's card is chosen once; the pick stands until the decision.
    const int mine = m.chosenBattleSlot();
    if (mine >= 0 && pickedStage_ == m.stage() && pickedBattle_ == m.battleIndex()) return Move::None;
    int best = -1;
    for (int i = 0; i < MatchCore::kHandSlots; ++i)
        if (const auto& c = m.hand()[static_cast<std::size_t>(i)];
            c && UsableCard(*c) && c->result == BattleResult::NotFought &&
            (best < 0 || Strength(c->hand) > Strength(m.hand()[static_cast<std::size_t>(best)]->hand)))
            best = i;
    if (best < 0) return Move::None;
    if (level_ >= 3)
        if (const int searched = SearchedBattleSlot(m); searched >= 0) best = searched;
    pickedStage_ = m.stage();
    pickedBattle_ = m.battleIndex();
    if (mine == best) return Move::None;
    return Issue(m, {.kind = CommandKind::PickBattleCard, .index = best});
}

}  // namespace hd
