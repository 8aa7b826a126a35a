// The advert clients the game talks to: a mediation client for rewarded and interstitial
// adverts (start, request, is-ready, show, display states reported to a listener) and a
// banner client (create, load, show, with a load-failure listener). The game draws its
// own house adverts behind these interfaces (app/house_adverts.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace hd {

enum class AdvertKind { Rewarded, Interstitial };

// Display states of a rewarded advert, as the listener receives them.
inline constexpr std::string_view kAdvertWatchedToEnd = "incentivized_result_complete";
inline constexpr std::string_view kAdvertNotWatchedToEnd = "incentivized_result_incomplete";
inline constexpr std::string_view kAdvertClosed = "hide";

class AdvertClient {
public:
    // (state, tag): a display state of a rewarded advert (above), and the tag it was
    // shown with. Interstitial adverts report none.
    using DisplayListener = std::function<void(std::string_view state, std::string_view tag)>;

    virtual ~AdvertClient() = default;
    virtual void Start(const std::string& publisher, int option) = 0;
    virtual void SetDisplayListener(DisplayListener listener) = 0;
    virtual void Request(AdvertKind kind) = 0;
    virtual bool IsReady(AdvertKind kind) const = 0;
    // Shows a ready advert of `kind`; one that is not ready is not shown.
    virtual void Show(AdvertKind kind, const std::string& tag) = 0;
};

class BannerClient {
public:
    virtual ~BannerClient() = default;
    virtual void Initialize(const std::string& applicationId) = 0;
    // A banner of the standard size, anchored at the bottom of the screen.
    virtual void Create(const std::string& unitId) = 0;
    virtual void SetLoadFailedListener(std::function<void(const std::string& why)> listener) = 0;
    virtual void Load() = 0;
    virtual void Show() = 0;
};

// Height the bottom banner takes from the screen; the scene is drawn above it.
inline constexpr float kBannerHeight = 80.f;

}  // namespace hd
