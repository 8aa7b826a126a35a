/*
 * Turns the growing match history into on-screen text by polling. Update counts the stages and
 * battles it has already taken, moves new ones into per-stage logs, and finds damage by comparing
 * hit points with those of the frame before. LogRows builds the rows anew from these logs, and
 * FillLog puts the newest into a fixed set of labels. BuildBattleReadout makes the labels and the
 * popup and hands their pointers to the component; the buttons reach it only through a weak
 * reference.
 */
#include "match_ui/battle_readout.h"

#include <algorithm>
#include <string>

#include "match_ui/game_engine.h"
#include "match_ui/ui_builders.h"
#include "platform/engine.h"
#include "platform/hover.h"
#include "platform/markup.h"
#include "platform/text_shadow.h"
#include "platform/widgets.h"
#include "services/app_context.h"
#include "services/sound_id.h"
#include "services/text_id.h"

namespace hd {

namespace {

constexpr int kPopupDepth = 100100;  // with the match's other popups, above every card
// Colour markup that opens an ink; text built with it must end in "[-]" to close it again.
constexpr const char* kWonInk = "[9BE7A8]";
constexpr const char* kLostInk = "[FF8A7A]";
constexpr const char* kDrawnInk = "[D0D0D0]";

std::string NumberText(int n) {
    switch (n) {
        case 11: return "J";
        case 12: return "Q";
        case 13: return "K";
        case 14: return "A";
        default: return std::to_string(n);
    }
}

const char* InkOf(BattleResult r) {
    return r == BattleResult::Won ? kWonInk : r == BattleResult::Lost ? kLostInk : kDrawnInk;
}

// The log button and the popup's close button: each acts on the readout it was built with.
class BattleLogButton final : public Behaviour {
public:
    // Acts on clicks alone, so it asks for neither updates nor a start call.
    BattleLogButton(BattleReadout& readout, bool opens) : readout_(&readout), opens_(opens) {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    void OnClick() override {
        AppContext::Of(engine()).PlaySound(SoundId::ButtonClick);
        // The weak reference yields null once the readout is gone, and the click then only makes
        // its sound.
        if (BattleReadout* r = readout_.get()) opens_ ? r->OpenLog() : r->CloseLog();
    }

private:
    WeakRef<BattleReadout> readout_;
    bool opens_ = true;
};

}  // namespace

// ---- watching the match ------------------------------------------------------------------------

void BattleReadout::Update(float dt) {
    const GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    const MatchState& g = *ge->state;
    const MatchHistory& h = ge->history;
    bool changed = false;

    // A new stage: a new page of the log, and the last stage's lines leave the board.
    while (stagesSeen_ < h.stages.size()) {
        // The page starts with no exchanges and four zero counts; Update fills it in while the
        // stage runs.
        stages_.push_back({h.stages[stagesSeen_].stage, {}, 0, 0, 0, 0});
        ++stagesSeen_;
        stageEndShown_ = false;
        if (exchangeLine) exchangeLine->node().SetActive(false);
        changed = true;
    }
    if (stages_.empty()) return;
    // Stays valid to the end of the call, as stages_ grows only in the loop above.
    StageLog& now = stages_.back();

    // Hit points lost count as the running stage's damage.
    if (hp_ >= 0 && g.HP < hp_) {
        now.damageTaken += hp_ - g.HP;
        changed = true;
    }
    if (opponentHp_ >= 0 && g.HP_Opponent < opponentHp_) {
        now.damageDealt += opponentHp_ - g.HP_Opponent;
        changed = true;
    }
    // Stored after the comparison. Both start at -1, so the first pass only takes a baseline; a
    // fall from 20 to 17 then adds 3, while a rise adds nothing.
    hp_ = g.HP;
    opponentHp_ = g.HP_Opponent;

    // An exchange decided: its line until the next one is decided.
    if (exchangesSeen_ < h.battles.size()) {
        // Takes in whatever was decided since the last frame; if that is several exchanges, all
        // are logged but only the newest gets the line.
        for (; exchangesSeen_ < h.battles.size(); ++exchangesSeen_) now.exchanges.push_back(h.battles[exchangesSeen_]);
        if (exchangeLine) {
            exchangeLine->SetText(ExchangeText(h.battles.back()));
            exchangeLine->node().SetActive(true);
        }
        nextPickSeen_ = false;
        changed = true;
    } else if (exchangeLine && exchangeLine->node().activeSelf()) {
        // The next exchange's pick, then its decision.
        if (ge->battle_undecided && g.bBattleStart) nextPickSeen_ = true;
        // Waits for the flag to have been true first; a plain test for false could hide the line
        // while the decision it shows is still the latest one.
        if (nextPickSeen_ && !ge->battle_undecided) exchangeLine->node().SetActive(false);
    }

    // The stage decided: why, in one line. The win counters still hold the stage's wins,
    // the unopposed ones among them.
    if (!stageEndShown_ && !h.stages.empty() && h.stages.back().end != StageEnd::Undecided) {
        // Keeps this block to one run per stage; the next stage's page clears it.
        stageEndShown_ = true;
        const auto won = std::count_if(now.exchanges.begin(), now.exchanges.end(),
                                       [](const BattleRecord& b) { return b.result == BattleResult::Won; });
        const auto lost = std::count_if(now.exchanges.begin(), now.exchanges.end(),
                                        [](const BattleRecord& b) { return b.result == BattleResult::Lost; });
        // Wins that no recorded exchange explains: 3 wins with 2 won exchanges leave 1 unopposed.
        // The floor of 0 keeps a counter below the recorded wins from giving a negative number.
        now.playerUnopposed = std::max(0, ge->player_wins - static_cast<int>(won));
        now.opponentUnopposed = std::max(0, ge->opponent_wins - static_cast<int>(lost));
        if (exchangeLine) exchangeLine->node().SetActive(false);
        ShowReason(*ge);
        changed = true;
    }
    if (reasonLeft_ > 0.f) {
        reasonLeft_ -= dt;
        if (reasonLeft_ <= 0.f && reasonBack) reasonBack->SetActive(false);
    }
    // A closed popup is left alone, since OpenLog fills it before showing it.
    if (changed && logPopup && logPopup->activeSelf()) FillLog();
}

void BattleReadout::ShowReason(const GameEngine& ge) {
    if (!reasonLine) return;
    const AppContext& context = AppContext::Of(engine());
    const int mine = ge.player_wins, theirs = ge.opponent_wins;
    std::string text;
    // The draw text gets one number because both sides have the same count.
    if (mine > theirs)
        text = kWonInk + FormatText(context.Text(TextId::StageReasonWon), {mine, theirs}) + "[-]";
    else if (mine < theirs)
        text = kLostInk + FormatText(context.Text(TextId::StageReasonLost), {mine, theirs}) + "[-]";
    else
        text = kDrawnInk + FormatText(context.Text(TextId::StageReasonDrawn), {mine}) + "[-]";
    reasonLine->SetText(text);
    if (reasonBack) reasonBack->SetActive(true);
    reasonLeft_ = kReasonSeconds;
}

// ---- texts -------------------------------------------------------------------------------------

std::string BattleReadout::HandText(const Hand& h) const {
    const AppContext& context = AppContext::Of(engine());
    // A single card has its own text; the other ranks take their name from the context.
    const std::string name =
        h.rank == hands::kSingle ? context.Text(TextId::HandSingle) : std::string(context.HandNameText(h.rank));
    return name + " " + NumberText(h.high);
}

// For a lost exchange the opponent's hand is passed first, so the winning hand leads in both
// decided cases.
std::string BattleReadout::ExchangeText(const BattleRecord& b) const {
    const AppContext& context = AppContext::Of(engine());
    const std::string mine = HandText(b.player), theirs = HandText(b.opponent);
    std::string text;
    if (b.result == BattleResult::Won)
        text = FormatText(context.Text(TextId::ExchangeWon), {mine, theirs});
    else if (b.result == BattleResult::Lost)
        text = FormatText(context.Text(TextId::ExchangeLost), {theirs, mine});
    else
        text = FormatText(context.Text(TextId::ExchangeDrawn), {mine, theirs});
    return InkOf(b.result) + text + "[-]";
}

std::vector<std::string> BattleReadout::LogRows() const {
    const AppContext& context = AppContext::Of(engine());
    const GameEngine* ge = GameEngine::Running(engine());
    const std::string you = context.Text(TextId::BattleLogYou);
    // The name goes into rows that carry colour markup, so brackets in it must not be read as
    // tags.
    const std::string them = EscapeMarkup(ge ? ge->opponentName : std::string());
    std::vector<std::string> rows;
    for (const StageLog& s : stages_) {
        // A stage with nothing to report, such as one just begun, gets no heading either.
        const bool any = !s.exchanges.empty() || s.playerUnopposed || s.opponentUnopposed || s.damageTaken ||
                         s.damageDealt;
        if (!any) continue;
        rows.push_back("[FFE066]" + FormatText(context.Text(TextId::BattleLogStage), {s.stage}) + "[-]");
        for (std::size_t i = 0; i < s.exchanges.size(); ++i)
            rows.push_back(std::to_string(i + 1) + ". " + ExchangeText(s.exchanges[i]));
        if (s.playerUnopposed)
            rows.push_back(kWonInk + FormatText(context.Text(TextId::BattleLogUnearned), {you, s.playerUnopposed}) + "[-]");
        if (s.opponentUnopposed)
            rows.push_back(kLostInk + FormatText(context.Text(TextId::BattleLogUnearned), {them, s.opponentUnopposed}) +
                           "[-]");
        // Each damage row names the side that was hit: the opponent for damage dealt, the player
        // for damage taken.
        if (s.damageDealt)
            rows.push_back(kWonInk + FormatText(context.Text(TextId::BattleLogDamage), {them, s.damageDealt}) + "[-]");
        if (s.damageTaken)
            rows.push_back(kLostInk + FormatText(context.Text(TextId::BattleLogDamage), {you, s.damageTaken}) + "[-]");
    }
    return rows;
}

// ---- the log popup -------------------------------------------------------------------------------

void BattleReadout::FillLog() {
    const std::vector<std::string> rows = LogRows();
    if (logTitle) logTitle->SetText(AppContext::Of(engine()).Text(TextId::BattleLogTitle));
    // With 30 rows and 22 labels this is 8, so rows 8 to 29 are shown; with fewer rows than labels
    // it is 0. The comparison comes first because the subtraction is unsigned and would wrap.
    const std::size_t first = rows.size() > logRows.size() ? rows.size() - logRows.size() : 0;
    for (std::size_t i = 0; i < logRows.size(); ++i) {
        const std::size_t r = first + i;
        // Labels beyond the rows are cleared, or they would keep older text; with no rows the
        // first one carries the empty notice.
        std::string text = r < rows.size() ? rows[r] : std::string();
        if (rows.empty() && i == 0) text = AppContext::Of(engine()).Text(TextId::BattleLogEmpty);
        logRows[i]->SetText(text);
    }
}

void BattleReadout::OpenLog() {
    if (!logPopup) return;
    FillLog();
    AppContext::Of(engine()).OpenPopup(*logPopup);
}

void BattleReadout::CloseLog() {
    // A popup already closed is not closed a second time.
    if (logPopup && logPopup->activeSelf()) AppContext::Of(engine()).ClosePopup(*logPopup);
}

// ---- building ------------------------------------------------------------------------------------

BattleReadout& BuildBattleReadout(Engine& engine, Node& camera, float battleY) {
    AppContext& context = AppContext::Of(engine);
    Node& holder = camera.AddChild("BattleReadout");
    auto& readout = holder.AddComponent<BattleReadout>();

    // Above the battle slots, where the hand-rank labels stood until the result.
    Label& line = AddLabel(camera, "txt_ExchangeResult", "", {0.f, battleY + 70.f}, 24, 50001);
    line.outline = true;
    line.size = {560.f, 34.f};
    line.shrinkToFit = true;
    line.node().AddComponent<TextShadow>();
    line.node().SetActive(false);
    readout.exchangeLine = &line;

    // Under the stage's notice.
    Sprite& back = AddSprite(camera, "StageReason", "panel", {0.f, battleY - 52.f}, {720.f, 36.f}, 90000,
                             Color{0.f, 0.f, 0.f, 0.7f});
    Label& reason = AddLabel(back.node(), "txt_StageReason", "", {0.f, 0.f}, 22, 90001);
    reason.outline = true;
    reason.size = {700.f, 30.f};
    reason.shrinkToFit = true;
    back.node().SetActive(false);
    // The reason label is a child of this strip, so switching the strip shows and hides both.
    readout.reasonBack = &back.node();
    readout.reasonLine = &reason;

    Node& button = AddButton(camera, "btn_BattleLog", "btn_Gray", context.Text(TextId::BattleLogButton),
                             {-310.f, 390.f}, {80.f, 40.f}, 300);
    button.AddComponent<BattleLogButton>(readout, true);
    // The text is looked up whenever the function is called, not fixed at build time.
    if (auto* hover = button.GetComponent<HoverInfo>())
        hover->text = [&engine](const Node&) { return AppContext::Of(engine).Text(TextId::BattleLogTooltip); };

    Node& popup = camera.AddChild("BattleLog");
    // The popup's parts stack from this depth: the veil, the panel one higher, the texts two, the
    // close button three.
    Sprite& veil = AddSprite(popup, "Veil", "white", {0.f, 0.f}, {720.f, 1280.f}, kPopupDepth,
                             Color{0.f, 0.f, 0.f, 0.6f});
    veil.node().collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};
    AddSprite(popup, "Panel", "panel", {0.f, 0.f}, {660.f, 1100.f}, kPopupDepth + 1);
    Label& title = AddLabel(popup, "txt_Title", "", {0.f, 495.f}, 36, kPopupDepth + 2, Color{1.f, 0.92f, 0.016f, 1.f});
    title.outline = true;
    title.size = {600.f, 50.f};
    readout.logTitle = &title;
    constexpr float kFirstRowY = 430.f, kRowStep = 38.f;
    for (int i = 0; i < BattleReadout::kLogRows; ++i) {
        // Rows run down from 430 in steps of 38, so the last of the 22 sits at -368, above the
        // close button at -480.
        Label& row = AddLabel(popup, "txt_Row_" + std::to_string(i), "", {0.f, kFirstRowY - kRowStep * static_cast<float>(i)},
                              22, kPopupDepth + 2);
        row.align = TextAlign::Left;
        row.size = {600.f, 32.f};
        row.shrinkToFit = true;
        row.outline = true;
        readout.logRows.push_back(&row);
    }
    Node& close = AddButton(popup, "btn_PopupClose", "btn_Gray", context.Text(TextId::BattleLogClose),
                            {0.f, -480.f}, {220.f, 72.f}, kPopupDepth + 3);
    close.AddComponent<BattleLogButton>(readout, false);
    popup.SetActive(false);
    readout.logPopup = &popup;
    return readout;
}

}  // namespace hd
