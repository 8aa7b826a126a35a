/*
 * Plays the match through pointer input, as a player would. Each Update carries on a gesture under
 * way, counts down the pause after the last one, or reads the match state and picks the next. The
 * deciding methods try their options in order and return true once one has queued a Click or
 * DragTo, and the next decision reads the board afresh. Advise runs the same preparation methods
 * with advising_ set, so that the gesture is returned instead of played.
 */
#include "match_ui/bot_player.h"

#include <algorithm>
#include <string>

#include "match/core/match_core.h"
#include "match_ui/card.h"
#include "match_ui/game_engine.h"
#include "match_ui/joker_creator.h"
#include "match_ui/slot.h"
#include "match_ui/tutorials.h"
#include "match_ui/ui_manager.h"
#include "platform/engine.h"
#include "rules/card_numbers.h"

namespace hd {

namespace {

// A null node counts as not shown, so callers may pass the result of Find directly.
bool Shown(const Node* n) { return n && n->activeInHierarchy(); }

// Battle strength of a card's hand: rank first, then high.
int Strength(const Card& c) { return c.hand.rank * 100 + c.hand.high; }

bool Usable(const Card* c) { return c && !c->Gone() && c->number != kJokerNumber; }

}  // namespace

BotPlayer::BotPlayer(int strength) : level_(strength) {
    HD_MATCH_CHECK(strength >= 1 && strength <= kMaxLevel, "the screen bot's level is 1 to kMaxLevel");
}

void BotPlayer::Update(float) {
    // With advisory set the bot plays nothing by itself and answers only through Advise.
    if (advisory) return;
    // Goes before the cooldown, so the pause starts counting only when the whole gesture has been
    // played.
    if (Advance()) return;
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state || !ge->state->bGameStart) return;
    // The first case that fits decides alone: an open joker editor, then a tutorial, then the play
    // of the bot's level. A case that finds nothing to do does not pass to the next.
    bool acted = false;
    UIManager* ui = UIManager::Running(engine());
    if (ui && Shown(ui->Joker_Popup) && editsJokers)
        acted = EditJoker(*ge, *ui->Joker_Popup);
    else if (Tutorials* t = RunningTutorial(ge))
        acted = Tutorial(*ge, *t);
    else if (level_ > 1)
        acted = ge->state->phase == MatchPhase::Preparation ? PrepareAbove1(*ge) : BattleAbove1(*ge);
    else
        acted = ge->state->phase == MatchPhase::Preparation ? Prepare(*ge) : Battle(*ge);
    if (acted) {
        ++actions;
        cooldown_ = kActionInterval;
    }
}

// ---- gestures --------------------------------------------------------------------------------

void BotPlayer::Click(Vec2 p) {
    // While advising, the gesture is only noted and pending_ stays untouched, so no input is sent.
    if (advising_)
        advice_ = Advice{false, p, p};
    else
        pending_ = {Gesture::Click, p, p, 0};
}

void BotPlayer::DragTo(Vec2 from, Vec2 to) {
    if (advising_)
        advice_ = Advice{true, from, to};
    else
        pending_ = {Gesture::Drag, from, to, 0};
}

std::optional<BotPlayer::Advice> BotPlayer::Advise() {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state || !ge->state->bGameStart || ge->state->phase != MatchPhase::Preparation) return std::nullopt;
    // Drops what an earlier run left behind; with preparedStage_ still at this stage, Prepare
    // would return without a choice.
    preparedStage_ = 0;
    plan_.clear();
    planStage_ = 0;
    advice_.reset();
    advising_ = true;
    UIManager* ui = UIManager::Running(engine());
    if (ui && Shown(ui->Joker_Popup) && editsJokers)
        EditJoker(*ge, *ui->Joker_Popup);
    else if (level_ > 1)
        PrepareAbove1(*ge);
    else
        Prepare(*ge);
    // Must be cleared before the next Update, which would otherwise record its gestures as advice
    // and play none.
    advising_ = false;
    plan_.clear();
    return advice_;
}

bool BotPlayer::Advance() {
    Input& in = engine().input();
    switch (pending_.kind) {
    case Gesture::None:
        return false;
    case Gesture::Click:
        in.PointerDown(pending_.from);
        in.PointerUp(pending_.from);
        pending_.kind = Gesture::None;
        return true;
    case Gesture::Drag: {
        // A drag takes five Updates: press at step 0, moves to a third, two thirds and the full
        // way in steps 1 to 3, release at step 4.
        constexpr int kMoves = 3;
        if (pending_.step == 0) {
            in.PointerDown(pending_.from);
        } else if (pending_.step <= kMoves) {
            // The cast keeps the division fractional; whole numbers would give 0 until the last
            // move.
            float t = static_cast<float>(pending_.step) / kMoves;
            in.PointerMove(pending_.from + (pending_.to - pending_.from) * t);
        } else {
            in.PointerUp(pending_.to);
            pending_.kind = Gesture::None;
        }
        ++pending_.step;
        return true;
    }
    }
    return false;
}

bool BotPlayer::ClickNamed(const char* name) {
    Node* n = engine().Find(name);
    // False when the button is missing or hidden, which lets callers go on to their next option.
    if (!Shown(n)) return false;
    Click(n->WorldPosition());
    return true;
}

// ---- preparation -----------------------------------------------------------------------------

bool BotPlayer::Prepare(GameEngine& ge) {
    // A ladder of options, of which the first possible one is queued; the rest wait for later
    // calls, when the board has changed.
    MatchState& state = *ge.state;
    if (state.time <= 0.f || !ge.opponent_ready) return false;
    if (preparedStage_ == static_cast<std::uint64_t>(state.stage)) return false;
    // Combining comes first: it needs the store closed and gold kept for the price.
    if (WantsToCombine(ge)) {
        UIManager* ui = UIManager::Running(engine());
        // This ends the call, so the combining starts in a later one, with the store closed.
        if (ui && Shown(ui->PurchasePanel)) return ClickNamed("Close");
        if (CombineOnGrid(ge)) return true;
    }
    if (OpenJoker(ge)) return true;
    if (BuyFromStore(ge)) return true;
    if (CombineOnGrid(ge)) return true;
    if (FillHandSlots(ge)) return true;
    if (state.level < 7 && state.gold >= kRichGold && ClickNamed("GainExp")) return true;
    // Set before the click, so the stage counts as prepared even if Skip is not shown, and the
    // options above are not tried again in it.
    preparedStage_ = static_cast<std::uint64_t>(state.stage);
    return ClickNamed("Skip");
}

bool BotPlayer::WantsToCombine(GameEngine& ge) const {
    MatchState& state = *ge.state;
    for (const auto& r : state.grid_merge)
        if (Card* c = r.get(); c && !c->Gone()) return true;  // finish what lies on the grid
    if (state.gold < 2) return false;
    std::vector<int> seen;
    for (const auto& r : state.grid_draw)
        if (Slot* s = r.get())
            if (Card* c = s->card.get(); Usable(c) && !c->isHand) {
                // A number met before is a pair: a bench of 5, 9, 5 answers true at the third
                // card.
                if (std::find(seen.begin(), seen.end(), c->number) != seen.end()) return true;
                seen.push_back(c->number);
            }
    return false;
}

bool BotPlayer::BuyFromStore(GameEngine& ge) {
    UIManager* ui = UIManager::Running(engine());
    if (!ui || !Shown(ui->PurchasePanel)) return false;
    if (ge.Draw_GetEmptySlot()) {
        // Numbers already held: an offer that matches one makes a pair.
        std::vector<int> held;
        for (const auto& r : ge.state->grid_draw)
            if (Slot* slot = r.get())
                if (Card* c = slot->card.get(); Usable(c) && !c->isHand) held.push_back(c->number);
        Card* pick = nullptr;
        for (Node* pos : ge.PurchaseCards) {
            if (!Shown(pos)) continue;
            Card* c = pos->GetComponentInChildren<Card>();
            // Keep the price of a pair's combination in hand. The joker is free and can
            // become a card that pairs.
            if (!c) continue;
            const bool joker = c->number == kJokerNumber;
            if (!joker && c->price + kCombineReserve > ge.state->gold) continue;
            bool pairs = joker || std::find(held.begin(), held.end(), c->number) != held.end();
            // The first affordable card is the fallback; the first one that pairs, or a joker,
            // replaces it and ends the search.
            if (!pick || pairs) pick = c;
            if (pairs) break;
        }
        if (pick) {
            Click(pick->node().WorldPosition());
            return true;
        }
    }
    return ClickNamed("Close");
}

bool BotPlayer::CombineOnGrid(GameEngine& ge) {
    MatchState& state = *ge.state;
    UIManager* ui = UIManager::Running(engine());
    std::vector<Card*> grid;
    for (const auto& r : state.grid_merge)
        if (Card* c = r.get(); c && !c->Gone()) grid.push_back(c);
    // A previewed combination the bot can pay for: take it.
    if (ui && Shown(ui->Combine_Button) && state.gold >= state.merge_price && !grid.empty())
        return ClickNamed("btn_Combine");

    std::vector<Card*> bench;
    for (const auto& r : state.grid_draw)
        if (Slot* s = r.get())
            if (Card* c = s->card.get(); Usable(c) && !c->isHand) bench.push_back(c);
    Node* area = engine().Find("MergeCollider");
    if (!area || !Shown(area)) return false;
    auto gridSpot = [&](std::size_t i) {
        // Spots lie 70 apart from 150 left of the centre: spot 0 at -150, spot 4 at +130. Callers
        // pass the number of cards already there, so a new card gets the next spot.
        Vec2 centre = area->WorldPosition();
        return Vec2{centre.x - 150.f + 70.f * static_cast<float>(i), centre.y};
    };

    // Loose cards on the grid: complete them from the bench, or the grid holds a
    // combined card waiting to move into the hand (done by FillHandSlots).
    std::vector<Card*> loose;
    for (Card* c : grid)
        if (!c->isHand) loose.push_back(c);
    if (!loose.empty()) {
        // Matches are sought for the first loose card only, and the bot adds none once five cards
        // lie on the grid.
        for (Card* b : bench)
            if (b->number == loose.front()->number && grid.size() < 5) {
                DragTo(b->node().WorldPosition(), gridSpot(grid.size()));
                return true;
            }
        // Nothing matches: the loose card goes back to the bench.
        if (Slot* empty = ge.Draw_GetEmptySlot()) {
            DragTo(loose.front()->node().WorldPosition(), empty->node().WorldPosition());
            return true;
        }
        return false;
    }
    // More than three cards would leave no room for a pair, since the grid is filled up to five.
    if (state.gold < 2 || grid.size() > 3) return false;
    // A pair on the bench: start it on the grid.
    for (std::size_t i = 0; i < bench.size(); ++i)
        for (std::size_t j = i + 1; j < bench.size(); ++j)
            if (bench[i]->number == bench[j]->number) {
                // Only the first card of the pair moves now; a later call finds it loose and
                // brings its partner.
                DragTo(bench[i]->node().WorldPosition(), gridSpot(grid.size()));
                return true;
            }
    return false;
}

bool BotPlayer::FillHandSlots(GameEngine& ge) {
    MatchState& state = *ge.state;
    // Candidates: combined cards on the grid, then everything on the bench.
    Card* best = nullptr;
    // Combined cards on the grid are compared first, and a bench card of equal strength does not
    // replace them.
    for (const auto& r : state.grid_merge)
        if (Card* c = r.get(); Usable(c) && c->isHand && (!best || Strength(*c) > Strength(*best))) best = c;
    for (const auto& r : state.grid_draw)
        if (Slot* s = r.get())
            if (Card* c = s->card.get(); Usable(c) && (!best || Strength(*c) > Strength(*best))) best = c;
    if (!best) return false;
    // An open empty hand slot takes the best card; otherwise it replaces a weaker one.
    Slot* weakest = nullptr;
    for (const auto& r : state.hand_player) {
        Slot* s = r.get();
        if (!s || !s->active) continue;
        Card* c = s->card.get();
        if (!c) {
            // The first empty slot ends the search, so past this point each slot seen holds a card
            // and weakest can be read without a null check.
            DragTo(best->node().WorldPosition(), s->node().WorldPosition());
            return true;
        }
        if (!weakest || Strength(*c) < Strength(*weakest->card.get())) weakest = s;
    }
    // Level 1 swaps only for a better rank; higher levels for any stronger card.
    const int margin = level_ > 1 ? 0 : 50;
    // Rank 2 with high 14 against rank 2 with high 3 is 214 to 203, a gap below 50 and so no swap
    // at level 1; rank 3 with high 2 is 302, beats 214 by 88 and swaps.
    if (weakest && Strength(*best) > Strength(*weakest->card.get()) + margin) {
        DragTo(best->node().WorldPosition(), weakest->node().WorldPosition());
        return true;
    }
    return false;
}

// ---- jokers ---------------------------------------------------------------------------------

bool BotPlayer::OpenJoker(GameEngine& ge) {
    // Without editsJokers the joker is left on the bench, as its editor would not be filled in
    // either.
    if (!editsJokers) return false;
    for (const auto& r : ge.state->grid_draw)
        if (Slot* s = r.get())
            if (Card* c = s->card.get(); c && !c->Gone() && c->number == kJokerNumber && Shown(&c->node())) {
                Click(c->node().WorldPosition());
                return true;
            }
    return false;
}

bool BotPlayer::EditJoker(GameEngine& ge, Node& editor) {
    // Three presses over three calls: number, shape, confirm. What the editor already holds tells
    // which one is next, so no progress is kept here.
    const auto* creator = editor.GetComponent<JokerCreator>();
    if (!creator) return false;
    auto press = [&](const std::string& name) {
        Node* b = editor.FindPath(name);
        if (!Shown(b)) return false;
        Click(b->WorldPosition());
        return true;
    };
    if (creator->selected_number == JokerCreator::kNothingChosen) {
        if (level_ >= 3) return press(std::to_string(JokerNumber(ge)));
        // The highest number it holds a single card of makes a pair; otherwise the ace.
        int number = 14;
        int best = 0;
        for (const auto& r : ge.state->grid_draw)
            if (Slot* s = r.get())
                if (Card* c = s->card.get(); Usable(c) && !c->isHand && c->number > best) best = c->number;
        // A bench of 4, 9 and 6 gives 9; with no usable card best is still 0 and the ace stays.
        if (best >= 2) number = best;
        return press(std::to_string(number));
    }
    if (creator->selected_shape == JokerCreator::kNothingChosen) return press("Clover");
    return press("btn_JokerConfirm");
}

// ---- tutorial --------------------------------------------------------------------------------

bool BotPlayer::Tutorial(GameEngine& ge, Tutorials& tutorial) {
    MatchState& state = *ge.state;
    UIManager* ui = UIManager::Running(engine());
    const TutorialStep step = tutorial.step;
    // The combination list hides the step while it is open.
    if (ui && Shown(ui->CombineList)) {
        Node* close = ui->CombineList->FindPath("btn_PopupClose");
        if (!Shown(close)) return false;
        Click(close->WorldPosition());
        return true;
    }
    if (!tutorial.StepShown(step)) {
        // The battle step, once a card is chosen: the battle plays on.
        return state.phase == MatchPhase::Battle && Battle(ge);
    }
    const Node* object = tutorial.ProgressObject[static_cast<std::size_t>(step)];
    const auto* parts = object ? object->GetComponent<TutorialProgress>() : nullptr;
    // A step with its own click spot needs only that click, and only once the tutorial allows it;
    // the cases below are for the steps without one.
    if (parts && parts->Clicker) {
        if (!tutorial.bClickable) return false;
        Click(parts->Clicker->WorldPosition());
        return true;
    }
    // Takes in jokers and combined cards too, so the cases that use it filter for themselves.
    auto bench = [&] {
        std::vector<Card*> cards;
        for (const auto& r : state.grid_draw)
            if (Slot* s = r.get())
                if (Card* c = s->card.get(); c && !c->Gone()) cards.push_back(c);
        return cards;
    };
    switch (step) {
    case TutorialStep::BuyCards:
        for (Node* pos : ge.PurchaseCards) {
            Card* c = Shown(pos) ? pos->GetComponentInChildren<Card>() : nullptr;
            if (c && (c->number == kJokerNumber || c->price <= state.gold)) {
                Click(c->node().WorldPosition());
                return true;
            }
        }
        return false;
    case TutorialStep::CloseStore:
        return ClickNamed("Close");
    case TutorialStep::PairOnGrid: {
        Node* area = engine().Find("MergeCollider");
        if (!Shown(area)) return false;
        // One card per call: the first that is not on the grid yet. They are dropped 60 left and
        // 60 right of the centre, so the second does not land on the first.
        for (Card* c : {tutorial.combine_1.get(), tutorial.combine_2.get()})
            if (c && !c->Gone() && !state.OnMergeGrid(*c)) {
                const float x = c == tutorial.combine_1.get() ? -60.f : 60.f;
                DragTo(c->node().WorldPosition(), area->WorldPosition() + Vec2{x, 0.f});
                return true;
            }
        return false;
    }
    case TutorialStep::Combine:
        return ClickNamed("btn_Combine");
    case TutorialStep::SellMode:
        return ClickNamed("Sell");
    case TutorialStep::SellCard: {
        Card* target = tutorial.sell_target.get();
        // Without a live target the first sellable card will do, bench before grid.
        if (!target || target->Gone()) {
            std::vector<Card*> cards = bench();
            for (const auto& r : state.grid_merge)
                if (Card* c = r.get(); c && !c->Gone()) cards.push_back(c);
            // An unedited joker does not sell.
            std::erase_if(cards, [](const Card* c) { return c->number == kJokerNumber; });
            target = cards.empty() ? nullptr : cards.front();
        }
        if (!target) return false;
        Click(target->node().WorldPosition());
        return true;
    }
    case TutorialStep::HandList:
        return ClickNamed("btn_Book");
    case TutorialStep::FillHand: {
        Slot* empty = ge.Hand_GetEmptySlot();
        if (!empty) return false;
        std::vector<Card*> cards = bench();
        for (const auto& r : state.grid_merge)
            if (Card* c = r.get(); c && !c->Gone()) cards.push_back(c);
        // The bench is tried before the grid, and the first usable card goes, whatever its
        // strength.
        for (Card* c : cards)
            if (Usable(c)) {
                DragTo(c->node().WorldPosition(), empty->node().WorldPosition());
                return true;
            }
        return false;
    }
    case TutorialStep::PickBattleCard:
        if (state.phase != MatchPhase::Battle || !state.bSelectCard) return false;
        for (const auto& r : state.hand_player)
            if (Slot* s = r.get())
                if (Card* c = s->card.get(); Usable(c) && Shown(&c->node())) {
                    Click(c->node().WorldPosition());
                    return true;
                }
        return false;
    default:
        return false;  // the wait for the timer
    }
}

// ---- battle ----------------------------------------------------------------------------------

bool BotPlayer::Battle(GameEngine& ge) {
    (void)ge;
    UIManager* ui = UIManager::Running(engine());
    // The bot picks no cards here: it presses the auto button whenever its toggle is shown and
    // otherwise lets the battle run.
    if (ui && Shown(ui->ToggleAuto)) return ClickNamed("StartAuto");
    return false;
}

}  // namespace hd
