#include "frontend/text_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace hd::frontend {

namespace {

// One piece of a line: a stretch of text in one colour and one font.
struct Piece {
    std::string text;
    SDL_Color color;
    FontFace face;
    TTF_Font* font;
    int x = 0;
    int width = 0;
};

struct Line {
    std::vector<Piece> pieces;
    int width = 0;
};

// Decodes one UTF-8 character at s[i] and advances i; malformed bytes read as U+FFFD.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i++]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    std::uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

SDL_Color ToSdl(const Color& c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {ch(c.r), ch(c.g), ch(c.b), 255};
}

// The longest prefix of `s` that is at most `limit` bytes and does not end inside a UTF-8
// character.
std::string_view CutAtCharacter(std::string_view s, std::size_t limit) {
    if (s.size() <= limit) return s;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

int TextWidth(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Cuts the line's pieces so that the line is at most `maxWidth` pixels wide: the piece
// that crosses the edge keeps the longest run of whole characters that fits.
void CutToWidth(Line& line, int maxWidth) {
    if (line.width <= maxWidth) return;
    for (std::size_t k = 0; k < line.pieces.size(); ++k) {
        Piece& p = line.pieces[k];
        if (p.x + p.width <= maxWidth) continue;
        std::vector<std::size_t> ends;  // byte offsets after each character
        for (std::size_t i = 0; i < p.text.size();) {
            NextCodepoint(p.text, i);
            ends.push_back(i);
        }
        // Widths grow with the prefix: find the longest prefix that fits.
        std::size_t lo = 0, hi = ends.size();
        int fitWidth = 0;
        while (lo < hi) {
            std::size_t mid = (lo + hi + 1) / 2;
            int w = TextWidth(p.font, p.text.substr(0, ends[mid - 1]));
            if (p.x + w <= maxWidth) {
                lo = mid;
                fitWidth = w;
            } else {
                hi = mid - 1;
            }
        }
        p.text.resize(lo == 0 ? 0 : ends[lo - 1]);
        p.width = fitWidth;
        line.pieces.resize(k + 1);
        line.width = p.x + p.width;
        return;
    }
}

// Cuts a line wider than `width` so that it ends, within `width`, in an ellipsis drawn
// in the colour of the last character kept; blanks before the ellipsis are dropped.
void Ellipsize(Line& line, int width, TTF_Font* primary, FontFace primaryFace, TTF_Font* other, FontFace otherFace) {
    if (line.width <= width || line.pieces.empty()) return;
    static constexpr std::uint32_t kEllipsis = 0x2026;
    static const std::string kEllipsisText = "\xE2\x80\xA6";
    const bool useOther = other && !TTF_GlyphIsProvided32(primary, kEllipsis) && TTF_GlyphIsProvided32(other, kEllipsis);
    TTF_Font* font = useOther ? other : primary;
    const int ellipsisWidth = TextWidth(font, kEllipsisText);
    CutToWidth(line, std::max(0, width - ellipsisWidth));
    while (!line.pieces.empty()) {
        Piece& last = line.pieces.back();
        while (!last.text.empty() && last.text.back() == ' ') last.text.pop_back();
        if (!last.text.empty() || line.pieces.size() == 1) break;
        line.pieces.pop_back();
    }
    Piece& last = line.pieces.back();
    last.width = last.text.empty() ? 0 : TextWidth(last.font, last.text);
    line.width = last.x + last.width;
    line.pieces.push_back({kEllipsisText, last.color, useOther ? otherFace : primaryFace, font, line.width, ellipsisWidth});
    line.width += ellipsisWidth;
}

// One character of a line: the piece it is in and its bytes there.
struct CharAt {
    std::size_t piece;
    std::size_t begin, end;
    bool space;
};

std::vector<CharAt> CharactersOf(const Line& line) {
    std::vector<CharAt> chars;
    for (std::size_t k = 0; k < line.pieces.size(); ++k) {
        const std::string& t = line.pieces[k].text;
        for (std::size_t i = 0; i < t.size();) {
            const std::size_t begin = i;
            const std::uint32_t cp = NextCodepoint(t, i);
            chars.push_back({k, begin, i, cp == ' ' || cp == 0x3000});
        }
    }
    return chars;
}

// Width of the characters [from, to) of `line`, each piece's stretch in its own font.
int SpanWidth(const Line& line, const std::vector<CharAt>& chars, std::size_t from, std::size_t to) {
    int width = 0;
    for (std::size_t i = from; i < to;) {
        std::size_t j = i;
        while (j < to && chars[j].piece == chars[i].piece) ++j;
        const Piece& p = line.pieces[chars[i].piece];
        width += TextWidth(p.font, p.text.substr(chars[i].begin, chars[j - 1].end - chars[i].begin));
        i = j;
    }
    return width;
}

// The characters [from, to) of `line` as a line of their own (not measured yet).
Line SubLine(const Line& line, const std::vector<CharAt>& chars, std::size_t from, std::size_t to) {
    Line out;
    for (std::size_t i = from; i < to;) {
        std::size_t j = i;
        while (j < to && chars[j].piece == chars[i].piece) ++j;
        Piece p = line.pieces[chars[i].piece];
        p.text = p.text.substr(chars[i].begin, chars[j - 1].end - chars[i].begin);
        out.pieces.push_back(std::move(p));
        i = j;
    }
    return out;
}

// Breaks `line` into lines at most `style.wrapWidth` wide, at the last space that fits
// (the space itself is dropped). A word wider than a whole line is broken between
// characters, or kept whole on a line of its own without `breakLongWords`.
void WrapLine(const Line& line, const TextStyle& style, std::size_t maxLines, std::vector<Line>& out) {
    const std::vector<CharAt> chars = CharactersOf(line);
    const std::size_t n = chars.size();
    if (n == 0) {
        out.push_back(line);
        return;
    }
    std::size_t start = 0;
    while (start < n && out.size() < maxLines) {
        // The longest stretch from `start` that fits (widths grow with it).
        std::size_t lo = start, hi = n;
        while (lo < hi) {
            const std::size_t mid = (lo + hi + 1) / 2;
            if (SpanWidth(line, chars, start, mid) <= style.wrapWidth)
                lo = mid;
            else
                hi = mid - 1;
        }
        std::size_t end = n, next = n;
        if (lo < n) {
            std::size_t space = lo;  // chars[lo] is the first that does not fit
            while (space > start && !chars[space].space) --space;
            if (space > start) {
                end = space;
                next = space + 1;
            } else if (style.breakLongWords) {
                end = next = std::max(lo, start + 1);
            } else {
                end = start;
                while (end < n && !chars[end].space) ++end;
                next = std::min(end + 1, n);
            }
        }
        while (end > start && chars[end - 1].space) --end;
        out.push_back(SubLine(line, chars, start, end));
        start = next;
        while (start < n && chars[start].space) ++start;
    }
}

// Splits the runs into lines (at most `maxLines`) and the lines into pieces of one font
// each, every line at most `maxWidth` pixels wide, and wraps them at the style's width.
void Layout(FontCache& fonts, const std::vector<TextRun>& runs, const TextStyle& style, std::size_t maxLines,
            int maxWidth, std::vector<Line>& lines) {
    TTF_Font* primary = fonts.Get(style.face, style.pixelSize, style.bold);
    FontFace otherFace = FontCache::Fallback(style.face);
    // The other face is opened at the first character the primary lacks: a Latin text
    // never reads the Korean font file (megabytes), nor the other way round.
    TTF_Font* other = nullptr;
    bool otherOpened = false;
    auto fallbackFor = [&](std::uint32_t cp) -> TTF_Font* {
        if (primary && TTF_GlyphIsProvided32(primary, cp)) return nullptr;
        if (!otherOpened) {
            other = fonts.Get(otherFace, style.pixelSize, style.bold);
            otherOpened = true;
        }
        return other && TTF_GlyphIsProvided32(other, cp) ? other : nullptr;
    };
    lines.assign(1, Line{});
    bool full = false;
    for (const TextRun& run : runs) {
        if (full) break;
        SDL_Color color = ToSdl(run.color);
        Piece* open = nullptr;
        std::string_view s = run.text;
        for (std::size_t i = 0; i < s.size();) {
            std::size_t start = i;
            std::uint32_t cp = NextCodepoint(s, i);
            if (cp == '\n') {
                if (lines.size() >= maxLines) {
                    full = true;
                    break;
                }
                lines.emplace_back();
                open = nullptr;
                continue;
            }
            if (cp == '\r') continue;
            const bool useOther = fallbackFor(cp) != nullptr;
            FontFace face = useOther ? otherFace : style.face;
            if (!open || open->face != face) {
                lines.back().pieces.push_back({{}, color, face, useOther ? other : primary});
                open = &lines.back().pieces.back();
            }
            open->text.append(s.substr(start, i - start));
        }
    }
    if (style.wrapWidth > 0) {
        std::vector<Line> wrapped;
        for (const Line& line : lines) {
            if (wrapped.size() >= maxLines) break;
            WrapLine(line, style, maxLines, wrapped);
        }
        lines = std::move(wrapped);
    }
    for (Line& line : lines) {
        for (Piece& p : line.pieces) {
            p.x = line.width;
            p.width = TextWidth(p.font, p.text);
            line.width += p.width;
            // Nothing beyond the edge is measured; CutToWidth trims the piece crossing it.
            if (line.width > maxWidth) break;
        }
        CutToWidth(line, maxWidth);
        if (style.ellipsisWidth > 0) Ellipsize(line, style.ellipsisWidth, primary, style.face, other, otherFace);
    }
}

}  // namespace

int OutlineWidthFor(int pixelSize) { return std::max(1, static_cast<int>(std::lround(pixelSize * 0.06f))); }

void BlendOver(const SDL_Surface& src, SDL_Surface& dst, int x, int y) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(dst.w, x + src.w), y1 = std::min(dst.h, y + src.h);
    for (int py = y0; py < y1; ++py) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(src.pixels) +
                                                              static_cast<std::size_t>(py - y) * static_cast<std::size_t>(src.pitch));
        auto* d = reinterpret_cast<std::uint32_t*>(static_cast<char*>(dst.pixels) +
                                                   static_cast<std::size_t>(py) * static_cast<std::size_t>(dst.pitch));
        for (int px = x0; px < x1; ++px) {
            std::uint32_t sp = s[px - x];
            std::uint32_t sa = sp >> 24;
            if (sa == 0) continue;
            std::uint32_t& dp = d[px];
            std::uint32_t da = dp >> 24;
            if (sa == 255 || da == 0) {
                dp = sp;
                continue;
            }
            // Straight alpha "over": out = (s·sa + d·da·(1−sa)) / (sa + da·(1−sa)).
            float fs = sa / 255.f, fd = da / 255.f * (1.f - fs);
            float oa = fs + fd;
            auto mix = [&](int shift) {
                float v = (((sp >> shift) & 0xFF) * fs + ((dp >> shift) & 0xFF) * fd) / oa;
                return static_cast<std::uint32_t>(std::lround(v)) << shift;
            };
            dp = (static_cast<std::uint32_t>(std::lround(oa * 255.f)) << 24) | mix(16) | mix(8) | mix(0);
        }
    }
}

UniqueSurface RenderText(FontCache& fonts, std::string_view text, const TextStyle& style, std::vector<TextRun>& runs) {
    TTF_Font* primary = fonts.Get(style.face, style.pixelSize, style.bold);
    if (!primary || text.empty()) return nullptr;
    Color base = style.color;
    base.a = 1.f;
    ParseMarkup(CutAtCharacter(text, kMaxLabelTextBytes), base, runs);
    int lineSkip = std::max(1, TTF_FontLineSkip(primary));
    int ascent = TTF_FontAscent(primary);
    int pad = std::clamp(style.outline, 0, kMaxTextBlockSide / 4);
    int maxWidth = kMaxTextBlockSide - 2 * pad;
    auto maxLines = static_cast<std::size_t>(std::max(1, (kMaxTextBlockSide - 2 * pad) / lineSkip));
    std::vector<Line> lines;
    Layout(fonts, runs, style, maxLines, maxWidth, lines);

    int blockWidth = 0;
    for (const Line& l : lines) blockWidth = std::max(blockWidth, l.width);
    if (blockWidth == 0) return nullptr;
    int width = blockWidth + 2 * pad;
    // Within the area bound, a wide block keeps fewer lines.
    auto areaLines = static_cast<std::size_t>(
        std::max<std::int64_t>(1, (kMaxTextBlockPixels / width - 2 * pad) / lineSkip));
    if (lines.size() > areaLines) lines.resize(areaLines);
    int height = static_cast<int>(lines.size()) * lineSkip + 2 * pad;
    UniqueSurface block(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!block) return nullptr;
    SDL_FillRect(block.get(), nullptr, 0);

    auto lineX = [&](const Line& l) {
        switch (style.align) {
            case TextAlign::Left: return 0;
            case TextAlign::Right: return blockWidth - l.width;
            default: return (blockWidth - l.width) / 2;
        }
    };
    // Outlines of the whole block first, so that no outline covers a neighbouring glyph.
    for (int pass = style.outline > 0 ? 0 : 1; pass < 2; ++pass) {
        for (std::size_t li = 0; li < lines.size(); ++li) {
            const Line& line = lines[li];
            for (const Piece& p : line.pieces) {
                TTF_Font* fill = fonts.Get(p.face, style.pixelSize, style.bold);
                TTF_Font* font = pass == 0 ? fonts.Get(p.face, style.pixelSize, style.bold, style.outline) : fill;
                if (!fill || !font || p.text.empty()) continue;
                SDL_Color c = pass == 0 ? ToSdl(style.outlineColor) : p.color;
                UniqueSurface glyphs(TTF_RenderUTF8_Blended(font, p.text.c_str(), c));
                if (!glyphs) continue;
                // Baselines line up across faces; an outlined rendering is offset by its width.
                int y = static_cast<int>(li) * lineSkip + ascent - TTF_FontAscent(fill);
                int x = lineX(line) + p.x;
                int shift = pass == 0 ? pad - style.outline : pad;
                BlendOver(*glyphs, *block, x + shift, y + shift);
            }
        }
    }
    return block;
}

}  // namespace hd::frontend
