/*
 * Finds pictures painted ahead of time and decodes them into pixels, and lists which pictures
 * those are. Open checks the folder's version and collects its PNG names; Has and Read answer from
 * that set, so a file added later is not seen until the next Open. Read drops a name whose file
 * proves unusable, after which Has denies it too. BuildTimePictures stands apart from this state:
 * it is a fixed table of names, sizes and details.
 */
#include "frontend/painted_sprites.h"

#include <png.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/log.h"

namespace hd::frontend {

namespace {

// A file read whole, at most `limit` bytes; empty when it cannot be read or is larger.
std::string ReadSmallFile(const std::filesystem::path& file, std::uintmax_t limit) {
    // The error_code overload reports a missing file without throwing. An empty file counts as
    // unreadable.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > limit) return {};
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A file that became shorter since its size was taken fails here, so a partly filled buffer is
    // not returned.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return {};
    return bytes;
}

}  // namespace

// "panel" at 660 x 900 and detail 1 gives panel_660x900_1000.png; a detail of 0.7071 ends in _707.
// Details that round to the same thousandth share a name, so writer and reader must both build
// names here.
std::string PaintedSprites::FileName(std::string_view name, int width, int height, float detail) {
    return std::string(name) + "_" + std::to_string(width) + "x" + std::to_string(height) + "_" +
           std::to_string(std::lround(detail * 1000.f)) + ".png";
}

void PaintedSprites::Open(const std::filesystem::path& folder, Log& log) {
    // Reset first, so that each early return below leaves the object unused, even if an earlier
    // Open had succeeded.
    opened_ = false;
    files_.clear();
    folder_ = folder;
    std::error_code error;
    // A missing folder is passed over without a log line, unlike one of another version.
    if (!std::filesystem::is_directory(folder, error)) return;
    std::string version = ReadSmallFile(folder / kVersionFile, 64);
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
    if (version != HANDDUEL_VERSION) {
        log.Write("sprites: " + folder.string() + " holds pictures of version '" + version + "', not " +
                  HANDDUEL_VERSION + "; they are painted instead");
        return;
    }
    // Only names are gathered here; contents are checked in Read. Stepping with increment(error)
    // avoids an exception: an error ends the listing, and the names found so far are still used.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".png") files_.insert(it->path().filename().string());
    opened_ = true;
}

// Asks the set only, not the disk, so Read can still fail after this returned true.
bool PaintedSprites::Has(std::string_view name, int width, int height, float detail) const {
    return opened_ && files_.count(FileName(name, width, height, detail)) > 0;
}

bool PaintedSprites::Read(std::string_view name, int width, int height, float detail, std::vector<std::uint32_t>& pixels,
                          Log& log) {
    if (!Has(name, width, height, detail)) return false;
    const std::filesystem::path file = folder_ / FileName(name, width, height, detail);
    // No painted picture is near this: larger files are not ours.
    constexpr std::uintmax_t kLimit = 16u << 20;
    // The limit is 16 MiB. The bytes must outlive the decoding below, because libpng reads from
    // this buffer without copying it.
    const std::string bytes = ReadSmallFile(file, kLimit);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    bool ok = !bytes.empty() && png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0;
    // Compared before anything is decoded: the buffer below is sized from the arguments, so the
    // picture must have exactly those dimensions.
    ok = ok && image.width == static_cast<png_uint_32>(width) && image.height == static_cast<png_uint_32>(height);
    if (ok) {
        // On a little-endian machine the bytes B, G, R, A read as one 32-bit word give 0xAARRGGBB.
        image.format = PNG_FORMAT_BGRA;  // ARGB8888 words in memory
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // A failure here leaves `pixels` already resized and perhaps partly written, so callers
        // must go by the return value.
        ok = png_image_finish_read(&image, nullptr, pixels.data(), width * 4, nullptr) != 0;
    }
    // Reached on success and failure alike. It is harmless if reading was not begun, because the
    // image starts zeroed.
    png_image_free(&image);
    if (!ok) {
        log.Write("sprites: " + file.string() + " cannot be used (damaged or of another size), painted instead");
        // Taking the name out makes the next Has or Read return false at once, which keeps the log
        // to one line per file until Open lists the folder again.
        files_.erase(FileName(name, width, height, detail));
    }
    return ok;
}

}  // namespace hd::frontend

namespace hd::frontend {

std::span<const BuildTimePicture> BuildTimePictures() {
    // Built on the first call and left unchanged afterwards, so the returned span stays valid for
    // the rest of the run. The names are views of string literals and need no owner.
    static const std::vector<BuildTimePicture> kPictures = [] {
        // Cards in the match's hand and store are drawn at half scale: the renderer's
        // scale step below 1.
        const float half = std::exp2(-0.5f);
        // An entry without a third value has detail 1. `half` is about 0.7071, so a 120 x 168 slot
        // takes about 85 x 119 texture pixels. A name recurs because each size and detail is a
        // picture of its own; a new size on one of these screens needs its own row.
        std::vector<BuildTimePicture> pictures = {
            // The start-up screen.
            {"panel", {660.f, 900.f}},
            {"card_bg", {150.f, 210.f}},
            {"card_border", {150.f, 210.f}},
            {"Heart", {72.f, 72.f}},
            {"bar_bg", {424.f, 22.f}},
            {"bar_fill", {420.f, 18.f}},
            // The match screen.
            {"panel", {710.f, 620.f}},
            {"panel", {700.f, 60.f}},
            {"panel", {700.f, 64.f}},
            {"panel", {700.f, 250.f}},
            {"panel", {660.f, 190.f}},
            {"panel", {720.f, 70.f}},
            {"panel", {500.f, 250.f}},
            {"panel", {180.f, 250.f}},
            {"img_PlaceCard", {120.f, 168.f}},
            {"img_PlaceCard", {120.f, 168.f}, half},
            {"img_LowLevel", {120.f, 168.f}, half},
            {"slot", {120.f, 168.f}},
            {"slot", {120.f, 168.f}, half},
            {"slot", {150.f, 210.f}, 0.5f},
            {"bar_bg", {264.f, 30.f}},
            {"bar_bg", {124.f, 14.f}},
            {"bar_fill", {260.f, 26.f}},
            {"bar_fill", {120.f, 10.f}},
            {"Coin", {30.f, 30.f}},
            {"Gem", {28.f, 28.f}},
            {"card_bg", {150.f, 210.f}, half},
            {"card_border", {150.f, 210.f}, half},
            {"card_gradation", {138.f, 198.f}, half},
            {"btn_Gray", {160.f, 56.f}},
            {"btn_Gray", {94.f, 70.f}},
            {"btn_Blue", {94.f, 70.f}},
            {"btn_Green", {94.f, 70.f}},
            {"btn_Red", {94.f, 70.f}},
            {"btn_Yellow", {94.f, 70.f}},
            {"btn_Gray", {60.f, 60.f}},
            {"btn_Gray", {64.f, 44.f}},
            {"btn_Blue", {64.f, 44.f}},
            {"btn_Gray", {92.f, 44.f}},
            {"btn_Gray", {80.f, 40.f}},
            // The lobby.
            {"circle", {64.f, 64.f}},
            {"circle", {26.f, 26.f}},
            {"bar_bg", {420.f, 28.f}},
            {"bar_fill", {420.f, 28.f}},
            {"Coin", {44.f, 44.f}},
            {"Gem", {44.f, 44.f}},
            {"Gem", {64.f, 64.f}},
            {"btn_Green", {44.f, 44.f}},
            {"Menu_Under", {240.f, 120.f}},
            {"Spade", {64.f, 64.f}},
            {"Gear", {64.f, 64.f}},
        };
        // Card marks of every number and suit: the start-up fan's at full scale, the
        // match's at half scale (a new card's suit at 56 units until its look is set).
        static constexpr std::string_view kNumbers[] = {"0_2", "0_3", "0_4",  "0_5",  "0_6",  "0_7", "0_8",
                                                        "0_9", "0_10", "0_11", "0_12", "0_13", "0_14"};
        // 13 numbers at two details make 26 pictures.
        for (std::string_view number : kNumbers) {
            pictures.push_back({number, {34.f, 40.f}});
            pictures.push_back({number, {34.f, 40.f}, half});
        }
        // Four suits at two sizes add 8 pictures, all at `half`; the full-scale suits are in the
        // table above.
        for (std::string_view suit : {"Dia", "Heart", "Clover", "Spade"})
            for (float side : {56.f, 74.f}) pictures.push_back({suit, {side, side}, half});
        // The rank emblems: the rank (120 units) and the channels (150).
        static constexpr std::string_view kTiers[] = {"tier_1", "tier_2", "tier_3", "tier_4",  "tier_5",  "tier_6",
                                                      "tier_7", "tier_8", "tier_9", "tier_10", "tier_11", "tier_12"};
        // Twelve emblems at two sizes add 24 pictures at detail 1.
        for (std::string_view tier : kTiers)
            for (float side : {120.f, 150.f}) pictures.push_back({tier, {side, side}});
        return pictures;
    }();
    return kPictures;
}

}  // namespace hd::frontend
