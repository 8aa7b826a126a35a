// Settings of the services outside the game (support mail, store and social pages,
// advert and leaderboard identifiers, the cloud location), read from one configuration
// file of "key = value" lines, overridable per key from the command line. Nothing in it
// is secret, and nothing secret is built in: the defaults are placeholders.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

struct ServiceConfig {
    std::string supportMail = "support@handduel.example";      // contact mail address
    std::string storePage = "https://handduel.example/store";   // the game's store page (rating)
    std::string socialPage = "https://handduel.example/social";  // the game's social-network page
    std::string rewardedAdvert = "house-rewarded";              // advert identifiers
    std::string interstitialAdvert = "house-interstitial";
    std::string bannerAdvert = "house-banner";
    std::string leaderboard = "best-payout";                    // leaderboard identifier
    std::string cloud;  // cloud location; empty: the cloud client's own default

    // Sets `key` (as written in the file) to `value` after checking it: an address must
    // be a plain mail address, a page an http or https address, every value one line of
    // printable characters. False, with the reason in `why`, for an unknown key or a bad
    // value; nothing changes then.
    bool Set(std::string_view key, std::string_view value, std::string* why);

    friend bool operator==(const ServiceConfig&, const ServiceConfig&) = default;
};

// The keys of the file, in the order the README lists them.
const std::vector<std::string_view>& ServiceConfigKeys();

// $XDG_CONFIG_HOME/handduel/services.conf, else ~/.config/handduel/services.conf.
std::filesystem::path DefaultServiceConfigPath();

struct ServiceConfigRead {
    ServiceConfig config;
    std::vector<std::string> problems;  // one line each, naming the file and line
};

// Reads "key = value" lines ('#' starts a comment line, blank lines are skipped) over
// the defaults. A line that is not of that form, names an unknown key or holds a bad
// value is left out with a problem line; the other lines still apply.
ServiceConfigRead ParseServiceConfig(std::string_view text, const std::string& source);
// Reads `file`; a missing file gives the defaults and no problem, an unreadable one the
// defaults and a problem line.
ServiceConfigRead ReadServiceConfig(const std::filesystem::path& file);

// Applies "key=value" overrides (the command line's) over `read`; a bad one is a
// problem line and changes nothing.
void ApplyServiceOverrides(ServiceConfigRead& read, const std::vector<std::string>& overrides);

}  // namespace hd
