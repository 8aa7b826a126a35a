#include "match/core/match_bot.h"

#include <algorithm>
#include <vector>

#include "rules/card_numbers.h"

namespace hd {

namespace {

int Strength(const MatchCard& c) { return c.hand.rank * 100 + c.hand.high; }
bool Usable(const MatchCard& c) { return c.combined || c.number != kJokerNumber; }

int FirstEmptyBenchSlot(const MatchCore& m) {
    for (int i = 0; i < MatchCore::kBenchSlots; ++i)
        if (!m.bench()[static_cast<std::size_t>(i)]) return i;
    return -1;
}

}  // namespace

bool BotMove::drag() const {
    switch (kind) {
    case CommandKind::MoveToHand:
    case CommandKind::MoveToBench:
    case CommandKind::MoveToGrid:
    case CommandKind::Sell: return true;
    default: return false;
    }
}

CommandResult CarryOut(MatchCore& m, const BotMove& move) {
    switch (move.kind) {
    case CommandKind::Buy: return m.Buy(move.index);
    case CommandKind::Sell: return m.Sell(move.card);
    case CommandKind::MoveToHand: return m.MoveToHand(move.card, move.index);
    case CommandKind::MoveToBench: return m.MoveToBench(move.card, move.index);
    case CommandKind::MoveToGrid: return m.MoveToGrid(move.card);
    case CommandKind::Combine: return m.Combine();
    case CommandKind::Refresh: return m.Refresh();
    case CommandKind::BuyExperience: return m.BuyExperience();
    case CommandKind::MakeJoker: return m.MakeJoker();
    case CommandKind::EditJoker: return m.EditJoker(move.card, move.suit, move.number);
    case CommandKind::OpenStore: return m.OpenStore();
    case CommandKind::CloseStore: return m.CloseStore();
    case CommandKind::Ready: return m.Ready();
    case CommandKind::AutoBattle: return m.SetAutoBattle(move.index != 0);
    case CommandKind::PickBattleCard: return m.PickBattleCard(move.index);
    case CommandKind::Forfeit: return m.Forfeit();
    }
    HD_MATCH_CHECK(false, "every command kind is carried out");
    return {};
}

MatchBot::MatchBot(int level) : level_(level) {
    HD_MATCH_CHECK(level >= 1 && level <= kMaxLevel, "the bot's level is 1 to kMaxLevel");
}

MatchBot::Move MatchBot::Issue(MatchCore& m, const BotMove& move) {
    if (!CarryOut(m, move)) return Move::None;
    last_ = move;
    return move.drag() ? Move::Drag : Move::Click;
}

MatchBot::Move MatchBot::Act(MatchCore& m) {
    const Move move = Choose(m);
    if (move != Move::None) ++moves;
    return move;
}

std::optional<BotMove> MatchBot::Decide(const MatchCore& m) {
    MatchCore copy = m;
    last_.reset();
    if (Choose(copy) == Move::None) return std::nullopt;
    return last_;
}

MatchBot::Move MatchBot::Choose(MatchCore& m) {
    if (m.over()) return Move::None;
    if (m.phase() == Phase::Preparation) {
        if (level_ >= 4) return LookAhead(m);
        return level_ > 1 ? PrepareAbove1(m) : Prepare(m);
    }
    if (level_ > 1) return BattleAbove1(m);
    if ((m.phase() == Phase::Picking || m.phase() == Phase::Decision) && !m.autoBattle())
        return Issue(m, {.kind = CommandKind::AutoBattle, .index = 1});
    return Move::None;
}

MatchBot::Move MatchBot::Prepare(MatchCore& m) {
    if (m.phaseSeconds() <= 0.f || m.lineUpBeingDealt()) return Move::None;
    if (preparedStage_ == m.stage()) return Move::None;
    // Combining comes first: it needs the store closed and gold kept for the price.
    if (WantsToCombine(m)) {
        if (m.storeOpen()) return Issue(m, {.kind = CommandKind::CloseStore});
        if (Move c = CombineOnGrid(m); c != Move::None) return c;
    }
    if (editsJokers)
        if (Move j = EditJoker(m); j != Move::None) return j;
    if (Move b = BuyFromStore(m); b != Move::None) return b;
    if (Move c = CombineOnGrid(m); c != Move::None) return c;
    if (Move f = FillHandSlots(m, 50); f != Move::None) return f;
    if (m.level() < 7 && m.gold() >= kRichGold)
        if (Move e = Issue(m, {.kind = CommandKind::BuyExperience}); e != Move::None) return e;
    preparedStage_ = m.stage();
    return Issue(m, {.kind = CommandKind::Ready});
}

bool MatchBot::WantsToCombine(const MatchCore& m) const {
    if (!m.grid().empty()) return true;  // finish what lies on the grid
    if (m.gold() < 2) return false;
    std::vector<int> seen;
    for (const auto& c : m.bench())
        if (c && Usable(*c) && !c->combined) {
            if (std::find(seen.begin(), seen.end(), c->number) != seen.end()) return true;
            seen.push_back(c->number);
        }
    return false;
}

MatchBot::Move MatchBot::BuyFromStore(MatchCore& m) {
    if (!m.storeOpen()) return Move::None;
    if (FirstEmptyBenchSlot(m) >= 0) {
        // Numbers already held: an offer that matches one makes a pair.
        std::vector<int> held;
        for (const auto& c : m.bench())
            if (c && Usable(*c) && !c->combined) held.push_back(c->number);
        int pick = -1;
        for (int i = 0; i < MatchCore::kStoreOffers; ++i) {
            const auto& offer = m.store()[static_cast<std::size_t>(i)];
            if (!offer) continue;
            // Keep the price of a pair's combination in hand. The joker is free and can
            // become a card that pairs.
            const bool joker = offer->number == kJokerNumber;
            if (!joker && offer->price + kCombineReserve > m.gold()) continue;
            const bool pairs = joker || std::find(held.begin(), held.end(), offer->number) != held.end();
            if (pick < 0 || pairs) pick = i;
            if (pairs) break;
        }
        if (pick >= 0)
            if (Move b = Issue(m, {.kind = CommandKind::Buy, .index = pick}); b != Move::None) return b;
    }
    return Issue(m, {.kind = CommandKind::CloseStore});
}

MatchBot::Move MatchBot::CombineOnGrid(MatchCore& m) {
    if (m.storeOpen()) return Move::None;  // the store covers the grid
    const auto& grid = m.grid();
    // A previewed combination the bot can pay for: take it.
    if (m.mergePreview() && m.gold() >= m.mergePrice() && !grid.empty()) return Issue(m, {.kind = CommandKind::Combine});
    std::vector<int> bench;  // bench slots of loose playing cards
    for (int i = 0; i < MatchCore::kBenchSlots; ++i)
        if (const auto& c = m.bench()[static_cast<std::size_t>(i)]; c && Usable(*c) && !c->combined) bench.push_back(i);
    // Loose cards on the grid: complete them from the bench, or the grid holds a combined
    // card waiting to move into the hand (done by FillHandSlots).
    int firstLoose = -1;
    for (std::size_t i = 0; i < grid.size() && firstLoose < 0; ++i)
        if (!grid[i].combined) firstLoose = static_cast<int>(i);
    if (firstLoose >= 0) {
        const int number = grid[static_cast<std::size_t>(firstLoose)].number;
        for (int b : bench)
            if (m.bench()[static_cast<std::size_t>(b)]->number == number && grid.size() < 5)
                return Issue(m, {.kind = CommandKind::MoveToGrid, .card = {Area::Bench, b}});
        // Nothing matches: the loose card goes back to the bench.
        if (const int empty = FirstEmptyBenchSlot(m); empty >= 0)
            return Issue(m, {.kind = CommandKind::MoveToBench, .card = {Area::Grid, firstLoose}, .index = empty});
        return Move::None;
    }
    if (m.gold() < 2 || grid.size() > 3) return Move::None;
    // A pair on the bench: start it on the grid.
    for (std::size_t i = 0; i < bench.size(); ++i)
        for (std::size_t j = i + 1; j < bench.size(); ++j)
            if (m.bench()[static_cast<std::size_t>(bench[i])]->number == m.bench()[static_cast<std::size_t>(bench[j])]->number)
                return Issue(m, {.kind = CommandKind::MoveToGrid, .card = {Area::Bench, bench[i]}});
    return Move::None;
}

MatchBot::Move MatchBot::FillHandSlots(MatchCore& m, int margin) {
    // Candidates: combined cards on the grid, then everything on the bench.
    std::optional<Place> best;
    const MatchCard* bestCard = nullptr;
    for (std::size_t i = 0; i < m.grid().size(); ++i)
        if (const MatchCard& c = m.grid()[i]; Usable(c) && c.combined && (!bestCard || Strength(c) > Strength(*bestCard))) {
            best = Place{Area::Grid, static_cast<int>(i)};
            bestCard = &c;
        }
    for (int i = 0; i < MatchCore::kBenchSlots; ++i)
        if (const auto& c = m.bench()[static_cast<std::size_t>(i)]; c && Usable(*c) && (!bestCard || Strength(*c) > Strength(*bestCard))) {
            best = Place{Area::Bench, i};
            bestCard = &*c;
        }
    if (!best) return Move::None;
    // An open empty hand slot takes the best card; otherwise it replaces a weaker one.
    int weakest = -1;
    for (int i = 0; i < MatchCore::kHandSlots; ++i) {
        if (!m.HandSlotOpen(i)) continue;
        const auto& c = m.hand()[static_cast<std::size_t>(i)];
        if (!c) return Issue(m, {.kind = CommandKind::MoveToHand, .card = *best, .index = i});
        if (weakest < 0 || Strength(*c) < Strength(*m.hand()[static_cast<std::size_t>(weakest)])) weakest = i;
    }
    // Level 1 swaps only for a better rank (a margin of 50); higher levels for any stronger card.
    if (weakest >= 0 && Strength(*bestCard) > Strength(*m.hand()[static_cast<std::size_t>(weakest)]) + margin)
        return Issue(m, {.kind = CommandKind::MoveToHand, .card = *best, .index = weakest});
    return Move::None;
}

MatchBot::Move MatchBot::EditJoker(MatchCore& m) {
    int joker = -1;
    for (int i = 0; i < MatchCore::kBenchSlots && joker < 0; ++i)
        if (const auto& c = m.bench()[static_cast<std::size_t>(i)]; c && !Usable(*c)) joker = i;
    if (joker < 0) return Move::None;
    // Level 3 and up: the card that makes the best combination. Below: the highest number
    // it holds a single card of makes a pair; otherwise the ace.
    int number = 14;
    if (level_ >= 3) {
        number = JokerNumber(m);
    } else {
        int best = 0;
        for (const auto& c : m.bench())
            if (c && Usable(*c) && !c->combined && c->number > best) best = c->number;
        if (best >= 2) number = best;
    }
    return Issue(m, {.kind = CommandKind::EditJoker, .card = {Area::Bench, joker}, .suit = Suit::Club, .number = number});
}

}  // namespace hd
