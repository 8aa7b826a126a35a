#include "app/bot_flow.h"

#include <cmath>

#include "app/house_adverts.h"
#include "app/lobby_scene.h"
#include "app/rename_popup.h"
#include "app/shop_page.h"
#include "match_ui/game_engine.h"
#include "match_ui/ui_manager.h"
#include "match_ui/bot_player.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "rules/channel_tables.h"
#include "rules/lobby.h"
#include "rules/shop.h"
#include "services/app_context.h"
#include "rules/player_name.h"

namespace hd {

namespace {

bool Shown(const Node* n) { return n && n->activeInHierarchy(); }

// Half the width of the lobby's channel list in view, less half a button: a button whose
// centre lies inside is fully on screen.
constexpr float kChannelsInView = 360.f - 130.f;

}  // namespace

void BotFlow::Update(float dt) {
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    if (Act(dt)) {
        ++presses;
        cooldown_ = kActionInterval;
    }
}

bool BotFlow::Press(Node* n) {
    if (!Shown(n)) return false;
    Input& in = engine().input();
    const Vec2 p = n->WorldPosition();
    in.PointerDown(p);
    in.PointerUp(p);
    return true;
}

bool BotFlow::Act(float dt) {
    // An advert covers every screen: watched to its end, then closed.
    if (auto* adverts = engine().persistentRoot().GetComponentInChildren<HouseAdverts>(); adverts && adverts->showing())
        return adverts->complete() && Press(engine().Find("btn_AdvertClose"));
    if (GameEngine* ge = GameEngine::Running(engine())) return InMatch(*ge, dt);
    resultShown_ = 0.f;
    if (auto* lobby = engine().sceneRoot().GetComponentInChildren<LobbyManager>()) return InLobby(*lobby);
    // The start-up screen goes on by itself.
    return false;
}

bool BotFlow::InMatch(GameEngine& ge, float dt) {
    (void)ge;
    if (!matchBot_.get()) matchBot_ = &engine().sceneRoot().AddChild("Bot");
    if (Node* bot = matchBot_.get(); !bot->GetComponent<BotPlayer>()) bot->AddComponent<BotPlayer>(matchBotLevel_);
    UIManager* ui = UIManager::Running(engine());
    if (!ui) return false;
    if (Shown(ui->Levelup_Panel)) return Press(ui->Levelup_Panel->FindPath("btn_PopupClose"));
    if (!Shown(ui->ResultPanel)) {
        resultShown_ = 0.f;
        return false;
    }
    // The figures count up for a moment; a player reads them before leaving.
    resultShown_ += dt;
    if (resultShown_ < kResultReadSeconds) return false;
    resultShown_ = 0.f;
    return Press(ui->ResultPanel->FindPath("btn_ResultExit"));
}

bool BotFlow::InLobby(LobbyManager& lobby) {
    if (lobby.renamePopup && Shown(&lobby.renamePopup->node())) return Rename(*lobby.renamePopup);
    if (lobby.bSearchingGame || lobby.startgame || Shown(lobby.LoadingPanel)) return false;
    // A hit-point upgrade the player can afford is bought first: the bot wins more.
    if (const PlayerData* p = AppContext::Of(engine()).profile.get();
        p && rules::CheckUpgrade(p->hit_point_level, p->level, p->Gems()) == rules::UpgradeRefusal::None) {
        if (lobby.page() != LobbyManager::Page::Shop) return Press(engine().Find("btn_Shop"));
        return Press(engine().Find("btn_Upgrade"));
    }
    // Out of gold for every channel: the shop's free gold, earned by watching its advert.
    const AppContext& context = AppContext::Of(engine());
    const std::int64_t gold = context.profile ? context.profile->Gold() : 0;
    const bool freeGold = static_cast<bool>(context.showRewardedAdvert);
    if (freeGold && !rules::RestingChannel(rules::kChannelValues, gold, freeGold) && lobby.freeGoldRow) {
        if (lobby.page() != LobbyManager::Page::Shop) return Press(engine().Find("btn_Shop"));
        return Press(&lobby.freeGoldRow->node());
    }
    if (lobby.page() != LobbyManager::Page::Main) return Press(engine().Find("btn_Menu"));
    // The richest open channel whose button is in view.
    Node* choice = nullptr;
    for (std::size_t id = 0; id < lobby.StartButtons.size(); ++id) {
        Node* b = lobby.StartButtons[id];
        if (!Shown(b) || std::abs(b->WorldPosition().x) > kChannelsInView) continue;
        if (lobby.CheckGoldLevel(static_cast<int>(id))) choice = b;
    }
    if (!choice) return false;
    const bool pressed = Press(choice);
    if (pressed) ++channelPresses;
    return pressed;
}

bool BotFlow::Rename(RenamePopup& popup) {
    InputField* field = popup.txt_writename;
    if (!field) return false;
    if (!field->focused()) return Press(&field->node());
    if (!rules::IsCompleteName(field->value())) {
        engine().input().TypeText(kBotName);
        return true;
    }
    const bool pressed = Press(popup.btn_Confirm);
    if (pressed) ++namesGiven;
    return pressed;
}

}  // namespace hd
