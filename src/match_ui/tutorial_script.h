// The tutorial of a new player's first match as a script over the match core: a fixed
// sequence of named steps, each saying what it lets the player do (a command filter on
// the core), what text it shows, where it points, and what moves it on (an event of the
// core, or an action on the screen: a tap on its message, the sell button, the
// combination list). The core knows nothing of it; the screen's view of the tutorial
// draws the running step and tells the script of the screen's own actions.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

#include "match/core/match_core.h"

namespace hd {

// The steps, in the order they are shown; the text of each is the entry of the Tutorials
// document at the step's position.
enum class TutorialStep : std::uint8_t {
    Welcome,          // what the game is
    PreparationTime,  // a stage starts with a preparation
    Exchanges,        // then hands meet one pair at a time
    StageWinner,      // more wins take the stage
    BuyCards,         // buy four store cards
    Bench,            // where bought cards wait
    CloseStore,       // closing the store opens the merge grid
    PairOnGrid,       // the marked pair onto the merge grid
    Combine,          // the combine button
    SellMode,         // the sell button
    SellCard,         // sell the marked card
    CombineAgain,     // combined cards combine again
    HandList,         // the combination list, opened and closed
    FillHand,         // cards into the hand slots
    WaitForBattle,    // the preparation time runs out
    PickBattleCard,   // choose a hand card in battle
    StageOver,        // the winner's cards strike
    Income,           // what a stage pays
    BuyExperience,    // levels and their slots
    Done,             // the tutorial is over
};
inline constexpr int kTutorialStepCount = static_cast<int>(TutorialStep::Done);

// The screen elements a step points at. The match screen maps each to one of its objects
// in one table (its anchors "Tutorial_Pos_<value>").
enum class TutorialAnchor : std::uint8_t {
    HandList,         // the "?" button of the combination list
    StoreOffers,      // the store's offers
    Bench,
    Gold,
    Level,
    OpenHandSlots,    // the hand slots a first match has open
    Income,           // the income box's middle figure
    BattleSlots,
    CombineButton,
    MergeGrid,
    HandSlotsToGrid,  // the region from the hand slots down to the merge grid
    SellButton,
    CloseStore,
    BuyExperience,
    Timer,
};
inline constexpr int kTutorialAnchorCount = static_cast<int>(TutorialAnchor::Timer) + 1;

// What moves a step on.
enum class TutorialTrigger : std::uint8_t {
    Tap,                // a tap on its message once it has appeared (the screen's)
    CardsBought,        // buying until four cards stand on the bench
    StoreClosed,
    HandFormed,         // a hand shows on the merge grid
    Combined,
    SellModeOn,         // the screen's sell button
    CardSold,
    CombineListClosed,  // the screen's combination list, closed
    HandFilled,         // the hand slots hold the cards the step asks for
    PreparationOver,    // while its message shows
    NextStage,
};

// Whether the match's time runs while a step shows.
enum class TutorialClock : std::uint8_t {
    Held,              // the match waits for the step
    Runs,
    HeldWhilePicking,  // the battle waits for the player's first choice while the message shows
};

// What a step marks beyond its anchors.
enum class TutorialMark : std::uint8_t {
    None,
    StoreOffer,    // the offer still on show nearest the store's middle
    Pair,          // the first two bench cards of one number
    SaleCard,      // the lowest single card below 10 (else any card of the bench or grid)
    BesideIncome,  // an arrow beside the income box, pointing left at it
};

// A set of command kinds.
class CommandSet {
public:
    constexpr CommandSet() = default;
    constexpr CommandSet(std::initializer_list<CommandKind> kinds) {
        for (CommandKind k : kinds) bits_ |= Bit(k);
    }
    constexpr bool Has(CommandKind k) const { return (bits_ & Bit(k)) != 0; }

private:
    static constexpr std::uint32_t Bit(CommandKind k) { return 1u << static_cast<unsigned>(k); }
    std::uint32_t bits_ = 0;
};

struct TutorialStepInfo {
    TutorialStep step;
    int text;                                   // entry of the Tutorials document
    TutorialTrigger movesOn;
    CommandSet allows;                          // what the player may do meanwhile (Forfeit always)
    std::optional<TutorialAnchor> pointer;      // the first indicator
    std::optional<TutorialAnchor> pointer2;     // the second indicator
    std::optional<TutorialAnchor> opening;      // where the blocking panel leaves a way through
    TutorialMark mark = TutorialMark::None;
    TutorialClock clock = TutorialClock::Held;
};

// One row per step, in step order.
std::span<const TutorialStepInfo> TutorialSteps();
const TutorialStepInfo& TutorialStepOf(TutorialStep step);
// The skip button shows from the buying step on.
inline bool TutorialSkipShown(TutorialStep step) { return step >= TutorialStep::BuyCards; }

class TutorialScript {
public:
    static constexpr int kStoreCardsToBuy = 4;
    static constexpr int kHandCardsToPlace = 2;
    static constexpr int kLowCardBelow = 10;  // the card marked for sale is lower

    // Starts at the first step over `core`, which must outlive the script's use of it
    // (events and the filter come from the core itself; the screen's calls below must
    // come while it stands and has not moved).
    explicit TutorialScript(MatchCore& core);
    TutorialScript(const TutorialScript&) = delete;
    TutorialScript& operator=(const TutorialScript&) = delete;
    ~TutorialScript();

    TutorialStep step() const { return step_; }
    const TutorialStepInfo& info() const { return TutorialStepOf(step_); }
    bool finished() const { return step_ == TutorialStep::Done; }
    // Whether the step's message shows (the combination list hides it while open, and
    // the battle step's goes once a card is chosen).
    bool messageShown() const { return !finished() && !hidden_; }
    // Whether the owner of the core must not step it now.
    bool HoldsMatch() const;
    // What the running step lets through (also asked by the screen before a card is picked up).
    Refusal Allows(const CommandRequest& request) const;

    // The marked cards (ids of the core's cards, 0: none).
    std::array<int, 2> pair() const { return pair_; }
    int saleCard() const { return saleCard_; }
    // No low card to sell: any card of the bench or the grid may go.
    bool saleAnywhere() const { return saleAnywhere_; }

    // ---- the screen's actions -------------------------------------------------------------
    void Tap();  // on the message, once it has appeared
    void SellModeOn();
    void CombineListOpened();
    void CombineListClosed();
    void Skip();  // ends the tutorial at once

    // Called after every change of the step or of its message's visibility, and once when
    // the tutorial ends (step() is then Done).
    std::function<void()> onChanged;

private:
    void OnEvent(const MatchEvent& e);
    void MoveOn();
    void Enter(TutorialStep step);
    void Finish();
    void Changed() const;
    void MarkPair();
    void MarkSaleCard();
    int BenchCards() const;
    int HandCards() const;
    int HandTarget() const;
    bool Marked(const MatchCard* card) const;

    MatchCore& core_;
    TutorialStep step_ = TutorialStep::Welcome;
    bool hidden_ = false;
    bool chosen_ = false;  // a battle card was chosen at the battle step
    std::array<int, 2> pair_{};
    int saleCard_ = 0;
    bool saleAnywhere_ = false;
    MatchSubscription subscription_;
    // The filter the core holds asks the script through this, so a script destroyed
    // first leaves a filter that lets everything through rather than one that dangles.
    std::shared_ptr<TutorialScript*> self_;
};

}  // namespace hd
