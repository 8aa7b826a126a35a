// The match as a model of its own: the card pool and the store, the bench, the merge grid,
// the hand slots, the economy, the opponent's line-up and the battles, stepped by time.
// It knows no scene, object, sound or text: a player (a person through the screen, the
// bot, a test) changes it only by its commands, each accepted or refused with the reason,
// and whoever shows it learns what happened from its events.
//
// A match core is a plain value: copying one gives a second match that goes on from the
// same moment on its own (the same random draws included), with no listeners attached.
// That is what a look-ahead or an undo works on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "match/match_history.h"
#include "match/core/opponent_line_up.h"
#include "match/match_outcome.h"
#include "platform/random.h"
#include "rules/battle.h"
#include "rules/hand_encoding.h"
#include "rules/match_economy.h"
#include "rules/suit.h"

namespace hd {

// A checked assertion that stays on in release builds: a broken invariant or a wiring
// mistake stops the program with its message instead of playing on in a wrong state.
[[noreturn]] void MatchInvariantBroken(const char* message, const char* file, int line);
#define HD_MATCH_CHECK(condition, message) \
    ((condition) ? static_cast<void>(0) : ::hd::MatchInvariantBroken(message, __FILE__, __LINE__))

// The steps of a stage. Each timer belongs to its phase.
enum class Phase : std::uint8_t {
    Preparation,  // buying, combining, placing; ends when its countdown runs out (or Ready)
    Picking,      // a battle card may be chosen until the pick time runs out
    Decision,     // the exchange is shown and decided, then cleared
    StageResult,  // unearned wins, the stage's winner
    Attacks,      // the winner's standing cards strike
    MatchOver,
};

// Why a command was refused. `RefusalText` (match_ui) gives the text a player is shown.
enum class Refusal : std::uint8_t {
    None,
    WrongPhase,         // not now: the phase does not take this command
    NotEnoughGold,
    NotEnoughGems,
    NoEmptyBenchSlot,
    NoSuchCard,         // nothing stands where the command points
    NoSuchOffer,
    SlotClosed,         // a hand slot the match level has not opened yet
    GridFull,
    JokerStaysOnBench,  // an unedited joker is neither placed, combined nor sold
    NotAJoker,
    IncompleteJokerChoice,
    JokerLimitReached,
    TopLevel,           // the match level cannot grow any more
    NothingToCombine,
    NotForTheTutorial,  // the running tutorial's step does not allow it
};

struct CommandResult {
    Refusal refusal = Refusal::None;
    bool accepted() const { return refusal == Refusal::None; }
    explicit operator bool() const { return accepted(); }
};

// A card of the match: a single playing card or a combined hand.
struct MatchCard {
    int id = 0;       // unique within the match (and its copies)
    int number = 0;   // 2 to 14, kJokerNumber for an unedited joker; a combined card's 0
    Suit suit = Suit::Diamond;
    Hand hand{0, 0};  // {1, number} for a single card, the combined hand otherwise
    bool combined = false;
    // A combined card's material: the single cards (suit, number) it holds.
    std::vector<std::pair<Suit, int>> material;
    int value = 0;  // what selling it pays
    BattleResult result = BattleResult::NotFought;  // in the running stage
    bool operator==(const MatchCard&) const = default;
};

// Where a card of the player stands.
enum class Area : std::uint8_t { Bench, Hand, Grid };
struct Place {
    Area area = Area::Bench;
    int index = 0;  // bench and hand: the slot; grid: the position in grid order
    bool operator==(const Place&) const = default;
};

// One offer of the store.
struct StoreOffer {
    int number = 0;  // kJokerNumber: the free joker
    Suit suit = Suit::Diamond;
    int price = 0;
    bool operator==(const StoreOffer&) const = default;
};

// The opponent's hand statistics of real players, per stage (index k is stage k + 1) and
// line-up position (0 the strongest): mean rank and the share of line-ups with a hand there.
struct LineUpStatistics {
    std::vector<LineUpStageStatistics> stages;
};

// What a match is set up with.
struct MatchSetup {
    std::uint64_t seed = 1;  // unused when `random` is given
    std::optional<Random> random;  // the source to draw from, as it stands
    bool tutorial = false;  // the first match: fixed hit points and the scripted opponent
    int hitPointLevel = 0;  // the profile's upgrade level
    int accountLevel = 1;   // draws the opponent's hit points
    int profileRank = 1;    // how hard the opponent's line-up upgrades
    int channel = 0;
    int opponentMmr = 0;    // the opponent's rating, for the profile's record
    int gems = 0;           // the profile's gems, for jokers
    int opponentNameCount = 0;  // names the opponent's is drawn from (0: a fixed name)
    int battleSpeed = 1;    // 1, 2 or 4
    std::shared_ptr<const LineUpStatistics> statistics;  // none: the fixed opponent tables
};

enum class EventKind : std::uint8_t {
    StoreDrawn,         // the store's offers changed (drawn at a stage start or a refresh)
    StoreOpened,
    StoreClosed,
    CardBought,         // `place` the bench slot, `card` the card
    CardPlaced,         // `card` now at `place` (from `from`)
    CardsSwapped,       // the cards at `place` and `from` traded places
    CardSold,           // `card` sold from `from` for `amount`
    MergePreview,       // the grid's hand changed: `hand` (rank kNone: none), `amount` its price
    CardsCombined,      // `card` made on the grid for `amount` gold
    JokerMade,          // a joker for gems in bench slot `place`
    JokerEdited,        // `card` at `place`
    GoldChanged,        // `amount` the new gold
    GemsChanged,        // `amount` the new gems
    ExperienceChanged,
    LevelUp,            // `amount` the new level (hand slot amount - 1 opens)
    PreparationOver,
    OpponentCardDealt,  // `card` in opponent hand slot `place.index`
    BattleStarted,      // the line-ups stand (playerLineUp() is sent to the statistics): `amount` battles
    AutoBattleChanged,
    BattleCardChosen,   // hand slot `place.index`
    ExchangeStarted,    // both cards chosen: `place.index` the player's, `from.index` the opponent's slot
    ExchangeDecided,    // `hand` the player's, `opponentHand`, `result` from the player's side
    UnearnedWin,        // a win for `side` without an exchange
    StageEnded,         // `stageEnd`
    AttackLaunched,     // `side`'s card in hand slot `place.index`
    Damage,             // `side` struck for `amount`, `hitPoints` left
    StageStarted,       // a new stage's preparation
    MatchOver,          // `won`
};

struct MatchEvent {
    EventKind kind{};
    Place place{};
    Place from{};
    MatchCard card{};
    Hand hand{0, 0};
    Hand opponentHand{0, 0};
    BattleResult result = BattleResult::NotFought;
    Side side = Side::Player;
    StageEnd stageEnd = StageEnd::Undecided;
    int amount = 0;
    int hitPoints = 0;
    bool won = false;
};

// A listener's attachment: it detaches when destroyed (or reset), so a listener that goes
// away never hears of the match again.
class MatchSubscription {
public:
    MatchSubscription() = default;
    MatchSubscription(MatchSubscription&&) noexcept = default;
    MatchSubscription& operator=(MatchSubscription&& other) noexcept;
    MatchSubscription(const MatchSubscription&) = delete;
    MatchSubscription& operator=(const MatchSubscription&) = delete;
    ~MatchSubscription();
    void Reset();

private:
    friend class MatchCore;
    struct Listeners;
    MatchSubscription(std::weak_ptr<Listeners> list, int id) : list_(std::move(list)), id_(id) {}
    std::weak_ptr<Listeners> list_;
    int id_ = 0;
};

// What a tutorial (or any filter) allows: asked before a command runs; a refusal refuses it.
enum class CommandKind : std::uint8_t {
    Buy, Sell, MoveToHand, MoveToBench, MoveToGrid, Combine, Refresh, BuyExperience,
    MakeJoker, EditJoker, OpenStore, CloseStore, Ready, AutoBattle, PickBattleCard, Forfeit,
};
struct CommandRequest {
    CommandKind kind{};
    Place place{};  // the card a card command names
    int index = 0;  // the offer, or the target slot
};

class MatchCore {
public:
    static constexpr int kBenchSlots = 8;
    static constexpr int kHandSlots = 7;
    static constexpr int kStoreOffers = 5;
    static constexpr int kGridCapacity = 5;
    static constexpr int kJokerGemPrice = 6;
    static constexpr int kRefreshPrice = 2;
    static constexpr int kExperiencePrice = 5;
    static constexpr int kExperiencePerPurchase = 4;
    static constexpr int kJokerLimit = 5;
    static constexpr float kPreparationSeconds = 30.f;
    static constexpr float kPickSeconds = 5.f;
    static constexpr float kClearAfterSeconds = 3.f;  // a decided exchange stays this long

    explicit MatchCore(const MatchSetup& setup);
    MatchCore(const MatchCore& other);
    MatchCore& operator=(const MatchCore& other);
    MatchCore(MatchCore&&) noexcept;
    MatchCore& operator=(MatchCore&&) noexcept;
    ~MatchCore();

    // Moves the match on by `seconds` of real time (the battle speed applies where it does).
    void Step(float seconds);

    // ---- commands ---------------------------------------------------------------------------
    CommandResult Buy(int offer);
    CommandResult Sell(Place card);
    // A card to hand slot `slot`: placed when it is empty, else the two cards swap.
    CommandResult MoveToHand(Place card, int slot);
    CommandResult MoveToBench(Place card, int slot);
    CommandResult MoveToGrid(Place card);
    CommandResult Combine();
    CommandResult Refresh();
    CommandResult BuyExperience();
    CommandResult MakeJoker();
    CommandResult EditJoker(Place joker, Suit suit, int number);
    CommandResult OpenStore();
    CommandResult CloseStore();
    CommandResult Ready();  // ends the preparation now
    CommandResult SetAutoBattle(bool on);
    CommandResult PickBattleCard(int handSlot);
    CommandResult Forfeit();
    void SetBattleSpeed(int speed);
    // Gold given from outside the rules (a guide making up a price it asks the player to pay).
    void GiveGold(int amount);

    // ---- what the match is ------------------------------------------------------------------
    Phase phase() const { return phase_; }
    bool over() const { return phase_ == Phase::MatchOver; }
    // The countdown of the running phase: the preparation's, or the time left to pick.
    float phaseSeconds() const { return clock_; }
    bool lineUpBeingDealt() const { return dealing_; }
    int stage() const { return stage_; }
    int gold() const { return gold_; }
    int gems() const { return gems_; }
    int level() const { return level_; }
    int experience() const { return exp_; }
    int levelThreshold() const { return levelThreshold_; }
    int hitPoints(Side side) const { return side == Side::Player ? hp_ : opponentHp_; }
    int maxHitPoints(Side side) const { return side == Side::Player ? hpMax_ : opponentHpMax_; }
    int baseIncome() const { return baseIncome_; }
    int winStreak() const { return winStreak_; }
    int loseStreak() const { return loseStreak_; }
    int totalEarned() const { return totalEarned_; }
    int mergePrice() const { return mergePrice_; }
    std::optional<MatchCard> mergePreview() const { return preview_; }
    bool storeOpen() const { return storeOpen_; }
    bool autoBattle() const { return auto_; }
    int battleSpeed() const { return battleSpeed_; }
    int cardsObtained() const { return cardsObtained_; }
    int jokersLeft() const { return jokerLimit_; }
    bool jokerBought() const { return jokerBought_; }
    int wins(Side side) const { return side == Side::Player ? playerWins_ : opponentWins_; }
    int battlesThisStage() const { return battleLimit_; }
    int battleIndex() const { return battle_; }
    // The exchange under way: the player's battle card (its hand slot; -1 none chosen yet),
    // the opponent's hand slots not yet drawn for an exchange, and the wins each side is
    // owed at the stage's end for cards without an opponent.
    int chosenBattleSlot() const { return chosenSlot_; }
    const std::vector<int>& opponentBattleDeck() const { return opponentDeck_; }
    int unearnedWinsOwed(Side side) const { return side == Side::Player ? playerUnearned_ : opponentUnearned_; }
    int opponentNameIndex() const { return opponentNameIndex_; }
    int lineUpsSent() const { return lineUpsSent_; }
    // The time scale of the battle's animations now: the battle speed while a battle is
    // decided and attacked, 1 while a player prepares or picks a card.
    float TimeScale() const;
    double elapsedSeconds() const { return elapsed_; }

    const std::array<std::optional<MatchCard>, kBenchSlots>& bench() const { return bench_; }
    const std::array<std::optional<MatchCard>, kHandSlots>& hand() const { return hand_; }
    const std::array<std::optional<MatchCard>, kHandSlots>& opponentHand() const { return opponentHand_; }
    const std::vector<MatchCard>& grid() const { return grid_; }
    const std::array<std::optional<StoreOffer>, kStoreOffers>& store() const { return store_; }
    const MatchCard* CardAt(Place p) const;
    bool HandSlotOpen(int slot) const { return slot >= 0 && slot < kHandSlots && slot < level_; }
    // Held cards of pool entry (suit, number 2 … 14; the joker suit 0, kJokerNumber).
    int PoolHeld(Suit suit, int number) const;
    int OpponentLevel() const;
    const std::vector<Hand>& opponentLineUp() const { return opponentHands_; }
    const std::vector<Hand>& playerLineUp() const { return playerHands_; }
    // The damage the standing cards of a side deal (all of them with `all`).
    int Damage(Side side, bool all) const;
    const MatchHistory& history() const { return history_; }
    MatchHistory TakeHistory() { return std::move(history_); }
    const std::optional<MatchOutcome>& outcome() const { return outcome_; }
    const Random& random() const { return random_; }
    Random& random() { return random_; }

    // ---- listeners and filters --------------------------------------------------------------
    [[nodiscard]] MatchSubscription Listen(std::function<void(const MatchEvent&)> listener);
    // One filter at a time (the tutorial's); none: every command goes to the rules.
    void SetCommandFilter(std::function<Refusal(const CommandRequest&)> filter) { filter_ = std::move(filter); }

private:
    struct PoolEntry {
        int held = 0;
        bool offered = false;
    };
    struct Attacker {
        int slot = 0;
        float strikeAt = 0.f;
        float backAt = 0.f;
        bool struck = false;
    };

    void Emit(MatchEvent e) const;
    Refusal Filtered(CommandKind kind, Place place = {}, int index = 0) const;
    bool Preparing() const { return phase_ == Phase::Preparation && !dealing_ && clock_ > 0.f; }
    PoolEntry& Pool(Suit suit, int number);
    const PoolEntry& Pool(Suit suit, int number) const;
    std::optional<MatchCard>* Slot(Place p);
    MatchCard* MutableCardAt(Place p);
    MatchCard TakeCard(Place p);  // the card leaves its place (the grid is evaluated again)
    void PutOnGrid(MatchCard c);
    // The card at `from` into the slot `target` (at `to`), or, when the slot holds a card,
    // the two trade places; emits CardPlaced or CardsSwapped.
    void PlaceOrSwap(std::optional<MatchCard>& target, Place to, Place from);
    void Evaluate();
    void GiveBack(const MatchCard& c);
    MatchCard NewSingle(int number, Suit suit, int value);
    void GainGold(int amount);
    void SpendGold(int amount);
    void GainExperience(int amount);
    void DrawStore();
    void SetStoreOpen(bool open);
    void EndPreparation();
    void PrepareOpponentLineUp();
    void DealNextOpponentCard();
    void StartBattles();
    void SetUpPick();
    void DecideExchange();
    void ResolveExchange();
    void ClearExchange();
    void StartStageResult();
    void StepStageResult(float dt);
    void StepAttacks(float dt);
    void NextStage();
    void EndMatch(bool won);
    void RecordStageStart();

    // ---- state ------------------------------------------------------------------------------
    Random random_;
    Phase phase_ = Phase::Preparation;
    float clock_ = kPreparationSeconds;
    double elapsed_ = 0.0;
    bool tutorial_ = false;
    bool scriptedOpponent_ = false;
    int profileRank_ = 1;
    int channel_ = 0;
    int opponentMmr_ = 0;
    int stage_ = 1;
    int gold_ = 5;
    int gems_ = 0;
    int level_ = rules::kFirstMatchLevel;
    int exp_ = 0;
    int levelThreshold_ = rules::MatchLevelThreshold(rules::kFirstMatchLevel);
    int hp_ = 0, hpMax_ = 0, opponentHp_ = 0, opponentHpMax_ = 0;
    int baseIncome_ = 5;
    int winStreak_ = 0, loseStreak_ = 0;
    int totalEarned_ = 5;
    int playerScore_ = 1, opponentScore_ = 1;
    int mergePrice_ = 0;
    int cardsObtained_ = 0;
    int jokerLimit_ = kJokerLimit;
    bool jokerBought_ = false;
    bool storeOpen_ = true;
    bool auto_ = false;
    int battleSpeed_ = 1;
    int nextId_ = 1;
    int opponentNameIndex_ = -1;
    int lineUpsSent_ = 0;
    std::shared_ptr<const LineUpStatistics> statistics_;

    std::array<PoolEntry, 53> pool_{};  // suit * 13 + number - 2, then the joker
    std::array<std::optional<StoreOffer>, kStoreOffers> store_{};
    std::array<std::optional<MatchCard>, kBenchSlots> bench_{};
    std::array<std::optional<MatchCard>, kHandSlots> hand_{};
    std::array<std::optional<MatchCard>, kHandSlots> opponentHand_{};
    std::vector<MatchCard> grid_;
    std::vector<bool> returnsToPool_;  // by grid position, from the last evaluation
    std::vector<int> used_;            // ids of the grid cards the last found hand uses
    std::optional<MatchCard> preview_;

    std::vector<Hand> opponentHands_;
    std::vector<Hand> playerHands_;
    // The line-up being dealt: the next hand to deal and the time until it is.
    bool dealing_ = false;
    std::size_t dealt_ = 0;
    float dealClock_ = 0.f;

    // Battles of the stage.
    int battle_ = 0;
    int battleLimit_ = 0;
    int playerWins_ = 0, opponentWins_ = 0;
    int playerUnearned_ = 0, opponentUnearned_ = 0;
    std::vector<int> opponentDeck_;  // opponent hand slots not yet fought
    int chosenSlot_ = -1;            // the player's battle card
    int opponentSlot_ = -1;
    bool decided_ = false;   // the exchange's cards are chosen
    bool resolved_ = false;  // and its result is out
    float revealAt_ = 0.f;   // seconds after the decision
    float sinceDecision_ = 0.f;

    // Stage result and attacks.
    float resultClock_ = 0.f;
    int resultStep_ = 0;
    Side attackingSide_ = Side::Player;
    std::vector<Attacker> attackers_;
    int launched_ = 0;
    int unearnedAwarded_ = 0;

    MatchHistory history_;
    std::optional<MatchOutcome> outcome_;

    // Not copied: a copy has no listeners and no filter.
    std::shared_ptr<MatchSubscription::Listeners> listeners_;
    std::function<Refusal(const CommandRequest&)> filter_;
};

}  // namespace hd
