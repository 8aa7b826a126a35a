#include "frontend/fonts.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/log.h"

namespace hd::frontend {

bool CheckFonts(const FontFiles& files, bool korean, std::string* why) {
    if (TTF_Init() != 0) {
        if (why) *why = std::string("fonts cannot be drawn: ") + TTF_GetError();
        return false;
    }
    struct Needed {
        const std::string& path;
        const char* face;
        Uint16 sample;  // a character the face must hold
    };
    const Needed needed[] = {{files.latin, "Latin", 'A'}, {files.korean, "Korean", 0xD55C}};
    std::string problem;
    for (const Needed& n : needed) {
        if (n.sample > 0x7F && !korean) continue;
        std::error_code error;
        const std::uintmax_t size =
            std::filesystem::is_regular_file(n.path, error) ? std::filesystem::file_size(n.path, error) : 0;
        std::ifstream in(n.path, std::ios::binary);
        if (error || size == 0 || !in || in.peek() == std::ifstream::traits_type::eof()) {
            problem = "the " + std::string(n.face) + " font " + n.path + " cannot be read";
            break;
        }
        // Opened from the file, which reads only the tables the check looks at (a Korean
        // face is some megabytes; the font cache reads it whole when text needs it).
        UniqueFont font(TTF_OpenFont(n.path.c_str(), 16));
        if (!font) {
            problem = "the " + std::string(n.face) + " font " + n.path + " is no font (" + TTF_GetError() + ")";
            break;
        }
        if (!TTF_GlyphIsProvided(font.get(), n.sample)) {
            problem = "the " + std::string(n.face) + " font " + n.path + " has no " + n.face + " letters";
            break;
        }
    }
    TTF_Quit();
    if (!problem.empty() && why) *why = problem;
    return problem.empty();
}

FontCache::FontCache(Log& log, FontFiles files) : log_(log), files_(std::move(files)) {
    // TTF_Init counts its callers, so caches in several renderers can coexist.
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) log_.Error(std::string("fonts: TTF_Init failed: ") + TTF_GetError());
}

FontCache::~FontCache() {
    // Fonts must be closed while SDL_ttf is still running, hence before TTF_Quit.
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

FontFace FontCache::FaceFor(std::string_view resource) {
    if (resource.empty() || resource == "Fonts/Font_En") return FontFace::Latin;
    if (resource == "Fonts/Fonts") return FontFace::Korean;
    // Remembering the name limits the log to one line per unknown font.
    if (std::find(unknownLogged_.begin(), unknownLogged_.end(), resource) == unknownLogged_.end()) {
        unknownLogged_.emplace_back(resource);
        log_.Write("fonts: unknown font '" + std::string(resource) + "', using DejaVu Sans");
    }
    return FontFace::Latin;
}

const std::string& FontCache::PathOf(int slot) const {
    switch (slot) {
        case kLatinBold: return files_.latinBold;
        case kKorean: return files_.korean;
        case kKoreanBold: return files_.koreanBold;
        case kDigits: return files_.digits;
        default: return files_.latin;
    }
}

bool FontCache::LoadFile(int slot) {
    FileData& d = data_[slot];
    // A failed read is remembered too, so a missing file is neither retried nor logged again.
    if (d.tried) return d.ok;
    d.tried = true;
    // Read in one go: sized from the file, one read call (a font is a few megabytes).
    // Anything but a regular file reads as empty, as a directory always did.
    std::error_code error;
    const std::string& path = PathOf(slot);
    const std::uintmax_t size =
        std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
    std::ifstream in(path, std::ios::binary);
    if (in && !error && size > 0) {
        d.bytes.resize(static_cast<std::size_t>(size));
        in.read(d.bytes.data(), static_cast<std::streamsize>(size));
        d.bytes.resize(static_cast<std::size_t>(in.gcount()));  // a file cut short meanwhile
    }
    d.ok = !d.bytes.empty();
    if (!d.ok) {
        const char* instead = slot == kLatin ? "no text can be drawn" : "using DejaVu Sans";
        log_.Write("fonts: cannot read " + PathOf(slot) + ", " + instead);
    }
    return d.ok;
}

int FontCache::ResolveSlot(int slot) {
    if (LoadFile(slot)) return slot;
    // Bold Korean tries regular Korean, then Latin; digits go straight to Latin. The result is -1
    // if Latin can't be read either.
    int regular = slot == kLatinBold ? kLatin : slot == kKoreanBold ? kKorean : kLatin;
    if (regular != slot && LoadFile(regular)) return regular;
    return LoadFile(kLatin) ? kLatin : -1;
}

TTF_Font* FontCache::Get(FontFace face, int pixelSize, bool bold, int outline) {
    if (!ttfReady_ || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, 1024);
    int wanted = face == FontFace::Digits ? kDigits
                 : face == FontFace::Korean ? (bold ? kKoreanBold : kKorean)
                                            : (bold ? kLatinBold : kLatin);
    int slot = ResolveSlot(wanted);
    if (slot < 0) return nullptr;
    // One font per file and outline, set to the size asked for: a new size costs FreeType
    // a size change instead of a new face, and the text shaper keeps its plans for the face.
    // A regular file standing in for a missing bold one is emboldened synthetically.
    const bool emboldened = slot != wanted && (bold || wanted == kDigits);
    std::uint64_t key = (static_cast<std::uint64_t>(slot) << 48) | (static_cast<std::uint64_t>(emboldened) << 47) |
                        (static_cast<std::uint64_t>(outline & 0xFFFF) << 32);
    auto it = fonts_.find(key);
    if (it != fonts_.end() && it->second.pixelSize != pixelSize) {
        if (TTF_SetFontSize(it->second.font.get(), pixelSize) != 0) {
            log_.Error("fonts: cannot size " + PathOf(slot) + " at " + std::to_string(pixelSize) + ": " + TTF_GetError());
            fonts_.erase(it);
            return nullptr;
        }
        it->second.pixelSize = pixelSize;
    }
    if (it == fonts_.end()) {
        const FileData& d = data_[slot];
        SDL_RWops* rw = SDL_RWFromConstMem(d.bytes.data(), static_cast<int>(d.bytes.size()));
        UniqueFont font(rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr);
        if (!font) {
            log_.Error("fonts: cannot open " + PathOf(slot) + ": " + TTF_GetError());
            return nullptr;
        }
        TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
        if (emboldened) TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
        if (outline > 0) TTF_SetFontOutline(font.get(), outline);
        it = fonts_.emplace(key, Open{std::move(font), 0, pixelSize}).first;
    }
    it->second.lastUse = ++useCounter_;
    return it->second.font.get();
}

void FontCache::Trim() {
    // Evicting a font closes it, so pointers obtained from Get may dangle after this call and
    // should be fetched again.
    while (fonts_.size() > kMaxOpenFonts) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        fonts_.erase(oldest);
    }
}

}  // namespace hd::frontend
