/*
 * Turns numbers into display text and fills "{index:suffix}" placeholders in format strings.
 * AppendComposite() scans the format and hands each valid placeholder to FormatOne(), which picks
 * a formatter by suffix. Floating-point values first become their shortest exact decimal text, and
 * rounding then works on those characters instead of on the binary value. Thus 2.675 gives "2.68"
 * at two decimals, although the stored double lies slightly below 2.675. Nothing here keeps state
 * between calls.
 */
#include "platform/text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hd {

namespace {

std::string Group(std::string digits) {
    // digits: optional '-', then decimal digits.
    bool neg = !digits.empty() && digits[0] == '-';
    // The sign is set aside so that it does not count as a digit; "-123" would otherwise become
    // "-,123".
    std::string body = neg ? digits.substr(1) : digits;
    std::string out;
    int n = static_cast<int>(body.size());
    for (int i = 0; i < n; ++i) {
        out.push_back(body[static_cast<std::size_t>(i)]);
        int left = n - 1 - i;
        // A comma follows when the digits still to come form whole groups of three: "1234567" gets
        // one with 6 left and one with 3 left, giving "1,234,567".
        if (left > 0 && left % 3 == 0) out.push_back(',');
    }
    return neg ? "-" + out : out;
}

// Rounds the decimal text "[-]int[.frac]" to `decimals` places, half away from zero,
// and drops trailing zeros (and the point when nothing is left after it).
std::string RoundDecimalText(std::string text, int decimals) {
    // Works on the magnitude and puts the sign back at the end, which makes halves round away from
    // zero on both sides. `decimals` must not be negative.
    bool neg = !text.empty() && text[0] == '-';
    if (neg) text.erase(0, 1);
    auto e = text.find_first_of("eE");
    if (e != std::string::npos) {
        // Expand scientific notation: shift the point by the exponent.
        int exp = std::atoi(text.c_str() + e + 1);
        std::string mant = text.substr(0, e);
        auto dot = mant.find('.');
        std::string digits = dot == std::string::npos ? mant : mant.substr(0, dot) + mant.substr(dot + 1);
        // `point` is the number of digits before the decimal point: "1.5e+20" gives digits "15"
        // and point 1 + 20 = 21.
        int point = static_cast<int>(dot == std::string::npos ? mant.size() : dot) + exp;
        // "2.5e-07" gives point -6, so six zeros go in front of "25" and the text becomes
        // "0.00000025".
        if (point <= 0) {
            digits = std::string(static_cast<std::size_t>(-point), '0') + digits;
            point = 0;
        }
        if (point >= static_cast<int>(digits.size())) digits += std::string(point - digits.size(), '0');
        text = (point == 0 ? "0" : digits.substr(0, static_cast<std::size_t>(point))) + "." +
               digits.substr(static_cast<std::size_t>(point));
    }
    auto dot = text.find('.');
    std::string ip = dot == std::string::npos ? text : text.substr(0, dot);
    std::string fp = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (ip.empty()) ip.push_back('0');
    // The first dropped digit alone decides a half-up rounding; the size test keeps the index in
    // range.
    bool up = static_cast<int>(fp.size()) > decimals && fp[static_cast<std::size_t>(decimals)] >= '5';
    fp = fp.substr(0, std::min<std::size_t>(fp.size(), static_cast<std::size_t>(decimals)));
    std::string all = ip + fp;
    // The carry runs over integer and fraction digits together. "9.96" at one decimal becomes
    // "99", then "00", then "100".
    if (up) {
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0) {
            if (all[static_cast<std::size_t>(i)] == '9') {
                all[static_cast<std::size_t>(i)] = '0';
                --i;
            } else {
                ++all[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0) all.insert(all.begin(), '1');
    }
    // fp still has its old length, so a digit added by the carry falls to the integer part: "100"
    // splits into "10" and "0", giving "10".
    std::size_t ilen = all.size() - fp.size();
    ip = all.substr(0, ilen);
    fp = all.substr(ilen);
    while (!fp.empty() && fp.back() == '0') fp.pop_back();
    std::string out = fp.empty() ? ip : ip + "." + fp;
    // Keeps a small negative value from showing as "-0": -0.04 at one decimal gives "0".
    bool zero = out.find_first_not_of("0.") == std::string::npos;
    return (neg && !zero) ? "-" + out : out;
}

std::string Shortest(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A separate float version keeps 0.1f as "0.1"; widened to double first, it would print digits of
// the float's rounding error.
std::string Shortest(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The width of a "D" suffix: its leading decimal digits, at most kMaxFormatWidth; 0 when
// there are none.
int PaddingWidth(std::string_view digits) {
    int width = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        // Capping at each step keeps a long run of digits from overflowing the int.
        width = std::min(kMaxFormatWidth, width * 10 + (c - '0'));
    }
    return width;
}

// Formats one argument with a format suffix such as "N0", "D2", "0.#" (or none).
void FormatOne(std::string& out, const FormatArg& arg, std::string_view suffix) {
    // Strings ignore the suffix.
    if (const auto* s = std::get_if<std::string>(&arg.v)) {
        out += *s;
        return;
    }
    bool isInt = std::holds_alternative<std::int64_t>(arg.v);
    std::int64_t iv = isInt ? std::get<std::int64_t>(arg.v) : 0;
    // Integers have their own branch below and are not sent through double, which cannot hold all
    // 64-bit values exactly.
    auto real = [&]() -> double {
        if (const auto* f = std::get_if<float>(&arg.v)) return static_cast<double>(*f);
        if (const auto* d = std::get_if<double>(&arg.v)) return *d;
        return static_cast<double>(iv);
    };
    auto text = [&](int decimals) {
        if (const auto* f = std::get_if<float>(&arg.v)) return FormatDecimals(*f, decimals);
        if (const auto* d = std::get_if<double>(&arg.v)) return FormatDecimals(*d, decimals);
        return std::to_string(iv);
    };
    if (suffix.empty()) {
        if (isInt)
            out += std::to_string(iv);
        else if (const auto* f = std::get_if<float>(&arg.v))
            out += Shortest(*f);
        else
            out += Shortest(std::get<double>(arg.v));
        return;
    }
    char kind = suffix[0];
    // Accepts "N" and "N0"; another count such as "N2" matches no rule here and ends as the plain
    // value.
    if ((kind == 'N' || kind == 'n') && (suffix.size() == 1 || suffix.substr(1) == "0")) {
        out += isInt ? FormatN0(iv) : FormatN0(real());
        return;
    }
    if ((kind == 'D' || kind == 'd') && isInt) {
        out += FormatPadded(iv, PaddingWidth(suffix.substr(1)));
        return;
    }
    // The number of '#' signs is the largest number of decimals: "0.##" has length 4, so 4 - 2 =
    // 2. Integers come out unchanged.
    if (suffix.size() >= 3 && suffix.substr(0, 2) == "0." && suffix.find_first_not_of('#', 2) == std::string_view::npos) {
        out += text(static_cast<int>(suffix.size() - 2));
        return;
    }
    if (suffix == "0") {
        out += text(0);
        return;
    }
    // Unknown suffix: plain value.
    FormatOne(out, arg, {});
}

}  // namespace

std::string FormatN0(std::int64_t value) { return Group(std::to_string(value)); }

std::string FormatN0(double value) { return Group(RoundDecimalText(Shortest(value), 0)); }

std::string FormatDecimals(double value, int decimals) { return RoundDecimalText(Shortest(value), decimals); }

std::string FormatDecimals(float value, int decimals) { return RoundDecimalText(Shortest(value), decimals); }

std::string FormatPadded(std::int64_t value, int width) {
    // The magnitude in unsigned arithmetic: -INT64_MIN does not fit an int64.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    width = std::min(width, kMaxFormatWidth);
    // The sign does not count towards the width, so -5 at width 3 gives "-005". A longer number is
    // not cut.
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// Appends to `out` without clearing it. Inserted arguments are not scanned again, so braces inside
// a string argument appear as they are.
void AppendComposite(std::string& out, std::string_view f, std::span<const FormatArg> args) {
    for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        // Doubled braces are handled before placeholders, so "{{0}}" prints "{0}".
        if (c == '{' && i + 1 < f.size() && f[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < f.size() && f[i + 1] == '}') {
            out.push_back('}');
            ++i;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        auto close = f.find('}', i);
        if (close == std::string_view::npos) {
            // With no closing brace the rest of the format is copied as plain text.
            out.append(f.substr(i));
            return;
        }
        std::string_view item = f.substr(i + 1, close - i - 1);
        auto colon = item.find(':');
        // Without a colon the length is npos, which takes the whole item as the index.
        std::string_view idx = item.substr(0, colon);
        std::string_view suffix = colon == std::string_view::npos ? std::string_view{} : item.substr(colon + 1);
        std::size_t k = 0;
        auto r = std::from_chars(idx.data(), idx.data() + idx.size(), k);
        // The index must be all digits and within args; otherwise the placeholder is copied with
        // its braces, so "{5}" with two arguments stays "{5}".
        if (idx.empty() || r.ec != std::errc{} || r.ptr != idx.data() + idx.size() || k >= args.size()) {
            out.append(f.substr(i, close - i + 1));
        } else {
            FormatOne(out, args[k], suffix);
        }
        // The loop's own increment then steps past the closing brace.
        i = close;
    }
}

}  // namespace hd
