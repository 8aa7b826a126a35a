/*
 * Plays the game's own adverts: a rewarded panel with a countdown, an interstitial using the same
 * panel, and a banner strip. Start must come before Request; Request marks a kind as ready, and
 * Show uses that mark up and builds the panel under the persistent root. For a rewarded advert the
 * Countdown sequence reports the full watch to the listener, and Close reports the rest. The
 * banner goes its own way through Load and Show, and reserves the strip it covers at the bottom of
 * the screen.
 */
#include "app/house_adverts.h"

#include <algorithm>

#include "match_ui/ui_builders.h"
#include "platform/widgets.h"
#include "services/app_context.h"

namespace hd {

namespace {

// Above every screen and popup of the game.
constexpr int kAdvertDepth = 500000;
constexpr int kBannerDepth = 90000;

const Color kAdvertBack = Color::FromRgb24(0x1B2A49);
const Color kAdvertGold = Color::FromRgb24(0xFFD24A);

// The close button of a house advert.
class HouseAdvertClose : public Behaviour {
public:
    // Weak, since the button and the component live on separate nodes and either may be destroyed
    // first.
    WeakRef<HouseAdverts> adverts;
    void OnClick() override {
        if (HouseAdverts* a = adverts.get()) a->Close();
    }
};

}  // namespace

HouseAdverts& CreateHouseAdverts(Engine& engine) {
    Node& n = engine.persistentRoot().AddChild("HouseAdverts");
    return n.AddComponent<HouseAdverts>();
}

// The panel and the banner hang under the persistent root, not under this node, so they would stay
// on screen if they were not destroyed here. The reserved strip is given back only when a banner
// was up.
void HouseAdverts::OnDestroy() {
    if (Node* p = panel_.get()) p->Destroy();
    if (Node* b = banner_.get()) {
        b->Destroy();
        engine().ReserveBottom(0.f);
    }
}

void HouseAdverts::Start(const std::string&, int) { started_ = true; }

void HouseAdverts::Request(AdvertKind kind) {
    if (!started_) return;
    (kind == AdvertKind::Rewarded ? rewardedReady_ : interstitialReady_) = true;
}

bool HouseAdverts::IsReady(AdvertKind kind) const {
    return !showing_ && (kind == AdvertKind::Rewarded ? rewardedReady_ : interstitialReady_);
}

void HouseAdverts::Show(AdvertKind kind, const std::string& tag) {
    if (!IsReady(kind)) return;
    (kind == AdvertKind::Rewarded ? rewardedReady_ : interstitialReady_) = false;
    showing_ = true;
    // An interstitial has nothing to wait for and counts as complete at once; a rewarded one
    // starts as false and is completed by Countdown.
    complete_ = kind == AdvertKind::Interstitial;
    kind_ = kind;
    tag_ = tag;
    secondsLeft_ = kind == AdvertKind::Rewarded ? kRewardedSeconds : 0;

    const AppContext* context = AppContext::Find(&engine());
    auto text = [context](TextId id) { return context ? context->Text(id) : std::string(); };
    Node& panel = engine().persistentRoot().AddChild("HouseAdvert");
    Sprite& veil = AddSprite(panel, "Veil", "white", {0.f, 0.f}, {720.f, 1280.f}, kAdvertDepth, Color{0.f, 0.f, 0.f, 0.85f});
    veil.node().collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};  // nothing below takes a tap
    AddSprite(panel, "Back", "panel", {0.f, 40.f}, {640.f, 900.f}, kAdvertDepth + 1, kAdvertBack);
    Label& title = AddLabel(panel, "txt_AdvertTitle", text(TextId::HouseAdvertTitle), {0.f, 420.f}, 34, kAdvertDepth + 2);
    title.outline = true;
    AddSprite(panel, "img_Advert", "Shop_3", {0.f, 160.f}, {260.f, 260.f}, kAdvertDepth + 2);
    Label& body = AddLabel(panel, "txt_AdvertBody", text(TextId::HouseAdvertBody), {0.f, -80.f}, 32, kAdvertDepth + 2);
    body.size = {560.f, 120.f};
    body.shrinkToFit = true;
    Label& count = AddLabel(panel, "txt_AdvertCountdown", "", {0.f, -200.f}, 36, kAdvertDepth + 2, kAdvertGold);
    count.size = {560.f, 60.f};
    count.shrinkToFit = true;
    count.outline = true;
    Node& close = AddButton(panel, "btn_AdvertClose", "btn_Red", text(TextId::HouseAdvertClose), {0.f, -330.f},
                            {260.f, 80.f}, kAdvertDepth + 3);
    close.AddComponent<HouseAdvertClose>().adverts = WeakRef<HouseAdverts>(this);
    panel_ = WeakRef<Node>(&panel);
    countdown_ = WeakRef<Label>(&count);
    closeButton_ = WeakRef<Node>(&close);
    ShowCountdown();
    if (kind == AdvertKind::Rewarded) countdownSequence_ = StartSequence(Countdown());
}

// Counts in one-second steps: from 5 the label changes to 4, 3, 2 and 1, and the 0 is overwritten
// at once by the reward text, with no wait between. The full watch is reported here, while the
// panel is still open, not when it is closed.
Sequence HouseAdverts::Countdown() {
    while (secondsLeft_ > 0) {
        co_await Seconds{1.f};
        --secondsLeft_;
        ShowCountdown();
    }
    complete_ = true;
    ShowCountdown();
    if (listener_) listener_(kAdvertWatchedToEnd, tag_);
}

void HouseAdverts::ShowCountdown() {
    Label* count = countdown_.get();
    if (!count) return;
    const AppContext* context = AppContext::Find(&engine());
    if (!context) return;
    if (kind_ == AdvertKind::Interstitial)
        count->SetText("");
    else if (complete_)
        count->SetText(context->Text(TextId::HouseAdvertRewardReady));
    else
        count->SetText(FormatText(context->Text(TextId::HouseAdvertCountdown), {secondsLeft_}));
}

void HouseAdverts::Close() {
    if (!showing_) return;
    // Stopped first, or the countdown would run on after the panel is gone and report a full watch
    // for an advert closed early.
    StopSequence(countdownSequence_);
    showing_ = false;
    if (Node* p = panel_.get()) p->Destroy();
    panel_ = {};
    // A house advert is there again at once.
    (kind_ == AdvertKind::Rewarded ? rewardedReady_ : interstitialReady_) = true;
    if (kind_ != AdvertKind::Rewarded || !listener_) return;
    // The listener may show the next advert: it gets copies of what it needs.
    const DisplayListener listener = listener_;
    const std::string tag = tag_;
    // Closed with time left, the listener gets the not-watched report and then the close; after a
    // full countdown it gets the close alone here.
    if (!complete_) listener(kAdvertNotWatchedToEnd, tag);
    listener(kAdvertClosed, tag);
}

void HouseAdverts::Load() {
    if (bannerUnit_.empty()) {
        bannerLoaded_ = false;
        if (bannerFailed_) bannerFailed_("no banner unit");
        return;
    }
    bannerLoaded_ = true;
}

void HouseAdverts::Show() {
    // A banner already up is kept, so repeated calls add no second strip.
    if (!bannerLoaded_ || banner_.get()) return;
    const AppContext* context = AppContext::Find(&engine());
    Node& banner = engine().persistentRoot().AddChild("HouseBanner");
    // Half a banner above -640, the bottom edge of the 1280-high screen, so the strip stands
    // exactly on that edge.
    banner.localPosition = {0.f, -640.f + kBannerHeight / 2.f};
    AddSprite(banner, "Back", "white", {0.f, 0.f}, {720.f, kBannerHeight}, kBannerDepth, kAdvertBack);
    Label& caption = AddLabel(banner, "txt_Banner", context ? context->Text(TextId::HouseAdvertBody) : std::string(),
                              {0.f, 0.f}, 26, kBannerDepth + 1, kAdvertGold);
    caption.size = {680.f, kBannerHeight - 10.f};
    caption.shrinkToFit = true;
    banner_ = WeakRef<Node>(&banner);
    // Every scene sits above the banner rather than under it.
    engine().ReserveBottom(kBannerHeight);
}

}  // namespace hd
