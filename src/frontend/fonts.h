// Fonts by resource name and pixel size (SDL2_ttf). Font files are read once into memory;
// each (file, outline) is one open TTF_Font, set to the pixel size of each use, the least
// recently used closed beyond a bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/sdl_handles.h"

namespace hd {
class Log;
}

namespace hd::frontend {

// Latin: DejaVu Sans ("Fonts/Font_En"); Korean: Nanum Gothic ("Fonts/Fonts"); Digits: the
// condensed bold face of card indices.
enum class FontFace : std::uint8_t { Latin, Korean, Digits };

// Where the font files live (Debian's fonts-dejavu-core and fonts-nanum).
struct FontFiles {
    std::string latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string latinBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::string korean = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
    std::string koreanBold = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";
    std::string digits = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
};

// Whether the faces a run cannot do without open as fonts and hold their script: the
// Latin face always ('A'), the Korean face too when `korean` (Hangul). A missing, empty or
// unreadable file, or one that is no font, is refused with the reason in `why`.
bool CheckFonts(const FontFiles& files, bool korean, std::string* why);

class FontCache {
public:
    static constexpr std::size_t kMaxOpenFonts = 48;

    explicit FontCache(Log& log, FontFiles files = {});
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache();

    // The face a font resource name stands for; an unknown name is logged once and read
    // as Latin.
    FontFace FaceFor(std::string_view resource);
    // The face used for characters that `face` lacks (Hangul in DejaVu, and back).
    static FontFace Fallback(FontFace face) { return face == FontFace::Korean ? FontFace::Latin : FontFace::Korean; }

    // An open font; null when no file of the chain can be read (logged once). A missing
    // file falls back to the regular face, then to DejaVu Sans, with one log line.
    // Valid until the next Trim(), at this size until the next Get of its face and
    // outline at another.
    TTF_Font* Get(FontFace face, int pixelSize, bool bold = false, int outline = 0);

    // Closes the least recently used fonts beyond kMaxOpenFonts.
    void Trim();
    std::size_t openFonts() const { return fonts_.size(); }

private:
    enum Slot : int { kLatin, kLatinBold, kKorean, kKoreanBold, kDigits, kSlots };
    struct FileData {
        std::vector<char> bytes;
        bool tried = false;
        bool ok = false;
    };
    struct Open {
        UniqueFont font;
        std::uint64_t lastUse = 0;
        int pixelSize = 0;  // the size it is set to now
    };

    int ResolveSlot(int slot);
    bool LoadFile(int slot);
    const std::string& PathOf(int slot) const;

    Log& log_;
    FontFiles files_;
    FileData data_[kSlots];
    std::vector<std::string> unknownLogged_;
    std::unordered_map<std::uint64_t, Open> fonts_;
    std::uint64_t useCounter_ = 0;
    bool ttfReady_ = false;
};

}  // namespace hd::frontend
