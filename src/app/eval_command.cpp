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

void AppendInt(std::string& out, int v) {
    char buf[16];
    auto end = std::to_chars(buf, buf + sizeof(buf), v).ptr;
    out.append(buf, end);
}

void AppendError(std::string& out, const std::string& message) {
    out += "{\"error\":";
    out += nlohmann::json(message).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out += "}\n";
}

// Evaluates one grid and appends its answer line; false when the grid is malformed.
template <class Tokens>
bool EvaluateGrid(const Tokens& tokens, std::string& out) {
    std::array<WrittenCard, kMaxGrid> grid;
    std::size_t n = 0;
    std::string error;
    for (std::string_view token : tokens) {
        if (n == kMaxGrid) {
            AppendError(out, "a merge grid holds at most 5 cards");
            return false;
        }
        auto card = ParseCardText(token, &error);
        if (!card) {
            AppendError(out, error);
            return false;
        }
        grid[n++] = *card;
    }

    // Each grid on its own: no previous used list.
    std::array<rules::CardValue, kMaxGrid> values;
    for (std::size_t i = 0; i < n; ++i)
        values[i] = {grid[i].number, grid[i].suit, grid[i].hand, grid[i].combined};
    const rules::Evaluation e = rules::EvaluateHand({values.data(), n}, {});

    out += "{\"rank\":";
    AppendInt(out, e.hand[0]);
    out += ",\"high\":";
    AppendInt(out, e.hand[1]);
    out += ",\"name\":\"";
    out += HandName(e.hand[0]);  // hand names need no escaping
    out += "\",\"used\":[";
    for (int i = 0; i < e.usedCount; ++i) {
        if (i) out += ',';
        AppendInt(out, e.used[static_cast<std::size_t>(i)]);
    }
    out += "],\"keep\":[";
    bool first = true;
    for (int i = 0; i < e.usedCount; ++i) {
        if (!e.kept(i)) continue;
        if (!first) out += ',';
        first = false;
        AppendInt(out, e.used[static_cast<std::size_t>(i)]);
    }
    out += "]}\n";
    return true;
}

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
        static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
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
class LineReader {
public:
    explicit LineReader(std::istream& in) : sb_(in.rdbuf()) {}
    bool Next(std::string& line) {
        line.clear();
        for (;;) {
            if (pos_ == len_) {
                if (!Fill()) return !line.empty();
            }
            const char* start = buf_.data() + pos_;
            const void* nl = std::memchr(start, '\n', len_ - pos_);
            if (nl) {
                const auto count = static_cast<std::size_t>(static_cast<const char*>(nl) - start);
                line.append(start, count);
                pos_ += count + 1;
                return true;
            }
            line.append(start, len_ - pos_);
            pos_ = len_;
        }
    }

private:
    bool Fill() {
        if (!sb_) return false;
        std::streamsize got = sb_->sgetn(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        pos_ = 0;
        len_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        return len_ > 0;
    }
    std::streambuf* sb_;
    std::array<char, 1 << 16> buf_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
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
    std::string answers;
    bool ok = true;
    if (!batch) {
        ok = EvaluateGrid(cards, answers);
        out << answers << std::flush;
        if (!written()) return 1;
        return ok ? 0 : 1;
    }
    constexpr std::size_t kFlushAt = 1 << 16;
    answers.reserve(kFlushAt + 256);
    auto reader = std::make_unique<LineReader>(in);
    std::string line;
    while (reader->Next(line)) {
        ok = EvaluateGrid(Tokens(line), answers) && ok;
        if (answers.size() >= kFlushAt) {
            out.write(answers.data(), static_cast<std::streamsize>(answers.size()));
            answers.clear();
            if (!written()) return 1;
        }
    }
    out.write(answers.data(), static_cast<std::streamsize>(answers.size()));
    out.flush();
    if (!written()) return 1;
    return ok ? 0 : 1;
}

}  // namespace hd
