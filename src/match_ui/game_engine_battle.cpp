// Battles of the battle phase: choosing the opponent's card, deciding and showing each
// exchange, awarding unearned wins, the stage result, the attacks and the end of the match.
#include <algorithm>
#include <string>
#include <utility>

#include "services/app_context.h"
#include "match_ui/game_engine.h"
#include "match/core/stage_rules.h"
#include "match_ui/tutorials.h"
#include "match_ui/ui_manager.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/markup.h"
#include "profile/player_data.h"
#include "rules/match_economy.h"
#include "services/sound_id.h"
#include "services/text_id.h"

namespace hd {

namespace {

// Judged by the battle result alone, so callers test separately that the slot holds a card and
// that the card is not Gone.
bool Stands(const Card& c) { return rules::Stands(c.battle_result); }


void ShowLabel(Label* l, bool show) {
    if (l) l->node().SetActive(show);
}

// Hides and shows again: the object's effect or animation plays from its start.
void Restart(Node* n) {
    if (!n) return;
    n->SetActive(false);
    n->SetActive(true);
}

// Moved before the restart, so the effect starts at its new place and does not jump there from the
// last battle's.
void PlaceAndRestart(Node* effect, Vec2 at) {
    if (!effect) return;
    effect->SetWorldPosition(at);
    Restart(effect);
}

void Hide(Node* n) {
    if (n) n->SetActive(false);
}

// A node without a Widget keeps its look. The colour is replaced whole, alpha included.
void Colour(Node* light, Color c) {
    if (!light) return;
    if (auto* w = light->GetComponent<Widget>()) w->color = c;
}

// Null stands both for a slot that no longer exists and for an empty one, which lets callers
// handle the two with one test.
Card* CardOf(const WeakRef<Slot>& ref) {
    Slot* s = ref.get();
    return s ? s->card.get() : nullptr;
}

}  // namespace

// ---- one battle ---------------------------------------------------------------------------------

void GameEngine::DecideHandWinner() {
    // Fills whichever battle slot is still empty and then hands over to ResolveBattle. The battle
    // slots show copies, while the originals carry the hand and the result, so a slot has to keep
    // track of both.
    MatchState& g = *state;
    g.bSelectCard = false;
    Slot* oppSlot = g.opponent.get();
    Slot* mySlot = g.player.get();
    if (!oppSlot || !mySlot) return;
    Random& rnd = engine().random();

    // The opponent's card is drawn from opponent_deck when the battle slot shows none. Expired and
    // Gone entries are dropped first, so the draw below can use the entry it hits without another
    // test.
    if (!oppSlot->card) {
        std::erase_if(opponent_deck, [](const WeakRef<Card>& c) { return !c || c->Gone(); });
        if (opponent_deck.empty()) {
            engine().log().Write("battle without an opponent card");
            return;
        }
        // The number is used directly as an index, so the upper bound has to be exclusive: with 3
        // cards left the draw gives 0, 1 or 2.
        auto i = static_cast<std::size_t>(rnd.Range(0, static_cast<int>(opponent_deck.size())));
        Card* original = opponent_deck[i].get();
        // The original is noted before the copy is made. ResolveBattle needs the originals but
        // tests the copies before use, so a copy that could not be created costs the picture and
        // not the battle.
        oppSlot->original = original;
        if (Card* copy = NewCard(oppSlot->node())) {
            copy->BecomeBattleCopy(*original);
            copy->node().localPosition = {0.f, 0.f};
            copy->Parent_Slot = oppSlot;
            oppSlot->card = copy;
        }
        // The card leaves the deck as soon as it is drawn, so a later battle of the stage cannot
        // draw the same entry again.
        opponent_deck.erase(opponent_deck.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // A card already chosen for the player's slot is kept. A random one is taken just when no
    // original is set.
    if (!mySlot->original) {
        // Draw hand slots until one holds a card that may still fight; the draw only
        // starts when such a card exists.
        auto eligible = [](const WeakRef<Slot>& ref) {
            Card* c = CardOf(ref);
            return c && !c->Gone() && c->battle_result == BattleResult::NotFought;
        };
        // This test is what lets the loop below end: with no eligible card it would draw forever.
        if (std::none_of(g.hand_player.begin(), g.hand_player.end(), eligible)) {
            engine().log().Write("battle without a player card");
            return;
        }
        const int n = static_cast<int>(g.hand_player.size());
        // Misses are simply drawn again, which gives the eligible cards equal chances wherever
        // they lie. With 2 eligible cards in 7 slots a draw hits 2 times in 7, so about 3.5 draws
        // are needed on average.
        for (;;) {
            const auto& ref = g.hand_player[static_cast<std::size_t>(rnd.Range(0, n))];
            if (!eligible(ref)) continue;
            CardOf(ref)->SelectCardToPlay();
            break;
        }
    }

    for (Slot* s : {mySlot, oppSlot})
        if (Card* copy = s->card.get()) copy->StartAnimation("Battle");
    StartSequence(ResolveBattle());
}

// Shows the exchange step by step and settles it at the end. Cards may vanish during the waits, so
// they are held weakly, and the originals are tested again before they are used. Up to the result
// it takes 1.3 s without hand labels, 1.8 s with them, and 2.3 s when the ranks are equal.
Sequence GameEngine::ResolveBattle() {
    MatchState& g = *state;
    Slot* mySlot = g.player.get();
    Slot* oppSlot = g.opponent.get();
    if (!mySlot || !oppSlot) co_return;
    WeakRef<Card> myCopy = mySlot->card;
    WeakRef<Card> oppCopy = oppSlot->card;
    WeakRef<Card> mine = mySlot->original;
    WeakRef<Card> theirs = oppSlot->original;
    if (!mine || !theirs) co_return;

    // the copies' battle animation
    for (Card* c : {myCopy.get(), oppCopy.get()})
        if (c && c->anim) c->anim->SetEnabled(true);
    co_await Seconds{0.8f};
    if (!mine || !theirs) co_return;

    // two combined hands show their rank, then the part that decides
    const Hand mh = mine->hand;
    // Both hands are copied out before the later waits. The labels and the history entry use these
    // copies, so they agree with each other.
    const Hand th = theirs->hand;
    // Both sides need a rank of at least 2 for the labels. If one side is below that, a plain
    // pause of 0.5 s takes their place.
    if (mh.rank >= 2 && th.rank >= 2) {
        // Both hand-rank labels, written in the given form (markup around rank and high).
        auto show = [&](const char* fmt) {
            UIManager& u = Hud();
            for (auto [l, h] : {std::pair{u.txt_CardNumPlayer, mh}, std::pair{u.txt_CardNumOpponent, th}}) {
                l->SetText(FormatText(fmt, {h.rank, h.high}));
                l->node().SetActive(true);
            }
        };
        // The same figures are written up to three times: plain, then with the rank in yellow,
        // then with the high value in yellow. For 3 - 10 against 3 - 12 the ranks tie, so the
        // third step moves the highlight to 10 and 12.
        show("{0} - {1}");
        co_await Seconds{0.5f};
        show("[FFFF00]{0}[-][294785] - {1}[-]");
        co_await Seconds{0.5f};
        if (mh.rank == th.rank) {
            show("[294785]{0} - [-][FFFF00]{1}[-]");
            co_await Seconds{0.5f};
        }
    } else {
        co_await Seconds{0.5f};
    }
    if (!mine || !theirs) co_return;

    // the result
    UIManager* ui = &Hud();
    Card* m = mine.get();
    Card* t = theirs.get();
    ShowLabel(ui->txt_CardNumPlayer, false);
    ShowLabel(ui->txt_CardNumOpponent, false);
    Slot* myHome = m->Parent_Slot.get();
    // Dims the hand slot the player's card came from. It is called when that card loses or draws,
    // and the opponent's slots have no counterpart.
    auto dimHome = [&] {
        if (!myHome) return;
        if (auto* s = myHome->node().GetComponent<Sprite>()) s->SetAlpha(0.3f);
    };
    // Both hand positions are read before results are set and animations start, so the bursts play
    // where the cards lay at the moment of the exchange.
    const Vec2 myHandPos = m->node().WorldPosition();
    const Vec2 theirHandPos = t->node().WorldPosition();
    // The result is seen from the player's side, and the opponent's card is given the mirrored
    // one.
    const BattleResult result = rules::ExchangeResult(m->hand, t->hand);
    if (result == BattleResult::Won) {
        m->SetBattleResult(BattleResult::Won);
        t->SetBattleResult(BattleResult::Lost);
        m->node().SetActive(true);
        m->StartAnimation("Flip");
        AppContext::Of(engine()).PlaySound(SoundId::Clash);
        // The loser bursts in two places, over its battle slot and over its card in the hand,
        // which is why each side has two effect nodes. The loser's copy is then hidden, while the
        // winner's stays in view.
        PlaceAndRestart(DestroyEffect_Opponent, oppSlot->node().WorldPosition());
        PlaceAndRestart(DestroyEffect_Opponent_Hand, theirHandPos);
        if (Card* c = oppCopy.get()) c->node().SetActive(false);
    } else if (result == BattleResult::Lost) {
        m->SetBattleResult(BattleResult::Lost);
        t->SetBattleResult(BattleResult::Won);
        t->node().SetActive(true);
        t->StartAnimation("Flip");
        AppContext::Of(engine()).PlaySound(SoundId::Clash);
        PlaceAndRestart(DestroyEffect_Player, mySlot->node().WorldPosition());
        PlaceAndRestart(DestroyEffect_Player_Hand, myHandPos);
        if (Card* c = myCopy.get()) c->node().SetActive(false);
        dimHome();
    } else {
        // In a draw both sides burst in both places and both copies disappear. No card is flipped,
        // as there is no winner to show.
        m->SetBattleResult(BattleResult::Drawn);
        t->SetBattleResult(BattleResult::Drawn);
        AppContext::Of(engine()).PlaySound(SoundId::Clash);
        PlaceAndRestart(DestroyEffect_Opponent, oppSlot->node().WorldPosition());
        PlaceAndRestart(DestroyEffect_Opponent_Hand, theirHandPos);
        PlaceAndRestart(DestroyEffect_Player, mySlot->node().WorldPosition());
        PlaceAndRestart(DestroyEffect_Player_Hand, myHandPos);
        if (Card* c = myCopy.get()) c->node().SetActive(false);
        if (Card* c = oppCopy.get()) c->node().SetActive(false);
        dimHome();
    }
    Hide(Player_ActiveIndicator);
    Hide(Opponent_ActiveIndicator);
    history.battles.push_back({g.stage, mh, th, result});
    SetWinner(result);
}

// A draw changes neither count, but the labels are still rewritten.
void GameEngine::SetWinner(BattleResult result) {
    if (result == BattleResult::Won) player_wins += 1;
    if (result == BattleResult::Lost) opponent_wins += 1;
    ShowBattleWins();
}

void GameEngine::ShowBattleWins() {
    UIManager* ui = &Hud();
    SetText(ui->txt_Player_1_BattleStatus, std::to_string(player_wins) + "W");
    SetText(ui->txt_Player_2_BattleStatus, std::to_string(opponent_wins) + "W");
}

// ---- end of the stage -----------------------------------------------------------------------------

Sequence GameEngine::CheckUnEarnedWin() {
    bResulting = true;

    // Unearned wins go to the side whose cards had no opponent, one face-up card at a time.
    const bool mine = player_unearned_wins > 0;
    // One side is served per call, the player's first: while the player has unearned wins, the
    // opponent's count is not touched here.
    if (mine || opponent_unearned_wins > 0) {
        // References to the members, not copies, so each award is already in the match's own
        // counters while the sequence waits.
        int& unearned = mine ? player_unearned_wins : opponent_unearned_wins;
        int& wins = mine ? player_wins : opponent_wins;
        const auto& slots = mine ? state->hand_player : state->hand_opponent;
        // A card turns face down only when its flip animation gets there, so the cards
        // awarded by this scan are remembered and never awarded twice.
        std::vector<WeakRef<Card>> done;
        // With 3 unearned wins and two face-up cards, the first pass awards 2 and leaves 1. The
        // second pass finds both cards in done, awards nothing, and the loop ends with 1 written
        // to the log.
        while (unearned > 0) {
            bool awarded = false;
            // Walked by index with the size read afresh, because the loop waits inside its body
            // and an iterator would not survive a change of the list.
            for (std::size_t i = 0; i < slots.size() && unearned > 0; ++i) {
                Card* c = CardOf(slots[i]);
                if (!c || c->Gone() || !c->node().activeSelf() || !c->Front || !c->Front->activeSelf()) continue;
                if (std::find(done.begin(), done.end(), WeakRef<Card>(c)) != done.end()) continue;
                done.emplace_back(c);
                awarded = true;
                wins += 1;
                unearned -= 1;
                c->StartAnimation("Flip");
                SetText(mine ? Hud().txt_Player_1_BattleStatus : Hud().txt_Player_2_BattleStatus,
                        std::to_string(wins) + "W");
                co_await Seconds{0.1f};
            }
            // A pass over every slot that finds no face-up card would repeat forever.
            if (!awarded) {
                engine().log().Write("unearned wins left without a face-up card: " + std::to_string(unearned));
                break;
            }
        }
    }

    autoBattle = false;
    UIManager* ui = &Hud();
    Hide(ui->ToggleAuto);
    Hide(ui->ToggleEndAuto);
    Hide(ui->Button_Skip);
    co_await Seconds{0.3f};

    // The stage winner's standing cards turn over.
    if (player_wins != opponent_wins) {
        // The side with more wins is picked here. On equal wins no card turns, but the pauses
        // before and after still run, so the stage result comes after the same delay.
        const auto& slots = player_wins < opponent_wins ? state->hand_opponent : state->hand_player;
        for (const auto& ref : slots)
            if (Card* c = CardOf(ref); c && !c->Gone() && c->node().activeSelf()) c->StartAnimation("Flip");
    }
    co_await Seconds{0.3f};
    StartSequence(StageResult());
}

// Shows both damage sums, records how the stage ended and then passes control on: a win or loss
// goes to Attack with the winner's slots, a draw goes to the next turn after a second.
Sequence GameEngine::StageResult() {
    UIManager* ui = &Hud();
    SetText(ui->txt_MyDamage, std::to_string(CalcTotalDamage(state->hand_player, false)));
    SetText(ui->txt_OpponentDamage, std::to_string(CalcTotalDamage(state->hand_opponent, false)));
    AppContext::Of(engine()).PlaySound(SoundId::ResultStinger);
    const Color white{1.f, 1.f, 1.f, 1.f};
    const Color red{1.f, 0.f, 0.f, 1.f};
    auto lights = [&](Color mine, Color theirs) {
        // Coloured before they restart, so the lights do not flash up in the colours of an earlier
        // stage.
        Colour(Win_Player_Light, mine);
        Colour(Win_Opponent_Light, theirs);
        Restart(Win_Player_Light);
        Restart(Win_Opponent_Light);
    };
    // A slot that is gone becomes a null entry instead of being left out. Attack skips it but
    // keeps its place in the rhythm.
    auto toSlots = [](const std::vector<WeakRef<Slot>>& refs) {
        std::vector<Slot*> out;
        for (const auto& r : refs) out.push_back(r.get());
        return out;
    };
    const StageEnd end = StageEndOf(player_wins, opponent_wins);
    if (!history.stages.empty()) history.stages.back().end = end;
    // StreakBonus works from these two counters, so the stage is counted before Attack or NextTurn
    // moves the match on.
    CountStreaks(end, state->winstreak, state->losestreak);
    if (end == StageEnd::Won) {
        AppContext::Of(engine()).PlaySound(SoundId::StageWin);
        lights(white, red);
        // The notice text understands markup, so brackets in a name must be escaped or they could
        // be read as colour codes.
        ui->RestartNotice(FormatText(AppContext::Of(engine()).Text(TextId::StageWonBy), {EscapeMarkup(PlayerName())}));
        StartSequence(Attack(toSlots(state->hand_player), Side::Player));
    } else if (end == StageEnd::Drawn) {
        AppContext::Of(engine()).PlaySound(SoundId::StageDraw);
        ui->RestartNotice(AppContext::Of(engine()).Text(TextId::StageDrawn));
        co_await Seconds{1.f};
        NextTurn();
    } else {
        AppContext::Of(engine()).PlaySound(SoundId::StageLose);
        lights(red, white);
        ui->RestartNotice(FormatText(AppContext::Of(engine()).Text(TextId::StageWonBy), {EscapeMarkup(opponentName)}));
        StartSequence(Attack(toSlots(state->hand_opponent), Side::Opponent));
    }
}

// Sends the standing cards of one side at the other side's hit-point bar. The number of attackers
// is complete before the first card starts, so it also covers those still waiting for their turn.
Sequence GameEngine::Attack(std::vector<Slot*> cards, Side attacker) {
    // Slots are held by weak references across the waits.
    const std::vector<WeakRef<Slot>> slots(cards.begin(), cards.end());
    // Drops the raw pointers, so that nothing after the first wait can reach a slot through them.
    cards.clear();
    co_await Seconds{1.f};
    player_attack_remain = opponent_attack_remain = 0;
    const bool byOpponent = attacker == Side::Opponent;
    int& remain = byOpponent ? opponent_attack_remain : player_attack_remain;
    // The bars are struck beside their position: the player's cards hit right of the
    // opponent's bar, the opponent's cards left of the player's. The offsets are world
    // units of 100 canvas pixels.
    constexpr float kWorldUnit = 100.f;
    UIManager* ui = &Hud();
    Sprite* bar = byOpponent ? ui->HP_Bar_Mine : ui->HP_Bar_Opponent;
    const Vec2 barPos = bar->node().WorldPosition();
    for (const auto& ref : slots)
        if (Card* c = CardOf(ref); c && !c->Gone() && Stands(*c)) remain += 1;
    if (remain == 0) {
        // Nobody to return from the attack: the stage ends here.
        engine().log().Write("no card left to attack");
        NextTurn();
        co_return;
    }
    // Where each card strikes is a look: drawn from the effects' source.
    Random& rnd = engine().effectsRandom();
    // The pause belongs to the slot, not to the card: a row of 7 slots takes 0.7 s however many of
    // them attack.
    for (const auto& ref : slots) {
        if (Card* c = CardOf(ref); c && !c->Gone() && Stands(*c)) {
            // A player's card that draws 1.5 and -0.1 aims 150 units right of the bar's centre and
            // 10 below it. For the opponent the first range is negative, which mirrors the strike
            // to the left.
            float r1 = byOpponent ? rnd.Range(-2.0f, -1.2f) : rnd.Range(1.2f, 2.0f);
            float r2 = rnd.Range(-0.2f, 0.f);
            c->AttackTarget = barPos + Vec2{r1, r2} * kWorldUnit;
            c->bAttacking = true;
            c->bAttackMove = true;
        }
        co_await Seconds{0.1f};
    }
}

// Adds up the high values of the hands. For 10, 12 and 5, where the 12 does not stand, the sum is
// 15, and with bReset set it is 27 because the battle result is then ignored. Empty slots and Gone
// cards add nothing.
int GameEngine::CalcTotalDamage(const std::vector<WeakRef<Slot>>& list, bool bReset) const {
    int sum = 0;
    for (const auto& ref : list)
        if (Card* c = CardOf(ref); c && !c->Gone() && (bReset || Stands(*c))) sum += c->hand.high;
    return sum;
}

// ---- end of the match ---------------------------------------------------------------------------------

void GameEngine::EndGame(bool won) {
    // A match reports its result once: a second call would pay or charge it again.
    if (outcome) return;
    // A match that ends before the tutorial's last step still completes it: the next
    // match is a regular one.
    if (Tutorials* t = RunningTutorial(this)) t->OnMatchEnd();
    // The loop runs over a copy, so closing a popup may alter the list itself. Whatever is still
    // listed afterwards is cleared.
    const auto open = AppContext::Of(engine()).openPopups;
    for (const auto& ref : open)
        if (Node* n = ref.get()) AppContext::Of(engine()).ClosePopup(*n);
    AppContext::Of(engine()).openPopups.clear();
    state->bGameStart = false;

    MatchOutcome o;
    o.won = won;
    o.stage = state->stage;
    o.experience = rules::MatchExperience(state->stage, AppContext::Of(engine()).betLevel, won);
    if (won) {
        o.winner_card_score = state->player_card_score;
        o.winner_attack = CalcTotalDamage(state->hand_player, false);
        o.winner_hit_points = state->HP;
    } else {
        o.winner_card_score = state->opponent_card_score;
        o.winner_attack = CalcTotalDamage(state->hand_opponent, false);
        o.winner_hit_points = state->HP_Opponent;
    }
    // Holds what came in through GainGold. Money from sales goes through Sell and is not part of
    // it.
    o.gold_earned = state->total_earned;
    o.channel = AppContext::Of(engine()).betLevel;
    o.opponent_mmr = AppContext::Of(engine()).opponentMmr;
    // Setting this closes the guard at the top of the method, so it comes before the settlement is
    // applied to the profile.
    outcome = o;
    if (AppContext::Of(engine()).profile) settlement = ApplyOutcome(*AppContext::Of(engine()).profile, o);

    // Opened last: after the closing loop, which would otherwise shut it again, and after outcome
    // and settlement are in place for it to show. It opens without a profile too, where no
    // settlement is made.
    AppContext::Of(engine()).OpenPopup(*Hud().ResultPanel);
}

}  // namespace hd
