// Seeded random input for the text documents and what reads their texts: the XML reader
// (random bytes, truncated and damaged real documents, huge entries, deep nesting), the
// composite formatter and the markup parser. Whatever the input: no crash, no exception
// but a TextDocumentError naming the document, and output bounded by the input.
// HANDDUEL_FUZZ_RUNS raises the number of inputs per target (default 400),
// HANDDUEL_FUZZ_SEED picks the seed (default fixed; a failure names seed and input).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "../fuzz_support.h"
#include "services/language.h"
#include "services/text_reader.h"
#include "platform/markup.h"
#include "platform/resources.h"
#include "platform/text_format.h"

namespace hd {
namespace {

using fuzz::Source;

// The document test makes this many inputs; the two text tests, being cheaper, make four times as
// many.
const std::uint64_t kRuns = fuzz::Runs(400);
const std::uint64_t kSeed = fuzz::Seed();

std::string Trace(std::uint64_t i) { return fuzz::Trace(kSeed, i); }

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The order matters: Damaged draws a number below 6 and casts it, so the six cheap kinds must stay
// first and the two slow ones last.
enum class Damage { RandomBytes, Cut, ChangedBytes, InsertedBytes, RepeatedSlice, MarkupPieces, HugeEntry, DeepNesting };

// One damaged form of a real document. Huge entries and deep nesting are slow to write
// and parse, so they come one input in 20 each.
std::string Damaged(Source& src, const std::string& doc, const std::string& root) {
    Damage kind = src.OneIn(20)   ? Damage::HugeEntry
                  : src.OneIn(20) ? Damage::DeepNesting
                                  : static_cast<Damage>(src.Below(6));
    std::string s = doc;
    // Puts the addition inside the root element, before its last closing tag, or at the end of the
    // text if there is no such tag.
    auto beforeClose = [&](const std::string& add) {
        auto close = s.rfind("</" + root + ">");
        return close == std::string::npos ? s + add : s.insert(close, add);
    };
    switch (kind) {
        case Damage::RandomBytes: return src.Bytes(src.Below(512));
        // The + 1 lets the cut fall at the very end as well, leaving the document whole.
        case Damage::Cut: s.resize(src.Below(s.size() + 1)); return s;
        case Damage::ChangedBytes:
            // Changes one to eight bytes; the same place may be drawn twice. The check for empty
            // keeps Below from being asked for a place in no text.
            for (std::size_t k = 1 + src.Below(8); k > 0 && !s.empty(); --k) s[src.Below(s.size())] = src.Byte();
            return s;
        case Damage::InsertedBytes: return s.insert(src.Below(s.size() + 1), src.Bytes(1 + src.Below(16)));
        case Damage::RepeatedSlice: {
            // The slice is at most 200 bytes and never runs past the end; it may be empty.
            std::size_t from = src.Below(s.size()), len = src.Below(std::min<std::size_t>(200, s.size() - from) + 1);
            return s.insert(src.Below(s.size() + 1), s.substr(from, len));
        }
        case Damage::MarkupPieces: {
            // The pattern is five characters long, so at + 5 is just inside the quotes of the
            // first English text. Without a match the pieces go to the start of the document.
            auto at = s.find(" en=\"");
            return s.insert(at == std::string::npos ? 0 : at + 5,
                            src.Pieces({"[ff0000]", "[-]", "[[]", "{0}", "{0:D99999}", "&amp;", "&#10;", "&#0;", "&bogus;"},
                                       1 + src.Below(8)));
        }
        case Damage::HugeEntry:
            // Each attribute holds a mebibyte of letters, so either language meets a huge text.
            return beforeClose("<Text kr=\"" + std::string(1 << 20, 'k') + "\" en=\"" + std::string(1 << 20, 'W') +
                               "{0:D1000000}[ff0000]\" />");
        case Damage::DeepNesting: {
            std::string deep;
            // None of the 20000 elements is closed, so the root's closing tag then meets an open
            // "a".
            for (int d = 0; d < 20000; ++d) deep += "<a>";
            return beforeClose(deep);
        }
    }
    // Each kind returns inside the switch; this line only gives the function a value on every
    // path.
    return s;
}

TEST(TextDocumentFuzz, AnyDocumentLoadsOrFailsNamingIt) {
    // The process id keeps test processes running at the same time out of each other's files.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("hd_text_fuzz_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Text");
    ResourceStore store{root};
    const std::vector<std::string> names = {"Strings", "Tutorials", "Shop", "Tooltips"};
    std::vector<std::string> docs;
    // Read once and kept unchanged, so each run damages an intact document and damage does not
    // pile up.
    for (const auto& n : names) docs.push_back(ReadFile(std::filesystem::path(HANDDUEL_ASSET_DIR) / "Text" / (n + ".xml")));
    Source src(kSeed);
    for (std::uint64_t i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(Trace(i));
        std::size_t which = src.Below(names.size());
        const std::string input = Damaged(src, docs[which], names[which]);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the reader opens it.
        std::ofstream(root / "Text" / (names[which] + ".xml"), std::ios::binary | std::ios::trunc) << input;
        try {
            auto list = TextReader::LoadXMLText(store, names[which], src.OneIn(2) ? Language::Korean : Language::English);
            std::size_t bytes = 0;
            for (const auto& t : list) bytes += t.text.size();
            // Unescaping only shortens: "&amp;" is five bytes in the document and one in the text.
            ASSERT_LE(bytes, input.size());
            ASSERT_LE(list.size(), input.size() / 4);  // "<a/>" at the least
        } catch (const TextDocumentError& e) {
            // Searching backwards from position 0 can match only there, so this tests that the
            // message begins with the document's name.
            ASSERT_EQ(std::string(e.what()).rfind("text document \"Text/" + names[which] + "\" ", 0), 0u) << e.what();
        }
    }
    // A failed ASSERT returns before this line and leaves the last damaged document on disk.
    std::filesystem::remove_all(root);
}

// The longest text one placeholder may produce from a number (a double's digits with
// grouping, or the capped padding).
constexpr std::size_t kMaxNumberText = 512;

TEST(TextFormatFuzz, AnyFormatGivesBoundedText) {
    // Broken and whole placeholders, to be joined at random. The index of twenty nines does not
    // fit in 64 bits.
    const std::vector<std::string> pieces = {"{", "}", "{{", "}}", "{0", "{1", "{2", "{9", "{99999999999999999999", ":",
                                             "D", "N", "N0", "0.", "#", "0", "1000000", "99999999999", "-", "}", "{0}",
                                             "{0:D2}", "{1:N0}", "{0:0.##}", "[ff0000]", "[-]"};
    const double inf = std::numeric_limits<double>::infinity();
    // Extremes for number formatting: the lowest long long has no positive counterpart, 5e-324 is
    // the smallest double above zero, and NaN and the infinities have no digits. The last two
    // texts hold markup and a placeholder of their own.
    const std::vector<FormatArg> values = {0,
                                           -1,
                                           std::numeric_limits<long long>::min(),
                                           std::numeric_limits<long long>::max(),
                                           std::nan(""),
                                           inf,
                                           -inf,
                                           1e308,
                                           -1e-308,
                                           5e-324,
                                           std::numeric_limits<float>::max(),
                                           -0.f,
                                           2853.5,
                                           "name",
                                           "[ff0000]x[-]",
                                           "{0}"};
    // A placeholder of random parts: index, format kind, width or decimals.
    const std::vector<std::string> indices = {"0", "1", "2", "9", "99999999999999999999", "-1", ""};
    const std::vector<std::string> kinds = {"D", "d", "N", "N0", "0.", "0.##", "0", "X", ""};
    const std::vector<std::string> widths = {"", "2", "1000000", "99999999999", "-5", "#####"};
    // Leaves out the format part one time in three and the closing brace one time in ten, so
    // unfinished placeholders turn up too.
    auto placeholder = [&](Source& s) {
        std::string p(1, '{');
        p.append(s.Pick(indices));
        if (!s.OneIn(3)) p.append(1, ':').append(s.Pick(kinds)).append(s.Pick(widths));
        if (!s.OneIn(10)) p.push_back('}');
        return p;
    };
    // An offset to the seed gives this test other draws than the document test while one seed
    // still repeats both.
    Source src(kSeed + 1);
    for (std::uint64_t i = 0; i < kRuns * 4; ++i) {
        SCOPED_TRACE(Trace(i));
        std::string format;
        for (std::size_t k = src.Below(12); k > 0; --k)
            format += src.OneIn(2) ? placeholder(src) : src.Pieces(pieces, 1 + src.Below(3));
        std::vector<FormatArg> args;
        // At most three arguments here, so indices such as 9 point past the list.
        for (std::size_t k = src.Below(4); k > 0; --k) args.push_back(src.Pick(values));
        // 1e308 has 309 digits and 102 group separators, 411 characters, which fits the limit of
        // 512.
        std::size_t longestArg = kMaxNumberText;
        // Only these runs get the wider bound; used everywhere, it would hide a number padded to a
        // million digits.
        if (src.OneIn(50)) {
            args.push_back(std::string(1 << 20, 'N'));  // a huge name
            longestArg = 1 << 20;
        }
        std::string out;
        AppendComposite(out, format, args);
        // A placeholder takes at least three bytes of the format.
        ASSERT_LE(out.size(), format.size() + (format.size() / 3 + 1) * longestArg) << format;
    }
}

TEST(MarkupFuzz, AnyTextParsesBoundedAndEscapesExactly) {
    // Tags whole, cut short and with letters that are not hex digits, next to a multi-byte
    // character and a byte that is never valid UTF-8.
    const std::vector<std::string> pieces = {"[", "]", "[-]", "[[]", "[ff0000]", "[FFFFFF]", "[00ff0", "[gggggg]",
                                             "-", "\n", "한", "\xff", "[[", "]]", "[[ff0000]]"};
    const Color base = Color::FromRgb24(0x123456, 1.f);
    Source src(kSeed + 2);
    // One vector serves all calls, so the checks below also need ParseMarkup to replace the runs
    // of the call before.
    std::vector<TextRun> runs;
    for (std::uint64_t i = 0; i < kRuns * 4; ++i) {
        SCOPED_TRACE(Trace(i));
        const std::string text = src.Pieces(pieces, src.Below(40));
        ParseMarkup(text, base, runs);
        std::size_t bytes = 0;
        for (const auto& r : runs) {
            ASSERT_FALSE(r.text.empty());
            bytes += r.text.size();
        }
        // Parsing may drop tags but must not add text.
        ASSERT_LE(bytes, text.size());
        // Escaped, the text shows exactly as written, in the colour around it.
        const std::string escaped = EscapeMarkup(text);
        ASSERT_LE(escaped.size(), 3 * text.size());
        ParseMarkup(escaped, base, runs);
        std::string shown;
        for (const auto& r : runs) {
            // A tag that slipped through escaping would change the colour here or be missing from
            // the text compared below.
            ASSERT_EQ(r.color, base);
            shown += r.text;
        }
        ASSERT_EQ(shown, text);
    }
}

}  // namespace
}  // namespace hd
