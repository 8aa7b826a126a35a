/*
 * Turns "key = value" text, from the file or the command line, into a ServiceConfig, where a
 * refused entry becomes a problem line and the rest still apply. Both sources end in
 * ServiceConfig::Set, which holds the checks, so a value is judged alike wherever it came from.
 * ReadServiceConfig loads the file and hands its text to ParseServiceConfig. ApplyServiceOverrides
 * then changes that same result, so it has to run after the read for the command line to win.
 */
#include "services/service_config.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace hd {

namespace {

// Counted in bytes, not characters; a value of exactly 2000 still passes.
constexpr std::size_t kMaxValueLength = 2000;
constexpr std::size_t kMaxFileBytes = 64 * 1024;

// The result is a view into the caller's text, so it lives no longer than that text. '\r' is
// dropped at the end only, which lets files with CRLF line ends parse; a string of blanks comes
// back empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// One line of printable characters: no control characters (bytes of UTF-8 above 0x7F
// pass), no blanks where `blanks` is false.
bool Printable(std::string_view v, bool blanks) {
    // The bytes are taken as unsigned: as a signed char, a UTF-8 byte above 0x7F would be negative
    // and fail the test against 0x20.
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7F || (!blanks && c == ' ')) return false;
    return true;
}

bool MailAddress(std::string_view v) {
    // local@domain with the characters of a plain address only: nothing that would end
    // the address inside a mailto link ('?', '&', '#', '%', blanks).
    const auto at = v.find('@');
    // Exactly one '@', neither first nor last: "@b", "a@" and "a@b@c" are all refused.
    if (at == std::string_view::npos || at == 0 || at + 1 >= v.size() || v.find('@', at + 1) != std::string_view::npos)
        return false;
    // '_' and '+' count only before the '@': "a_b@c" passes, "a@b_c" does not.
    auto allowed = [](unsigned char c, bool domain) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-')
            return true;
        return !domain && (c == '_' || c == '+');
    };
    for (std::size_t i = 0; i < v.size(); ++i)
        if (i != at && !allowed(static_cast<unsigned char>(v[i]), i > at)) return false;
    return true;
}

bool WebPage(std::string_view v) {
    const bool scheme = v.starts_with("https://") || v.starts_with("http://");
    // 8 and 7 are the lengths of the two prefixes, so a bare scheme with nothing after it is
    // refused. The prefix match is case-sensitive.
    return scheme && v.size() > (v.starts_with("https://") ? 8u : 7u) && Printable(v, false);
}

}  // namespace

// Set compares with its own literals and never consults this list, so a new key has to be added in
// both places.
const std::vector<std::string_view>& ServiceConfigKeys() {
    static const std::vector<std::string_view> keys{"support_mail",        "store_page",    "social_page",
                                                    "rewarded_advert",     "interstitial_advert",
                                                    "banner_advert",       "leaderboard",   "cloud"};
    return keys;
}

// The branches only pick a field; the single assignment at the end runs once every check has
// passed, which keeps a refused value from changing anything. `why` may be null and is left
// untouched on success.
bool ServiceConfig::Set(std::string_view key, std::string_view value, std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (value.size() > kMaxValueLength) return fail("the value of " + std::string(key) + " is too long");
    if (!Printable(value, true)) return fail("the value of " + std::string(key) + " holds control characters");
    std::string* field = nullptr;
    if (key == "support_mail") {
        if (!MailAddress(value)) return fail("support_mail is not a plain mail address: " + std::string(value));
        field = &supportMail;
    } else if (key == "store_page" || key == "social_page") {
        if (!WebPage(value)) return fail(std::string(key) + " is not an http or https address: " + std::string(value));
        field = key == "store_page" ? &storePage : &socialPage;
    } else if (key == "rewarded_advert" || key == "interstitial_advert" || key == "banner_advert" ||
               key == "leaderboard") {
        // Printable accepts an empty string, hence the separate test for one.
        if (value.empty() || !Printable(value, false))
            return fail(std::string(key) + " must be one word: " + std::string(value));
        field = key == "rewarded_advert"       ? &rewardedAdvert
                : key == "interstitial_advert" ? &interstitialAdvert
                : key == "banner_advert"       ? &bannerAdvert
                                               : &leaderboard;
    } else if (key == "cloud") {
        // Only the general length and character checks apply here, so blanks and an empty value
        // are accepted.
        field = &cloud;
    } else {
        return fail("unknown key \"" + std::string(key) + "\"");
    }
    *field = std::string(value);
    return true;
}

std::filesystem::path DefaultServiceConfigPath() {
    // An empty or relative XDG_CONFIG_HOME counts as unset and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "handduel" / "services.conf";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "handduel" / "services.conf";
    return std::filesystem::current_path() / ".handduel" / "services.conf";
}

ServiceConfigRead ParseServiceConfig(std::string_view text, const std::string& source) {
    ServiceConfigRead read;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // Without a further '\n', `end` is npos and substr takes all that remains, so a last line
        // needs no line end.
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number in a problem line
        // matches the file.
        ++lineNumber;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = source + ":" + std::to_string(lineNumber) + ": ";
        // The first '=' splits the line: "cloud = a=b" gives the key "cloud" and the value "a=b".
        // When a key is repeated, the last accepted value stands.
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            read.problems.push_back(where + "not a \"key = value\" line; left out");
            continue;
        }
        std::string why;
        if (!read.config.Set(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), &why))
            read.problems.push_back(where + why + "; left out");
    }
    return read;
}

ServiceConfigRead ReadServiceConfig(const std::filesystem::path& file) {
    std::error_code ec;
    // A missing file leaves `ec` clear; a set `ec` means the check itself failed, which is
    // reported below as unreadable.
    if (!std::filesystem::exists(file, ec) && !ec) return {};
    auto unreadable = [&](const std::string& why) {
        ServiceConfigRead read;
        read.problems.push_back(file.string() + ": " + why + "; the defaults apply");
        return read;
    };
    if (ec || std::filesystem::is_directory(file, ec)) return unreadable("cannot be read");
    std::ifstream in(file, std::ios::binary);
    if (!in) return unreadable("cannot be read");
    // One byte more than the limit is requested, so an oversized file shows itself without being
    // read whole: 65536 bytes pass, 65537 do not.
    std::string contents(kMaxFileBytes + 1, '\0');
    in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Reaching the end early also sets the stream's fail bit, as it does for any file within the
    // limit, so only bad() marks a real read error.
    if (in.bad()) return unreadable("cannot be read");
    contents.resize(static_cast<std::size_t>(in.gcount()));
    if (contents.size() > kMaxFileBytes)
        return unreadable("larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB");
    return ParseServiceConfig(contents, file.string());
}

// Overrides apply in order, so a later one for the same key replaces an earlier one; the first '='
// splits here too.
void ApplyServiceOverrides(ServiceConfigRead& read, const std::vector<std::string>& overrides) {
    for (const std::string& o : overrides) {
        const auto eq = o.find('=');
        std::string why;
        if (eq == std::string::npos) {
            read.problems.push_back("--service " + o + ": not KEY=VALUE; left out");
        } else if (!read.config.Set(Trim(std::string_view(o).substr(0, eq)), Trim(std::string_view(o).substr(eq + 1)),
                                    &why)) {
            read.problems.push_back("--service " + o + ": " + why + "; left out");
        }
    }
}

}  // namespace hd
