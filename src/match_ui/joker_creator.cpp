#include "match_ui/joker_creator.h"

#include <charconv>
#include <string>
#include <string_view>

#include "match_ui/game_engine.h"
#include "match/core/match_tables.h"
#include "match_ui/refusal_text.h"
#include "match_ui/suit_inks.h"
#include "match_ui/ui_manager.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "rules/card_numbers.h"
#include "services/app_context.h"
#include "services/text_id.h"

namespace hd {

namespace {

constexpr int kLowestNumber = 2;
constexpr int kHighestNumber = 14;

const Color kJokerRed{1.f, 0.f, 0.f, 1.f};
const Color kJokerBlack{0.f, 0.f, 0.f, 1.f};
const Color kWhite{1.f, 1.f, 1.f, 1.f};

// Makes `marker` a child of the pressed button, on it at full size, and shows it.
void MarkChoice(Node* marker, Node& press) {
    if (!marker) return;
    marker->SetParent(press);
    marker->localPosition = {0.f, 0.f};
    marker->localScale = {1.f, 1.f};
    marker->SetActive(true);
}

// The editor that a button belongs to: the nearest one above it.
JokerCreator* EditorAbove(Node& button) {
    for (Node* n = button.parent(); n; n = n->parent())
        if (auto* editor = n->GetComponent<JokerCreator>()) return editor;
    return nullptr;
}

}  // namespace

void JokerCreator::OnEnable() {
    AppContext& context = AppContext::Of(engine());
    if (txt_Title) txt_Title->SetText(context.Text(TextId::JokerEditorTitle));
    if (txt_SelectShape) txt_SelectShape->SetText(context.Text(TextId::JokerSuitPrompt));
    if (Card_Shape) {
        Card_Shape->SetSprite("Joker");
        Card_Shape->MakePixelPerfect();
        Card_Shape->color = kWhite;
    }
    // The suit buttons in the inks of the player's deck (white: the marks' painted red and black).
    const bool fourColours = FourSuitInks(AppContext::Of(engine()).suitColours);
    for (std::size_t i = 0; i < Suit_Icons.size(); ++i)
        if (Suit_Icons[i]) Suit_Icons[i]->color = fourColours ? FourColourInk(kAllSuits[i]) : kWhite;
    for (Sprite* s : Card_Number)
        if (s) s->node().SetActive(false);
    selected_shape = kNothingChosen;
    selected_number = kNothingChosen;
    for (Node* marker : {Number_Select, Shape_Select})
        if (marker) marker->SetActive(false);
    SetNumberColor(kWhiteNumbers);
}

void JokerCreator::SelectShape(Node& press) {
    struct Suit {
        std::string_view name;
        int shape;
        int colour;
    };
    static constexpr Suit kSuits[] = {
        {"Dia", 0, kRedNumbers}, {"Heart", 1, kRedNumbers}, {"Clover", 2, kBlackNumbers}, {"Spade", 3, kBlackNumbers}};
    for (const Suit& s : kSuits)
        if (press.name == s.name) {
            selected_shape = s.shape;
            SetNumberColor(s.colour);
        }
    const bool fourColours = FourSuitInks(AppContext::Of(engine()).suitColours);
    if (fourColours && selected_shape != kNothingChosen)
        for (Sprite* s : Card_Number)
            if (s) s->color = FourColourInk(static_cast<hd::Suit>(selected_shape));
    if (Card_Shape) {
        Card_Shape->SetSprite(press.name);
        Card_Shape->MakePixelPerfect();
        Card_Shape->color = fourColours && selected_shape != kNothingChosen ? FourColourInk(static_cast<hd::Suit>(selected_shape)) : kWhite;
    }
    MarkChoice(Shape_Select, press);
}

void JokerCreator::SelectNumber(Node& press) {
    const std::string& name = press.name;
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // Only a whole name that is a card number chooses: the card's price is looked up by it.
    if (error != std::errc{} || end != name.data() + name.size() || number < kLowestNumber || number > kHighestNumber)
        return;
    selected_number = number;
    for (Sprite* s : Card_Number) {
        if (!s) continue;
        s->node().SetActive(true);
        s->SetSprite("0_" + std::to_string(number));
        s->MakePixelPerfect();
    }
    MarkChoice(Number_Select, press);
}

void JokerCreator::SetNumberColor(int color) {
    const Color& c = color == kRedNumbers ? kJokerRed : color == kBlackNumbers ? kJokerBlack : kWhite;
    for (Sprite* s : Card_Number)
        if (s) s->color = c;
}

void JokerCreator::Confirm() {
    if (selected_shape == kNothingChosen || selected_number == kNothingChosen) {
        ShowRefusal(AppContext::Of(engine()), Refusal::IncompleteJokerChoice);
        return;
    }
    CreateCard();
    AppContext::Of(engine()).ClosePopup(node());
}

void JokerCreator::CreateCard() {
    GameEngine* ge = GameEngine::Running(engine());
    Card* card = joker.get();
    // Nothing to edit: the joker went away with its match, or is no joker any more.
    if (!ge || !ge->state || !card || card->Gone() || card->number != kJokerNumber) return;
    if (selected_shape < 0 || selected_shape > 3 || selected_number < kLowestNumber || selected_number > kHighestNumber)
        return;
    MatchState& state = *ge->state;
    const int poolNumber = selected_number - kLowestNumber;

    // The chosen card counts as held, like a bought one, even where the player holds it already.
    for (DrawCard& e : state.cardpool)
        if (e.suit == static_cast<hd::Suit>(selected_shape) && e.number == poolNumber) {
            e.activeCount += 1;
            break;
        }
    ge->cards_obtained += 1;

    card->suit = static_cast<hd::Suit>(selected_shape);
    card->number = selected_number;
    // It stays in its draw slot. The slot is taken again only if it still is the joker's
    // (or empty): another card standing there keeps its place.
    Slot* home = candidate.get();
    if (home && home->card && home->card.get() != card) home = nullptr;
    if (!home) home = card->Parent_Slot.get();
    if (home) {
        if (Slot* old = card->Parent_Slot.get(); old && old != home && old->card.get() == card) old->card = nullptr;
        card->Parent_Slot = home;
        home->card = card;
        if (ge->Cards_Panel) card->node().SetParent(*ge->Cards_Panel);
        card->node().SetWorldPosition(home->node().WorldPosition());
        card->node().localScale = {card->Hand_Scale, card->Hand_Scale};
    }
    card->purchased = true;
    card->placement = Placement::DrawSlot;
    if (card->price_text) card->price_text->node().SetActive(false);
    // It sells like a bought card of its number.
    card->price = kCardValue[static_cast<std::size_t>(poolNumber)];
    card->value = card->price;
    card->SetCardLayer();
    card->SetCard();
    card->StartAnimation("Place");
    engine().log().Write("joker became suit : " + std::to_string(selected_shape) +
                         " number : " + std::to_string(selected_number));
}

void JokerCreator::ClosePopup() { AppContext::Of(engine()).ClosePopup(node()); }

void JokerButton::OnClick() {
    JokerCreator* editor = EditorAbove(node());
    if (!editor) return;
    if (type == 0)
        editor->SelectShape(node());
    else
        editor->SelectNumber(node());
}

void JokerCreatorAction::OnClick() {
    JokerCreator* editor = EditorAbove(node());
    if (!editor) return;
    if (action == Action::Confirm)
        editor->Confirm();
    else
        editor->ClosePopup();
}

// ---- the card's side ------------------------------------------------------------------------------

void Card::OpenJokerCreator() {
    // Only a joker that stands in a slot has a place to become a card in.
    Slot* slot = Parent_Slot.get();
    if (number != kJokerNumber || !slot) return;
    UIManager* ui = UIManager::Running(engine());
    Node* popup = ui ? ui->Joker_Popup : nullptr;
    auto* editor = popup ? popup->GetComponent<JokerCreator>() : nullptr;
    if (!editor) return;
    editor->joker = this;
    editor->candidate = slot;
    if (!popup->activeSelf()) AppContext::Of(engine()).OpenPopup(*popup);
}

}  // namespace hd
