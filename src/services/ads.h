// Drives the advert clients: the bottom banner, the interstitial offered when a match
// is left (paced: the first exit after start-up shows none, later ones one after 0 to 2
// skipped exits, one more skipped for each rewarded advert closed), and rewarded adverts
// that pay free gold or free gems once watched to their end. Closing a rewarded advert
// before its end pays nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/adverts.h"
#include "services/app_context.h"

namespace hd {

class Log;
class Random;

class Ads {
public:
    struct Outlets {
        // Pays a reward (GrantAdvertReward); run when a watched advert is closed.
        std::function<void(AppContext::AdvertReward)> grant;
        // Tells the player that no advert is available.
        std::function<void()> noAdvert;
    };

    // The clients, log and random source must outlive this object.
    Ads(AdvertClient& adverts, BannerClient* banner, Log& log, Random& random, Outlets outlets);

    // Starts the clients: the rewarded and interstitial requests, the banner.
    void Start(const ServiceConfig& services);
    // Shows a rewarded advert for `reward` when one is ready; otherwise tells the player
    // and requests one.
    void ShowReward(AppContext::AdvertReward reward);
    // Offered at a match's exit; shows an interstitial when the pacing allows.
    void ShowInter();
    bool AD_Loaded() const { return adverts_.IsReady(AdvertKind::Rewarded); }

    int showInterval() const { return showInterval_; }
    bool rewardDue() const { return reserved_; }

private:
    void OnDisplayState(std::string_view state);
    void GetReward();

    AdvertClient& adverts_;
    BannerClient* banner_;
    Log& log_;
    Random& random_;
    Outlets outlets_;
    int showInterval_ = 1;  // interstitial countdown; 1: the first exit shows none
    bool reserved_ = false;  // a rewarded advert ran to its end; its reward is due
    AppContext::AdvertReward rewardType_ = AppContext::AdvertReward::FreeGold;
};

}  // namespace hd
