/*
 * Requests and shows adverts, and turns display states reported by the client into rewards. Start
 * registers the listener; ShowReward notes which reward is at stake, the watched-to-end state
 * marks it due, and the closed state pays it. The interstitial countdown is shared between match
 * exits, which lower it, and closings, which raise it.
 */
#include "services/ads.h"

#include "platform/log.h"
#include "platform/random.h"

namespace hd {

Ads::Ads(AdvertClient& adverts, BannerClient* banner, Log& log, Random& random, Outlets outlets)
    : adverts_(adverts), banner_(banner), log_(log), random_(random), outlets_(std::move(outlets)) {}

void Ads::Start(const ServiceConfig& services) {
    adverts_.Start(services.rewardedAdvert, 0);
    // The listener captures this, so the object must stay in place while the client can still call
    // it.
    adverts_.SetDisplayListener([this](std::string_view state, std::string_view) { OnDisplayState(state); });
    adverts_.Request(AdvertKind::Rewarded);
    adverts_.Request(AdvertKind::Interstitial);
    if (!banner_) return;
    banner_->Initialize(services.bannerAdvert);
    banner_->Create(services.bannerAdvert);
    banner_->SetLoadFailedListener([this](const std::string& why) {
        log_.Write("Banner Load Fail: " + why);
        banner_->Show();
    });
    banner_->Load();
    banner_->Show();
}

void Ads::ShowReward(AppContext::AdvertReward reward) {
    if (AD_Loaded()) {
        // Stored before showing because GetReward reads it when the advert closes.
        rewardType_ = reward;
        adverts_.Show(AdvertKind::Rewarded, reward == AppContext::AdvertReward::FreeGems ? "free_gems" : "free_gold");
        return;
    }
    if (outlets_.noAdvert) outlets_.noAdvert();
    adverts_.Request(AdvertKind::Rewarded);
}

void Ads::ShowInter() {
    if (showInterval_ >= 1) {
        --showInterval_;
        return;
    }
    // A new countdown is drawn even when no interstitial is ready and this exit only requests one.
    showInterval_ = random_.Range(0, 3);
    if (adverts_.IsReady(AdvertKind::Interstitial))
        adverts_.Show(AdvertKind::Interstitial, "exit");
    else
        adverts_.Request(AdvertKind::Interstitial);
}

void Ads::OnDisplayState(std::string_view state) {
    if (state == kAdvertWatchedToEnd) {
        log_.Write("Show Complete");
        reserved_ = true;
    } else if (state == kAdvertClosed) {
        log_.Write("Close AD");
        ++showInterval_;
        GetReward();
    }
}

void Ads::GetReward() {
    if (!reserved_) return;
    log_.Write("GetReward");
    // Cleared before granting, so a second closed state cannot pay the same reward again.
    reserved_ = false;
    if (outlets_.grant) outlets_.grant(rewardType_);
}

}  // namespace hd
