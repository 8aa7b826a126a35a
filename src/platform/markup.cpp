/*
 * One left-to-right scan cuts text into coloured runs, keeping the open colours on a small stack
 * and ending a run whenever a tag changes it. A bracket that completes no tag falls through as an
 * ordinary character, so malformed markup is shown, not rejected. Stripping joins the runs of that
 * same scan, and escaping writes the one form it reads back as a plain bracket.
 */
#include "platform/markup.h"

namespace hd {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses "[RRGGBB]" at text[i]; returns the colour value or -1.
long ColourTag(std::string_view text, std::size_t i) {
    // The size test comes first, so the fixed offsets stay inside the text: "[FF8000]" takes 8
    // characters, with its brackets at i and i + 7.
    if (i + 8 > text.size() || text[i] != '[' || text[i + 7] != ']') return -1;
    long v = 0;
    for (std::size_t k = 1; k <= 6; ++k) {
        int d = HexDigit(text[i + k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

bool CloseTag(std::string_view text, std::size_t i) {
    return i + 3 <= text.size() && text.compare(i, 3, "[-]") == 0;
}

}  // namespace

void ParseMarkup(std::string_view text, Color base, std::vector<TextRun>& out) {
    out.clear();
    // Colour stack; the bottom entry is the base colour.
    Color stack[16];
    int top = 0;
    stack[0] = base;
    std::string current;
    auto flush = [&] {
        if (!current.empty()) out.push_back({current, stack[top]});
        current.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '[') {
            long rgb = ColourTag(text, i);
            if (rgb >= 0) {
                // Text gathered so far belongs to the old colour, so it goes out before the stack
                // changes.
                flush();
                Color c = Color::FromRgb24(static_cast<std::uint32_t>(rgb), base.a);
                // Fifteen colours fit above the base; a deeper one overwrites the top entry
                // instead of running past the array.
                if (top + 1 < 16) ++top;
                stack[top] = c;
                i += 8;
                continue;
            }
            if (CloseTag(text, i)) {
                flush();
                // A surplus "[-]" is still swallowed, and the base colour stays.
                if (top > 0) --top;
                i += 3;
                continue;
            }
            if (text.compare(i, 3, "[[]") == 0) {  // an escaped "["
                current.push_back('[');
                i += 3;
                continue;
            }
        }
        current.push_back(text[i]);
        ++i;
    }
    flush();
}

std::vector<TextRun> ParseMarkup(std::string_view text, Color base) {
    std::vector<TextRun> out;
    ParseMarkup(text, base, out);
    return out;
}

std::string EscapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendEscapedMarkup(out, text);
    return out;
}

void AppendEscapedMarkup(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '[')
            out += "[[]";
        else
            out.push_back(c);
    }
}

std::string StripMarkup(std::string_view text) {
    std::string s;
    for (const auto& r : ParseMarkup(text, Color{})) s += r.text;
    return s;
}

}  // namespace hd
