// The built-in bot above level 1: a line-up sized against the opponent's, bought high
// cards, its own card chosen for each exchange (level 2), and combinations planned over
// every set of its cards with the evaluator (level 3).
//
// The plan's measure is the stage it prepares for: the expected exchanges won less those
// lost, against the opponent's line-up of the stage before (which the board shows and
// which only grows), with the cards beyond the opponent's count as unearned wins.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "match_ui/card.h"
#include "match_ui/game_engine.h"
#include "match_ui/slot.h"
#include "match_ui/ui_manager.h"
#include "match_ui/bot_player.h"
#include "platform/engine.h"
#include "rules/card_numbers.h"
#include "rules/hand_evaluation.h"

namespace hd {

namespace {

bool IsShown(const Node* n) { return n && n->activeInHierarchy(); }

int Strength(const Hand& h) { return h.rank * 100 + h.high; }

bool IsUsable(const Card* c) { return c && !c->Gone() && c->number != kJokerNumber; }

// Plans tried in one preparation phase at most: a plan the board refuses is not retried forever.
constexpr int kMaxPlansPerStage = 12;

// The cards of the player that can fight or be combined: bench, merge grid, open hand slots.
std::vector<Card*> OwnedCards(const MatchState& state) {
    std::vector<Card*> cards;
    for (const auto& r : state.grid_draw)
        if (Slot* s = r.get())
            if (Card* c = s->card.get(); IsUsable(c)) cards.push_back(c);
    for (const auto& r : state.grid_merge)
        if (Card* c = r.get(); IsUsable(c)) cards.push_back(c);
    for (const auto& r : state.hand_player)
        if (Slot* s = r.get(); s && s->active)
            if (Card* c = s->card.get(); IsUsable(c)) cards.push_back(c);
    return cards;
}

int OpenHandSlots(const MatchState& state) {
    int open = 0;
    for (const auto& r : state.hand_player)
        if (Slot* s = r.get(); s && s->active) ++open;
    return open;
}

// The opponent's line-up the bot expects in this stage's battles: the one it fielded
// last (it keeps and grows it), or a stage-one guess of two low single cards.
std::vector<Hand> ExpectedOpponent(const MatchState& state) {
    std::vector<Hand> hands = state.opponent_hands;
    if (hands.empty()) hands = {Hand{1, 3}, Hand{1, 3}};
    return hands;
}

int ExpectedOpponentCount(const MatchState& state) {
    const int known = static_cast<int>(state.opponent_hands.size());
    return std::min(state.OpponentLevel(), std::max(2, known + (state.stage > 1 ? 1 : 0)));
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

rules::CardValue ValueOf(const Card& c) { return {c.number, c.suit, c.hand, c.isHand}; }

struct Combination {
    std::vector<Card*> cards;  // in the order they go onto the grid
    double gain = 0.0;
};

// The combination of some of `cards` (plus `extra`, a card the bot could make, when given)
// that raises the line-up score most, net of its price; none when nothing raises it.
// `cards` holds at most a few dozen cards, so every set of two to five is tried.
Combination BestCombination(const std::vector<Card*>& cards, const rules::CardValue* extra, const MatchState& state) {
    std::vector<rules::CardValue> values;
    for (const Card* c : cards) values.push_back(ValueOf(*c));
    if (extra) values.push_back(*extra);
    const int n = static_cast<int>(values.size());
    const int slots = OpenHandSlots(state);
    const std::vector<Hand> opponent = ExpectedOpponent(state);
    const int count = ExpectedOpponentCount(state);
    std::vector<Hand> all;
    for (const auto& v : values) all.push_back(v.hand);
    const double now = LineUpScore(all, slots, opponent, count);
    const int gold = state.gold;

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
        best.cards.clear();
        for (int i = 0; i < size; ++i) {
            const int k = pick[static_cast<std::size_t>(i)];
            best.cards.push_back(k < static_cast<int>(cards.size()) ? cards[static_cast<std::size_t>(k)] : nullptr);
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

bool BotPlayer::PrepareAbove1(GameEngine& ge) {
    MatchState& state = *ge.state;
    if (state.time <= 0.f || !ge.opponent_ready) return false;
    if (preparedStage_ == static_cast<std::uint64_t>(state.stage)) return false;
    if (planStage_ != state.stage) {
        planStage_ = state.stage;
        plansThisStage_ = 0;
        plan_.clear();
    }
    UIManager* ui = UIManager::Running(engine());
    if (level_ >= 3) {
        if (CarryOutPlan(ge)) return true;
        if (OpenJoker(ge)) return true;
        if (BuyForLineUp(ge)) return true;
        if (PlanCombination(ge)) return true;
    } else {
        if (WantsToCombine(ge)) {
            if (ui && IsShown(ui->PurchasePanel)) return ClickNamed("Close");
            if (CombineOnGrid(ge)) return true;
        }
        if (OpenJoker(ge)) return true;
        if (BuyForLineUp(ge)) return true;
        if (CombineOnGrid(ge)) return true;
    }
    if (FillHandSlots(ge)) return true;
    if (level_ >= 3 && SellSpareCard(ge)) return true;
    if (BuyExperience(ge)) return true;
    preparedStage_ = static_cast<std::uint64_t>(state.stage);
    return ClickNamed("Skip");
}

// More hand slots than the opponent has cards: each card beyond its count wins unopposed.
// Experience is bought once the open slots are filled (a slot without a card wins nothing).
bool BotPlayer::BuyExperience(GameEngine& ge) {
    MatchState& state = *ge.state;
    if (state.level >= 7 || state.gold < GameEngine::exp_price) return false;
    const int slots = OpenHandSlots(state);
    const int cards = static_cast<int>(OwnedCards(state).size());
    if (cards < slots) return false;
    const int wanted = std::min(7, ExpectedOpponentCount(state) + 1);
    if (slots >= wanted && state.gold < GameEngine::exp_price + 20) return false;
    UIManager* ui = UIManager::Running(engine());
    if (ui && IsShown(ui->PurchasePanel)) return ClickNamed("Close");
    return ClickNamed("GainExp");
}

// Buys the offer that helps the line-up most: a joker (free, any card), a card that pairs
// with one held, else while hand slots would stay empty or the bench has room, the highest.
bool BotPlayer::BuyForLineUp(GameEngine& ge) {
    UIManager* ui = UIManager::Running(engine());
    if (!ui || !IsShown(ui->PurchasePanel)) return false;
    MatchState& state = *ge.state;
    if (ge.Draw_GetEmptySlot()) {
        const std::vector<Card*> owned = OwnedCards(state);
        const int slots = OpenHandSlots(state);
        // Gold kept back: a pair's combination, and the experience the line-up wants.
        int reserve = kCombineReserve;
        if (state.level < 7 && static_cast<int>(owned.size()) >= slots &&
            slots < std::min(7, ExpectedOpponentCount(state) + 1))
            reserve += GameEngine::exp_price;
        Card* pick = nullptr;
        int pickScore = 0;
        for (Node* pos : ge.PurchaseCards) {
            if (!IsShown(pos)) continue;
            Card* c = pos->GetComponentInChildren<Card>();
            if (!c) continue;
            int score = 0;
            if (c->number == kJokerNumber) {
                score = 1000;
            } else {
                if (c->price > state.gold) continue;
                int matches = 0;
                for (const Card* o : owned)
                    if ((!o->isHand && o->number == c->number) ||
                        (o->isHand && o->hand.high == c->number && (o->hand.rank == hands::kPair || o->hand.rank == hands::kTriple)))
                        ++matches;
                if (matches > 0)
                    score = 200 + c->number;
                else if (static_cast<int>(owned.size()) < slots || c->number >= 10)
                    score = 100 + c->number;
                if (score > 0 && c->price + (matches > 0 ? 0 : reserve) > state.gold) score = 0;
            }
            if (score > pickScore) {
                pick = c;
                pickScore = score;
            }
        }
        if (pick) {
            Click(pick->node().WorldPosition());
            return true;
        }
    }
    return ClickNamed("Close");
}

// A single card on the bench that pairs with nothing held and is weaker than every card
// in the hand slots is sold when its gold completes a purchase of experience the line-up
// wants, or when the bench is full.
bool BotPlayer::SellSpareCard(GameEngine& ge) {
    MatchState& state = *ge.state;
    const std::vector<Card*> owned = OwnedCards(state);
    const int slots = OpenHandSlots(state);
    const bool wantsExp = state.level < 7 && static_cast<int>(owned.size()) >= slots &&
                          slots < std::min(7, ExpectedOpponentCount(state) + 1) && state.gold < GameEngine::exp_price;
    const bool benchFull = ge.Draw_GetEmptySlot() == nullptr;
    if (!wantsExp && !benchFull) return false;
    int weakestFielded = 100000;
    for (const auto& r : state.hand_player)
        if (Slot* s = r.get(); s && s->active)
            if (Card* c = s->card.get(); IsUsable(c)) weakestFielded = std::min(weakestFielded, Strength(c->hand));
    Card* spare = nullptr;
    for (const auto& r : state.grid_draw) {
        Slot* s = r.get();
        Card* c = s ? s->card.get() : nullptr;
        if (!IsUsable(c) || c->isHand || Strength(c->hand) >= weakestFielded) continue;
        const bool pairs = std::any_of(owned.begin(), owned.end(), [&](const Card* o) {
            return o != c && ((!o->isHand && o->number == c->number) || (o->isHand && o->hand.high == c->number));
        });
        if (pairs) continue;
        if (wantsExp && state.gold + c->value < GameEngine::exp_price && !benchFull) continue;
        if (!spare || c->number < spare->number) spare = c;
    }
    Node* area = engine().Find("SellArea");
    if (!spare || !IsShown(area)) return false;
    UIManager* ui = UIManager::Running(engine());
    if (ui && IsShown(ui->PurchasePanel)) return ClickNamed("Close");
    DragTo(spare->node().WorldPosition(), area->WorldPosition());
    return true;
}

// ---- level 3: planned combinations ------------------------------------------------------------

bool BotPlayer::PlanCombination(GameEngine& ge) {
    MatchState& state = *ge.state;
    if (plansThisStage_ >= kMaxPlansPerStage) return false;
    const Combination best = BestCombination(OwnedCards(state), nullptr, state);
    if (best.cards.empty()) return false;
    plan_.clear();
    for (Card* c : best.cards) plan_.push_back(c);
    ++plansThisStage_;
    return CarryOutPlan(ge);
}

bool BotPlayer::CarryOutPlan(GameEngine& ge) {
    if (plan_.empty()) return false;
    MatchState& state = *ge.state;
    for (const auto& r : plan_)
        if (!IsUsable(r.get())) {
            plan_.clear();
            return false;
        }
    UIManager* ui = UIManager::Running(engine());
    if (ui && IsShown(ui->PurchasePanel)) return ClickNamed("Close");
    Node* area = engine().Find("MergeCollider");
    if (!IsShown(area)) {
        plan_.clear();
        return false;
    }
    auto planned = [&](const Card* c) {
        return std::any_of(plan_.begin(), plan_.end(), [&](const WeakRef<Card>& r) { return r.get() == c; });
    };
    std::vector<Card*> grid;
    for (const auto& r : state.grid_merge)
        if (Card* c = r.get(); c && !c->Gone()) grid.push_back(c);
    // Whatever else lies on the grid goes back to the bench first.
    for (Card* c : grid)
        if (!planned(c)) {
            Slot* empty = ge.Draw_GetEmptySlot();
            if (!empty) {
                plan_.clear();
                return false;
            }
            DragTo(c->node().WorldPosition(), empty->node().WorldPosition());
            return true;
        }
    for (const auto& r : plan_)
        if (Card* c = r.get(); !state.OnMergeGrid(*c)) {
            const Vec2 centre = area->WorldPosition();
            DragTo(c->node().WorldPosition(), Vec2{centre.x - 150.f + 70.f * static_cast<float>(grid.size()), centre.y});
            return true;
        }
    plan_.clear();
    if (ui && IsShown(ui->Combine_Button) && state.gold >= state.merge_price) return ClickNamed("btn_Combine");
    return false;
}

// The card a joker becomes: the number and suit that allow the best combination.
int BotPlayer::JokerNumber(GameEngine& ge) const {
    const MatchState& state = *ge.state;
    const std::vector<Card*> owned = OwnedCards(state);
    int bestNumber = 14;
    double bestGain = 0.0;
    for (int number = 14; number >= 2; --number) {
        const rules::CardValue extra{number, Suit::Club, {1, number}, false};
        const Combination c = BestCombination(owned, &extra, state);
        if (c.gain > bestGain + 1e-9) {
            bestGain = c.gain;
            bestNumber = number;
        }
    }
    return bestNumber;
}

// ---- battle ----------------------------------------------------------------------------------

// Level 3's card for the exchange: the one that makes the stage worth most, over every way
// the opponent's random draws and its own later picks can go; none when the search would
// be too large (the strongest card then).
Card* BotPlayer::SearchedBattleCard(GameEngine& ge) const {
    constexpr double kMostVisits = 200000.0;
    const MatchState& state = *ge.state;
    StageLeft s;
    std::vector<Card*> cards;
    int damageMine = 0, damageTheirs = 0;
    for (const auto& r : state.hand_player)
        if (Slot* slot = r.get())
            if (Card* c = slot->card.get(); IsUsable(c)) {
                if (c->battle_result == BattleResult::NotFought && IsShown(&c->node())) {
                    cards.push_back(c);
                    s.mine.push_back(c->hand);
                } else if (c->battle_result == BattleResult::Won) {
                    damageMine += c->hand.high;
                }
            }
    for (const auto& r : state.hand_opponent)
        if (Slot* slot = r.get())
            if (Card* c = slot->card.get(); c && !c->Gone() && c->battle_result == BattleResult::Won)
                damageTheirs += c->hand.high;
    for (const auto& r : ge.opponent_deck)
        if (const Card* c = r.get(); c && !c->Gone()) s.theirs.push_back(c->hand);
    s.exchanges = std::min({ge.battle_limit - ge.battle, static_cast<int>(s.mine.size()), static_cast<int>(s.theirs.size())});
    s.unopposedMine = ge.player_unearned_wins;
    s.unopposedTheirs = ge.opponent_unearned_wins;
    s.hitPointsMine = state.HP;
    s.hitPointsTheirs = state.HP_Opponent;
    if (s.exchanges <= 0 || cards.size() > 16 || s.theirs.size() > 16 ||
        SearchSize(static_cast<int>(s.mine.size()), static_cast<int>(s.theirs.size()), s.exchanges) > kMostVisits)
        return nullptr;
    int pick = -1;
    BestPicks(s, 0u, 0u, s.exchanges, ge.player_wins, ge.opponent_wins, damageMine, damageTheirs, &pick);
    return pick >= 0 ? cards[static_cast<std::size_t>(pick)] : nullptr;
}

// Picks its own card for each exchange: the strongest that has not fought. The opponent's
// card is drawn at random, so the strongest cards fight and the others, when it has more
// cards than the opponent, win unopposed.
bool BotPlayer::BattleAbove1(GameEngine& ge) {
    MatchState& state = *ge.state;
    if (!state.bBattleStart || !state.bSelectCard || state.time <= 0.f || ge.autoBattle) return false;
    // The exchange's card is chosen once; the pick stands until the decision.
    const Slot* mine = state.player.get();
    if (mine && mine->original && pickedStage_ == state.stage && pickedBattle_ == ge.battle) return false;
    Card* best = nullptr;
    for (const auto& r : state.hand_player)
        if (Slot* s = r.get())
            if (Card* c = s->card.get();
                IsUsable(c) && c->battle_result == BattleResult::NotFought && IsShown(&c->node()) &&
                (!best || Strength(c->hand) > Strength(best->hand)))
                best = c;
    if (!best) return false;
    if (level_ >= 3)
        if (Card* searched = SearchedBattleCard(ge)) best = searched;
    pickedStage_ = state.stage;
    pickedBattle_ = ge.battle;
    if (mine && mine->original.get() == best) return false;
    Click(best->node().WorldPosition());
    return true;
}

}  // namespace hd
