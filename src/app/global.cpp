/*
 * Holds the process-wide state that the screens share and the helpers that work on it: text
 * loading and lookup, the list of open popups, pooled notices and the back key. The application
 * has to set engine and language first, since the language picks the documents that ReadStrings
 * loads and the engine supplies resources, log, input and scene. OpenPopup appends to the list
 * that Backbutton later closes from the end. Reset puts the shared members back, after which the
 * engine must be set again.
 */
#include "app/global.h"

#include "app/text_reader.h"
#include "platform/engine.h"
#include "platform/object_pool.h"
#include "platform/widgets.h"
#include "profile/player_data.h"

namespace hd {

namespace {
// Notices kept for reuse; with all of them showing, the oldest is taken again.
constexpr std::size_t kPooledNotices = 30;
}  // namespace

std::unique_ptr<PlayerData> Global::pData;
std::string Global::player_dataref;
std::string Global::opponent_dataref;
std::shared_ptr<const CollectiveDeck> Global::cDeck;
int Global::enemy_mmr = 0;
int Global::enemy_rank = 0;
int Global::bet_level = 0;
Global::Mode Global::mode = Global::Mode::Lobby;
std::vector<WeakRef<Node>> Global::Popup_list;
std::vector<WeakRef<Node>> Global::ToastAlarm_Pool;
Template Global::Alarm;
std::string Global::sb;
std::vector<LocalizationText> Global::Strings;
std::vector<LocalizationText> Global::Tutorial_Text;
std::vector<LocalizationText> Global::ShopText;
std::vector<std::string> Global::EnemyName;
bool Global::bSoundOff = false;
bool Global::bBackPressed = false;
Engine* Global::engine = nullptr;
Language Global::language = Language::English;
std::function<void()> Global::openExitPopup;
std::function<void(std::int64_t, int)> Global::sendLeaderBoardScore;

// ---- texts ------------------------------------------------------------------------------

void Global::ReadStrings(const ResourceStore& resources) {
    // Read all three before replacing any, so a failure leaves the lists as they were.
    auto strings = TextReader::LoadXMLText(resources, "Strings", language);
    auto tutorials = TextReader::LoadXMLText(resources, "Tutorials", language);
    auto shop = TextReader::LoadXMLText(resources, "Shop", language);
    // The screens read Strings by index up to its last entry; a shorter document would
    // leave them blank and log every miss, so it is refused here.
    if (strings.size() < kStringsCount)
        throw TextReader::DocumentError(resources, "Strings",
                                        "has " + std::to_string(strings.size()) + " entries; the game needs at least " +
                                            std::to_string(kStringsCount));
    Strings = std::move(strings);
    Tutorial_Text = std::move(tutorials);
    ShopText = std::move(shop);
}

void Global::ReadStrings() { ReadStrings(engine->resources()); }

// Builds the result in the shared sb and returns a copy, so a later call cannot change a string
// already handed out. `text` must not point into sb, which is emptied before `text` is read.
std::string Global::Text_Append(std::string_view text, std::initializer_list<FormatArg> args) {
    sb.clear();
    AppendComposite(sb, text, std::span<const FormatArg>(args.begin(), args.size()));
    return sb;
}

// The reference points into Strings and holds until ReadStrings or Reset replaces the list. The
// static empty string gives the out-of-range case something that outlives the call.
const std::string& Global::Text(std::size_t index) {
    static const std::string empty;
    if (index >= Strings.size()) {
        if (engine) engine->log().Error("text " + std::to_string(index) + " does not exist");
        return empty;
    }
    return Strings[index].text;
}

// ---- popups, notices, back key ---------------------------------------------------------------

void Global::OpenPopup(Node& popup) {
    Popup_list.emplace_back(&popup);
    popup.SetActive(true);
}

void Global::ClosePopup(Node& popup) {
    // Matches by node address and leaves the loop right after the erase, because the iterator is
    // no longer valid. A popup that is not in the list is still hidden.
    for (auto it = Popup_list.begin(); it != Popup_list.end(); ++it)
        if (it->get() == &popup) {
            Popup_list.erase(it);
            break;
        }
    popup.SetActive(false);
}

void Global::ToastAlram(std::vector<WeakRef<Node>>& list, const std::string& str) {
    if (!engine) return;
    if (!Alarm)
        if (const Template* t = engine->templates().Find("Prefabs/Alarm")) Alarm = *t;
    if (!Alarm) {
        engine->log().Error("notice template \"Prefabs/Alarm\" is missing");
        return;
    }
    Node* camera = engine->Find("Camera");
    Node& parent = camera ? *camera : engine->sceneRoot();
    Node* obj = ObjectPool::UI_Pool(list, Alarm, parent, kPooledNotices);
    obj->localScale = {1.f, 1.f};
    if (auto* label = obj->GetComponentInChildren<Label>()) label->SetText(str);
    // Live notices move up by 80 before the new one is put at the origin; the order matters if the
    // pool has already entered it in the list. Earlier notices at 0 and 80 end at 80 and 160, and
    // the new one shows at 0.
    for (auto& ref : list)
        if (Node* n = ref.get()) n->localPosition.y += 80.f;
    obj->SetWorldPosition({0.f, 0.f});
    obj->SetActive(true);
}

void Global::Backbutton() {
    if (!engine) return;
    if (!pData || !pData->bCompleteTutorial) return;
    // bBackPressed makes a held key count once: it is set when the key is first seen down and
    // cleared here on release, so one press closes one popup.
    if (!engine->input().BackKeyHeld()) {
        bBackPressed = false;
        return;
    }
    if (bBackPressed) return;
    bBackPressed = true;
    // Drop popups destroyed with their scene.
    std::erase_if(Popup_list, [](const WeakRef<Node>& r) { return !r; });
    if (!Popup_list.empty()) {
        Node* last = Popup_list.back().get();
        // A popup named "Result" swallows the key: it stays open, and the exit popup is not
        // offered either.
        if (last->name != "Result") ClosePopup(*last);
    } else if (mode == Mode::Game) {
        if (openExitPopup) openExitPopup();
    }
}

void Global::Reset() {
    pData.reset();
    player_dataref.clear();
    opponent_dataref.clear();
    cDeck.reset();
    enemy_mmr = enemy_rank = bet_level = 0;
    mode = Mode::Lobby;
    Popup_list.clear();
    ToastAlarm_Pool.clear();
    Alarm = nullptr;
    sb.clear();
    Strings.clear();
    Tutorial_Text.clear();
    ShopText.clear();
    EnemyName.clear();
    bSoundOff = false;
    bBackPressed = false;
    engine = nullptr;
    language = Language::English;
    openExitPopup = nullptr;
    sendLeaderBoardScore = nullptr;
}

}  // namespace hd
