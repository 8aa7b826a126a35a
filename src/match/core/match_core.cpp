/*
 * Runs one match of the card game as a state machine fed by commands and by time. Commands check,
 * in turn, phase, card, filter and price as each needs, then change bench, hand, grid, gold and
 * pool and tell the listeners. Step moves the phases on: preparation, dealing, picking and
 * deciding exchanges, stage result, attacks, then the next stage or the match's end. The random
 * draws come from one source held by the match, so their order is part of the result for a given
 * seed. A copy carries the whole state except listeners and filter, which lets a bot play on
 * ahead.
 */
#include "match/core/match_core.h"


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "match/core/match_tables.h"
#include "match/core/opponent_line_up.h"
#include "match/core/stage_rules.h"
#include "match/core/store_draw.h"
#include "rules/card_numbers.h"
#include "rules/hand_evaluation.h"

namespace hd {

// Ends the process after writing the message, so nothing after a failed check runs on a broken
// state.
void MatchInvariantBroken(const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: match invariant broken: %s\n", file, line, message);
    std::abort();
}

// ---- listeners ----------------------------------------------------------------------------

struct MatchSubscription::Listeners {
    struct Entry {
        int id;
        std::function<void(const MatchEvent&)> call;
    };
    std::vector<Entry> entries;
    // Ids start at 1 because a subscription that holds nothing has id 0, which then matches no
    // entry.
    int nextId = 1;
};

// Lets go of its own listener first, which would otherwise stay attached with nobody able to
// remove it. The source is left with id 0 and an empty list pointer, so its destructor detaches
// nothing.
MatchSubscription& MatchSubscription::operator=(MatchSubscription&& other) noexcept {
    if (this != &other) {
        Reset();
        list_ = std::move(other.list_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

MatchSubscription::~MatchSubscription() { Reset(); }

// The list is held weakly, so a subscription may outlive its match: the lock then yields nothing
// and there is no entry to remove. Calling it twice does no harm, as the first call clears both
// members.
void MatchSubscription::Reset() {
    if (auto list = list_.lock())
        std::erase_if(list->entries, [&](const Listeners::Entry& e) { return e.id == id_; });
    list_.reset();
    id_ = 0;
}

// The returned subscription owns the attachment: its destructor detaches the listener, so a caller
// who drops the result hears nothing.
MatchSubscription MatchCore::Listen(std::function<void(const MatchEvent&)> listener) {
    HD_MATCH_CHECK(listener != nullptr, "a listener of the match must be callable");
    const int id = listeners_->nextId++;
    listeners_->entries.push_back({id, std::move(listener)});
    return MatchSubscription(listeners_, id);
}

// Tells the listeners in the order they were added, inside the call that caused the event. A
// listener therefore runs in the middle of a command or a step, and state that is changed after
// the Emit is still old when it looks.
void MatchCore::Emit(MatchEvent e) const {
    if (listeners_->entries.empty()) return;
    // A listener may detach itself (or another) while it is told: the list is read by id.
    const auto snapshot = listeners_;
    // The snapshot shares the list rather than copying the entries, so the size is read anew each
    // turn and a listener added during an event hears that event too. Entries are reached by index
    // because an addition may move the vector's storage.
    for (std::size_t i = 0; i < snapshot->entries.size(); ++i) {
        const int id = snapshot->entries[i].id;
        auto call = snapshot->entries[i].call;  // kept alive through its own detaching
        call(e);
        // When the listener just called has detached itself, the next one has slid into its place
        // and must not be skipped. With A, B, C and B gone at i = 1, C now stands at 1; stepping
        // back and then forward visits it. At i = 0 the unsigned index wraps round and the loop's
        // increment brings it back to 0.
        if (i < snapshot->entries.size() && snapshot->entries[i].id != id) --i;
    }
}

// ---- tables -------------------------------------------------------------------------------

namespace {

// Dealing belongs to the preparation, where TimeScale is 1, so this delay is in real seconds. The
// delays below run in the stage result and the attacks and shrink with the battle speed: at speed
// 4 the one second before an attack passes in a quarter.
constexpr float kDealSeconds = 0.1f;
constexpr float kUnearnedWinSeconds = 0.1f;
constexpr float kStageFlipSeconds = 0.3f;
constexpr float kDrawnStageSeconds = 1.f;
constexpr float kAttackWaitSeconds = 1.f;
constexpr float kAttackLaunchSeconds = 0.1f;
// A card's flight to the struck bar and back (the screen's flight takes about as long).
constexpr float kStrikeSeconds = 0.3f;
constexpr float kReturnSeconds = 0.2f;

// Rank decides and high only breaks ties: rank 2 with high 3 beats rank 1 with high 14. Equal
// hands are neither weaker nor stronger, which the sorts in StartBattles need and which leaves
// such cards in their earlier order.
bool Weaker(const Hand& a, const Hand& b) { return a.rank < b.rank || (a.rank == b.rank && a.high < b.high); }
bool Stronger(const Hand& a, const Hand& b) { return Weaker(b, a); }
bool Stands(const MatchCard& c) { return rules::Stands(c.result); }
// EditJoker gives the card a number from 2 to 14, so an edited joker counts as an ordinary card
// from then on. Combined cards are ruled out first because their number is not filled in.
bool UneditedJoker(const MatchCard& c) { return !c.combined && c.number == kJokerNumber; }

}  // namespace

// ---- set-up and copies --------------------------------------------------------------------

MatchCore::MatchCore(const MatchSetup& setup)
    : random_(setup.random ? *setup.random : Random(setup.seed)),
      tutorial_(setup.tutorial),
      scriptedOpponent_(setup.tutorial),
      profileRank_(setup.profileRank),
      channel_(setup.channel),
      opponentMmr_(setup.opponentMmr),
      gems_(setup.gems),
      battleSpeed_(setup.battleSpeed),
      statistics_(setup.statistics),
      listeners_(std::make_shared<MatchSubscription::Listeners>()) {
    HD_MATCH_CHECK(setup.battleSpeed == 1 || setup.battleSpeed == 2 || setup.battleSpeed == 4,
                   "the battle speed is 1, 2 or 4");
    grid_.reserve(kGridCapacity + 1);
    if (!tutorial_) {
        // Ten hit points a level on top of 50: level 3 gives 80.
        hpMax_ = setup.hitPointLevel * 10 + 50;
        const int L = setup.accountLevel;
        // Range leaves out its upper end, as its use for indexes in DecideExchange needs. An
        // account at level 5 meets an opponent of level 3, 4 or 5 with 80 to 100 hit points. The
        // lower end stops at 0 and the result at 15, which is 200 hit points.
        const int opponentLevel = std::min(random_.Range(std::max(L - 2, 0), L + 1), 15);
        opponentHpMax_ = opponentLevel * 10 + 50;
    } else {
        hpMax_ = 50;
        opponentHpMax_ = 10;
    }
    hp_ = hpMax_;
    opponentHp_ = opponentHpMax_;
    DrawStore();
    RecordStageStart();
    // Drawn after the first store, so the number of names does not change that store for a given
    // seed. It does shift the draws that follow.
    if (!tutorial_ && setup.opponentNameCount > 0) opponentNameIndex_ = random_.Range(0, setup.opponentNameCount);
}

// The new match starts without a listener list, and the assignment gives it an empty one of its
// own.
MatchCore::MatchCore(const MatchCore& other) { *this = other; }

// Copies by hand, so a new member of the class must be added here too; if it is left out, a copy
// silently keeps its old or default value and the bot's trial matches drift from the real one. The
// target keeps its own listeners and filter, so events of a copy don't reach those of the source.
MatchCore& MatchCore::operator=(const MatchCore& other) {
    if (this == &other) return *this;
    auto keep = std::move(listeners_);
    auto keepFilter = std::move(filter_);
    // Member by member through a defaulted copy of a twin would need another type; the
    // listeners and the filter are the only parts not copied, so they are put back after.
    random_ = other.random_;
    phase_ = other.phase_;
    clock_ = other.clock_;
    elapsed_ = other.elapsed_;
    tutorial_ = other.tutorial_;
    scriptedOpponent_ = other.scriptedOpponent_;
    profileRank_ = other.profileRank_;
    channel_ = other.channel_;
    opponentMmr_ = other.opponentMmr_;
    stage_ = other.stage_;
    gold_ = other.gold_;
    gems_ = other.gems_;
    level_ = other.level_;
    exp_ = other.exp_;
    levelThreshold_ = other.levelThreshold_;
    hp_ = other.hp_;
    hpMax_ = other.hpMax_;
    opponentHp_ = other.opponentHp_;
    opponentHpMax_ = other.opponentHpMax_;
    baseIncome_ = other.baseIncome_;
    winStreak_ = other.winStreak_;
    loseStreak_ = other.loseStreak_;
    totalEarned_ = other.totalEarned_;
    playerScore_ = other.playerScore_;
    opponentScore_ = other.opponentScore_;
    mergePrice_ = other.mergePrice_;
    cardsObtained_ = other.cardsObtained_;
    jokerLimit_ = other.jokerLimit_;
    jokerBought_ = other.jokerBought_;
    storeOpen_ = other.storeOpen_;
    auto_ = other.auto_;
    battleSpeed_ = other.battleSpeed_;
    nextId_ = other.nextId_;
    opponentNameIndex_ = other.opponentNameIndex_;
    lineUpsSent_ = other.lineUpsSent_;
    statistics_ = other.statistics_;  // shared, never changed
    pool_ = other.pool_;
    store_ = other.store_;
    bench_ = other.bench_;
    hand_ = other.hand_;
    opponentHand_ = other.opponentHand_;
    grid_ = other.grid_;
    returnsToPool_ = other.returnsToPool_;
    used_ = other.used_;
    preview_ = other.preview_;
    opponentHands_ = other.opponentHands_;
    playerHands_ = other.playerHands_;
    dealing_ = other.dealing_;
    dealt_ = other.dealt_;
    dealClock_ = other.dealClock_;
    battle_ = other.battle_;
    battleLimit_ = other.battleLimit_;
    playerWins_ = other.playerWins_;
    opponentWins_ = other.opponentWins_;
    playerUnearned_ = other.playerUnearned_;
    opponentUnearned_ = other.opponentUnearned_;
    opponentDeck_ = other.opponentDeck_;
    chosenSlot_ = other.chosenSlot_;
    opponentSlot_ = other.opponentSlot_;
    decided_ = other.decided_;
    resolved_ = other.resolved_;
    revealAt_ = other.revealAt_;
    sinceDecision_ = other.sinceDecision_;
    resultClock_ = other.resultClock_;
    resultStep_ = other.resultStep_;
    attackingSide_ = other.attackingSide_;
    attackers_ = other.attackers_;
    launched_ = other.launched_;
    unearnedAwarded_ = other.unearnedAwarded_;
    history_ = other.history_;
    outcome_ = other.outcome_;
    // There is nothing to keep when the target is being constructed or was moved from. Emit reads
    // the list without a check, so it must never be left null here.
    listeners_ = keep ? std::move(keep) : std::make_shared<MatchSubscription::Listeners>();
    filter_ = std::move(keepFilter);
    return *this;
}

// A moved-from match has given away its listener list, and Emit needs one. Assign a match to it
// before using it again.
MatchCore::MatchCore(MatchCore&&) noexcept = default;
MatchCore& MatchCore::operator=(MatchCore&&) noexcept = default;
MatchCore::~MatchCore() = default;

// ---- queries ------------------------------------------------------------------------------

int MatchCore::OpponentLevel() const {
    return OpponentLevelAtStage(stage_);
}

// Jokers share a single entry whatever their suit. Other cards lie suit by suit, thirteen to each:
// suit 2 with number 3 is entry 2 * 13 + 3 - 2 = 27. DrawStore turns an entry back into a card by
// the reverse sum, so the two must change together.
MatchCore::PoolEntry& MatchCore::Pool(Suit suit, int number) {
    if (number == kJokerNumber) return pool_[kJokerPoolEntry];
    HD_MATCH_CHECK(number >= 2 && number <= 14, "a pool entry has a number from 2 to 14");
    return pool_[static_cast<std::size_t>(static_cast<int>(suit) * 13 + number - 2)];
}

const MatchCore::PoolEntry& MatchCore::Pool(Suit suit, int number) const {
    return const_cast<MatchCore*>(this)->Pool(suit, number);
}

int MatchCore::PoolHeld(Suit suit, int number) const { return Pool(suit, number).held; }

const MatchCard* MatchCore::CardAt(Place p) const { return const_cast<MatchCore*>(this)->MutableCardAt(p); }

// Gives null for an index out of range and for an empty slot, which the commands report as
// NoSuchCard. The pointer holds only until the card moves: taking a card from the grid or adding
// one shifts or reallocates the vector.
MatchCard* MatchCore::MutableCardAt(Place p) {
    if (p.area == Area::Grid)
        return p.index >= 0 && p.index < static_cast<int>(grid_.size()) ? &grid_[static_cast<std::size_t>(p.index)] : nullptr;
    std::optional<MatchCard>* s = Slot(p);
    return s && *s ? &**s : nullptr;
}

std::optional<MatchCard>* MatchCore::Slot(Place p) {
    if (p.area == Area::Bench && p.index >= 0 && p.index < kBenchSlots) return &bench_[static_cast<std::size_t>(p.index)];
    if (p.area == Area::Hand && p.index >= 0 && p.index < kHandSlots) return &hand_[static_cast<std::size_t>(p.index)];
    return nullptr;
}

// Adds the high of the side's cards, the same number each attacker takes off in StepAttacks.
// Without all, only cards whose result lets them stand count.
int MatchCore::Damage(Side side, bool all) const {
    int sum = 0;
    for (const auto& c : side == Side::Player ? hand_ : opponentHand_)
        if (c && (all || Stands(*c))) sum += c->hand.high;
    return sum;
}

float MatchCore::TimeScale() const {
    // Time to think is not sped up: the preparation and a running pick clock pass at normal speed
    // whatever the battle speed. With auto battle on, or the clock spent, picking runs at the
    // battle speed like the rest of the battle.
    if (phase_ == Phase::Preparation || phase_ == Phase::MatchOver) return 1.f;
    if (phase_ == Phase::Picking && clock_ > 0.f && !auto_) return 1.f;
    return static_cast<float>(battleSpeed_);
}

// Lets the owner of the match forbid single commands, and its refusal is handed to the caller as
// it is. With no filter set everything passes. GiveGold and SetBattleSpeed do not ask it.
Refusal MatchCore::Filtered(CommandKind kind, Place place, int index) const {
    if (!filter_) return Refusal::None;
    return filter_(CommandRequest{kind, place, index});
}

// ---- the board ----------------------------------------------------------------------------

MatchCard MatchCore::NewSingle(int number, Suit suit, int value) {
    MatchCard c;
    // Ids are not reused within a match. Grid positions shift whenever a card leaves, so used_ and
    // the search in StartBattles know cards by id instead.
    c.id = nextId_++;
    c.number = number;
    c.suit = suit;
    c.hand = {1, number};
    c.value = value;
    return c;
}

// Removes the card from its place and hands it over; an empty place breaks an invariant, so
// callers look first. For a grid card the matching entries of returnsToPool_ and used_ must go
// before Evaluate runs, because returnsToPool_ is matched to the grid by position.
MatchCard MatchCore::TakeCard(Place p) {
    if (p.area == Area::Grid) {
        HD_MATCH_CHECK(p.index >= 0 && p.index < static_cast<int>(grid_.size()), "a grid card is taken from the grid");
        const auto at = static_cast<std::size_t>(p.index);
        MatchCard c = std::move(grid_[at]);
        grid_.erase(grid_.begin() + static_cast<std::ptrdiff_t>(at));
        returnsToPool_.erase(returnsToPool_.begin() + static_cast<std::ptrdiff_t>(at));
        std::erase(used_, c.id);
        Evaluate();
        return c;
    }
    // Bench and hand cards play no part in the merge preview, so nothing is evaluated anew here.
    std::optional<MatchCard>* s = Slot(p);
    HD_MATCH_CHECK(s && *s, "a card is taken from a slot that holds one");
    MatchCard c = std::move(**s);
    s->reset();
    return c;
}

void MatchCore::PutOnGrid(MatchCard c) {
    // Callers test for room themselves and refuse with GridFull. Each card added needs its own
    // entry in returnsToPool_, so the two vectors keep the same length.
    HD_MATCH_CHECK(static_cast<int>(grid_.size()) < kGridCapacity, "the merge grid holds at most five cards");
    grid_.push_back(std::move(c));
    returnsToPool_.push_back(false);
    Evaluate();
}

// Works out which hand the grid's cards make and rebuilds the preview, the merge price and the
// list of cards a merge would use. It runs after a card enters or leaves the grid through
// PutOnGrid or TakeCard, and sends MergePreview even when no hand is found.
void MatchCore::Evaluate() {
    std::array<rules::CardValue, rules::kMaxEvaluatedCards> values{};
    const std::size_t count = grid_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const MatchCard& c = grid_[i];
        values[i] = {c.number, c.suit, c.hand, c.combined};
    }
    // The cards used last time are passed on to the evaluation. They are remembered as ids and
    // turned into present positions here, since the grid may have shifted; an id no longer on the
    // grid drops out.
    std::array<std::uint8_t, rules::kMaxUsedCards> previous{};
    std::size_t previousCount = 0;
    for (int id : used_)
        for (std::size_t i = 0; i < count; ++i)
            if (grid_[i].id == id && previousCount < previous.size()) previous[previousCount++] = static_cast<std::uint8_t>(i);
    const rules::Evaluation e = rules::EvaluateHand({values.data(), count}, {previous.data(), previousCount});
    const bool found = !e.refused() && e.hand.rank != hands::kNone;
    // A refused evaluation leaves used_ and the pool flags as they were, and the preview is
    // cleared below, so Combine has nothing to act on.
    if (!e.refused()) {
        for (int i = 0; i < e.usedCount; ++i) returnsToPool_[e.used[static_cast<std::size_t>(i)]] = !e.kept(i);
        used_.clear();
        for (int i = 0; i < e.usedCount; ++i) used_.push_back(grid_[e.used[static_cast<std::size_t>(i)]].id);
    }
    if (found) {
        MatchCard p;
        p.combined = true;
        p.hand = e.hand;
        // Only cards the hand keeps become its material; those marked for the pool are given back
        // by Combine at once. A card that was itself combined passes on its own material, so the
        // list always names single cards and GiveBack can return them one by one.
        for (int id : used_)
            for (std::size_t i = 0; i < count; ++i)
                if (grid_[i].id == id && !returnsToPool_[i]) {
                    const MatchCard& m = grid_[i];
                    if (!m.material.empty())
                        p.material.insert(p.material.end(), m.material.begin(), m.material.end());
                    else
                        p.material.emplace_back(m.suit, m.number);
                }
        p.value = CombinedCardValue(e.hand);
        mergePrice_ = e.hand.rank;
        preview_ = std::move(p);
    } else {
        preview_.reset();
    }
    // The price goes back to 0 only on an empty grid. With cards that make no hand it keeps its
    // last value, which is not charged, because Combine first asks for a preview.
    if (grid_.empty()) mergePrice_ = 0;
    MatchEvent ev{.kind = EventKind::MergePreview};
    ev.hand = preview_ ? preview_->hand : Hand{hands::kNone, 0};
    ev.amount = mergePrice_;
    Emit(ev);
}

// Must mirror what Buy and EditJoker added. Held is a count and not a flag, since an edited joker
// can double a card the player already has; the store may offer the card again only when the count
// is back at 0.
void MatchCore::GiveBack(const MatchCard& c) {
    if (c.combined) {
        for (const auto& [suit, number] : c.material) Pool(suit, number).held -= 1;
    } else {
        Pool(c.suit, c.number).held -= 1;
    }
}

void MatchCore::GainGold(int amount) {
    gold_ += amount;
    // The amount is the new total, not the change; SpendGold reports in the same way.
    Emit({.kind = EventKind::GoldChanged, .amount = gold_});
}

void MatchCore::SpendGold(int amount) {
    HD_MATCH_CHECK(gold_ >= amount, "gold is spent only where it pays");
    gold_ -= amount;
    Emit({.kind = EventKind::GoldChanged, .amount = gold_});
}

void MatchCore::GainExperience(int amount) {
    // A level gained points at hand slot level - 1, so level 4 names the slot with index 3. These
    // events go out before the one for the experience itself.
    rules::GainMatchExperience(level_, exp_, levelThreshold_, amount, [&](int level) {
        Emit({.kind = EventKind::LevelUp, .place = {Area::Hand, level - 1}, .amount = level});
    });
    Emit({.kind = EventKind::ExperienceChanged, .amount = exp_});
}

void MatchCore::DrawStore() {
    // The marks of the last store are cleared first, so its unsold cards can come up again. Within
    // this draw each entry taken is marked, which keeps one card from filling two offers.
    for (PoolEntry& e : pool_) e.offered = false;
    for (auto& offer : store_) {
        offer.reset();
        const auto available = [&](int i) {
            const PoolEntry& e = pool_[static_cast<std::size_t>(i)];
            return e.held == 0 && !e.offered;
        };
        const std::optional<int> entry = DrawStoreEntry(stage_, level_, available, random_);
        // With no entry to draw the offer stays empty, and Buy refuses it as NoSuchOffer.
        if (!entry) continue;
        // Entry 27 becomes suit 27 / 13 = 2 and number 27 % 13 + 2 = 3. The joker costs nothing,
        // and its suit is a filler until EditJoker sets one.
        const int i = *entry;
        pool_[static_cast<std::size_t>(i)].offered = true;
        if (i == kJokerPoolEntry)
            offer = StoreOffer{kJokerNumber, Suit::Diamond, 0};
        else
            offer = StoreOffer{i % 13 + 2, static_cast<Suit>(i / 13), kCardValue[static_cast<std::size_t>(i % 13)]};
    }
    Emit({.kind = EventKind::StoreDrawn});
}

void MatchCore::SetStoreOpen(bool open) {
    // Events go out only on a real change, so callers may open or close the store without looking
    // at its state.
    if (storeOpen_ == open) return;
    storeOpen_ = open;
    Emit({.kind = open ? EventKind::StoreOpened : EventKind::StoreClosed});
}

// ---- commands -----------------------------------------------------------------------------

CommandResult MatchCore::Buy(int offer) {
    if (over()) return {Refusal::WrongPhase};
    if (offer < 0 || offer >= kStoreOffers || !store_[static_cast<std::size_t>(offer)] || !storeOpen_)
        return {Refusal::NoSuchOffer};
    if (Refusal r = Filtered(CommandKind::Buy, {}, offer); r != Refusal::None) return {r};
    int slot = -1;
    for (int i = 0; i < kBenchSlots && slot < 0; ++i)
        if (!bench_[static_cast<std::size_t>(i)]) slot = i;
    if (slot < 0) return {Refusal::NoEmptyBenchSlot};
    // Copied, because the offer is emptied before its number and price are used for the new card.
    const StoreOffer o = *store_[static_cast<std::size_t>(offer)];
    const bool joker = o.number == kJokerNumber;
    if (!joker && gold_ < o.price) return {Refusal::NotEnoughGold};
    if (!joker) SpendGold(o.price);
    // For a joker this raises the joker's own entry. Editing it later counts towards the chosen
    // card instead, so that entry stays held and the store does not offer a joker again in this
    // match.
    Pool(o.suit, o.number).held += 1;
    cardsObtained_ += 1;
    store_[static_cast<std::size_t>(offer)].reset();
    MatchCard c = NewSingle(o.number, o.suit, o.price);
    bench_[static_cast<std::size_t>(slot)] = c;
    if (joker) jokerBought_ = true;
    MatchEvent e{.kind = EventKind::CardBought, .place = {Area::Bench, slot}};
    e.card = std::move(c);
    e.amount = offer;
    Emit(e);
    return {};
}

CommandResult MatchCore::Sell(Place place) {
    if (over()) return {Refusal::WrongPhase};
    const MatchCard* c = CardAt(place);
    if (!c) return {Refusal::NoSuchCard};
    // Once the preparation is over only bench cards can be sold; hand cards are needed for the
    // battle. While the opponent's cards are being dealt nothing can be sold, because StartBattles
    // is about to rearrange the leftovers.
    if (phase_ != Phase::Preparation && place.area != Area::Bench) return {Refusal::WrongPhase};
    if (phase_ == Phase::Preparation && dealing_) return {Refusal::WrongPhase};
    if (UneditedJoker(*c)) return {Refusal::JokerStaysOnBench};
    if (Refusal r = Filtered(CommandKind::Sell, place); r != Refusal::None) return {r};
    // From here on c no longer points at the card, so the rest works with the one taken out.
    MatchCard sold = TakeCard(place);
    GainGold(sold.value);
    GiveBack(sold);
    MatchEvent e{.kind = EventKind::CardSold, .place = {}, .from = place};
    e.amount = sold.value;
    e.card = std::move(sold);
    Emit(e);
    return {};
}

CommandResult MatchCore::MoveToHand(Place place, int slot) {
    if (!Preparing()) return {Refusal::WrongPhase};
    const MatchCard* c = CardAt(place);
    if (!c) return {Refusal::NoSuchCard};
    if (UneditedJoker(*c)) return {Refusal::JokerStaysOnBench};
    if (!HandSlotOpen(slot)) return {Refusal::SlotClosed};
    // A card moved onto its own slot is a success with no event. It has to stop here, since
    // PlaceOrSwap would swap the slot with itself.
    if (place == Place{Area::Hand, slot}) return {};
    if (Refusal r = Filtered(CommandKind::MoveToHand, place, slot); r != Refusal::None) return {r};
    PlaceOrSwap(hand_[static_cast<std::size_t>(slot)], {Area::Hand, slot}, place);
    return {};
}

CommandResult MatchCore::MoveToBench(Place place, int slot) {
    if (over()) return {Refusal::WrongPhase};
    const MatchCard* c = CardAt(place);
    if (!c) return {Refusal::NoSuchCard};
    if (slot < 0 || slot >= kBenchSlots) return {Refusal::NoEmptyBenchSlot};
    // Hand cards stay in their slots once the preparation is over.
    if (place.area == Area::Hand ? !Preparing() : (phase_ == Phase::Preparation && dealing_)) return {Refusal::WrongPhase};
    if (place == Place{Area::Bench, slot}) return {};
    if (Refusal r = Filtered(CommandKind::MoveToBench, place, slot); r != Refusal::None) return {r};
    auto& target = bench_[static_cast<std::size_t>(slot)];
    // A joker on the bench would take the mover's place in a hand slot or on the grid.
    if (target && UneditedJoker(*target) && place.area != Area::Bench) return {Refusal::JokerStaysOnBench};
    PlaceOrSwap(target, {Area::Bench, slot}, place);
    return {};
}

// The target is a bench or hand slot and must differ from the place the card comes from. The
// callers have already made sure that the move is allowed and that no unedited joker would leave
// the bench.
void MatchCore::PlaceOrSwap(std::optional<MatchCard>& target, Place to, Place from) {
    if (!target) {
        target = TakeCard(from);
        MatchEvent e{.kind = EventKind::CardPlaced, .place = to, .from = from};
        e.card = *target;
        Emit(e);
        return;
    }
    // The two cards trade places; the one already in the slot takes the mover's place.
    MatchCard other = std::move(*target);
    // Taking out before putting in lets a full grid of five swap as well. The card that comes in
    // goes to the end of the grid, not to the position the other one left, and the preview is
    // worked out twice on the way.
    if (from.area == Area::Grid) {
        target = TakeCard(from);
        PutOnGrid(std::move(other));
    } else {
        std::optional<MatchCard>* fromSlot = Slot(from);
        target = std::move(**fromSlot);
        *fromSlot = std::move(other);
    }
    Emit({.kind = EventKind::CardsSwapped, .place = to, .from = from});
}

CommandResult MatchCore::MoveToGrid(Place place) {
    if (over()) return {Refusal::WrongPhase};
    const MatchCard* c = CardAt(place);
    if (!c) return {Refusal::NoSuchCard};
    if (place.area == Area::Grid) return {};
    // After the preparation only a bench card still moves (hand cards stand for the battle).
    if (place.area == Area::Hand ? !Preparing() : (phase_ == Phase::Preparation && dealing_)) return {Refusal::WrongPhase};
    if (UneditedJoker(*c)) return {Refusal::JokerStaysOnBench};
    if (static_cast<int>(grid_.size()) >= kGridCapacity) return {Refusal::GridFull};
    if (Refusal r = Filtered(CommandKind::MoveToGrid, place); r != Refusal::None) return {r};
    MatchCard moved = TakeCard(place);
    // The index is read before the card is added, when the grid's size is the position it will
    // get. Listeners hear the new preview before they hear of the card's move.
    MatchEvent e{.kind = EventKind::CardPlaced, .place = {Area::Grid, static_cast<int>(grid_.size())}, .from = place};
    e.card = moved;
    PutOnGrid(std::move(moved));
    Emit(e);
    return {};
}

CommandResult MatchCore::Combine() {
    if (over()) return {Refusal::WrongPhase};
    // Allowed in any phase until the match is over, but only while Evaluate has left a preview and
    // the cards it uses.
    if (!preview_ || used_.empty()) return {Refusal::NothingToCombine};
    if (Refusal r = Filtered(CommandKind::Combine); r != Refusal::None) return {r};
    if (gold_ < mergePrice_) return {Refusal::NotEnoughGold};
    SpendGold(mergePrice_);
    const int price = mergePrice_;
    cardsObtained_ += 1;
    // The cards are erased here directly. TakeCard would run Evaluate after each one, replacing
    // the preview that is being made and changing used_ during this loop.
    for (int id : used_) {
        const auto it = std::find_if(grid_.begin(), grid_.end(), [&](const MatchCard& c) { return c.id == id; });
        HD_MATCH_CHECK(it != grid_.end(), "the cards a hand uses stand on the grid");
        const auto at = static_cast<std::size_t>(it - grid_.begin());
        // Cards the hand does not keep return to the pool now. The kept ones stay held through the
        // new card's material until it is sold or used up in a later merge.
        if (returnsToPool_[at]) GiveBack(*it);
        grid_.erase(it);
        returnsToPool_.erase(returnsToPool_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    used_.clear();
    MatchCard made = std::move(*preview_);
    preview_.reset();
    made.id = nextId_++;
    // Added without Evaluate, so right after a merge there is no preview and the price is 0, even
    // if other cards still lie on the grid. The next card to enter or leave the grid brings a new
    // preview.
    grid_.push_back(made);
    returnsToPool_.push_back(false);
    mergePrice_ = 0;
    MatchEvent e{.kind = EventKind::CardsCombined, .place = {Area::Grid, static_cast<int>(grid_.size()) - 1}};
    e.card = std::move(made);
    e.amount = price;
    Emit(e);
    return {};
}

CommandResult MatchCore::Refresh() {
    if (over()) return {Refusal::WrongPhase};
    if (Refusal r = Filtered(CommandKind::Refresh); r != Refusal::None) return {r};
    // Opens the store before looking at the gold, so even a refused refresh shows the offers that
    // are there.
    SetStoreOpen(true);
    if (gold_ < kRefreshPrice) return {Refusal::NotEnoughGold};
    SpendGold(kRefreshPrice);
    DrawStore();
    return {};
}

CommandResult MatchCore::BuyExperience() {
    if (over()) return {Refusal::WrongPhase};
    if (level_ >= rules::kTopMatchLevel) return {Refusal::TopLevel};
    if (Refusal r = Filtered(CommandKind::BuyExperience); r != Refusal::None) return {r};
    if (gold_ < kExperiencePrice) return {Refusal::NotEnoughGold};
    SpendGold(kExperiencePrice);
    GainExperience(kExperiencePerPurchase);
    return {};
}

CommandResult MatchCore::MakeJoker() {
    if (over()) return {Refusal::WrongPhase};
    if (Refusal r = Filtered(CommandKind::MakeJoker); r != Refusal::None) return {r};
    if (gems_ < kJokerGemPrice) return {Refusal::NotEnoughGems};
    if (jokerLimit_ < 1) return {Refusal::JokerLimitReached};
    int slot = -1;
    for (int i = 0; i < kBenchSlots && slot < 0; ++i)
        if (!bench_[static_cast<std::size_t>(i)]) slot = i;
    if (slot < 0) return {Refusal::NoEmptyBenchSlot};
    gems_ -= kJokerGemPrice;
    jokerLimit_ -= 1;
    Emit({.kind = EventKind::GemsChanged, .amount = gems_});
    // Unlike a bought joker, this one holds no entry of the pool, so the store can still offer its
    // own.
    bench_[static_cast<std::size_t>(slot)] = NewSingle(kJokerNumber, Suit::Diamond, 0);
    MatchEvent e{.kind = EventKind::JokerMade, .place = {Area::Bench, slot}};
    e.card = *bench_[static_cast<std::size_t>(slot)];
    Emit(e);
    return {};
}

CommandResult MatchCore::EditJoker(Place place, Suit suit, int number) {
    if (over()) return {Refusal::WrongPhase};
    MatchCard* c = MutableCardAt(place);
    if (!c) return {Refusal::NoSuchCard};
    if (!UneditedJoker(*c)) return {Refusal::NotAJoker};
    if (SuitIndex(suit) >= kSuitCount || number < 2 || number > 14) return {Refusal::IncompleteJokerChoice};
    if (Refusal r = Filtered(CommandKind::EditJoker, place, number); r != Refusal::None) return {r};
    // The chosen card counts as held, like a bought one, even where the player holds it already.
    Pool(suit, number).held += 1;
    cardsObtained_ += 1;
    // The card is changed where it stands and keeps its id. From now on it sells for the chosen
    // card's value, though the joker itself cost no gold.
    c->suit = suit;
    c->number = number;
    c->hand = {1, number};
    c->value = CardValueOfNumber(number);
    MatchEvent e{.kind = EventKind::JokerEdited, .place = place};
    e.card = *c;
    Emit(e);
    return {};
}

CommandResult MatchCore::OpenStore() {
    if (over()) return {Refusal::WrongPhase};
    if (Refusal r = Filtered(CommandKind::OpenStore); r != Refusal::None) return {r};
    SetStoreOpen(true);
    return {};
}

CommandResult MatchCore::CloseStore() {
    if (over()) return {Refusal::WrongPhase};
    if (Refusal r = Filtered(CommandKind::CloseStore); r != Refusal::None) return {r};
    SetStoreOpen(false);
    return {};
}

CommandResult MatchCore::Ready() {
    if (phase_ != Phase::Preparation || dealing_) return {Refusal::WrongPhase};
    if (Refusal r = Filtered(CommandKind::Ready); r != Refusal::None) return {r};
    SetStoreOpen(false);
    // The next Step, even one of zero seconds, finds the clock spent and ends the preparation.
    // Nothing is dealt inside this call.
    if (clock_ > 0.f) clock_ = 0.f;
    return {};
}

CommandResult MatchCore::SetAutoBattle(bool on) {
    if (phase_ == Phase::Preparation || over()) return {Refusal::WrongPhase};
    if (Refusal r = Filtered(CommandKind::AutoBattle, {}, on ? 1 : 0); r != Refusal::None) return {r};
    auto_ = on;
    // Switching it on ends the time to pick (and restarts the clearing clock of a decided one).
    if (on && (phase_ == Phase::Picking || phase_ == Phase::Decision)) clock_ = 0.f;
    Emit({.kind = EventKind::AutoBattleChanged});
    return {};
}

CommandResult MatchCore::PickBattleCard(int handSlot) {
    if (phase_ != Phase::Picking) return {Refusal::WrongPhase};
    const MatchCard* c = CardAt({Area::Hand, handSlot});
    if (!c || c->result != BattleResult::NotFought) return {Refusal::NoSuchCard};
    if (Refusal r = Filtered(CommandKind::PickBattleCard, {Area::Hand, handSlot}); r != Refusal::None) return {r};
    // The choice may be changed until the pick clock runs out, and the last one counts. It does
    // not shorten the clock.
    chosenSlot_ = handSlot;
    Emit({.kind = EventKind::BattleCardChosen, .place = {Area::Hand, handSlot}});
    return {};
}

CommandResult MatchCore::Forfeit() {
    if (over()) return {Refusal::WrongPhase};
    if (Refusal r = Filtered(CommandKind::Forfeit); r != Refusal::None) return {r};
    // Set before EndMatch so the match ends with the player at 0 hit points. The scores reported
    // are those of the last finished stage, as only NextStage renews them.
    hp_ = 0;
    EndMatch(false);
    return {};
}

void MatchCore::GiveGold(int amount) {
    HD_MATCH_CHECK(amount >= 0, "gold given is never negative");
    GainGold(amount);
}

void MatchCore::SetBattleSpeed(int speed) {
    HD_MATCH_CHECK(speed == 1 || speed == 2 || speed == 4, "the battle speed is 1, 2 or 4");
    battleSpeed_ = speed;
}

// ---- time ---------------------------------------------------------------------------------

void MatchCore::Step(float seconds) {
    if (over()) return;
    HD_MATCH_CHECK(seconds >= 0.f, "time only moves on");
    // The scale is taken once, for the phase the step begins in, and a call runs one case of the
    // switch. Time left over when the phase changes is mostly dropped, so large steps make a match
    // longer in game time than small ones.
    const float scaled = seconds * TimeScale();
    elapsed_ += scaled;
    switch (phase_) {
    case Phase::Preparation:
        if (!dealing_) {
            clock_ -= seconds;
            if (clock_ <= 0.f) EndPreparation();
        } else {
            // A long step deals several cards. With the clock at 0.1, a step of 0.25 leaves -0.15;
            // two cards at 0.1 each bring it to 0.05 and the loop stops. The deal after the last
            // card starts the battles.
            dealClock_ -= scaled;
            while (dealing_ && dealClock_ <= 0.f) DealNextOpponentCard();
        }
        break;
    case Phase::Picking:
        clock_ -= clock_ > 0.f && !auto_ ? seconds : scaled;
        if (clock_ <= 0.f) DecideExchange();
        break;
    case Phase::Decision:
        // DecideExchange does not reset this clock, so it runs on below zero and the exchange is
        // cleared once it has passed kClearAfterSeconds beyond that.
        clock_ -= scaled;
        sinceDecision_ += scaled;
        // Has to come before the clearing: when one step passes both times, ClearExchange would
        // forget the slots that ResolveExchange reads.
        if (!resolved_ && sinceDecision_ >= revealAt_) ResolveExchange();
        if (clock_ <= -kClearAfterSeconds) ClearExchange();
        break;
    case Phase::StageResult:
        StepStageResult(scaled);
        break;
    case Phase::Attacks:
        StepAttacks(scaled);
        break;
    case Phase::MatchOver:
        break;
    }
}

// The phase stays Preparation while the opponent's cards are dealt; it changes in StartBattles.
// This is why several commands test dealing_ as well as the phase.
void MatchCore::EndPreparation() {
    clock_ = 0.f;
    SetStoreOpen(false);
    Emit({.kind = EventKind::PreparationOver});
    PrepareOpponentLineUp();
}

// ---- the opponent's line-up ---------------------------------------------------------------

void MatchCore::PrepareOpponentLineUp() {
    opponentDeck_.clear();
    // The opponent's hands are kept from stage to stage and built upon, so they are not cleared
    // here. Only the dealt cards in opponentHand_ are emptied, by NextStage.
    auto& h = opponentHands_;
    bool deal = true;
    if (scriptedOpponent_) {
        ScriptedLineUp(h, stage_);
    } else {
        if (stage_ == 1) OpeningLineUp(h, random_);
        // The statistics must reach this stage: stage 3 reads index 2 and so needs three entries.
        // Without them the first stage deals no opponent cards at all, while with them it deals
        // the opening hands unchanged.
        if (!statistics_ || static_cast<int>(statistics_->stages.size()) < stage_) {
            // For want of statistics a fresh hand from the opponent tables; none at the
            // first stage, where the opening hands wait.
            if (stage_ < 2)
                deal = false;
            else
                AddTableHand(h, stage_, OpponentLevel(), random_);
        } else if (stage_ >= 2) {
            UpgradeLineUp(h, statistics_->stages[static_cast<std::size_t>(stage_ - 1)], profileRank_, random_, {});
        }
    }
    dealing_ = true;
    dealt_ = deal ? 0 : static_cast<std::size_t>(kHandSlots);  // nothing to deal: straight to the battle
    dealClock_ = 0.f;
    DealNextOpponentCard();
}

void MatchCore::DealNextOpponentCard() {
    // Hands beyond the number of slots are not dealt.
    const std::size_t n = std::min(opponentHands_.size(), static_cast<std::size_t>(kHandSlots));
    if (dealt_ < n) {
        const Hand h = opponentHands_[dealt_];
        MatchCard c;
        c.id = nextId_++;
        if (h.rank == 1) {
            c.number = h.high;
            c.suit = static_cast<Suit>(random_.Range(0, kSuitCount));
            c.hand = {1, h.high};
        } else {
            c.combined = true;
            c.hand = h;
        }
        opponentHand_[dealt_] = c;
        MatchEvent e{.kind = EventKind::OpponentCardDealt, .place = {Area::Hand, static_cast<int>(dealt_)}};
        e.card = std::move(c);
        Emit(e);
        ++dealt_;
        // Added rather than set, so the overshoot of a long step counts towards the next card.
        dealClock_ += kDealSeconds;
        return;
    }
    dealing_ = false;
    StartBattles();
}

// ---- battles ------------------------------------------------------------------------------

void MatchCore::StartBattles() {
    phase_ = Phase::Picking;
    battle_ = 0;
    int B = 0;
    for (int i = 0; i < kHandSlots; ++i)
        if (opponentHand_[static_cast<std::size_t>(i)]) {
            opponentDeck_.push_back(i);
            ++B;
        }
    // Leftovers fill the player's empty hand slots, best first: the merge grid, then the
    // bench without jokers.
    struct Spare {
        int id;
        Hand hand;
    };
    // Kept by id, because each card taken from the grid moves those behind it. Grid cards are
    // listed first, so of two equal hands the one on the grid is used before the one on the bench.
    std::vector<Spare> spares;
    for (const MatchCard& c : grid_) spares.push_back({c.id, c.hand});
    for (const auto& c : bench_)
        if (c && !UneditedJoker(*c)) spares.push_back({c->id, c->hand});
    std::stable_sort(spares.begin(), spares.end(), [](const Spare& a, const Spare& b) { return Stronger(a.hand, b.hand); });
    auto placeOf = [&](int id) -> Place {
        for (std::size_t i = 0; i < grid_.size(); ++i)
            if (grid_[i].id == id) return {Area::Grid, static_cast<int>(i)};
        for (int i = 0; i < kBenchSlots; ++i)
            if (bench_[static_cast<std::size_t>(i)] && bench_[static_cast<std::size_t>(i)]->id == id) return {Area::Bench, i};
        HD_MATCH_CHECK(false, "a spare card stands on the grid or the bench");
        return {};
    };
    playerHands_.clear();
    int N = 0;
    std::size_t next = 0;
    for (int i = 0; i < kHandSlots; ++i) {
        // Slots not yet open at the player's level stay empty and do not count towards the stage's
        // exchanges.
        if (!HandSlotOpen(i)) continue;
        auto& slot = hand_[static_cast<std::size_t>(i)];
        if (!slot && next < spares.size()) {
            const Place from = placeOf(spares[next++].id);
            slot = TakeCard(from);
            MatchEvent e{.kind = EventKind::CardPlaced, .place = {Area::Hand, i}, .from = from};
            e.card = *slot;
            Emit(e);
        }
        if (slot) {
            playerHands_.push_back(slot->hand);
            // The player's cards stay in hand from one stage to the next, so the result of the
            // last battle must be wiped before they can be picked again.
            slot->result = BattleResult::NotFought;
            ++N;
        }
    }
    const StageBattles battles = BattlesOfStage(N, B);
    battleLimit_ = battles.exchanges;
    playerUnearned_ = battles.playerUnearned;
    opponentUnearned_ = battles.opponentUnearned;

    // What stays on the grid goes back to the bench, strongest first, while it has room;
    // the rest is sold.
    std::vector<Spare> left;
    for (const MatchCard& c : grid_) left.push_back({c.id, c.hand});
    std::stable_sort(left.begin(), left.end(), [](const Spare& a, const Spare& b) { return Stronger(b.hand, a.hand); });
    // The list is sorted weakest first and walked from its end, which gives the strongest cards
    // the free bench slots. Of equal cards the one later on the grid goes first.
    for (auto it = left.rbegin(); it != left.rend(); ++it) {
        const Place from = placeOf(it->id);
        int free = -1;
        for (int i = 0; i < kBenchSlots && free < 0; ++i)
            if (!bench_[static_cast<std::size_t>(i)]) free = i;
        if (free >= 0) {
            bench_[static_cast<std::size_t>(free)] = TakeCard(from);
            MatchEvent e{.kind = EventKind::CardPlaced, .place = {Area::Bench, free}, .from = from};
            e.card = *bench_[static_cast<std::size_t>(free)];
            Emit(e);
        } else {
            // The same steps as in Sell, at full value, but without asking the filter.
            MatchCard sold = TakeCard(from);
            GainGold(sold.value);
            GiveBack(sold);
            MatchEvent e{.kind = EventKind::CardSold, .place = {}, .from = from};
            e.amount = sold.value;
            e.card = std::move(sold);
            Emit(e);
        }
    }
    // The line-up, strongest first, for the statistics of real players.
    std::stable_sort(playerHands_.begin(), playerHands_.end(), Stronger);
    ++lineUpsSent_;
    Emit({.kind = EventKind::BattleStarted, .amount = battleLimit_});
    if (battleLimit_ > 0)
        SetUpPick();
    else
        StartStageResult();
}

void MatchCore::SetUpPick() {
    phase_ = Phase::Picking;
    // With auto battle on the clock starts spent, so the next Step decides the exchange with a
    // random card.
    clock_ = auto_ ? 0.f : kPickSeconds;
    chosenSlot_ = -1;
    opponentSlot_ = -1;
    decided_ = resolved_ = false;
}

void MatchCore::DecideExchange() {
    phase_ = Phase::Decision;
    sinceDecision_ = 0.f;
    decided_ = false;
    resolved_ = true;  // nothing to show unless both cards are found
    std::erase_if(opponentDeck_, [&](int i) { return !opponentHand_[static_cast<std::size_t>(i)]; });
    // Here and where the player has no card left, resolved_ stays true: nothing is shown or
    // scored, yet the exchange is cleared in time and counts towards the stage's limit.
    if (opponentDeck_.empty()) return;
    const auto at = static_cast<std::size_t>(random_.Range(0, static_cast<int>(opponentDeck_.size())));
    // The slot leaves the deck when it is drawn, so each opponent card fights at most once a
    // stage.
    opponentSlot_ = opponentDeck_[at];
    opponentDeck_.erase(opponentDeck_.begin() + static_cast<std::ptrdiff_t>(at));
    if (chosenSlot_ < 0) {
        auto eligible = [&](int i) {
            const auto& c = hand_[static_cast<std::size_t>(i)];
            return c && c->result == BattleResult::NotFought;
        };
        bool any = false;
        // The loop below redraws until it hits a card that has not fought, so without this test it
        // would never end for a player with none.
        for (int i = 0; i < kHandSlots; ++i) any = any || eligible(i);
        if (!any) return;
        for (;;) {
            const int i = random_.Range(0, kHandSlots);
            if (!eligible(i)) continue;
            chosenSlot_ = i;
            break;
        }
    }
    decided_ = true;
    resolved_ = false;
    // Ranks 3 and 3 give a reveal at 2.3 s, ranks 3 and 5 at 1.8 s, and ranks 1 and 5 at 1.3 s,
    // all in time scaled by the battle speed.
    const Hand mine = hand_[static_cast<std::size_t>(chosenSlot_)]->hand;
    const Hand theirs = opponentHand_[static_cast<std::size_t>(opponentSlot_)]->hand;
    // The exchange shows for 0.8 s; two combined hands then show their rank, and their
    // high when the ranks are equal, half a second each; otherwise half a second.
    revealAt_ = 0.8f + (mine.rank >= 2 && theirs.rank >= 2 ? (mine.rank == theirs.rank ? 1.5f : 1.f) : 0.5f);
    Emit({.kind = EventKind::ExchangeStarted, .place = {Area::Hand, chosenSlot_}, .from = {Area::Hand, opponentSlot_}});
}

// Needs both slots set, which DecideExchange ensures by clearing resolved_ only when it has found
// two cards. The result is seen from the player's side and the opponent's card gets its mirror
// image.
void MatchCore::ResolveExchange() {
    resolved_ = true;
    MatchCard& m = *hand_[static_cast<std::size_t>(chosenSlot_)];
    MatchCard& t = *opponentHand_[static_cast<std::size_t>(opponentSlot_)];
    const BattleResult result = rules::ExchangeResult(m.hand, t.hand);
    if (result == BattleResult::Won) {
        m.result = BattleResult::Won;
        t.result = BattleResult::Lost;
        playerWins_ += 1;
    } else if (result == BattleResult::Lost) {
        m.result = BattleResult::Lost;
        t.result = BattleResult::Won;
        opponentWins_ += 1;
    } else {
        m.result = t.result = BattleResult::Drawn;
    }
    history_.battles.push_back({stage_, m.hand, t.hand, result});
    MatchEvent e{.kind = EventKind::ExchangeDecided, .place = {Area::Hand, chosenSlot_}, .from = {Area::Hand, opponentSlot_}};
    e.hand = m.hand;
    e.opponentHand = t.hand;
    e.result = result;
    Emit(e);
}

void MatchCore::ClearExchange() {
    chosenSlot_ = opponentSlot_ = -1;
    battle_ += 1;
    if (battle_ < battleLimit_)
        SetUpPick();
    else
        StartStageResult();
}

// ---- the stage's end ----------------------------------------------------------------------

void MatchCore::StartStageResult() {
    phase_ = Phase::StageResult;
    resultStep_ = 0;
    resultClock_ = 0.f;
    // A step of no time makes the first award, or the first flip, happen at once.
    StepStageResult(0.f);
}

// Walks through the steps 0 to 3: unearned wins, a flip, the verdict, and the pause after a draw.
// Each step adds its delay to the clock, so overshoot carries on and one long call may pass
// several steps.
void MatchCore::StepStageResult(float dt) {
    resultClock_ -= dt;
    while (phase_ == Phase::StageResult && resultClock_ <= 0.f) {
        switch (resultStep_) {
        case 0: {
            // Unearned wins go to the side whose cards had no opponent, one standing card
            // that has not fought at a time.
            const bool mine = playerUnearned_ > 0;
            int& unearned = mine ? playerUnearned_ : opponentUnearned_;
            if (unearned > 0) {
                int faceUp = 0;
                for (const auto& c : mine ? hand_ : opponentHand_)
                    if (c && c->result == BattleResult::NotFought) ++faceUp;
                // Wins are limited by the cards that can still claim one: two unearned wins with a
                // single card that has not fought give one.
                const int awarded = std::min(unearned, faceUp);
                // Counted by the awards made so far: resultClock_ waits between them.
                if (unearnedAwarded_ < awarded) {
                    (mine ? playerWins_ : opponentWins_) += 1;
                    ++unearnedAwarded_;
                    Emit({.kind = EventKind::UnearnedWin, .side = mine ? Side::Player : Side::Opponent});
                    resultClock_ += kUnearnedWinSeconds;
                    break;
                }
                unearned = 0;
            }
            unearnedAwarded_ = 0;
            // Auto battle lasts for one stage and has to be switched on again in the next. The
            // event is sent even if it was off.
            auto_ = false;
            Emit({.kind = EventKind::AutoBattleChanged});
            resultStep_ = 1;
            resultClock_ += kStageFlipSeconds;
            break;
        }
        case 1:
            resultStep_ = 2;
            resultClock_ += kStageFlipSeconds;
            break;
        case 2: {
            // Read only now, after the unearned wins have been added; an earlier look could give
            // the stage to the wrong side.
            const StageEnd end = StageEndOf(playerWins_, opponentWins_);
            if (!history_.stages.empty()) history_.stages.back().end = end;
            CountStreaks(end, winStreak_, loseStreak_);
            MatchEvent e{.kind = EventKind::StageEnded};
            e.stageEnd = end;
            Emit(e);
            if (end == StageEnd::Drawn) {
                resultStep_ = 3;
                resultClock_ += kDrawnStageSeconds;
            } else {
                phase_ = Phase::Attacks;
                attackingSide_ = end == StageEnd::Won ? Side::Player : Side::Opponent;
                attackers_.clear();
                launched_ = 0;
                // Set and not added, so the attack gets its full wait. The loop ends here because
                // the phase has changed.
                resultClock_ = kAttackWaitSeconds;
                resultStep_ = 0;
            }
            break;
        }
        default:
            NextStage();
            return;
        }
    }
}

// Three things run side by side: cards take off slot by slot, those in flight strike, and the
// stage goes on when the last is back.
void MatchCore::StepAttacks(float dt) {
    resultClock_ -= dt;
    for (Attacker& a : attackers_) {
        a.strikeAt -= dt;
        a.backAt -= dt;
    }
    const auto& side = attackingSide_ == Side::Player ? hand_ : opponentHand_;
    // Launches: after the wait, one hand slot every 0.1 s, each standing card taking off.
    while (resultClock_ <= 0.f && launched_ <= kHandSlots) {
        if (launched_ == 0) {
            bool any = false;
            for (const auto& c : side) any = any || (c && Stands(*c));
            if (!any) {
                NextStage();  // nobody to attack
                return;
            }
        }
        // One count beyond the slots marks the launches as finished, and the test at the end waits
        // for it.
        if (launched_ == kHandSlots) {
            ++launched_;
            break;
        }
        const auto& c = side[static_cast<std::size_t>(launched_)];
        if (c && Stands(*c)) {
            // The clock is at or below zero here, and adding it makes up for a late launch: at
            // -0.05 the strike comes in 0.25 s instead of 0.3 s.
            attackers_.push_back({launched_, resultClock_ + kStrikeSeconds, resultClock_ + kStrikeSeconds + kReturnSeconds, false});
            Emit({.kind = EventKind::AttackLaunched, .place = {Area::Hand, launched_}, .side = attackingSide_});
        }
        ++launched_;
        resultClock_ += kAttackLaunchSeconds;
    }
    for (Attacker& a : attackers_) {
        if (a.struck || a.strikeAt > 0.f) continue;
        a.struck = true;
        const int damage = side[static_cast<std::size_t>(a.slot)]->hand.high;
        const Side struck = attackingSide_ == Side::Player ? Side::Opponent : Side::Player;
        int& hp = struck == Side::Player ? hp_ : opponentHp_;
        // Hit points stop at 0, and cards still in flight strike all the same. Whether the match
        // is lost is decided only in NextStage.
        hp = std::max(0, hp - damage);
        MatchEvent e{.kind = EventKind::Damage, .place = {Area::Hand, a.slot}, .side = struck};
        e.amount = damage;
        e.hitPoints = hp;
        Emit(e);
    }
    if (launched_ > kHandSlots &&
        std::all_of(attackers_.begin(), attackers_.end(), [](const Attacker& a) { return a.struck && a.backAt <= 0.f; }))
        NextStage();
}

void MatchCore::NextStage() {
    if (outcome_) return;
    attackers_.clear();
    launched_ = 0;
    auto score = [](const std::array<std::optional<MatchCard>, kHandSlots>& slots) {
        int sum = 0;
        for (const auto& c : slots)
            if (c) sum += c->hand.rank;
        return sum;
    };
    // Worked out before the tests below, because EndMatch reports them. Cards of ranks 1, 1 and 3
    // score 5.
    playerScore_ = score(hand_);
    opponentScore_ = score(opponentHand_);
    if (hp_ <= 0) {
        EndMatch(false);
        return;
    }
    if (opponentHp_ <= 0) {
        EndMatch(true);
        return;
    }
    // The income, then the base income of the next stage.
    const int income = rules::StageIncome(baseIncome_, gold_, winStreak_, loseStreak_);
    GainGold(income);
    totalEarned_ += income;
    // Uses the level held before the stage's point of experience is added below, so a level gained
    // now counts only from the next time.
    baseIncome_ = rules::NextBaseIncome(baseIncome_, level_);
    playerWins_ = opponentWins_ = 0;
    // The stage and the experience must change before RecordStageStart and DrawStore, which read
    // the new stage and level.
    stage_ += 1;
    GainExperience(1);
    clock_ = kPreparationSeconds;
    phase_ = Phase::Preparation;
    RecordStageStart();
    for (auto& c : opponentHand_) c.reset();
    DrawStore();
    SetStoreOpen(true);
    // Sent last, when the new stage is fully set up. The constructor does not send it, so
    // listeners hear of stages from the second on.
    Emit({.kind = EventKind::StageStarted, .amount = stage_});
}

void MatchCore::EndMatch(bool won) {
    // The first outcome stands; later calls change nothing.
    if (outcome_) return;
    phase_ = Phase::MatchOver;
    MatchOutcome o;
    o.won = won;
    o.stage = stage_;
    o.experience = rules::MatchExperience(stage_, channel_, won);
    if (won) {
        o.winner_card_score = playerScore_;
        // Only cards still standing count towards the winner's attack.
        o.winner_attack = Damage(Side::Player, false);
        o.winner_hit_points = hp_;
    } else {
        o.winner_card_score = opponentScore_;
        o.winner_attack = Damage(Side::Opponent, false);
        o.winner_hit_points = opponentHp_;
    }
    o.gold_earned = totalEarned_;
    o.channel = channel_;
    o.opponent_mmr = opponentMmr_;
    // Stored before the event, so a listener that asks for the outcome finds it.
    outcome_ = o;
    MatchEvent e{.kind = EventKind::MatchOver};
    e.won = won;
    Emit(e);
}

void MatchCore::RecordStageStart() {
    // Opens the stage's record as Undecided, and StepStageResult fills in the end. A match
    // forfeited before that leaves its last stage undecided.
    history_.stages.push_back({stage_, OpponentLevel(), gold_, exp_, level_, StageEnd::Undecided});
}

}  // namespace hd
