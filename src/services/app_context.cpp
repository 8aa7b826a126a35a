/*
 * Joins the player's profile, the localised texts, the popups and notices, and the back key to the
 * engine the context is attached to. Profile changes travel outwards through the callbacks built
 * by Outlets, which look up their targets at the moment of each call. ReadGameTexts checks the
 * documents as a whole, so that screens can index them afterwards. OpenPopup, ClosePopup and
 * HandleBackPress share one list of weak references, newest last. The engine can be absent, so its
 * pointer is tested before its log, input or scene is used.
 */
#include "services/app_context.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/engine.h"
#include "platform/object_pool.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "rules/hand_encoding.h"
#include "services/text_reader.h"

namespace hd {

namespace {
// Notices kept for reuse; with all of them showing, the oldest is taken again.
constexpr std::size_t kPooledNotices = 30;
}  // namespace

std::string FormatText(std::string_view text, std::initializer_list<FormatArg> args) {
    std::string out;
    // The span only borrows the argument list, which lives until the caller's full expression
    // ends; that is long enough because the text is built before returning.
    AppendComposite(out, text, std::span<const FormatArg>(args.begin(), args.size()));
    return out;
}

// ---- attachment -------------------------------------------------------------------------

AppContext* AppContext::Find(const Engine* engine) {
    EngineContext* c = engine ? engine->context() : nullptr;
    // Comparing the address of kKind identifies the class without run-time type information, so
    // the static_cast happens only for a context built by AppContext's constructor.
    return c && c->kind() == &kKind ? static_cast<AppContext*>(c) : nullptr;
}

AppContext& AppContext::Of(Engine& engine) {
    AppContext* c = Find(&engine);
    if (!c) {
        std::fputs("game code ran in an engine without an application context\n", stderr);
        std::abort();
    }
    return *c;
}

SettingsStore* AppContext::settings() const { return engine() ? engine()->settings() : nullptr; }

// ---- profile ------------------------------------------------------------------------------

ProfileOutlets AppContext::Outlets() {
    // The context owns the profile, so the callback never outlives it.
    ProfileOutlets outlets(settings(), engine() ? &engine()->log() : nullptr, [this](std::int64_t score, int board) {
        // The callback is tested when a score arrives, not when the outlets are built, so
        // sendLeaderBoardScore may be set or cleared after the profile was bound.
        if (sendLeaderBoardScore) sendLeaderBoardScore(score, board);
    });
    outlets.changed = [this](ProfileChange what) {
        // Both tests are needed: the weak reference turns null when the lobby is destroyed, while
        // the function stays set and may still refer to that lobby. The match line below follows
        // the same rule.
        if (lobby && lobbyProfileChanged) lobbyProfileChanged(what);
        if (matchController && matchProfileChanged) matchProfileChanged(what);
    };
    return outlets;
}

void AppContext::EngineDetached() {
    // Binding empty outlets drops the log and store pointers, which would otherwise dangle in a
    // profile that outlives the engine.
    if (profile) profile->Bind({});
}

void AppContext::FrameTasks() {
    if (cloud) cloud->DeliverCompleted();
}

PlayerData::LoadReport AppContext::LoadProfile() { return PlayerData::LoadOrCreate(Outlets(), profile); }

void AppContext::SetProfile(std::unique_ptr<PlayerData> p) {
    profile = std::move(p);
    // Bound only after the move, so the new profile gets the outlets; a null argument simply
    // leaves the context without a profile.
    if (profile) profile->Bind(Outlets());
}

void AppContext::CreditOfflineTime() {
    if (profile) profile->CreditOfflineTime(PlayerData::NowTicks());
}

bool AppContext::OpenUrl(const std::string& url) {
    Engine* e = engine();
    if (!openUrl) {
        if (e) e->log().Write("link not opened (no desktop handler in this run): " + url);
        return false;
    }
    const bool opened = openUrl(url);
    if (e) {
        if (opened)
            e->log().Write("link opened: " + url);
        else
            e->log().Write("link could not be opened: " + url);
    }
    return opened;
}

// ---- sound --------------------------------------------------------------------------------

void AppContext::PlaySound(SoundId id) {
    const int index = static_cast<int>(id);
    AudioSource* source = soundSource.get();
    // A missing source is an ordinary case here and gives silence, not an error.
    if (soundOff || !source || !source->IsActiveAndEnabled()) return;
    // The sign is tested first because a negative index cast to size_t would become a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= soundClips.size()) return;
    source->PlayOneShot(soundClips[static_cast<std::size_t>(index)]);
}

// ---- texts ------------------------------------------------------------------------------

GameTexts ReadGameTexts(const ResourceStore& resources, Language language) {
    GameTexts texts;
    texts.strings = TextReader::LoadXMLText(resources, "Strings", language);
    texts.tutorials = TextReader::LoadXMLText(resources, "Tutorials", language);
    texts.shop = TextReader::LoadXMLText(resources, "Shop", language);
    texts.tooltips = TextReader::LoadXMLText(resources, "Tooltips", language);
    // The screens read every document by index up to the last entry they use; a shorter
    // one, or an entry without a text in this language, would leave them blank.
    const struct {
        const char* name;
        const std::vector<LocalizationText>& entries;
        std::size_t needed;
    } documents[] = {{"Strings", texts.strings, kStringsCount},
                     {"Tutorials", texts.tutorials, kTutorialsCount},
                     {"Shop", texts.shop, kShopCount},
                     {"Tooltips", texts.tooltips, kTooltipsCount}};
    for (const auto& d : documents) {
        // This check must come before the scan below, which reads entries up to needed - 1 and
        // would run past the end of a shorter document.
        if (d.entries.size() < d.needed)
            throw TextReader::DocumentError(resources, d.name,
                                            "has " + std::to_string(d.entries.size()) +
                                                " entries; the game needs at least " + std::to_string(d.needed));
        std::size_t blank = 0, first = 0;
        // Counting down makes `first` end at the lowest blank index. With entries 3 and 7 blank,
        // `first` goes from 7 to 3 and `blank` reaches 2, so the message names entry 3 "(and 1
        // more)".
        for (std::size_t i = d.needed; i-- > 0;)
            if (d.entries[i].text.empty()) {
                ++blank;
                first = i;
            }
        if (blank > 0)
            throw TextReader::DocumentError(
                resources, d.name,
                std::string("has no ") + LanguageAttribute(language) + " text for entry " + std::to_string(first) +
                    (blank > 1 ? " (and " + std::to_string(blank - 1) + " more)" : std::string()));
    }
    return texts;
}

const std::string& AppContext::Text(std::size_t index) const {
    // The function returns a reference, so the fallback must outlive the call; a static string
    // does.
    static const std::string empty;
    if (index >= texts.strings.size()) {
        if (engine()) engine()->log().Error("text " + std::to_string(index) + " does not exist");
        return empty;
    }
    return texts.strings[index].text;
}

const std::string& AppContext::Tooltip(TooltipId id) const {
    static const std::string empty;
    const auto index = static_cast<std::size_t>(id);
    if (index >= texts.tooltips.size()) {
        if (engine()) engine()->log().Error("tooltip " + std::to_string(index) + " does not exist");
        return empty;
    }
    return texts.tooltips[index].text;
}

std::string_view AppContext::HandNameText(int rank) const {
    if (rank < hands::kPair || rank > hands::kStraightFlushKing) return {};
    // Both straight-flush ranks share one name; the others follow the rank order.
    const int offset = (rank > hands::kStraightFlush ? hands::kStraightFlush : rank) - hands::kPair;
    return Text(static_cast<std::size_t>(TextId::HandNamePair) + static_cast<std::size_t>(offset));
}

// ---- popups, notices, back key ---------------------------------------------------------------

void AppContext::OpenPopup(Node& popup, BackKey backKey) {
    openPopups.emplace_back(&popup);
    // Removes dead references and any earlier mark of this popup, so that the mode given now
    // decides, not the one it was last opened with.
    std::erase_if(keptFromBackKey_, [&](const WeakRef<Node>& r) { return !r || r.get() == &popup; });
    if (backKey == BackKey::KeepsOpen) keptFromBackKey_.emplace_back(&popup);
    popup.SetActive(true);
}

void AppContext::ClosePopup(Node& popup) {
    for (auto it = openPopups.begin(); it != openPopups.end(); ++it)
        if (it->get() == &popup) {
            openPopups.erase(it);
            break;
        }
    // The mark goes with the popup; the same sweep clears references to popups already destroyed.
    std::erase_if(keptFromBackKey_, [&](const WeakRef<Node>& r) { return !r || r.get() == &popup; });
    popup.SetActive(false);
}

void AppContext::ShowNotice(const std::string& text) {
    if (!engine()) return;
    if (!noticeTemplate_)
        if (const Template* t = engine()->templates().Find("Prefabs/Alarm")) noticeTemplate_ = *t;
    if (!noticeTemplate_) {
        engine()->log().Error("notice template \"Prefabs/Alarm\" is missing");
        return;
    }
    Node* camera = engine()->Find("Camera");
    Node& parent = camera ? *camera : engine()->sceneRoot();
    // The object may be a reused one, so its scale, text and position are all set again below.
    Node* obj = ObjectPool::UI_Pool(noticePool, noticeTemplate_, parent, kPooledNotices);
    obj->localScale = {1.f, 1.f};
    if (auto* label = obj->GetComponentInChildren<Label>()) label->SetText(text);
    // Each new notice lifts the pooled ones by 80: after two more notices, an earlier one stands
    // 160 higher. The position must be set after this loop, or the new notice could be lifted as
    // well.
    for (auto& ref : noticePool)
        if (Node* n = ref.get()) n->localPosition.y += 80.f;
    obj->SetWorldPosition({0.f, 0.f});
    obj->SetActive(true);
}

void AppContext::HandleBackKey() {
    if (!engine()) return;
    // Every press of this frame counts, so a tap shorter than a frame is never lost.
    for (int press = engine()->input().BackKeyPresses(); press > 0; --press) HandleBackPress();
}

void AppContext::HandleBackPress() {
    // The advert comes before the tutorial test, so it can be closed with the back key even during
    // the tutorial. A press that closes it does nothing else.
    if (closeShowingAdvert && closeShowingAdvert()) return;
    if (!profile || !profile->tutorial_complete) return;
    // Drop popups destroyed with their scene.
    std::erase_if(openPopups, [](const WeakRef<Node>& r) { return !r; });
    if (!openPopups.empty()) {
        Node* last = openPopups.back().get();
        const bool kept = std::any_of(keptFromBackKey_.begin(), keptFromBackKey_.end(),
                                      [&](const WeakRef<Node>& r) { return r.get() == last; });
        // A popup that stays open still uses up the press: neither the popups beneath it nor the
        // exit popup are touched.
        if (last->name != "Result" && !kept) ClosePopup(*last);
    } else if (openExitPopup) {
        openExitPopup();
    }
}

}  // namespace hd
