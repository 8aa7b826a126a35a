// The popups that ask before the game ends. In the lobby the back key, with nothing
// else open, asks whether to quit the game. In a match, closing the window asks whether
// to leave the match, which counts as a loss: confirmed, the match is given up and
// settled at once, then the run ends; cancelled (or the back key), the match goes on. A
// second close of the window while it asks is taken as the answer yes.
#pragma once

#include "platform/engine.h"
#include "platform/node.h"

namespace hd {

class Label;

class QuitPopup final : public Behaviour {
public:
    enum class Kind { QuitGame, LeaveMatch };

    QuitPopup() { SetWantsUpdate(false); }
    Kind kind = Kind::QuitGame;
    Label* txt_Title = nullptr;
    Label* txt_Descript = nullptr;
    Label* txt_OK = nullptr;
    Label* txt_NO = nullptr;

    void OnEnable() override;
    // Opens it over the current screen (nothing when it shows already).
    void Open();
    void Confirm();
    void Cancel();
    bool showing() const { return node().activeSelf(); }
    // The leave-match popup's answer to a close of the window: true when it asked (or
    // took a second close as yes), false when no match is under way and the window may
    // close at once.
    bool AskBeforeClosing();
};

inline constexpr const char* kLeaveMatchPopupPath = "Camera/LeaveMatchPopup";

// Builds the popup named "QuitPopup" under `parent` at `depth`, hidden.
QuitPopup& BuildQuitPopup(Node& parent, QuitPopup::Kind kind, int depth);

// What the application does when the window is closed: the running match's leave popup
// asks first; otherwise the run ends after this frame.
void HandleCloseRequest(Engine& engine);

}  // namespace hd
