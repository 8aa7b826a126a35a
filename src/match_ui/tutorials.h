// The tutorial of a new player's first match: a fixed sequence of steps, each shown by a
// step object (a text box, pointer indicators, a blocking panel that leaves only the
// target open, or a click area), advanced by a click or by the game action it asks for.
// The match flow, the cards and the HUD call the hooks below while it runs; when the last
// step is passed (or the match ends first) the profile's tutorial is marked done and saved.
//
// The steps, their texts, what each points at and what moves it on are the script's table
// (match_ui/tutorial_script.h); the step objects come from the template "Tutorials"
// (match_ui/tutorial_template.h); the anchors they point at are the match screen's
// UIManager::Tutorial_Pos, indexed by TutorialAnchor.
#pragma once

#include <string>
#include <vector>

#include "match_ui/tutorial_script.h"
#include "platform/math.h"
#include "platform/node.h"

namespace hd {

class Card;
class GameEngine;
class Label;

inline constexpr const char* kTutorialTemplate = "Tutorials";

// The parts of one step object.
class TutorialProgress final : public Behaviour {
public:
    TutorialProgress() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    std::vector<Node*> Indicator;   // pointer indicators 0, 1, 2 (hidden until moved)
    Node* DisablePanel = nullptr;   // blocking panel; its position is the opening's centre
    Vec2 opening;                   // the opening's size
    Node* Clicker = nullptr;        // the click area of a step advanced by a click
};

// The click area of a step object.
class TutorialClick final : public Behaviour {
public:
    TutorialClick() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    void OnClick() override;
};

// The skip button: ends the tutorial at once.
class TutorialSkip final : public Behaviour {
public:
    TutorialSkip() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    void OnClick() override;
};

class Tutorials final : public Behaviour {
public:
    static constexpr float kPointingLeft = -90.f;  // an indicator turned so its arrow points left
    static constexpr float kBesideScale = 0.8f;    // an arrow beside the income box keeps on screen
    // Cards bought at the buying step, cards placed at the placing step.
    static constexpr int kStoreCardsToBuy = TutorialScript::kStoreCardsToBuy;
    static constexpr int kHandCardsToPlace = TutorialScript::kHandCardsToPlace;

    Tutorials() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }

    TutorialStep step = TutorialStep::Welcome;
    std::vector<Node*> ProgressObject;       // one step object per step, in step order
    std::vector<Label*> txt_TutorialText;    // the text label of each step
    bool bStartTutorial = false;             // true from Begin until EndTutorial
    Node* btn_Skip = nullptr;
    WeakRef<Card> combine_1;                 // the pair marked at the pair step
    WeakRef<Card> combine_2;
    WeakRef<Card> sell_target;               // the card marked at the selling step
    bool bClickable = false;                 // the shown step has fully appeared

    // Starts the tutorial of `match` at step 0 (called by the match at its start).
    void Begin(GameEngine& match);
    void ProgressSituation();
    void NextProgress();
    void ClicktoNext();
    void OnClickArea();
    void OnFinishTween();
    void EndTutorial();
    bool StepShown(TutorialStep shown) const;
    int steps() const { return static_cast<int>(ProgressObject.size()); }

    // ---- hooks of the match -----------------------------------------------------------------
    void OnStoreCardBought();
    void OnStoreClosed();
    void OnHandFormed();
    void OnCombined();
    void OnSellButton();
    void OnCardSold();
    void OnCombineListOpened();
    void OnCombineListClosed();
    void OnHandCardPlaced();
    void OnPreparationEnd();
    void OnBattleFrame();
    void OnBattleCardChosen();
    void OnNextTurn();
    // The match ended while the tutorial ran: the tutorial counts as done.
    void OnMatchEnd();

    // ---- restrictions ---------------------------------------------------------------------------
    // Whether `card` may be pressed or dragged (at the pair step only the marked pair).
    bool MayPress(const Card& card) const;
    // Whether a card may go into a hand slot.
    bool MayPlaceInHand() const;

    void OnDestroy() override;

private:
    void ShowStep(TutorialStep shown, bool show);
    void Point(int indicator, TutorialAnchor anchor);
    // Moves an indicator's arrow to point at `world`: from above, or turned by `rotation`
    // degrees about that point, drawn at `scale`.
    void PointAt(int indicator, Vec2 world, float rotation = 0.f, float scale = 1.f);
    Node* IndicatorNode(int indicator) const;
    void PointAtStoreOffer();
    void OpenPanel(TutorialAnchor anchor);
    void OpenPanelAt(Vec2 world, Vec2 size);
    void JumpTo(TutorialStep next);
    void MarkPair();
    void MarkLowest();
    int HandCardsHeld() const;
    int HandTarget() const;
    GameEngine* Match() const;
    TutorialProgress* Parts(TutorialStep shown) const;
    Vec2 Anchor(TutorialAnchor anchor) const;

    WeakRef<GameEngine> match_;
    std::vector<TutorialProgress*> stepParts_;
};

// The running tutorial of the match, or none.
Tutorials* RunningTutorial(const GameEngine* match);

}  // namespace hd
