// House adverts: the advert clients of the game itself. A rewarded advert is a panel
// drawn over every screen with a countdown; only once the countdown has run out does it
// report "incentivized_result_complete", and closing it earlier reports
// "incentivized_result_incomplete". Every close of a rewarded advert reports "hide".
// The interstitial is the same panel, closable at once. The banner is a strip at the
// bottom of the screen. The adverts live under the engine's persistent objects, so a
// scene change does not end them; there is always an advert to show once started.
#pragma once

#include <string>

#include "platform/adverts.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "platform/sequence.h"

namespace hd {

class Label;

class HouseAdverts final : public Behaviour, public AdvertClient, public BannerClient {
public:
    // How long a rewarded advert runs before it pays.
    static constexpr int kRewardedSeconds = 5;

    void OnDestroy() override;

    // AdvertClient
    void Start(const std::string& publisher, int option) override;
    void SetDisplayListener(DisplayListener listener) override { listener_ = std::move(listener); }
    void Request(AdvertKind kind) override;
    bool IsReady(AdvertKind kind) const override;
    void Show(AdvertKind kind, const std::string& tag) override;

    // BannerClient
    void Initialize(const std::string& applicationId) override { bannerApplication_ = applicationId; }
    void Create(const std::string& unitId) override { bannerUnit_ = unitId; }
    void SetLoadFailedListener(std::function<void(const std::string&)> listener) override {
        bannerFailed_ = std::move(listener);
    }
    void Load() override;
    void Show() override;

    // Closes the advert showing (its close button); nothing when none is.
    void Close();
    bool showing() const { return showing_; }
    // The advert showing has run to its end (a rewarded one pays when closed).
    bool complete() const { return complete_; }
    int secondsLeft() const { return secondsLeft_; }

private:
    Sequence Countdown();
    void ShowCountdown();

    DisplayListener listener_;
    bool started_ = false;
    bool rewardedReady_ = false;
    bool interstitialReady_ = false;
    bool showing_ = false;
    bool complete_ = false;
    AdvertKind kind_ = AdvertKind::Rewarded;
    std::string tag_;
    int secondsLeft_ = 0;
    WeakRef<Node> panel_;
    WeakRef<Label> countdown_;
    WeakRef<Node> closeButton_;
    SequenceHandle countdownSequence_;
    std::string bannerApplication_;
    std::string bannerUnit_;
    bool bannerLoaded_ = false;
    std::function<void(const std::string&)> bannerFailed_;
    WeakRef<Node> banner_;
};

// The house advert clients under the engine's persistent objects.
HouseAdverts& CreateHouseAdverts(Engine& engine);

}  // namespace hd
