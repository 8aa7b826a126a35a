// The popups of the match screen: the exit popup (give up the match), the result screen
// (who won, the payout and its figures, the account experience gauge) that leads back to
// the lobby, the level-up popup, the combination list (match_ui/combine_list_popup.h) and
// the joker editor (match_ui/joker_popup.h).
#pragma once

#include <cstdint>

#include "platform/node.h"
#include "platform/sequence.h"

namespace hd {

class UIManager;

// The exit popup's component: its texts, cancel (close) and confirm (give up).
class ExitPopup final : public Behaviour {
public:
    ExitPopup() { SetWantsUpdate(false); }
    void Start() override;
    void ClosePopup();
    void ExitGame();
};

// The result screen ("Result"): when it opens it says who won, shows the payout and the
// figures it came from, announces a level-up, and runs the experience gauge from its
// share before the match, through a full bar per level gained, to the share now.
class ResultSummary final : public Behaviour {
public:
    ResultSummary() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    void OnEnable() override;

private:
    Sequence CalcEXP(int levelUps);
};

// The level-up popup ("LevelUp_Panel"): the level reached and its gem reward.
class LevelUpPanel final : public Behaviour {
public:
    LevelUpPanel() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    std::int64_t reward = 0;  // gems announced
    void OnEnable() override;
};

// Clicks on the popups' buttons, by object name.
class PopupButtons final : public Behaviour {
public:
    PopupButtons() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    void OnClick() override;
};

// Builds the popups (all hidden) under `parent` and sets their UIManager references.
void BuildMatchPopups(Node& parent, UIManager& ui);

// The scene the result screen's exit button leads to.
inline constexpr const char* kAfterMatchScene = "Lobby";

}  // namespace hd
