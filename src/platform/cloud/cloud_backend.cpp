/*
 * Holds what the storage backends share and picks the backend a location asks for by its scheme.
 * Stored values pass through a pair of checks, one from text to JSON and one back, which apply the
 * same size and nesting limits and report a breach as BackendError. Around them stand the path
 * check, the tree assembly, the numeric key order and the retry wait. Apart from the random state
 * each RetryBackoff carries between waits, the functions keep no state and work only on their
 * arguments.
 */
#include "platform/cloud/cloud_backend.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <random>
#include <thread>

#include "platform/cloud/postgres_backend.h"
#include "platform/cloud/sqlite_backend.h"

namespace hd::cloud {

namespace {

// A text shorter than the prefix is simply unequal: substr clamps the length instead of throwing.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A whole number without sign or leading zeros ("0", "17"), as stage keys are written.
std::optional<std::uint64_t> WholeNumber(std::string_view key) {
    // Eighteen digits always fit in 64 bits, so the parse below cannot overflow; a longer run of
    // digits counts as an ordinary name.
    if (key.empty() || key.size() > 18 || (key.size() > 1 && key.front() == '0')) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
    return value;
}

// The deepest nesting of `text`, counted over brackets outside strings; stops counting
// once past `limit`.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string and expose its brackets to the count.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

int NestingDepth(const nlohmann::json& value, int limit, int depth = 0) {
    if (!value.is_structured()) return depth;
    // Stops before descending past the limit, which bounds the recursion however deep the value
    // is. A scalar adds no level: [[1]] gives 2, and so does [[]].
    if (depth + 1 > limit) return depth + 1;
    int deepest = depth + 1;
    for (const auto& child : value) deepest = std::max(deepest, NestingDepth(child, limit, depth + 1));
    return deepest;
}

}  // namespace

nlohmann::json ParseStoredValue(std::string_view text, const std::string& path) {
    if (text.size() > kMaxValueBytes)
        throw BackendError("the cloud node " + path + " holds a value larger than " + std::to_string(kMaxValueBytes) +
                           " bytes");
    // Measured on the raw text, before the parser builds anything from it. Exactly 64 levels pass;
    // the scan gives up at the 65th.
    if (NestingDepth(text, kMaxValueDepth) > kMaxValueDepth)
        throw BackendError("the cloud node " + path + " holds a value nested deeper than " +
                           std::to_string(kMaxValueDepth) + " levels");
    // With exceptions off, malformed text yields a discarded value, which is turned into a
    // BackendError naming the path.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) throw BackendError("the cloud node " + path + " holds a value that is not JSON");
    return value;
}

std::string StoredText(const nlohmann::json& value, const std::string& path) {
    // Must come before dump, which recurses through the value and would otherwise go as deep as
    // the value does.
    if (NestingDepth(value, kMaxValueDepth) > kMaxValueDepth)
        throw BackendError("the value for the cloud node " + path + " is nested deeper than " +
                           std::to_string(kMaxValueDepth) + " levels");
    std::string text;
    try {
        text = value.dump();
    } catch (const nlohmann::json::exception& e) {
        // dump throws on a string that is not UTF-8; callers see it as the store's own error type.
        throw BackendError("the value for the cloud node " + path + " cannot be stored: " + e.what());
    }
    if (text.size() > kMaxValueBytes)
        throw BackendError("the value for the cloud node " + path + " is larger than " +
                           std::to_string(kMaxValueBytes) + " bytes");
    return text;
}

// Two 32-bit draws fill the 64-bit state, so separate clients start from different points.
RetryBackoff::RetryBackoff() : state_((static_cast<std::uint64_t>(std::random_device{}()) << 32) | std::random_device{}()) {}

void RetryBackoff::Wait(int attempt) {
    // splitmix64: enough to spread clients apart.
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The cap doubles with each attempt until it reaches 100 ms: attempt 1 gives 4 ms, attempt 5
    // gives 64 ms, and attempt 6 would give 128 ms and is cut to 100. The clamp keeps the shift
    // count valid for negative or very large attempts.
    const std::int64_t capMicros = std::min<std::int64_t>(100'000, 2'000ll << std::clamp(attempt, 0, 16));
    // Blocks the calling thread. The + 1 makes the cap itself a possible wait.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(z % static_cast<std::uint64_t>(capMicros + 1))));
}

std::unique_ptr<Backend> OpenBackend(const std::string& location) {
    if (StartsWith(location, "sqlite:")) {
        const std::string file = location.substr(std::string_view("sqlite:").size());
        if (file.empty()) throw BackendError("the cloud location sqlite: needs a file path (sqlite:PATH)");
        return OpenSqliteBackend(file);
    }
    // ---- further backends, by the scheme of their location ------------------------------
    if (StartsWith(location, "postgresql://") || StartsWith(location, "postgres://")) return OpenPostgresBackend(location);
    throw BackendError("unknown cloud location " + RedactedLocation(location) +
                       ": expected sqlite:PATH or postgresql://HOST/DATABASE");
}

std::string RedactedLocation(std::string_view location) {
    if (StartsWith(location, "sqlite:")) return std::string(location);
    const std::size_t schemeEnd = location.find("://");
    // Without a scheme there is no telling which part is secret, so none of the text is echoed.
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) return "(a cloud location of unknown form)";
    std::string out(location.substr(0, schemeEnd + 3));
    std::string_view rest = location.substr(schemeEnd + 3);
    // The query string may carry a password ("?password=…"): none of it is shown.
    const std::size_t query = rest.find_first_of("?#");
    const bool hadQuery = query != std::string_view::npos;
    if (hadQuery) rest = rest.substr(0, query);
    // User name and password end at the last "@": a password may hold "/" or "@" itself.
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        out += "***@";
        rest = rest.substr(at + 1);
    }
    out += rest;
    if (hadQuery) out += "?***";
    return out;
}

void CheckPath(std::string_view path) {
    // Comes first because front() and back() below need a non-empty path.
    if (path.empty()) throw BackendError("a cloud path must not be empty");
    if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string_view::npos)
        throw BackendError("the cloud path \"" + std::string(path) + "\" has an empty segment");
    // The cast matters where char is signed: bytes of non-ASCII UTF-8 would be negative and be
    // taken for control characters.
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw BackendError("a cloud path must not hold control characters");
    if (path.size() > kMaxPathLength)
        throw BackendError("a cloud path must be at most " + std::to_string(kMaxPathLength) + " bytes long");
    // Slashes plus one equals the segment count only because empty segments were refused above:
    // "a/b/c" has two slashes and three segments.
    if (std::count(path.begin(), path.end(), '/') + 1 > kMaxPathSegments)
        throw BackendError("a cloud path must have at most " + std::to_string(kMaxPathSegments) + " segments");
}

std::vector<std::string> NumericKeyOrder(const nlohmann::json& object) {
    std::vector<std::string> keys;
    if (!object.is_object()) return keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    // Keys "10", "2", "x" come out as "2", "10", "x". Two names compare equal here, so the stable
    // sort leaves them in the order the object listed them.
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        const auto na = WholeNumber(a), nb = WholeNumber(b);
        if (na && nb) return *na < *nb;
        return na.has_value() && !nb.has_value();  // numbers first; the rest keep byte order
    });
    return keys;
}

// Place a node before the nodes below it: the final assignment replaces everything already at its
// position, including children placed earlier.
void PlaceInTree(nlohmann::json& tree, std::string_view relativePath, nlohmann::json value) {
    nlohmann::json* at = &tree;
    while (!relativePath.empty()) {
        const std::size_t slash = relativePath.find('/');
        const std::string segment(relativePath.substr(0, slash));
        relativePath = slash == std::string_view::npos ? std::string_view() : relativePath.substr(slash + 1);
        // A scalar, array or null in the way gives up its place to an object. Placing 5 at "b/c"
        // in {"b": 1} gives {"b": {"c": 5}}.
        if (!at->is_object()) *at = nlohmann::json::object();
        at = &(*at)[segment];
    }
    *at = std::move(value);
}

}  // namespace hd::cloud
