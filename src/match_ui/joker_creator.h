// The joker editor: the popup in which the player turns a joker into any card, suit
// and number, and the buttons of that popup.
#pragma once

#include <array>

#include "match_ui/card.h"
#include "match_ui/slot.h"
#include "platform/node.h"

namespace hd {

class Label;
class Sprite;

// The editor's component, on the popup object (UIManager::Joker_Popup). A joker's press
// opens it (Card::OpenJokerCreator); each time it becomes visible it starts with nothing
// chosen. Confirm turns the joker into the chosen card; ClosePopup leaves it a joker.
class JokerCreator final : public Behaviour {
public:
    JokerCreator() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    static constexpr int kNothingChosen = 999;
    // Colours of the preview's number marks (SetNumberColor).
    static constexpr int kRedNumbers = 0;
    static constexpr int kBlackNumbers = 1;
    static constexpr int kWhiteNumbers = 2;

    // ---- scene references (set by the popup's builder) ----------------------------------
    Label* txt_Title = nullptr;
    Label* txt_SelectShape = nullptr;
    Node* Number_Select = nullptr;  // marker moved onto the chosen number button
    Node* Shape_Select = nullptr;   // marker moved onto the chosen suit button
    std::array<Sprite*, 2> Card_Number{};  // the preview's two number marks
    Sprite* Card_Shape = nullptr;          // the preview's suit mark
    std::array<Sprite*, 4> Suit_Icons{};   // the marks on the suit buttons, diamonds to spades

    // ---- what is being edited ---------------------------------------------------------------
    WeakRef<Card> joker;
    WeakRef<Slot> candidate;  // the draw slot the joker stands in
    int selected_shape = kNothingChosen;   // suit 0 to 3
    int selected_number = kNothingChosen;  // card number 2 to 14

    // Set-up each time the popup is shown: texts, a blank preview, nothing chosen.
    void OnEnable() override;

    // By the pressed button's name: "Dia", "Heart", "Clover", "Spade"; other names choose nothing.
    void SelectShape(Node& press);
    // By the pressed button's name, the card number in decimal (2 to 14); other names choose nothing.
    void SelectNumber(Node& press);
    // The preview's number marks: red for kRedNumbers, black for kBlackNumbers, white otherwise.
    void SetNumberColor(int color);
    // With a suit and a number chosen: CreateCard and close; otherwise notice 70 and stay open.
    void Confirm();
    // Turns the joker into the chosen card, an ordinary bought card from now on.
    void CreateCard();
    // Closes without a change: the joker stays a joker and can be edited later.
    void ClosePopup();
};

// A suit or number button of the editor: a click routes to the editor above it.
class JokerButton final : public Behaviour {
public:
    JokerButton() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    int type = 0;  // 0 a suit button, any other value a number button
    void OnClick() override;
};

// The editor's confirm and close buttons.
class JokerCreatorAction final : public Behaviour {
public:
    enum class Action { Confirm, Close };
    JokerCreatorAction() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    Action action = Action::Close;
    void OnClick() override;
};

}  // namespace hd
