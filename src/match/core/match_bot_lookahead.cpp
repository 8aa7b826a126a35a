// The bot's level 4: level 3's play, with the moves that spend gold weighed by looking
// ahead. Where level 3 would buy from the store, close it, or end the preparation, the bot
// also tries every other offer, closing the store, a refresh and a purchase of experience:
// each on copies of the match whose random source is seeded afresh (futures of their own,
// never the match's), played on by level 3 until the match ends or the budget is spent.
// Every move meets the same futures, so they are compared on equal terms; another move
// replaces level 3's only when it does clearly better.
#include <algorithm>
#include <limits>

#include "match/core/match_bot.h"
#include "rules/card_numbers.h"

namespace hd {

namespace {

// Futures each move is played in.
constexpr int kFutures = 64;
// How much better than level 3's move (in worth, below) another must do to replace it.
constexpr double kMargin = 0.02;
// Game time of one step of a copy; moves within a preparation take no time there.
constexpr float kCopyStep = 0.25f;
// The battle search of a copy's bot: none, its strongest card fights each exchange. The
// search is most of the cost of a copy's play, and the look-ahead chooses as well without it.
constexpr double kCopySearchVisits = 0.0;
// Moves a copy's bot may make in one step (a whole preparation fits).
constexpr int kMovesPerStep = 64;

std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double Share(const MatchCore& m, Side s) {
    return static_cast<double>(m.hitPoints(s)) / static_cast<double>(std::max(1, m.maxHitPoints(s)));
}

// A won match is worth 1 and a lost one 0, plus half the difference of the two sides' shares
// of hit points left (a win with more to spare, a loss that came close); a match the budget
// cut short, half plus that difference.
double Outcome(const MatchCore& m) {
    const double margin = 0.5 * (Share(m, Side::Player) - Share(m, Side::Opponent));
    if (const auto& o = m.outcome()) return (o->won ? 1.0 : 0.0) + margin;
    return 0.5 + margin;
}

bool SpendsGold(const BotMove& move) {
    switch (move.kind) {
    case CommandKind::Buy:
    case CommandKind::CloseStore:
    case CommandKind::Refresh:
    case CommandKind::BuyExperience:
    case CommandKind::Ready: return true;
    default: return false;
    }
}

}  // namespace

MatchBot::Move MatchBot::LookAhead(MatchCore& m) {
    // Level 3's move, found on a copy by a level 3 bot with this bot's notes.
    MatchBot plain = *this;
    plain.level_ = 3;
    plain.last_.reset();
    MatchCore probe = m;
    if (plain.PrepareAbove1(probe) == Move::None || !plain.last_) {
        preparedStage_ = plain.preparedStage_;
        plan_ = plain.plan_;
        planStage_ = plain.planStage_;
        plansThisStage_ = plain.plansThisStage_;
        return Move::None;
    }
    const BotMove first = *plain.last_;
    const std::vector<BotMove> moves = SpendsGold(first) ? Alternatives(m, first) : std::vector<BotMove>{first};
    std::size_t best = 0;
    if (moves.size() > 1) {
        const std::int64_t stepsPerFuture =
            kLookAheadSteps / static_cast<std::int64_t>(moves.size() * static_cast<std::size_t>(kFutures));
        MatchBot before = *this;
        before.level_ = 3;
        const double plainWorth = Worth(m, first, plain, stepsPerFuture);
        double bestWorth = plainWorth + kMargin;
        for (std::size_t i = 1; i < moves.size(); ++i)
            if (const double w = Worth(m, moves[i], before, stepsPerFuture); w > bestWorth) {
                bestWorth = w;
                best = i;
            }
        ++lookAheads_;
    }
    if (best == 0) {
        // Level 3's move, with the notes it made.
        preparedStage_ = plain.preparedStage_;
        plan_ = plain.plan_;
        planStage_ = plain.planStage_;
        plansThisStage_ = plain.plansThisStage_;
    }
    return Issue(m, moves[best]);
}

std::vector<BotMove> MatchBot::Alternatives(const MatchCore& m, const BotMove& plain) const {
    std::vector<BotMove> moves{plain};
    auto add = [&](const BotMove& move) {
        if (std::find(moves.begin(), moves.end(), move) == moves.end()) moves.push_back(move);
    };
    bool benchRoom = false;
    for (const auto& c : m.bench()) benchRoom = benchRoom || !c;
    if (m.storeOpen()) {
        for (int i = 0; i < MatchCore::kStoreOffers; ++i)
            if (const auto& offer = m.store()[static_cast<std::size_t>(i)];
                offer && benchRoom && (offer->number == kJokerNumber || offer->price <= m.gold()))
                add({.kind = CommandKind::Buy, .index = i});
        add({.kind = CommandKind::CloseStore});
    }
    if (m.gold() >= MatchCore::kRefreshPrice) add({.kind = CommandKind::Refresh});
    if (m.level() < 7 && m.gold() >= MatchCore::kExperiencePrice) add({.kind = CommandKind::BuyExperience});
    if (plain.kind == CommandKind::Ready || plain.kind == CommandKind::BuyExperience) add({.kind = CommandKind::Ready});
    return moves;
}

double MatchBot::Worth(const MatchCore& m, const BotMove& move, const MatchBot& player, std::int64_t stepsPerFuture) {
    double sum = 0.0;
    for (int k = 0; k < kFutures; ++k) {
        MatchCore copy = m;
        // Seeded before the move: a refresh draws from the copy's future, not the match's.
        copy.random().Seed(Mix(seed ^ Mix((static_cast<std::uint64_t>(m.stage()) << 40) ^
                                          (static_cast<std::uint64_t>(lookAheads_) << 8) ^ static_cast<std::uint64_t>(k))));
        copy.SetBattleSpeed(4);
        if (!CarryOut(copy, move)) return -std::numeric_limits<double>::infinity();
        MatchBot bot = player;
        bot.battleSearchVisits_ = kCopySearchVisits;
        std::int64_t steps = 0;
        for (; steps < stepsPerFuture && !copy.over(); ++steps) {
            for (int i = 0; i < kMovesPerStep && bot.Act(copy) != Move::None; ++i) {}
            copy.Step(kCopyStep);
        }
        lookAheadSteps += steps;
        sum += Outcome(copy);
    }
    return sum / kFutures;
}

}  // namespace hd
