// Keyboard shortcuts of the match screen. Each key clicks the button it stands for, as
// the pointer would at the button's centre: only a shown button that nothing covers
// there, so a key does exactly what its button does and nothing a click could not.
//   Space  skip the preparation        R  refresh the store     E  buy experience
//   S      sell mode                   A  start or stop the automatic battle
//   F      battle speed                1 to 5  buy that store offer
//   H      a hint: the strongest bot's next move (match_ui/match_hint.h)
// Escape is the application's back key.
#pragma once

#include <string_view>
#include <vector>

#include "platform/node.h"

namespace hd {

// The names of the buttons a shortcut key may click, in the order they are tried (the first
// shown one is clicked); empty for a key without a shortcut. The store offers are
// not named here: '1' to '5' click the cards of GameEngine::PurchaseCards.
std::vector<std::string_view> ShortcutButtons(char key);

// The key that clicks the button named `button` (' ', 'a' to 'z'); 0 when none does.
char ShortcutKeyOf(std::string_view button);

// Reads the frame's shortcut keys and clicks their buttons; one on the game scene.
class MatchShortcuts final : public Behaviour {
public:
    void Awake() override { SetWantsUpdate(true); }
    void Update(float dt) override;

private:
    // The button `key` stands for at this moment; null when none is shown.
    Node* Target(char key);
    std::vector<Node*> roots_;
};

}  // namespace hd
