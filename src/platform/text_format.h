// Composite formatting in the style the text documents use: "{0}", "{1:N0}",
// "{0:D2}", "{0:0.#}", "{{" and "}}" for literal braces.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace hd {

// One argument: an integer, a single- or double-precision real, or a text.
struct FormatArg {
    std::variant<std::int64_t, float, double, std::string> v;
    FormatArg(int x) : v(static_cast<std::int64_t>(x)) {}  // NOLINT: implicit by design
    FormatArg(long x) : v(static_cast<std::int64_t>(x)) {}
    FormatArg(long long x) : v(static_cast<std::int64_t>(x)) {}
    FormatArg(unsigned x) : v(static_cast<std::int64_t>(x)) {}
    FormatArg(float x) : v(x) {}
    FormatArg(double x) : v(x) {}
    FormatArg(std::string x) : v(std::move(x)) {}
    FormatArg(const char* x) : v(std::string(x)) {}
    FormatArg(std::string_view x) : v(std::string(x)) {}
};

// Appends `format` with its placeholders replaced to `out`. A placeholder whose index
// has no argument, or a malformed one, is copied as it stands.
void AppendComposite(std::string& out, std::string_view format, std::span<const FormatArg> args);

// "N0": rounded to a whole number (half away from zero) with "," digit grouping.
std::string FormatN0(double value);
std::string FormatN0(std::int64_t value);
// "0.#", "0.##", "0.###": at most `decimals` decimals, trailing zeros dropped.
std::string FormatDecimals(double value, int decimals);
// Same on a single-precision value, rounded from its shortest decimal form.
std::string FormatDecimals(float value, int decimals);
// The widest padding a format may ask for ("D1000000" pads to this many digits).
inline constexpr int kMaxFormatWidth = 64;

// "D2" and wider: zero-padded integer, at most kMaxFormatWidth digits of padding.
std::string FormatPadded(std::int64_t value, int width);

}  // namespace hd
