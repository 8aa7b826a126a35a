#include "app/eval_command.h"

#include <array>
#include <charconv>
#include <cstring>
#include <istream>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

#include "rules/card_notation.h"
#include "rules/hand_evaluation.h"

namespace hd {

namespace {

constexpr std::size_t kMaxGrid = 5;  // the merge grid holds at most five cards
// Room one answer line of the fixed shape takes at most: its ints are ranks, highs and
// grid positions, its name one of the hand names.
constexpr std::size_t kMaxAnswer = 192;

char* WriteText(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

char* WriteInt(char* p, int v) {
    if (static_cast<unsigned>(v) < 10u) {
        *p = static_cast<char>('0' + v);
        return p + 1;
    }
    return std::to_chars(p, p + 12, v).ptr;
}

// The answer line of one evaluation, written at `p` (room for kMaxAnswer characters):
//   {"rank":R,"high":H,"name":"...","used":[...],"keep":[...]}
char* WriteAnswer(char* p, const rules::Evaluation& e) {
    p = WriteText(p, "{\"rank\":");
    p = WriteInt(p, e.hand.rank);
    p = WriteText(p, ",\"high\":");
    p = WriteInt(p, e.hand.high);
    p = WriteText(p, ",\"name\":\"");
    p = WriteText(p, HandName(e.hand.rank));  // hand names need no escaping
    p = WriteText(p, "\",\"used\":[");
    for (int i = 0; i < e.usedCount; ++i) {
        if (i) *p++ = ',';
        p = WriteInt(p, e.used[static_cast<std::size_t>(i)]);
    }
    p = WriteText(p, "],\"keep\":[");
    bool first = true;
    for (int i = 0; i < e.usedCount; ++i) {
        if (!e.kept(i)) continue;
        if (!first) *p++ = ',';
        first = false;
        p = WriteInt(p, e.used[static_cast<std::size_t>(i)]);
    }
    return WriteText(p, "]}\n");
}

std::string ErrorLine(const std::string& message) {
    return "{\"error\":" + nlohmann::json(message).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           "}\n";
}

// Answer lines gathered in a string (one grid from the command line).
class AnswerText {
public:
    char* Room() {
        text_.resize(size_ + kMaxAnswer);
        return text_.data() + size_;
    }
    void Commit(const char* end) {
        size_ = static_cast<std::size_t>(end - text_.data());
        text_.resize(size_);
    }
    void Append(std::string_view line) {
        text_ += line;
        size_ = text_.size();
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::size_t size_ = 0;
};

// Answer lines gathered in one block and written to `out` whenever it fills.
class AnswerBlock {
public:
    explicit AnswerBlock(std::ostream& out) : out_(out), data_(std::make_unique<char[]>(kSize)) {}
    char* Room() {
        if (kSize - size_ < kMaxAnswer) Write();
        return data_.get() + size_;
    }
    void Commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void Append(std::string_view line) {
        if (line.size() > kSize - size_) Write();
        if (line.size() > kSize) {
            out_.write(line.data(), static_cast<std::streamsize>(line.size()));
            return;
        }
        std::memcpy(data_.get() + size_, line.data(), line.size());
        size_ += line.size();
    }
    void Write() {
        out_.write(data_.get(), static_cast<std::streamsize>(size_));
        size_ = 0;
    }

private:
    static constexpr std::size_t kSize = 1 << 16;
    std::ostream& out_;
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
};

// The cards of one grid as read, kept from line to line (making it zeroes it).
using GridValues = std::array<rules::CardValue, kMaxGrid>;

// Evaluates one grid and adds its answer line to `answers`; false when the grid is
// malformed (its line then says why).
template <class Tokens, class Answers>
bool AnswerGrid(const Tokens& tokens, GridValues& grid, Answers& answers) {
    std::size_t n = 0;
    std::string error;
    for (std::string_view token : tokens) {
        if (n == kMaxGrid) {
            answers.Append(ErrorLine("a merge grid holds at most 5 cards"));
            return false;
        }
        if (!ParseCardValue(token, grid[n], &error)) {
            answers.Append(ErrorLine(error));
            return false;
        }
        ++n;
    }
    // Each grid on its own: no previous used list.
    const rules::Evaluation e = rules::EvaluateHand({grid.data(), n}, {});
    answers.Commit(WriteAnswer(answers.Room(), e));
    return true;
}

// The characters that separate the cards of a line.
constexpr auto kSeparator = [] {
    std::array<bool, 256> separator{};
    for (char c : {' ', '\t', '\r', '\v', '\f'}) separator[static_cast<unsigned char>(c)] = true;
    return separator;
}();

// Whitespace-separated tokens of one line, without allocating.
class Tokens {
public:
    explicit Tokens(std::string_view line) : line_(line) {}
    class iterator {
    public:
        iterator(std::string_view rest) : rest_(rest) { Advance(); }
        std::string_view operator*() const { return token_; }
        iterator& operator++() {
            Advance();
            return *this;
        }
        bool operator!=(const iterator& o) const { return token_.data() != o.token_.data() || done_ != o.done_; }

    private:
        static bool Space(char c) { return kSeparator[static_cast<unsigned char>(c)]; }
        void Advance() {
            std::size_t i = 0;
            while (i < rest_.size() && Space(rest_[i])) ++i;
            if (i == rest_.size()) {
                done_ = true;
                token_ = {};
                return;
            }
            std::size_t j = i;
            while (j < rest_.size() && !Space(rest_[j])) ++j;
            token_ = rest_.substr(i, j - i);
            rest_ = rest_.substr(j);
        }
        std::string_view rest_;
        std::string_view token_;
        bool done_ = false;
    };
    iterator begin() const { return iterator(line_); }
    iterator end() const { return iterator(std::string_view{}); }

private:
    std::string_view line_;
};

// Lines of a stream read in large blocks (a whole deck of hands is millions of lines).
// A line lies in the block as read; only one that runs past the block's end is copied,
// and only up to kMaxLine bytes: a longer line is skipped to its end and reported, so
// memory never grows with the input.
class LineReader {
public:
    // Far beyond five cards and their spaces.
    static constexpr std::size_t kMaxLine = 4096;

    explicit LineReader(std::istream& in) : sb_(in.rdbuf()), block_(std::make_unique<char[]>(kSize)) {}
    // The next line, without its '\n'; valid until the next call. `tooLong`: the line
    // ran past kMaxLine bytes (`line` is then empty). False at the end (a last line
    // without '\n' counts when it is not empty).
    bool Next(std::string_view& line, bool& tooLong) {
        tooLong = false;
        if (pos_ == len_ && !Fill()) return false;
        const char* start = block_.get() + pos_;
        if (const void* nl = std::memchr(start, '\n', len_ - pos_)) {
            const auto count = static_cast<std::size_t>(static_cast<const char*>(nl) - start);
            pos_ += count + 1;
            tooLong = count > kMaxLine;
            line = tooLong ? std::string_view{} : std::string_view{start, count};
            return true;
        }
        carried_.clear();
        Carry(start, len_ - pos_, tooLong);
        pos_ = len_;
        while (Fill()) {
            start = block_.get();
            const void* nl = std::memchr(start, '\n', len_);
            const auto count = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : len_;
            Carry(start, count, tooLong);
            pos_ = nl ? count + 1 : len_;
            if (nl) break;
        }
        if (tooLong) {
            carried_.clear();
            line = {};
            return true;
        }
        line = carried_;
        return !carried_.empty();
    }

private:
    static constexpr std::size_t kSize = 1 << 20;
    // Adds `n` bytes of the line being carried, while it is not too long.
    void Carry(const char* data, std::size_t n, bool& tooLong) {
        if (tooLong) return;
        if (carried_.size() + n > kMaxLine) {
            tooLong = true;
            return;
        }
        carried_.append(data, n);
    }
    bool Fill() {
        if (!sb_) return false;
        std::streamsize got = sb_->sgetn(block_.get(), static_cast<std::streamsize>(kSize));
        pos_ = 0;
        len_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        return len_ > 0;
    }
    std::streambuf* sb_;
    std::unique_ptr<char[]> block_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::string carried_;
};

}  // namespace

int RunEvalCommand(const std::vector<std::string>& cards, bool batch, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    if (batch && !cards.empty()) {
        err << "handduel eval: --batch reads its grids from standard input; give no CARD arguments\n";
        return 2;
    }
    // Answers that did not reach `out` fail the run: nothing lost goes unreported.
    auto written = [&] {
        if (out) return true;
        err << "handduel eval: cannot write the answers\n";
        return false;
    };
    bool ok = true;
    if (!batch) {
        AnswerText answers;
        GridValues grid;
        ok = AnswerGrid(cards, grid, answers);
        out << answers.text() << std::flush;
        if (!written()) return 1;
        return ok ? 0 : 1;
    }
    AnswerBlock answers(out);
    LineReader reader(in);
    GridValues grid;
    std::string_view line;
    bool tooLong = false;
    while (reader.Next(line, tooLong)) {
        if (tooLong) {
            answers.Append(ErrorLine("line longer than " + std::to_string(LineReader::kMaxLine) +
                                     " bytes; a merge grid holds at most 5 cards"));
            ok = false;
        } else {
            ok = AnswerGrid(Tokens(line), grid, answers) && ok;
        }
        if (!written()) return 1;
    }
    answers.Write();
    out.flush();
    if (!written()) return 1;
    return ok ? 0 : 1;
}

}  // namespace hd
