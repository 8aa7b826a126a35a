#include "app/leaderboard_popup.h"

#include <fmt/format.h>

#include "match_ui/ui_builders.h"
#include "platform/markup.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "rules/player_name.h"
#include "services/app_context.h"

namespace hd {

namespace {

constexpr int kDepth = 400000;
const Color kScoreColour = Color::FromRgb24(0xFFD24A);
const Color kOwnColour = Color::FromRgb24(0x7CE07A);

class LeaderboardButtons : public Behaviour {
public:
    WeakRef<LeaderboardPopup> popup;
    void OnClick() override {
        if (LeaderboardPopup* p = popup.get()) p->Close();
    }
};

}  // namespace

void LeaderboardPopup::Show(bool ok, const std::vector<LeaderboardEntry>& entries) {
    const AppContext& c = AppContext::Of(*this);
    const std::string own = c.profile ? rules::CleanPlayerName(c.profile->name) : std::string();
    std::size_t ownRank = entries.size();
    if (ok && !own.empty())
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == own) {
                ownRank = i;
                break;
            }
    // The top rows, then the player's own row when it is further down the board.
    auto fill = [&](std::size_t row, std::size_t rank) {
        const bool filled = ok && rank < entries.size();
        // Names are other players' input: shown as written, never as markup.
        SetText(names[row], filled ? fmt::format("{}. {}", rank + 1, EscapeMarkup(entries[rank].name)) : std::string());
        SetText(scores[row], filled ? FormatText("{0:N0}", {static_cast<long long>(entries[rank].score)}) : std::string());
        if (names[row]) names[row]->color = filled && rank == ownRank ? kOwnColour : Color{1.f, 1.f, 1.f, 1.f};
    };
    for (std::size_t i = 0; i < kRowsShown; ++i) fill(i, i);
    fill(kRowsShown, ownRank >= kRowsShown ? ownRank : entries.size());
    SetText(txt_State, !ok ? c.Text(TextId::LeaderboardUnavailable) : entries.empty() ? c.Text(TextId::LeaderboardEmpty) : "");
}

void LeaderboardPopup::Close() {
    // Closed through the context while the node still exists. This component goes with its node,
    // so callers must not use the popup afterwards.
    AppContext::Of(*this).ClosePopup(node());
    node().Destroy();
}

LeaderboardPopup& OpenLeaderboardPopup(Engine& engine, GameServices& services) {
    AppContext& c = AppContext::Of(engine);
    // One at a time: one the back key closed is replaced.
    if (Node* old = engine.sceneRoot().FindPath("LeaderboardPopup")) {
        c.ClosePopup(*old);
        old->Destroy();
    }
    Node& root = engine.sceneRoot().AddChild("LeaderboardPopup");
    auto& popup = root.AddComponent<LeaderboardPopup>();
    Sprite& veil = AddSprite(root, "Veil", "white", {0.f, 0.f}, {720.f, 1280.f}, kDepth, Color{0.f, 0.f, 0.f, 0.7f});
    veil.node().collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};
    veil.node().AddComponent<LeaderboardButtons>().popup = WeakRef<LeaderboardPopup>(&popup);
    Sprite& panel = AddSprite(root, "Panel", "panel", {0.f, 0.f}, {640.f, 980.f}, kDepth + 1);
    panel.node().collider = BoxCollider{{0.f, 0.f}, {640.f, 980.f}};  // a tap on the panel keeps it open
    Label& title = AddLabel(root, "txt_Leaderboard_Title", c.Text(TextId::LeaderboardTitle), {0.f, 430.f}, 40, kDepth + 2);
    title.outline = true;
    // The top rows and, below them, a row for the player's own place further down.
    for (std::size_t i = 0; i <= LeaderboardPopup::kRowsShown; ++i) {
        const float y = 340.f - static_cast<float>(i) * 64.f - (i == LeaderboardPopup::kRowsShown ? 10.f : 0.f);
        Label& name = AddLabel(root, fmt::format("txt_Name{}", i), "", {-150.f, y}, 28, kDepth + 2);
        name.size = {280.f, 50.f};
        name.align = TextAlign::Left;
        name.ellipsis = true;  // a long name shows its start at the row's size
        // Wide enough for a large 64-bit payout to keep a readable size.
        Label& score = AddLabel(root, fmt::format("txt_Score{}", i), "", {145.f, y}, 28, kDepth + 2, kScoreColour);
        score.size = {290.f, 50.f};
        score.align = TextAlign::Right;
        score.shrinkToFit = true;
        score.outline = true;
        popup.names.push_back(&name);
        popup.scores.push_back(&score);
    }
    popup.txt_State = &AddLabel(root, "txt_Leaderboard_State", c.Text(TextId::LeaderboardLoading), {0.f, 0.f}, 30, kDepth + 3);
    popup.txt_State->size = {560.f, 60.f};
    popup.txt_State->shrinkToFit = true;
    Node& close = AddButton(root, "btn_LeaderboardClose", "btn_Red", c.Text(TextId::StatusClose), {0.f, -410.f},
                            {260.f, 80.f}, kDepth + 3);
    close.AddComponent<LeaderboardButtons>().popup = WeakRef<LeaderboardPopup>(&popup);
    c.OpenPopup(root);
    services.ReadLeaderBoard([popup = WeakRef<LeaderboardPopup>(&popup)](bool ok, std::vector<LeaderboardEntry> entries) {
        if (LeaderboardPopup* p = popup.get()) p->Show(ok, entries);
    });
    return popup;
}

}  // namespace hd
