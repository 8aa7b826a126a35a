/*
 * Audits the running scene and the match record after a frame and reports the first broken rule as
 * a short name plus a description in words. CheckFrame runs the log, progress, match, name and
 * profile checks in that order, and a failure in one skips the rest for that frame. Timers,
 * counters and the match, lobby and tutorial step being followed stay in members between calls,
 * and each call adds the engine's delta time, so it has to run once per frame. The match check
 * gathers the cards in the scene, looks up where the record keeps each one, and finally compares
 * the tally of held cards with the pool.
 */
#include "app/monkey_invariants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "services/app_context.h"
#include "app/lobby_scene.h"
#include "app/rename_popup.h"
#include "match_ui/card.h"
#include "match_ui/game_engine.h"
#include "match_ui/joker_creator.h"
#include "match_ui/slot.h"
#include "match_ui/tutorials.h"
#include "match_ui/ui_manager.h"
#include "match_ui/game_scene.h"
#include "platform/engine.h"
#include "platform/markup.h"
#include "profile/player_data.h"
#include "rules/card_numbers.h"
#include "rules/player_name.h"

namespace hd {

namespace {

// Pool entries count their numbers from zero: 0 to 12 stand for the card numbers 2 to 14, and the
// joker's entry comes right after them.
constexpr int kJokerPoolNumber = 13;

InvariantFailure Fail(std::string invariant, std::string detail) { return {std::move(invariant), std::move(detail)}; }

// The text index is the card number itself, hence the two padding characters in front: number 12
// with suit index 3 gives "Qs". A number or suit out of range prints '?' instead of indexing past
// the text.
std::string CardText(const Card& c) {
    if (c.isHand) return fmt::format("[{}-{}]", c.hand.rank, c.hand.high);
    static constexpr std::string_view kNumbers = "??23456789TJQKA";
    static constexpr std::string_view kSuits = "dhcs";
    if (c.number == kJokerNumber) return "joker";
    std::string s;
    s += c.number >= 2 && c.number <= 14 ? kNumbers[static_cast<std::size_t>(c.number)] : '?';
    s += SuitIndex(c.suit) < kSuitCount ? kSuits[static_cast<std::size_t>(SuitIndex(c.suit))] : '?';
    return s;
}

std::string PosText(Vec2 p) {
    return fmt::format("({}, {})", std::lround(p.x), std::lround(p.y));
}

bool IsShown(const Node* n) { return n && n->activeInHierarchy(); }

// Positions are measured from the centre of the canvas, so half its size bounds each axis; a point
// exactly on the edge counts as inside.
bool InsideCanvas(Vec2 p) {
    return std::fabs(p.x) <= Engine::kCanvasWidth * 0.5f && std::fabs(p.y) <= Engine::kCanvasHeight * 0.5f;
}

// Walks the tree depth first and leaves out a node on its way to destruction together with
// everything below it. It appends to the list without clearing it, so one list can gather several
// roots.
void CollectCards(Node& n, std::vector<Card*>& out) {
    if (n.pendingDestroy() || n.destroyed()) return;
    for (const auto& b : n.behaviours())
        if (auto* c = dynamic_cast<Card*>(b.get()); c && !c->Gone()) out.push_back(c);
    for (const auto& child : n.children()) CollectCards(*child, out);
}

// Where a player's card is kept by the match record.
struct Holding {
    const char* where = nullptr;  // "draw slot", "hand slot", "merge grid"; null: nowhere
    int index = -1;
    // Null for a card on the merge grid, which is how the callers tell the grid from the two rows
    // of slots.
    Slot* slot = nullptr;
    int places = 0;  // how many places name the card (one when sound)
};

// Searches all three places to the end even after a match, because the count must reveal a card
// that is kept twice. The first place found gives the name: a card in draw slot 2 and also at grid
// index 0 comes back as "draw slot" 2 with two places.
Holding FindHolding(const MatchState& state, const Card& c) {
    Holding h;
    auto look = [&](const std::vector<WeakRef<Slot>>& slots, const char* where) {
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (Slot* s = slots[i].get(); s && s->card.get() == &c) {
                if (!h.where) h = {where, static_cast<int>(i), s, 0};
                ++h.places;
            }
    };
    look(state.grid_draw, "draw slot");
    look(state.hand_player, "hand slot");
    for (std::size_t i = 0; i < state.grid_merge.size(); ++i)
        if (state.grid_merge[i].get() == &c) {
            if (!h.where) h = {"merge grid", static_cast<int>(i), nullptr, 0};
            ++h.places;
        }
    return h;
}

std::string HoldingText(const Holding& h) {
    if (!h.where) return "held nowhere";
    return std::string(h.where) + " " + std::to_string(h.index);
}

// A store card is known by where it hangs in the tree: at or below one of the purchase positions.
bool IsStoreCard(const GameEngine& ge, const Card& c) {
    for (const Node* pos : ge.PurchaseCards)
        if (pos && c.node().IsDescendantOf(*pos)) return true;
    return false;
}

// Tells whether the card stands in one of the two battle slots of the match state, which are
// separate from the rows of hand slots.
bool IsBattleCopy(const MatchState& state, const Card& c) {
    for (const Slot* s : {state.player.get(), state.opponent.get()})
        if (s && s->card.get() == &c) return true;
    return false;
}

bool InOpponentSlot(const MatchState& state, const Card& c) {
    for (const auto& r : state.hand_opponent)
        if (const Slot* s = r.get(); s && s->card.get() == &c) return true;
    return false;
}

// A popup that is listed but hidden, or whose reference is empty, does not count as open.
bool PopupIsOpen(const AppContext& context) {
    for (const auto& r : context.openPopups)
        if (IsShown(r.get())) return true;
    return false;
}

// The topmost object under `p` when it is no part of the card `c`; null when the card
// itself (or nothing) is on top.
Node* CoverAt(Engine& engine, const Card& c, Vec2 p, std::vector<Node*>& roots, std::vector<Node*>& hits) {
    // Uses the engine's own input roots and hit test, so "on top" means what a press at that point
    // would reach first. The two lists are working storage lent by the caller.
    engine.RootsForInput(roots);
    Input::HitTest(roots, p, hits);
    if (hits.empty()) return nullptr;
    Node* top = hits.front();
    // Children of the card count as the card, so a label or picture drawn on it is not taken for a
    // cover.
    return top == &c.node() || top->IsDescendantOf(c.node()) ? nullptr : top;
}

// Starts at the object itself and climbs to the root, so a hit on any child of a card is
// recognised.
bool PartOfACard(const Node& n) {
    for (const Node* p = &n; p; p = p->parent())
        if (p->GetComponent<Card>()) return true;
    return false;
}

// The tutorial's panels cover whatever its step does not ask for.
bool PartOfTheTutorial(const Node& n) {
    for (const Node* p = &n; p; p = p->parent())
        if (p->GetComponent<Tutorials>()) return true;
    return false;
}

}  // namespace

// ---- frame --------------------------------------------------------------------------------------

std::optional<InvariantFailure> MonkeyInvariants::CheckFrame() {
    // The log goes first because reading it also empties the sink; that happens every frame,
    // whichever later rule fails.
    if (auto f = CheckLog()) return f;
    GameEngine* ge = GameEngine::Running(engine_);
    // Called with null outside a match as well, so that leaving one is noticed and its bookkeeping
    // reset.
    if (auto f = CheckProgress(ge)) return f;
    // The match check dereferences the state without testing it, so it may only run once the state
    // exists.
    if (ge && ge->state)
        if (auto f = CheckMatch(*ge)) return f;
    if (auto f = CheckName(ge)) return f;

    // The profile check is static and cannot count itself, so it is counted here, even when no
    // profile is loaded.
    ++checks_;
    if (const PlayerData* p = AppContext::Of(engine_).profile.get())
        if (auto f = CheckProfile(*p)) return f;
    return std::nullopt;
}

// ---- the profile ----------------------------------------------------------------------------------

std::optional<InvariantFailure> MonkeyInvariants::CheckProfile(const PlayerData& p) {
    if (p.Gold() < 0 || p.Gold() > PlayerData::kMaxGold)
        return Fail("currencies", "the profile's gold is " + std::to_string(p.Gold()));
    if (p.Gems() < 0 || p.Gems() > PlayerData::kMaxGems)
        return Fail("currencies", "the profile's gems are " + std::to_string(p.Gems()));
    // At the top level there is nothing left to earn: a need of 1 makes zero the only experience
    // that passes.
    const int need = p.level >= PlayerData::kMaxLevel ? 1 : p.ExperienceToNextLevel();
    if (p.exp < 0 || p.exp >= need)
        return Fail("currencies", "the profile's experience is " + std::to_string(p.exp) + " at level " +
                                      std::to_string(p.level) + " (the level needs " + std::to_string(p.ExperienceToNextLevel()) + ")");
    // The sum is taken in 64 bits so that large counts cannot overflow. Matches may exceed wins
    // plus losses, which leaves room for those that were neither won nor lost.
    if (p.wins < 0 || p.losses < 0 || static_cast<std::int64_t>(p.wins) + p.losses > p.matches)
        return Fail("match record", std::to_string(p.wins) + " wins and " + std::to_string(p.losses) +
                                        " losses in " + std::to_string(p.matches) + " matches");
    // Only a cleaned name is ever taken.
    if (rules::CleanPlayerName(p.name) != p.name)
        return Fail("names are clean", "the profile's name \"" + p.name + "\" is not as cleaning leaves it");
    return std::nullopt;
}

// ---- log ------------------------------------------------------------------------------------------

std::optional<InvariantFailure> MonkeyInvariants::CheckLog() {
    // The lines of this frame are read and then dropped from the sink, so each is seen once.
    ++checks_;
    Log& log = engine_.log();
    std::optional<InvariantFailure> failure;
    for (const std::string& line : log.Lines()) {
        recentLog_.push_back(line);
        if (recentLog_.size() > kRecentLogLines) recentLog_.pop_front();
        // Only the first error becomes the failure, but the loop goes on so that the remaining
        // lines still reach the recent log and the joker count.
        if (!failure && line.starts_with("error: ")) failure = Fail("no error logged", line);
        if (line.starts_with("joker became ")) ++jokersEdited_;
    }
    // Clearing is possible here because the recent lines and the failure hold their own copies of
    // the text.
    log.Clear();
    return failure;
}

// ---- matches and stages ---------------------------------------------------------------------------

std::optional<InvariantFailure> MonkeyInvariants::CheckProgress(GameEngine* ge) {
    ++checks_;
    // A change of controller, including to none, restarts the bookkeeping, so stage time and the
    // ended flag do not carry over into the next match.
    if (ge != match_.get()) {
        match_ = ge;
        ended_ = false;
        stageSeconds_ = 0.0;
        tutorialStep_ = -1;
        // Starting from the stage the match is at keeps stages before the first sighting from
        // being counted as ended.
        stage_ = ge && ge->state ? ge->state->stage : 1;
        if (ge) ++matchesStarted_;
    }
    if (!ge || !ge->state || ended_) return std::nullopt;
    const MatchState& state = *ge->state;
    // The last stage is counted here, since no stage change follows it: a match going from stage 1
    // to 3 and ending there adds two on the changes and one here, three in all. The flag then
    // keeps later frames from counting or timing it again.
    if (ge->outcome) {
        ended_ = true;
        ++matchesEnded_;
        ++stagesEnded_;
        return std::nullopt;
    }
    if (state.stage != stage_) {
        // A jump from stage 2 to 4 adds two; a stage number that goes down adds nothing.
        stagesEnded_ += std::max(0, state.stage - stage_);
        stage_ = state.stage;
        stageSeconds_ = 0.0;
    }
    // Paused time is left out, otherwise a long rest in a paused match would look like a stage
    // that hangs.
    if (!ge->bGamePause) stageSeconds_ += engine_.deltaTime();
    // Seven hand slots at 8 s each and 10 s of resolution come on top of the preparation time:
    // with a merge time of 30 s the bound is 96 s.
    const double bound = state.merge_time + kHandSlots * kBattleSeconds + kResolutionSeconds;
    if (stageSeconds_ > bound)
        return Fail("stage ends in time",
                    "stage " + std::to_string(state.stage) + " has run " + std::to_string(stageSeconds_) +
                        " s of game time (bound " + std::to_string(bound) + " s): phase " + std::to_string(static_cast<int>(state.phase)) +
                        ", clock " + std::to_string(state.time) + ", opponent ready " + std::to_string(ge->opponent_ready) +
                        ", battle " + std::to_string(ge->battle) + " of " + std::to_string(ge->battle_limit) +
                        ", battle running " + std::to_string(state.bBattleStart) + ", resolving " +
                        std::to_string(ge->bResulting) + ", attacks left " +
                        std::to_string(ge->player_attack_remain) + "/" + std::to_string(ge->opponent_attack_remain) +
                        ", match running " + std::to_string(state.bGameStart));
    // Unlike the stage clock, this one also runs while the match is paused. A new step sets it to
    // zero before the current frame's time is added.
    if (const Tutorials* t = RunningTutorial(ge)) {
        if (static_cast<int>(t->step) != tutorialStep_) {
            tutorialStep_ = static_cast<int>(t->step);
            tutorialStepSeconds_ = 0.0;
        }
        tutorialStepSeconds_ += engine_.deltaTime();
        if (tutorialStepSeconds_ > kTutorialStepSeconds)
            return Fail("the tutorial moves on", "tutorial step " + std::to_string(tutorialStep_) + " has waited " +
                                                     std::to_string(tutorialStepSeconds_) + " s of game time (" +
                                                     (t->StepShown(t->step) ? "shown" : "hidden") + ", match " +
                                                     (ge->bGamePause ? "paused" : "running") + ")");
    } else {
        // Forgetting the step makes a later tutorial start its clock afresh, even if it opens on
        // the same step.
        tutorialStep_ = -1;
    }
    if (state.stage > kMaxStagesPerMatch)
        return Fail("match reaches its end", "the match is at stage " + std::to_string(state.stage) + " and goes on");
    return std::nullopt;
}

// ---- the player's name ----------------------------------------------------------------------------------

std::optional<InvariantFailure> MonkeyInvariants::CheckName(GameEngine* ge) {
    ++checks_;
    const PlayerData* p = AppContext::Of(engine_).profile.get();
    if (!p) return std::nullopt;
    // The labels are compared with the escaped name, because a raw name containing markup would be
    // read as formatting rather than shown.
    const std::string& name = p->name;

    // Wherever it shows, it shows as it is: its markup escaped.
    if (ge && ge->txt_playername && ge->txt_playername->text() != EscapeMarkup(ge->PlayerName()))
        return Fail("names show literally", "the match shows the player as \"" + ge->txt_playername->text() + "\"");
    auto* lobby = engine_.sceneRoot().GetComponentInChildren<LobbyManager>();
    // Another lobby, or none, starts the frame count and the waiting time again.
    if (lobby != lobby_.get()) {
        lobby_ = lobby;
        lobbyFrames_ = 0;
        namingSeconds_ = 0.0;
    }
    if (!lobby) return std::nullopt;
    // The lobby's labels are filled when it starts, in its first frame.
    if (++lobbyFrames_ < 2) return std::nullopt;
    if (lobby->txt_PlayerName && lobby->txt_PlayerName->text() != EscapeMarkup(name))
        return Fail("names show literally", "the lobby shows the player as \"" + lobby->txt_PlayerName->text() + "\"");

    // A lobby that has started asks for a missing name and cannot be left without one.
    RenamePopup* popup = lobby->renamePopup;
    // A missing popup counts as not asking, so an incomplete name then fails just below.
    const bool asking = popup && IsShown(&popup->node());
    if (!rules::IsCompleteName(name)) {
        if (!asking) return Fail("a name is asked for", "the lobby shows with the name \"" + name + "\" and no rename popup");
        if (IsShown(popup->RenamePopup_Close))
            return Fail("a name is asked for", "the rename popup asking for a first name can be closed");
    }
    // The clock runs whenever the popup shows, also when a complete name is being changed, and
    // falls back to zero as soon as it is hidden.
    namingSeconds_ = asking ? namingSeconds_ + engine_.deltaTime() : 0.0;
    // Going past the limit implies that the popup is showing, since the time is zero otherwise;
    // this is why it can be used below without a null test.
    if (namingSeconds_ > kNamingSeconds)
        return Fail("naming moves on", "the rename popup has waited " + std::to_string(namingSeconds_) +
                                           " s of game time (field \"" +
                                           (popup->txt_writename ? popup->txt_writename->value() : std::string()) + "\")");
    return std::nullopt;
}

// ---- the match ----------------------------------------------------------------------------------------

std::optional<InvariantFailure> MonkeyInvariants::CheckMatch(GameEngine& ge) {
    // Needs a controller whose state exists; the caller tests that. The UI manager may be null,
    // and then the rules about its panels are skipped.
    const MatchState& state = *ge.state;
    UIManager* ui = UIManager::Running(engine_);

    // Currencies and hit points.
    ++checks_;
    if (state.gold < 0) return Fail("currencies", "the match's gold is " + std::to_string(state.gold));
    if (state.exp < 0) return Fail("currencies", "the match's experience is " + std::to_string(state.exp));
    if (state.HP < 0 || state.HP > ge.HP_Max)
        return Fail("hit points", "the player has " + std::to_string(state.HP) + " of " + std::to_string(ge.HP_Max));
    if (state.HP_Opponent < 0 || state.HP_Opponent > ge.HP_Opponent_Max)
        return Fail("hit points", "the opponent has " + std::to_string(state.HP_Opponent) + " of " +
                                      std::to_string(ge.HP_Opponent_Max));

    // The end of the match shows its result screen, which the back key cannot close.
    ++checks_;
    // Tested only while the game scene is current, because an outcome may still be set while
    // another scene is shown.
    if (ge.outcome && ui && ui->ResultPanel && engine_.sceneName() == kGameScene && !IsShown(ui->ResultPanel))
        return Fail("match reaches its end", "the match has ended but its result screen is not shown");
    // Looks at the popup's own active flag, not at its parents', so a popup hidden along with its
    // parent is not reported here.
    for (const auto& r : AppContext::Of(engine_).openPopups)
        if (const Node* n = r.get(); n && !n->activeSelf())
            return Fail("popups", "the popup \"" + n->name + "\" is listed as open but hidden");

    // The joker editor edits a joker that stands in the slot it was opened from.
    ++checks_;
    if (ui && IsShown(ui->Joker_Popup)) {
        // An opening is counted only on the change from hidden to shown; the flag keeps the frames
        // in between from adding to it.
        if (!jokerEditorShown_) ++jokerEditorOpenings_;
        jokerEditorShown_ = true;
        if (const auto* editor = ui->Joker_Popup->GetComponent<JokerCreator>()) {
            const Card* joker = editor->joker.get();
            const Slot* slot = editor->candidate.get();
            if (!joker || joker->Gone() || joker->number != kJokerNumber)
                return Fail("joker editor", "the open joker editor has no unedited joker to edit");
            // The link must hold both ways: the slot names the joker and the joker names the slot.
            // Testing one side alone would miss a half-finished move.
            if (!slot || slot->card.get() != joker || joker->Parent_Slot.get() != slot)
                return Fail("joker editor", "the joker being edited has left the slot the editor was opened from");
        }
    } else {
        jokerEditorShown_ = false;
    }
    if (ui && IsShown(ui->CombineList)) {
        if (!combineListShown_) ++combineListOpenings_;
        combineListShown_ = true;
    } else {
        combineListShown_ = false;
    }

    std::vector<Card*>& cards = cards_;
    // The list keeps its storage from the last frame but must be emptied, as collecting only
    // appends. Both roots are read, so cards under the persistent one are seen too.
    cards.clear();
    CollectCards(engine_.sceneRoot(), cards);
    CollectCards(engine_.persistentRoot(), cards);

    // Every card the player owns is kept in exactly one place and stands where it is drawn.
    ++checks_;
    const bool storeOpen = ui && IsShown(ui->PurchasePanel);
    const bool pointerHeld = engine_.input().PointerHeld();
    const bool popupOpen = PopupIsOpen(AppContext::Of(engine_));
    // One counter per suit and number, at suit index * 13 + number - 2: suit index 2 with number
    // 12 lands at 36. The range tests before each use keep the index inside the array.
    std::array<int, 53> held{};
    for (Card* c : cards) {
        // The merge preview, store goods and cards in the battle slots are not holdings of the
        // player, so they must stay out of both the tally and the rules on places.
        if (c == ge.MergeCard || IsStoreCard(ge, *c) || IsBattleCopy(state, *c)) continue;
        const std::string name = CardText(*c);
        // The opponent's cards are judged only while shown, and skipping the rest keeps them out
        // of the player's tally.
        if (c->side == Side::Opponent) {
            if (IsShown(&c->node()) && !InOpponentSlot(state, *c))
                return Fail("shown cards are reachable", "the opponent's " + name + " is shown outside its slots at " +
                                                             PosText(c->node().WorldPosition()));
            continue;
        }
        // A combined card is counted as the cards it was made from, so merging leaves the tally
        // unchanged as long as its material list is complete.
        if (c->isHand) {
            for (const auto& [suit, number] : c->hand_material)
                if (SuitIndex(suit) < kSuitCount && number >= 2 && number <= 14)
                    held[static_cast<std::size_t>(SuitIndex(suit) * 13 + number - 2)] += 1;
        } else if (c->number >= 2 && c->number <= 14 && SuitIndex(c->suit) < kSuitCount) {
            held[static_cast<std::size_t>(SuitIndex(c->suit) * 13 + c->number - 2)] += 1;
        }

        const Holding h = FindHolding(state, *c);
        const Vec2 at = c->node().WorldPosition();
        if (!h.where)
            return Fail("shown cards are reachable", "the player's " + name + " is held nowhere (at " + PosText(at) +
                                                         (IsShown(&c->node()) ? ", shown)" : ", hidden)"));
        if (h.places > 1)
            return Fail("cards held once", "the player's " + name + " is kept in " + std::to_string(h.places) +
                                               " places, first " + HoldingText(h));
        // The record decides where the card should believe it is. Its placement and its parent
        // slot must both agree with that, and a card on the merge grid must have no parent slot at
        // all.
        const Placement expected = h.slot ? (h.slot->type == Slot::Type::Hand ? Placement::HandSlot : Placement::DrawSlot) : Placement::MergeGrid;
        if (c->placement != expected || (h.slot && c->Parent_Slot.get() != h.slot) || (!h.slot && c->Parent_Slot))
            return Fail("cards held once", "the player's " + name + " in " + HoldingText(h) +
                                               " believes it is elsewhere (placement " +
                                               std::to_string(static_cast<int>(c->placement)) + ")");
        if (c->number == kJokerNumber && expected != Placement::DrawSlot)
            return Fail("jokers stay on the bench", "a joker stands in " + HoldingText(h));
        if (c->bDrag && !pointerHeld)
            return Fail("drags end", "the player's " + name + " in " + HoldingText(h) +
                                         " follows the pointer with no press held");

        // Visibility: the bench always shows; the grid shows unless the store covers it;
        // a hand card hides only after it lost or drew its battle.
        const bool shown = IsShown(&c->node());
        // Before the match is running a held card may be hidden without breaking a rule.
        if (state.bGameStart) {
            bool mayHide = false;
            if (expected == Placement::MergeGrid) mayHide = storeOpen;
            if (expected == Placement::HandSlot) mayHide = state.phase == MatchPhase::Battle && (c->battle_result == BattleResult::Lost || c->battle_result == BattleResult::Drawn);
            if (!shown && !mayHide)
                return Fail("held cards are shown", "the player's " + name + " in " + HoldingText(h) +
                                                        " is hidden (phase " + std::to_string(static_cast<int>(state.phase)) +
                                                        ", battle result " + std::to_string(static_cast<int>(c->battle_result)) + ")");
        }
        // The rules below concern where a card is drawn, which means nothing for a hidden one.
        if (!shown) continue;

        if (c->bDrag) continue;  // follows the finger
        // Only the card's centre is tested, so a card may stick out over the edge.
        if (!InsideCanvas(at))
            return Fail("shown cards are reachable", "the player's " + name + " in " + HoldingText(h) +
                                                         " is drawn off the screen at " + PosText(at));
        // An attacking card is away from its slot on purpose, and a card on the merge grid has no
        // slot to measure against.
        if (h.slot && !c->bAttacking) {
            const Vec2 home = h.slot->node().WorldPosition();
            if ((home - at).Length() > kPositionTolerance)
                return Fail("shown cards are reachable", "the player's " + name + " in " + HoldingText(h) + " at " +
                                                             PosText(home) + " is drawn at " + PosText(at));
        }
        // Nothing but another card or an open popup lies over a card that stands still.
        if (!c->bAttacking && !popupOpen)
            if (Node* cover = CoverAt(engine_, *c, at, roots_, hits_);
                cover && !PartOfACard(*cover) && !PartOfTheTutorial(*cover))
                return Fail("shown cards are reachable", "the player's " + name + " in " + HoldingText(h) +
                                                             " is covered by \"" + cover->name + "\" at " +
                                                             PosText(at));
    }

    // The pool counts the cards the player holds, single or as material.
    ++checks_;
    for (const DrawCard& e : state.cardpool) {
        if (e.activeCount < 0)
            return Fail("pool counts", "the pool entry " + std::to_string(e.number + 2) + " of suit " +
                                           std::to_string(SuitIndex(e.suit)) + " counts " + std::to_string(e.activeCount));
        // Jokers are not in the tally, so their entry is only held to a count of 0 or 1.
        if (e.number == kJokerPoolNumber) {
            if (e.activeCount > 1)
                return Fail("pool counts", "the joker entry counts " + std::to_string(e.activeCount));
            continue;
        }
        // Entries that match no counter are passed over before the index is formed.
        if (e.number < 0 || e.number > 12 || SuitIndex(e.suit) >= kSuitCount) continue;
        // Entry numbers start at 0 and card numbers at 2, yet both reach the same counter: card
        // number 14 of suit index 1 and pool number 12 of that suit both give 25.
        const int n = held[static_cast<std::size_t>(SuitIndex(e.suit) * 13 + e.number)];
        // The counts must be equal, so a card lost from the places fails just as an extra one
        // does.
        if (n != e.activeCount)
            return Fail("pool counts", "the pool entry " + std::to_string(e.number + 2) + " of suit " +
                                           std::to_string(SuitIndex(e.suit)) + " counts " + std::to_string(e.activeCount) +
                                           ", the player holds " + std::to_string(n));
    }

    // The merge preview and its Combine button stand only for cards on the grid.
    ++checks_;
    // A single living candidate still on the grid is enough. References that are empty, gone or
    // moved off the grid do not justify a preview or a lit button.
    const bool candidates = std::any_of(state.remove_candidates.begin(), state.remove_candidates.end(), [&](const auto& r) {
        const Card* c = r.get();
        return c && !c->Gone() && state.OnMergeGrid(*c);
    });
    if (ge.MergeCard && ge.MergeCard->node().activeSelf() && !candidates)
        return Fail("merge preview", "the merge preview " + CardText(*ge.MergeCard) +
                                         " is up with no combination on the grid");
    if (ui && ui->Combine_Button && ui->Combine_Button->activeSelf() && !candidates)
        return Fail("merge preview", "the Combine button is lit with no combination on the grid");
    return std::nullopt;
}

}  // namespace hd
