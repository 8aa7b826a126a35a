/*
 * Builds the match screen's hover texts and attaches them to its nodes. AddMatchTooltips and
 * AddCardHover store functions in HoverInfo instead of finished strings, so prices, battle speed
 * and a card's state are read when the text is asked for. Those functions lead to ButtonTooltip
 * and CardTooltip, which fill the context's templates with current values and append a key line
 * where a shortcut exists. The shortcut letters come from ShortcutKeyOf, so tooltips and keyboard
 * share one table.
 */
#include "match_ui/match_tooltips.h"

#include <array>
#include <cctype>
#include <iterator>
#include <optional>
#include <span>

#include "match_ui/card.h"
#include "match_ui/game_engine.h"
#include "match_ui/match_state.h"
#include "match_ui/buttons.h"
#include "match_ui/match_shortcuts.h"
#include "platform/engine.h"
#include "platform/hover.h"
#include "platform/widgets.h"
#include "rules/card_numbers.h"
#include "rules/hand_encoding.h"
#include "services/app_context.h"

namespace hd {

namespace {

// The last part of each path must also be a name in HudText's table; AddMatchTooltips skips an
// entry that has no id there.
constexpr HudTooltip kHud[] = {
    {"PlayerBar/txt_HP_Mine", 200.f, 32.f},
    {"EnemyBar/txt_HP_Enemy", 200.f, 32.f},
    {"PlayerBar/txt_MyDamage", 60.f, 36.f},
    {"EnemyBar/txt_EnemyDamage", 60.f, 36.f},
    {"PlayerBar/txt_gold", 100.f, 36.f},
    {"PlayerBar/txt_level", 70.f, 28.f},
    {"PlayerBar/txt_exp", 124.f, 22.f},
    {"StageStrip/Income/txt_baseincome", 80.f, 0.f},
    {"StageStrip/Income/txt_basegold", 80.f, 0.f},
    {"StageStrip/Income/txt_Interest", 80.f, 0.f},
    {"StageStrip/Income/txt_Interestgold", 80.f, 0.f},
    {"StageStrip/Income/txt_winratebonus", 80.f, 0.f},
    {"StageStrip/Income/txt_streakgold", 80.f, 0.f},
    {"StageStrip/txt_stage", 140.f, 30.f},
    {"StageStrip/txt_timer", 100.f, 60.f},
    {"StageStrip/txt_Player_1_BattleStatus", 80.f, 36.f},
    {"StageStrip/txt_Player_2_BattleStatus", 80.f, 36.f},
    {"txt_gem", 110.f, 30.f},
    {"UnderPanel/CombinePanel/CombineSide/txt_MergePrice", 0.f, 0.f},
};

// What each HUD number is, by its object's name.
std::optional<TooltipId> HudText(std::string_view name) {
    struct Entry {
        std::string_view name;
        TooltipId id;
    };
    static constexpr Entry kTexts[] = {
        {"txt_HP_Mine", TooltipId::HitPoints},
        {"txt_HP_Enemy", TooltipId::OpponentHitPoints},
        {"txt_MyDamage", TooltipId::Damage},
        {"txt_EnemyDamage", TooltipId::OpponentDamage},
        {"txt_gold", TooltipId::Gold},
        {"txt_level", TooltipId::Level},
        {"txt_exp", TooltipId::Experience},
        {"txt_baseincome", TooltipId::BaseIncome},
        {"txt_basegold", TooltipId::BaseIncome},
        {"txt_Interest", TooltipId::Interest},
        {"txt_Interestgold", TooltipId::Interest},
        {"txt_winratebonus", TooltipId::Streak},
        {"txt_streakgold", TooltipId::Streak},
        {"txt_stage", TooltipId::Stage},
        {"txt_timer", TooltipId::Timer},
        {"txt_Player_1_BattleStatus", TooltipId::StageWins},
        {"txt_Player_2_BattleStatus", TooltipId::StageWins},
        {"txt_gem", TooltipId::Gems},
        {"txt_MergePrice", TooltipId::MergePrice},
    };
    // An exact match on the object's name alone, without its path, so these names have to be
    // unique among the HUD texts.
    for (const Entry& e : kTexts)
        if (e.name == name) return e.id;
    return std::nullopt;
}

std::string Join(std::string text, std::string_view line) {
    // An empty line adds no line break, so a button whose key has no name keeps its text
    // unchanged.
    if (line.empty()) return text;
    if (!text.empty()) text += '\n';
    text += line;
    return text;
}

// 11 to 14 become J, Q, K, A, and 1 is an ace as well; other numbers are written as digits, so 10
// gives "10".
std::string NumberName(int number) {
    static constexpr std::array<const char*, 4> kFaces{"J", "Q", "K", "A"};
    if (number >= 11 && number <= 14) return kFaces[static_cast<std::size_t>(number - 11)];
    if (number == 1) return "A";
    return std::to_string(number);
}

std::string CardName(const AppContext& context, int number, Suit suit) {
    // Tested before the suit is looked at, so a joker is named without a suit mark.
    if (number == kJokerNumber) return context.Tooltip(TooltipId::Joker);
    // The order must follow SuitIndex, which picks the entry.
    static constexpr std::array<TooltipId, 4> kSuits{TooltipId::SuitDiamonds, TooltipId::SuitHearts,
                                                    TooltipId::SuitClubs, TooltipId::SuitSpades};
    const std::string mark = context.Tooltip(kSuits[static_cast<std::size_t>(SuitIndex(suit))]);
    return mark + NumberName(number);
}

// The letters on a combined card's rank badge (the badge picture draws the same).
std::string_view Badge(int rank) {
    // Indexed by rank - 2: rank 2 gives "1P", rank 7 gives "FH", and ranks 9 and 10 both give
    // "SF". A rank outside 2 to 10 yields an empty badge instead of reading past the array.
    static constexpr std::array<std::string_view, 9> kBadges{"1P", "2P", "3K", "ST", "FL", "FH", "4K", "SF", "SF"};
    return rank >= 2 && rank <= 10 ? kBadges[static_cast<std::size_t>(rank - 2)] : std::string_view{};
}

// A single card's name, or a combined card's hand, badge and the cards it holds.
std::string Description(const AppContext& context, const Card& c) {
    if (!c.isHand) return CardName(context, c.number, c.suit);
    std::string held;
    // Names are joined with single spaces in the order hand_material holds them.
    for (const auto& [suit, number] : c.hand_material) {
        if (!held.empty()) held += ' ';
        held += CardName(context, number, suit);
    }
    return FormatText(context.Tooltip(TooltipId::CombinedHand), {context.HandNameText(c.hand.rank), Badge(c.hand.rank), held});
}

// Only a combined card has to be purchased to pass; a plain store offer on the player's side
// passes unpurchased, since a click can buy it.
bool CardTakesClicks(const Node& n) {
    const Card* c = n.GetComponent<Card>();
    return c && c->side == Side::Player && !(c->isHand && !c->purchased);
}

}  // namespace

std::span<const HudTooltip> HudTooltips() { return kHud; }

std::string KeyLine(const AppContext& context, char key) {
    std::string name;
    // Space and Escape have no printable letter, so their names come from the tooltip texts.
    // Letters are shown in upper case, 'r' as "R", and digits pass through toupper unchanged.
    // Another key gives an empty line, which Join ignores.
    if (key == ' ')
        name = context.Tooltip(TooltipId::KeySpace);
    else if (key == '\x1b')
        name = context.Tooltip(TooltipId::KeyEscape);
    else if ((key >= 'a' && key <= 'z') || (key >= '0' && key <= '9'))
        name = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key))));
    else
        return {};
    return FormatText(context.Tooltip(TooltipId::KeyLine), {name});
}

std::string ButtonTooltip(const AppContext& context, const Node& button) {
    // Null when the node has no engine or no match is running. Only the merge price and the battle
    // speed need it, and they fall back to 0 and 1; the other prices are read from the class
    // itself.
    const GameEngine* ge = button.engine() ? GameEngine::Running(*button.engine()) : nullptr;
    const Buttons* bound = button.GetComponent<Buttons>();
    if (!bound) return {};
    std::string text;
    switch (bound->command) {
    case MatchButton::Shop: text = context.Tooltip(TooltipId::ButtonStore); break;
    case MatchButton::Close: text = context.Tooltip(TooltipId::ButtonCloseStore); break;
    case MatchButton::Refresh:
        text = FormatText(context.Tooltip(TooltipId::ButtonRefresh), {GameEngine::refresh_price});
        break;
    case MatchButton::GainExp:
        text = FormatText(context.Tooltip(TooltipId::ButtonBuyExp), {GameEngine::exp_price, GameEngine::exp_per_purchase});
        break;
    case MatchButton::Sell: text = context.Tooltip(TooltipId::ButtonSell); break;
    case MatchButton::Skip: text = context.Tooltip(TooltipId::ButtonReady); break;
    case MatchButton::StartAuto: text = context.Tooltip(TooltipId::ButtonAutoBattle); break;
    case MatchButton::EndAuto: text = context.Tooltip(TooltipId::ButtonStopAutoBattle); break;
    case MatchButton::JokerCreator:
        text = FormatText(context.Tooltip(TooltipId::ButtonJoker), {GameEngine::joker_price});
        break;
    case MatchButton::Combine:
        text = FormatText(context.Tooltip(TooltipId::ButtonCombine), {ge && ge->state ? ge->state->merge_price : 0});
        break;
    case MatchButton::CombineArrow: text = context.Tooltip(TooltipId::ButtonLowerPanel); break;
    // Returns early with its own key line: Escape is not in the shortcut table, so the lookup
    // after the switch would find no key for this button.
    case MatchButton::Pause: return Join(context.Tooltip(TooltipId::ButtonPause), KeyLine(context, '\x1b'));
    case MatchButton::Book: text = context.Tooltip(TooltipId::ButtonHandList); break;
    case MatchButton::BattleSpeed:
        text = FormatText(context.Tooltip(TooltipId::ButtonBattleSpeed), {ge ? ge->battle_speed : 1});
        break;
    case MatchButton::Unbound:
    case MatchButton::Restart: return {};
    }
    // The text is chosen by the bound command but the key by the object's name, so renaming a
    // button loses its key line. A button named "Skip" gets the space key; "StartAuto" and
    // "EndAuto" both get A.
    const char key = ShortcutKeyOf(button.name);
    return key ? Join(std::move(text), KeyLine(context, key)) : text;
}

std::string CardTooltip(const Card& c) {
    if (c.Back && c.Back->activeSelf()) return {};  // face down: nothing to tell
    const AppContext& context = AppContext::Of(c.engine());
    const std::string description = Description(context, c);
    // The side is checked first, so an opponent's card shows neither a sell value nor a price. Of
    // the player's cards, a purchased one shows its value, and the rest are described as store
    // offers.
    if (c.side != Side::Player) return FormatText(context.Tooltip(TooltipId::OpponentCard), {description, c.hand.high});
    if (c.purchased) return FormatText(context.Tooltip(TooltipId::OwnedCard), {description, c.value, c.hand.high});
    std::string text = FormatText(context.Tooltip(TooltipId::StoreCard), {description, c.price});
    // Finds the offer whose node holds this card and names its digit: index 0 gives '1', index 4
    // gives '5'. A card under none of the offers, or one asked about with no match running, keeps
    // the text without a key.
    if (const GameEngine* ge = GameEngine::Running(c.engine()))
        for (std::size_t i = 0; i < ge->PurchaseCards.size(); ++i)
            if (ge->PurchaseCards[i] && c.node().IsDescendantOf(*ge->PurchaseCards[i]))
                return Join(std::move(text), KeyLine(context, static_cast<char>('1' + i)));
    return text;
}

void AddMatchTooltips(Node& camera) {
    for (const HudTooltip& h : kHud) {
        Node* n = camera.FindPath(h.path);
        const Label* label = n ? n->GetComponent<Label>() : nullptr;
        const std::optional<TooltipId> id = n ? HudText(n->name) : std::nullopt;
        // A path that leads nowhere, a node without a Label or a name without an id is passed over
        // silently, so a moved HUD text simply loses its tooltip.
        if (!label || !id) continue;
        // Adds a component without looking for an existing one, so a second call would give these
        // nodes another HoverInfo.
        auto& info = n->AddComponent<HoverInfo>();
        // Width and height fall back separately: 80 by 0 means 80 wide and as high as the label.
        // The label's size is read once, here, so a later resize does not change the area.
        info.area = Rect{{0.f, 0.f}, {h.width > 0.f ? h.width : label->size.x, h.height > 0.f ? h.height : label->size.y}};
        // The id is captured by value because the function outlives this loop. The context is
        // looked up at each call, and without one the text is empty.
        info.text = [id = *id](const Node& node) {
            const AppContext* context = AppContext::Find(node.engine());
            return context ? context->Tooltip(id) : std::string();
        };
    }
    // Every button of the match, shown or not, below the camera.
    auto visit = [](auto& self, Node& n) -> void {
        // The lambda receives itself as `self`, since it cannot name itself to recurse. Hidden
        // nodes are visited too, so a button shown later already has its tooltip.
        if (n.GetComponent<Buttons>()) {
            // An existing HoverInfo is reused, so a button does not end up with two; its highlight
            // and text are overwritten.
            HoverInfo* found = n.GetComponent<HoverInfo>();
            HoverInfo& info = found ? *found : n.AddComponent<HoverInfo>();
            info.highlight = true;
            info.text = [](const Node& node) {
                const AppContext* context = AppContext::Find(node.engine());
                return context ? ButtonTooltip(*context, node) : std::string();
            };
        }
        for (const auto& c : n.children()) self(self, *c);
    };
    visit(visit, camera);
}

void AddCardHover(Node& card) {
    auto& info = card.AddComponent<HoverInfo>();
    // Stored as a function rather than a result, so the answer can follow the card when it is
    // bought or combined.
    info.clickable = CardTakesClicks;
    info.text = [](const Node& n) {
        const Card* c = n.GetComponent<Card>();
        return c ? CardTooltip(*c) : std::string();
    };
}

}  // namespace hd
