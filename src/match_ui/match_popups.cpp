/*
 * Builds the match's modal popups, leaves them hidden and registers them with the UIManager, and
 * holds the behaviour of the exit, result and level-up screens. PopupButtons routes a click by the
 * button's node name to the popup that is its parent. The result screen fills itself when enabled,
 * from the running match, its settlement and the player's profile; it may open the level-up popup
 * over itself, then runs the experience gauge as a timed sequence. Labels are found by path, so
 * the names given in BuildMatchPopups must match those looked up here.
 */
#include "match_ui/match_popups.h"

#include <algorithm>
#include <string>

#include "services/app_context.h"
#include "match_ui/game_engine.h"
#include "match_ui/ui_manager.h"
#include "match_ui/combine_list_popup.h"
#include "match_ui/joker_popup.h"
#include "match_ui/ui_builders.h"
#include "platform/engine.h"
#include "platform/markup.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "rules/channel_tables.h"
#include "rules/result_figures.h"
#include "services/text_id.h"
#include "platform/text_format.h"

namespace hd {

namespace {

// A modal popup: a veil that swallows clicks, a panel, a title.
Node& PopupFrame(Node& parent, const char* name, Vec2 size, int depth) {
    Node& popup = parent.AddChild(name);
    Sprite& veil = AddSprite(popup, "Veil", "white", {0.f, 0.f}, {720.f, 1280.f}, depth, Color{0.f, 0.f, 0.f, 0.6f});
    veil.node().collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};
    AddSprite(popup, "Panel", "panel", {0.f, 0.f}, size, depth + 1);
    // Hidden before the caller adds its contents and component, so that filling a popup belongs to
    // its opening and not to its building.
    popup.SetActive(false);
    return popup;
}

Node& PopupButton(Node& popup, const char* name, const char* sprite, const std::string& caption, Vec2 pos,
                  int depth) {
    Node& b = AddButton(popup, name, sprite, caption, pos, {220.f, 80.f}, depth);
    // PopupButtons takes its parent for the popup, so the button has to be a direct child of the
    // popup's root.
    b.AddComponent<PopupButtons>();
    return b;
}

}  // namespace

// BuildMatchPopups creates these labels empty; the texts arrive here. A path that finds nothing is
// passed over.
void ExitPopup::Start() {
    if (auto* t = node().FindPath("txt_Title")) t->GetComponent<Label>()->SetText(AppContext::Of(engine()).Text(TextId::ExitTitle));
    if (auto* t = node().FindPath("txt_Descript")) t->GetComponent<Label>()->SetText(AppContext::Of(engine()).Text(TextId::ExitDescription));
    if (auto* t = node().FindPath("btn_ExitOK/Label")) t->GetComponent<Label>()->SetText(AppContext::Of(engine()).Text(TextId::ExitConfirm));
    if (auto* t = node().FindPath("btn_ExitNO/Label")) t->GetComponent<Label>()->SetText(AppContext::Of(engine()).Text(TextId::ExitCancel));
}

void ExitPopup::ClosePopup() { AppContext::Of(engine()).ClosePopup(node()); }

void ExitPopup::ExitGame() {
    // The popup is closed before either way out. In Game mode the running match handles the exit,
    // and without one nothing more happens; in the other modes the whole program is asked to quit.
    AppContext::Of(engine()).ClosePopup(node());
    if (AppContext::Of(engine()).mode == AppContext::Mode::Game) {
        if (GameEngine::Running(engine())) GameEngine::Running(engine())->ExitGame();
    } else {
        engine().quitRequested = true;
    }
}

namespace {

const Color kPopupRed{1.f, 0.f, 0.f, 1.f};
const Color kPopupWhite{1.f, 1.f, 1.f, 1.f};
const Color kYellow{1.f, 0.92f, 0.016f, 1.f};

Label* LabelAt(const Node& root, std::string_view path) {
    Node* n = root.FindPath(path);
    return n ? n->GetComponent<Label>() : nullptr;
}

// The filled part of a gauge, 0 to 1: 150 of 200 gives 0.75, and anything beyond the need stays at
// 1. A need of 0 or less gives 0 and avoids the division.
float Share(int exp, int need) { return need > 0 ? std::clamp(static_cast<float>(exp) / need, 0.f, 1.f) : 0.f; }

}  // namespace

// Takes its figures once, on opening, so the match's outcome and settlement have to be stored
// before the panel is shown. Without a running match the screen stays as it was.
void ResultSummary::OnEnable() {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    AppContext& context = AppContext::Of(engine());
    const MatchState& state = *ge->state;
    AppContext::Of(engine()).PlaySound(SoundId::ResultOpen);

    // Who won, plainly, and the stage the match ended in.
    const bool won = ge->outcome ? ge->outcome->won : state.HP > 0;
    // With no stored outcome, the verdict used here rests on the player's own hit points being
    // above 0.
    const std::string winner = won ? ge->PlayerName() : ge->opponentName;
    // The name is escaped so that brackets in it aren't read as colour tags. The closing tag
    // stands before the line break, which leaves the stage line in the label's own colour.
    SetText(LabelAt(node(), "txt_ResultSummary"),
            (won ? "[FFD24A]" : "[FF7A6A]") + FormatText(context.Text(TextId::MatchWonBy), {EscapeMarkup(winner)}) +
                "[-]\n" + FormatText(context.Text(TextId::StageNumber), {state.stage}));

    const PlayerData* profile = context.profile.get();
    // The settlement holds the level and experience from before the match, while the profile
    // already holds those after it. The difference between the two drives the level-up popup and
    // the gauge.
    const Settlement settled = ge->settlement.value_or(Settlement{});
    const int level = profile ? profile->level : settled.levelBefore;

    // A level gained: the popup announces the reward of the level now reached.
    const int levelUps = std::max(level - settled.levelBefore, 0);
    // One popup however many levels were gained: going from 4 to 6 makes levelUps 2, and the
    // reward announced is that of level 6 alone.
    if (levelUps > 0 && UIManager::Running(engine()) && UIManager::Running(engine())->Levelup_Panel) {
        Node& popup = *UIManager::Running(engine())->Levelup_Panel;
        // Set before the popup opens, because LevelUpPanel::OnEnable writes the reward into its
        // label.
        if (auto* panel = popup.GetComponent<LevelUpPanel>()) panel->reward = rules::LevelUpReward(level);
        context.OpenPopup(popup);
    }

    // Starts from the old level; CalcEXP replaces it when the gauge wraps.
    SetText(LabelAt(node(), "txt_AccountLevel"), FormatText(context.Text(TextId::ResultAccountLevel), {settled.levelBefore}));
    // CalcEXP takes its starting point from this fillAmount, so it must be set before the sequence
    // is started below.
    if (Node* gauge = node().FindPath("LevelEXP/Fill"))
        gauge->GetComponent<Sprite>()->fillAmount = Share(settled.expBefore, settled.needExpBefore);

    // The outcome figures, by the hit points left; neither side down leaves them as they were.
    Label* remainHP = LabelAt(node(), "txt_RemainHP");
    Label* getGold = LabelAt(node(), "txt_GetGold");
    Label* bet = LabelAt(node(), "txt_BetGold");
    switch (rules::DecideResult(state.HP, state.HP_Opponent)) {
        case rules::MatchResult::Lost:
            if (remainHP) {
                remainHP->color = kPopupRed;
                // A defeat is measured by what the opponent has left: 12 hit points there show as
                // minus 12.
                remainHP->SetText(FormatDecimals(-static_cast<float>(state.HP_Opponent), 1));
            }
            if (getGold) {
                getGold->color = kPopupRed;
                // The sign is turned here, so a settled gold of 500 reads as minus 500.
                getGold->SetText(FormatN0(-settled.gold));
            }
            // Uses the level after the match, not the one it was played at; the second argument
            // tells a defeat from a win.
            SetText(bet, std::to_string(rules::LevelBonusPercent(level, false)) + "%");
            break;
        case rules::MatchResult::Won:
            if (remainHP) {
                remainHP->color = kPopupWhite;
                remainHP->SetText(FormatDecimals(static_cast<float>(state.HP), 1));
            }
            if (getGold) {
                getGold->color = kYellow;
                getGold->SetText(FormatN0(settled.gold));
            }
            SetText(bet, std::to_string(rules::LevelBonusPercent(level, true)) + "%");
            break;
        case rules::MatchResult::Undecided:
            break;
    }
    // Keeps the table index in range: a betLevel of -1 reads the first channel, one past the end
    // reads the last.
    const int channel = std::clamp(context.betLevel, 0, rules::kChannelCount - 1);
    const int stake = rules::kChannelValues[static_cast<std::size_t>(channel)][0];
    // Go by the row titles, not the node names: txt_RemainGold shows the card score factor and
    // txt_UseGold the gold earned in the match.
    SetText(LabelAt(node(), "txt_RemainGold"),
            FormatDecimals(rules::CardFactor(settled.cardScore, settled.cardAttack, stake), 3));
    SetText(LabelAt(node(), "txt_UseGold"), FormatDecimals(static_cast<float>(state.total_earned), 1));

    StartSequence(CalcEXP(levelUps));
}

// Moves the gauge from the fill OnEnable gave it to the profile's present share, passing through
// one full gauge for each level gained. It works one step per frame and ends by itself once the
// gauge rests.
Sequence ResultSummary::CalcEXP(int levelUps) {
    Node* fill = node().FindPath("LevelEXP/Fill");
    Sprite* gauge = fill ? fill->GetComponent<Sprite>() : nullptr;
    if (!gauge) co_return;
    // The old fill stands for half a second before it begins to move.
    co_await Seconds{0.5f};
    rules::Gauge g{gauge->fillAmount, levelUps};
    for (;;) {
        co_await NextFrame{};
        const PlayerData* profile = AppContext::Of(engine()).profile.get();
        // Read anew each frame, so a profile that changes meanwhile moves the target. With no
        // profile the gauge aims at where it already is.
        const float target = profile ? Share(profile->exp, profile->ExperienceToNextLevel()) : g.fill;
        const rules::GaugeStep step = rules::StepGauge(g, target, engine().deltaTime());
        // The label goes straight to the profile's present level: after a gain from 4 to 6 the
        // first wrap already shows 6.
        if (step.wrapped && profile)
            SetText(LabelAt(node(), "txt_AccountLevel"),
                    FormatText(AppContext::Of(engine()).Text(TextId::ResultAccountLevel), {profile->level}));
        // At rest means no wrap in this step, no level left to pass and a fill that didn't move.
        // The test needs the previous fill, so it comes before g is overwritten.
        const bool resting = !step.wrapped && step.gauge.levelUpsLeft == 0 && step.gauge.fill == g.fill;
        g = step.gauge;
        gauge->fillAmount = g.fill;
        if (resting) co_return;
    }
}

// Relies on reward having been set by whoever opens the popup; the level is read from the profile,
// or taken as 1 without one.
void LevelUpPanel::OnEnable() {
    AppContext& context = AppContext::Of(engine());
    const PlayerData* profile = context.profile.get();
    const int level = profile ? profile->level : 1;
    SetText(LabelAt(node(), "txt_LevelTitle"), FormatText(context.Text(TextId::LevelUpTitle), {level}));
    SetText(LabelAt(node(), "txt_Description"), context.Text(TextId::LevelUpDescription));
    SetText(LabelAt(node(), "txt_Reward"), FormatText("+{0}", {static_cast<long long>(reward)}));
}

// One behaviour serves the buttons of several popups and tells them apart by node name. A name not
// listed here does nothing.
void PopupButtons::OnClick() {
    const std::string& name = node().name;
    Node* popup = node().parent();
    if (name == "btn_ExitOK" || name == "btn_ExitNO") {
        auto* exit = popup ? popup->GetComponent<ExitPopup>() : nullptr;
        if (!exit) return;
        if (name == "btn_ExitOK")
            exit->ExitGame();
        else
            exit->ClosePopup();
    } else if (name == "btn_ResultExit") {
        AppContext& context = AppContext::Of(engine());
        if (popup) context.ClosePopup(*popup);
        // The store's free joker was taken on the promise of an advert: the rewarded one
        // plays now, in place of the paced interstitial.
        const GameEngine* match = GameEngine::Running(engine());
        if (match && match->joker_bought) {
            // The advert callbacks are optional. When a joker was bought and no rewarded advert is
            // set, no interstitial takes its place.
            if (context.showRewardedAdvert) context.showRewardedAdvert(AppContext::AdvertReward::FreeGems);
        } else if (context.showInterstitialAdvert) {
            context.showInterstitialAdvert();
        }
        // Last on purpose: the running match is still asked for joker_bought above, before the
        // scene is replaced.
        engine().LoadScene(kAfterMatchScene);
    } else if (name == "btn_PopupClose") {
        if (popup) AppContext::Of(engine()).ClosePopup(*popup);
    }
}

void BuildMatchPopups(Node& parent, UIManager& ui) {
    // The popups are layered by offsets from this depth: exit at 0, the combination list and the
    // joker editor at 50, the result at 100, the level-up at 200. Each uses only a few depths
    // above its own base; the joker editor's pictures, for example, reach 100056, below the
    // result's 100100.
    constexpr int kDepth = 100000;  // above any number of cards (each card obtained lifts the next by 10)
    {
        // Title, description and both captions stay empty here, since ExitPopup::Start writes
        // them.
        Node& exit = PopupFrame(parent, "ExitPopup", {600.f, 420.f}, kDepth);
        AddLabel(exit, "txt_Title", "", {0.f, 140.f}, 36, kDepth + 2).outline = true;
        Label& desc = AddLabel(exit, "txt_Descript", "", {0.f, 40.f}, 26, kDepth + 2);
        desc.size = {540.f, 120.f};
        PopupButton(exit, "btn_ExitOK", "btn_Red", "", {-130.f, -120.f}, kDepth + 3);
        PopupButton(exit, "btn_ExitNO", "btn_Gray", "", {130.f, -120.f}, kDepth + 3);
        exit.AddComponent<ExitPopup>();
        ui.ExitPopup = &exit;
    }
    {
        // Named "Result": the back key never closes it.
        AppContext& context = AppContext::Of(ui);
        const int d = kDepth + 100;
        Node& result = PopupFrame(parent, "Result", {640.f, 980.f}, d);
        AddLabel(result, "txt_ResultTitle", context.Text(TextId::ResultTitle), {0.f, 420.f}, 44, d + 2).outline = true;
        Label& summary = AddLabel(result, "txt_ResultSummary", "", {0.f, 320.f}, 28, d + 2);
        summary.size = {580.f, 100.f};
        // The figures: a title on the left, its value on the right.
        struct Row {
            const char *title, *value;
            TextId text;
        };
        // The value names are the paths ResultSummary::OnEnable looks up. A row renamed here alone
        // would keep its title but lose its figure.
        static constexpr Row kRows[] = {
            {"txt_GetGoldTitle", "txt_GetGold", TextId::ResultPayout},
            {"txt_RemainHPTitle", "txt_RemainHP", TextId::ResultRemainingHp},
            {"txt_RemainGoldTitle", "txt_RemainGold", TextId::ResultCardScore},
            {"txt_UseGoldTitle", "txt_UseGold", TextId::ResultGoldEarned},
            {"txt_BetTitle", "txt_BetGold", TextId::ResultLevelBonus},
        };
        for (std::size_t i = 0; i < std::size(kRows); ++i) {
            // Rows go down in steps of 80, from 190 for the first to -130 for the fifth, which
            // leaves room for the level gauge at -250.
            const float y = 190.f - static_cast<float>(i) * 80.f;
            Label& title = AddLabel(result, kRows[i].title, context.Text(kRows[i].text), {-130.f, y}, 28, d + 2);
            title.size = {320.f, 44.f};
            title.align = TextAlign::Left;
            Label& value = AddLabel(result, kRows[i].value, "", {170.f, y}, 32, d + 2);
            value.size = {240.f, 44.f};
            value.align = TextAlign::Right;
            value.outline = true;
        }
        Label& level = AddLabel(result, "txt_AccountLevel", "", {-220.f, -250.f}, 26, d + 3);
        level.size = {140.f, 80.f};
        level.outline = true;
        // The bar is the background and its child Fill the moving part, the same size, so a
        // fillAmount of 0.5 covers half the bar. Both names make up the path used by OnEnable and
        // CalcEXP.
        Node& gauge = AddSprite(result, "LevelEXP", "bar_bg", {70.f, -250.f}, {380.f, 30.f}, d + 2).node();
        AddSprite(gauge, "Fill", "bar_fill", {0.f, 0.f}, {380.f, 30.f}, d + 3);
        Node& exit = PopupButton(result, "btn_ResultExit", "btn_Green", context.Text(TextId::ResultToLobby), {0.f, -390.f}, d + 3);
        exit.FindPath("Label")->GetComponent<Label>()->size = {200.f, 60.f};
        result.AddComponent<ResultSummary>();
        ui.ResultPanel = &result;
    }
    ui.CombineList = &BuildCombineListPopup(parent, AppContext::Of(ui), kDepth + 50);
    ui.Joker_Popup = &BuildJokerPopup(parent, AppContext::Of(ui), kDepth + 50);
    {
        // Above the result screen, which opens it.
        AppContext& context = AppContext::Of(ui);
        // The result screen's base is 100 lower, so this popup's veil also covers the exit button
        // there until the player closes it.
        const int d = kDepth + 200;
        Node& levelUp = PopupFrame(parent, "Levelup_Panel", {560.f, 520.f}, d);
        AddLabel(levelUp, "txt_LevelTitle", "", {0.f, 170.f}, 40, d + 2, Color{1.f, 0.92f, 0.016f, 1.f}).outline = true;
        Label& description = AddLabel(levelUp, "txt_Description", "", {0.f, 60.f}, 26, d + 2);
        description.size = {500.f, 110.f};
        AddSprite(levelUp, "GemIcon", "Gem", {-60.f, -60.f}, {64.f, 64.f}, d + 2);
        // Left empty, as the amount is known only when the result screen opens this popup.
        AddLabel(levelUp, "txt_Reward", "", {40.f, -60.f}, 40, d + 2).size = {160.f, 56.f};
        PopupButton(levelUp, "btn_PopupClose", "btn_Green", context.Text(TextId::LevelUpClose), {0.f, -180.f}, d + 3);
        levelUp.AddComponent<LevelUpPanel>();
        ui.Levelup_Panel = &levelUp;
    }
}

}  // namespace hd
