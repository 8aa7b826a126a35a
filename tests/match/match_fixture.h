// A real match for tests: an engine and its application context with the game scene loaded on a profile that has
// completed the tutorial, English texts, silent audio, and helpers that drive the scene
// through the same input paths a player uses.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/lobby_scene.h"
#include "services/app_context.h"
#include "services/language.h"
#include "services/notice.h"
#include "match_ui/game_engine.h"
#include "match_ui/ui_manager.h"
#include "match_ui/buttons.h"
#include "match_ui/game_scene.h"
#include "match_ui/match_popups.h"
#include "match_ui/sprite_catalog.h"
#include "match_ui/opponent.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "../support/store_purchase.h"
#include "support/scene_driver.h"

namespace hd {

class MatchFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 1.f / 60.f;

    AppContext context;  // declared first: outlives the engine's objects
    SilentAudio audio;   // before the engine: its objects' destroy callbacks may still stop a sound
    Engine engine;

    // Runs before the scene loads: tests may change the profile or script the random
    // source by overriding it.
    virtual void PrepareProfile(PlayerData& p) { (void)p; }

    void SetUp() override {
        context.Attach(engine);
        context.language = Language::English;
        engine.resources().SetRoot(HANDDUEL_ASSET_DIR);
        engine.SetSpriteSizes(NaturalSpriteSize);
        engine.SetAudioDevice(&audio);
        engine.random().Seed(7);
        context.ReadTexts();
        context.SetProfile(std::make_unique<PlayerData>());
        context.profile->tutorial_complete = true;
        context.profile->name = "Tester";
        PrepareProfile(*context.profile);
        RegisterNoticeTemplate(engine.templates());
        engine.RegisterScene(kGameScene, BuildGameScene);
        engine.RegisterScene(kLobbyScene, BuildLobbyScene);
        engine.LoadSceneNow(kGameScene);
        Frames(1);  // the controller's scene start runs in the first frame
        ASSERT_NE(GameEngine::Running(engine), nullptr);
    }


    GameEngine& ge() { return *GameEngine::Running(engine); }
    MatchState& state() { return *GameEngine::Running(engine)->state; }
    // The match's opponent as the scene builder made it.
    Opponent& opponent() { return dynamic_cast<Opponent&>(*GameEngine::Running(engine)->opponent); }
    UIManager& ui() { return *UIManager::Running(engine); }

    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // Advances about `seconds` of game time in fixed frames.
    void Run(float seconds, float dt = kDt) { Frames(static_cast<int>(seconds / dt + 0.5f), dt); }

    // The first active object with this name in the scene.
    Node* FindActive(const std::string& name) { return test::FindActive(engine, name); }

    // A press and release at a canvas point, delivered in one frame.
    void ClickAt(Vec2 p) {
        engine.input().PointerDown(p);
        engine.input().PointerUp(p);
        Frames(1);
    }
    void Click(Node& n) { ClickAt(n.WorldPosition()); }
    // Clicks the active button of this name; false when there is none.
    bool PressButton(const std::string& name) {
        Node* n = FindActive(name);
        if (!n) return false;
        Click(*n);
        return true;
    }
    // Presses at `from`, drags to `to` over a few frames, releases there.
    void Drag(Vec2 from, Vec2 to) {
        engine.input().PointerDown(from);
        Frames(1);
        for (int i = 1; i <= 4; ++i) {
            engine.input().PointerMove(from + (to - from) * (static_cast<float>(i) / 4.f));
            Frames(1);
        }
        engine.input().PointerUp(to);
        Frames(1);
    }

    // ---- shortcuts for setting up a board --------------------------------------------------
    // Where a card or slot is, draw slot `i`, hand slot `i`, and a point of the merge area.
    static Vec2 At(const Card& c) { return c.node().WorldPosition(); }
    static Vec2 At(const Slot& s) { return s.node().WorldPosition(); }
    Slot& DrawSlot(std::size_t i) { return *state().grid_draw[i].get(); }
    Slot& HandSlot(std::size_t i) { return *state().hand_player[i].get(); }
    Vec2 MergeArea(Vec2 offset = {}) { return engine.Find("MergeCollider")->WorldPosition() + offset; }
    // Makes the first store card the given one and buys it into the next empty draw slot
    // (no gold is paid).
    Card* Buy(int number, int suit) { return BuyIntoDrawSlot(ge(), number, suit); }
    // A bought card of the player's made for hand `h`: a lone card of number h.high in
    // `suit` when h.rank is 1, else the combined card of that hand.
    Card* NewPlayerCard(Hand h, int suit) {
        Card* c = ge().NewCard(*ge().Cards_Panel);
        if (h.rank == 1)
            c->SetCard(h.high, static_cast<Suit>(suit), std::nullopt, Side::Player);
        else
            c->UpgradeCardtoHand(h, {});
        c->purchased = true;
        return c;
    }
    // Stands `c` in slot `s` as a card placed there.
    static void PutInSlot(Card& c, Slot& s, Placement placement) {
        c.placement = placement;
        c.Parent_Slot = &s;
        s.card = &c;
        c.node().SetWorldPosition(s.node().WorldPosition());
    }
    // The card-pool entry of a card number and suit.
    DrawCard& Entry(int suit, int number) {
        for (DrawCard& e : state().cardpool)
            if (e.suit == static_cast<Suit>(suit) && e.number == number - 2) return e;
        return state().cardpool.front();
    }
    // A notice with this text is showing.
    bool ToastShows(const std::string& text) {
        for (const auto& ref : context.noticePool)
            if (Node* n = ref.get(); n && n->activeSelf())
                if (auto* l = n->GetComponentInChildren<Label>(); l && l->text() == text) return true;
        return false;
    }
};

}  // namespace hd
