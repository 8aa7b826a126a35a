/*
 * Turns the frame's shortcut keys into pointer clicks. Update resolves each key to a node through
 * Target and has the input click that node's centre, so a key takes the pointer's route.
 * ShortcutButtons is the single key table, and ShortcutKeyOf searches it backwards.
 */
#include "match_ui/match_shortcuts.h"

#include "match_ui/card.h"
#include "match_ui/game_engine.h"
#include "platform/engine.h"

namespace hd {

namespace {

// Depth first, a parent before its children. A hidden node is skipped with its whole subtree, so a
// button inside a closed panel is not found.
Node* FindShown(Node& under, std::string_view name) {
    for (const auto& c : under.children()) {
        if (!c->activeSelf() || c->pendingDestroy()) continue;
        if (c->name == name) return c.get();
        if (Node* found = FindShown(*c, name)) return found;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string_view> ShortcutButtons(char key) {
    switch (key) {
        case ' ': return {"Skip"};
        case 'r': return {"Refresh"};
        case 'e': return {"GainExp"};
        case 's': return {"Sell"};
        case 'a': return {"StartAuto", "EndAuto"};
        case 'f': return {"btn_BattleSpeed"};
        case 'h': return {"btn_Hint"};
        default: return {};
    }
}

char ShortcutKeyOf(std::string_view button) {
    // Digits are not scanned, so store offers have no button name here.
    for (char key : std::string_view(" abcdefghijklmnopqrstuvwxyz"))
        for (std::string_view name : ShortcutButtons(key))
            if (name == button) return key;
    return 0;
}

Node* MatchShortcuts::Target(char key) {
    if (key >= '1' && key <= '5') {
        GameEngine* ge = GameEngine::Running(engine());
        // '1' gives index 0, '5' index 4.
        const auto offer = static_cast<std::size_t>(key - '1');
        if (!ge || offer >= ge->PurchaseCards.size() || !ge->PurchaseCards[offer]) return nullptr;
        Card* card = ge->PurchaseCards[offer]->GetComponentInChildren<Card>();
        return card ? &card->node() : nullptr;
    }
    for (std::string_view name : ShortcutButtons(key))
        if (Node* n = FindShown(engine().sceneRoot(), name)) return n;
    return nullptr;
}

void MatchShortcuts::Update(float) {
    const std::vector<char> keys = engine().input().ShortcutKeys();  // a click may load a scene
    for (char key : keys) {
        Node* target = Target(key);
        if (!target) continue;
        // Target and roots are fetched anew for each key, because the previous click may have
        // changed the scene.
        engine().RootsForInput(roots_);
        engine().input().ClickAtCentre(roots_, *target);
    }
}

}  // namespace hd
