// The popups of the match screen: the exit popup (give up the match), a placeholder
// result screen that leads back to the first scene, and hidden placeholders for the
// combination list, the joker editor and the level-up panel.
#pragma once

#include "platform/node.h"

namespace hd {

class UIManager;

// The exit popup's component: its texts, cancel (close) and confirm (give up).
class ExitPopup : public Behaviour {
public:
    ExitPopup() { SetWantsUpdate(false); }
    void Start() override;
    void ClosePopup();
    void ExitGame();
};

// Fills the placeholder result screen from the match's outcome when it opens.
class ResultSummary : public Behaviour {
public:
    ResultSummary() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    void OnEnable() override;
};

// Clicks on the popups' buttons, by object name.
class PopupButtons : public Behaviour {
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
