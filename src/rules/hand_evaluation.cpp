#include "rules/hand_evaluation.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cstring>
#include <initializer_list>

namespace hd::rules {

namespace {

using namespace hands;

// The used list being built, in place in the result; it starts as the previous one.
struct UsedList {
    std::array<std::uint8_t, kMaxUsedCards>& items;
    int& size;

    void Append(int position) {
        assert(size < kMaxUsedCards);
        items[static_cast<std::size_t>(size++)] = static_cast<std::uint8_t>(position);
    }
    void Set(int a, int b) {
        size = 0;
        Append(a);
        Append(b);
    }
    void EraseFirst() {
        for (int i = 1; i < size; ++i) items[static_cast<std::size_t>(i - 1)] = items[static_cast<std::size_t>(i)];
        --size;
    }
};

int Highest(std::uint32_t mask) { return 31 - std::countl_zero(mask); }
// Bits set in a mask of numbers (0 to 15), without a popcount instruction, which the build
// does not assume.
int BitCount(std::uint32_t mask) {
    mask = mask - (mask >> 1 & 0x5555u);
    mask = (mask & 0x3333u) + (mask >> 2 & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0F0Fu;
    return static_cast<int>((mask + (mask >> 8)) & 0x1Fu);
}
// Exactly two bits set (without a popcount instruction, which the build does not assume).
bool TwoBits(std::uint32_t mask) {
    const std::uint32_t rest = mask & (mask - 1);
    return rest != 0 && (rest & (rest - 1)) == 0;
}

// Grid positions as lists, by a mask of positions (bit p for position p), in the two
// orders the lists are built in; the bytes past the mask's cards are 0.
using PositionList = std::array<std::uint8_t, kMaxEvaluatedCards>;
constexpr auto PositionLists(bool descending) {
    std::array<PositionList, 1u << kMaxEvaluatedCards> lists{};
    for (std::size_t mask = 0; mask < lists.size(); ++mask) {
        std::size_t k = 0;
        for (int i = 0; i < kMaxEvaluatedCards; ++i) {
            const int p = descending ? kMaxEvaluatedCards - 1 - i : i;
            if (mask >> p & 1u) lists[mask][k++] = static_cast<std::uint8_t>(p);
        }
    }
    return lists;
}
constexpr auto kAscending = PositionLists(false);
constexpr auto kDescending = PositionLists(true);

// The loose cards by number: bit p of positionsOf[n] is set when the loose card at grid
// position p has the number n; bit n of atLeast[k] is set when at least k + 1 loose cards
// have the number n.
struct LooseCards {
    std::array<std::uint8_t, 16> positionsOf{};
    std::array<std::uint8_t, kMaxEvaluatedCards> numberAt{};  // by grid position, loose cards only
    std::uint32_t at = 0;  // grid positions of the loose cards
    int count = 0;
    std::uint32_t atLeast1 = 0, atLeast2 = 0, atLeast3 = 0, atLeast4 = 0, atLeast5 = 0;

    std::uint32_t ExactlyTwo() const { return atLeast2 & ~atLeast3; }
    std::uint32_t ExactlyThree() const { return atLeast3 & ~atLeast4; }
    std::uint32_t ExactlyFour() const { return atLeast4 & ~atLeast5; }

    // The first number of `mask` (not empty) in group order. Groups open as the cards are
    // visited from the last on the grid to the first, so that is the number of the last
    // card on the grid that has one of them.
    int FirstGroupOf(std::uint32_t mask) const {
        if ((mask & (mask - 1)) == 0) return std::countr_zero(mask);
        std::uint32_t cards = 0;
        for (; mask; mask &= mask - 1) cards |= positionsOf[static_cast<std::size_t>(std::countr_zero(mask))];
        return numberAt[static_cast<std::size_t>(31 - std::countl_zero(cards))];
    }
    // The cards of number n in group order: from the last on the grid to the first. Taken
    // at the start of the list or after a first group of two (a fixed-size copy: the
    // bytes past the group are not read).
    void AppendGroup(UsedList& used, int n) const {
        const std::uint32_t cards = positionsOf[static_cast<std::size_t>(n)];
        assert(used.size + kMaxEvaluatedCards <= kMaxUsedCards);
        std::memcpy(used.items.data() + used.size, kDescending[cards].data(), kMaxEvaluatedCards);
        used.size += BitCount(cards);
    }
    void SetGroup(UsedList& used, int n) const {
        used.size = 0;
        AppendGroup(used, n);
    }
    // Every loose card, in grid order (a fixed-size copy: the rest is not read).
    void SetAll(UsedList& used) const {
        static_assert(kMaxUsedCards >= kMaxEvaluatedCards);
        std::memcpy(used.items.data(), kAscending[at].data(), kMaxEvaluatedCards);
        used.size = count;
    }
    // The position of the first loose card (in grid order) with number n; -1 for none.
    int First(int n) const {
        if (n < 0 || n > 15 || positionsOf[static_cast<std::size_t>(n)] == 0) return -1;
        return std::countr_zero(static_cast<std::uint32_t>(positionsOf[static_cast<std::size_t>(n)]));
    }
    // The number of the loose card at grid position p.
    int NumberAt(int p) const { return numberAt[static_cast<std::size_t>(p)]; }
    // The position of the last loose card on the grid whose number is not n; -1 for none.
    int LastOtherThan(int n) const {
        const std::uint32_t others = at & ~static_cast<std::uint32_t>(positionsOf[static_cast<std::size_t>(n)]);
        return others ? 31 - std::countl_zero(others) : -1;
    }
};

// Packed counts: nibble n of a count word holds how many loose cards have the number n
// (at most kMaxEvaluatedCards, so a nibble never overflows). Flags are bit 4n.
constexpr std::uint64_t kNibbleFlags = 0x1111111111111111u;

// Flags of the nibbles of `counts` that equal `value`.
std::uint64_t NibblesEqual(std::uint64_t counts, std::uint64_t value) {
    const std::uint64_t x = counts ^ (value * kNibbleFlags);
    return ~(x | x >> 1 | x >> 2 | x >> 3) & kNibbleFlags;
}

// The count word of one card of each number (a shift by a variable costs more).
constexpr auto kCountOf = [] {
    std::array<std::uint64_t, 16> words{};
    for (std::size_t n = 0; n < words.size(); ++n) words[n] = std::uint64_t{1} << (4 * n);
    return words;
}();

constexpr std::uint64_t NumberFlags(std::initializer_list<int> numbers) {
    std::uint64_t flags = 0;
    for (int n : numbers) flags |= std::uint64_t{1} << (4 * n);
    return flags;
}

// The grids most evaluations see, taken without a branch on their cards: loose cards
// only, no number three times or more, at most one pair, no straight and no flush (nine
// in ten hands of a deck). The hand is one pair (its two cards, the last on the grid
// first) or none (the previous list stays). False, with `out` untouched, for every other
// grid: the full evaluation takes those.
//
// Instantiated per grid size, so that the loops over the cards unroll.
template <std::size_t N>
bool EvaluatePlain(std::span<const CardValue, N> grid, std::span<const std::uint8_t> previousUsed, Evaluation& out) {
    // Combined cards first: a grid with one goes to the full evaluation at once.
    bool combined = false;
    for (const CardValue& c : grid) combined |= c.combined;
    if (combined) return false;
    std::uint64_t counts = 0;
    int otherSuits = 0;  // bits where some suit differs from the first card's
    const int firstSuit = SuitIndex(grid[0].suit);
    std::array<std::uint8_t, 16> positionsOf{};  // by number: bit p for the card at grid position p
    for (std::size_t p = 0; p < N; ++p) {
        const std::uint32_t number = static_cast<std::uint32_t>(grid[p].number) & 15u;
        counts += kCountOf[number];
        positionsOf[number] |= static_cast<std::uint8_t>(1u << p);
        otherSuits |= SuitIndex(grid[p].suit) ^ firstSuit;
    }
    const bool oneSuit = otherSuits == 0;
    const std::uint64_t numbers = ~NibblesEqual(counts, 0) & kNibbleFlags;
    const std::uint64_t pairs = NibblesEqual(counts, 2);
    const std::uint64_t threeOrMore = ((counts >> 1 & counts) | counts >> 2 | counts >> 3) & kNibbleFlags;
    // Five numbers in a row (an empty grid shifts by 0 and is no run), or A-5-4-3-2.
    const bool run = numbers >> (std::countr_zero(numbers) & 63) == NumberFlags({0, 1, 2, 3, 4});
    const bool wheel = numbers == NumberFlags({14, 5, 4, 3, 2});
    const bool flush = N == 5 && oneSuit;
    if (((pairs & (pairs - 1)) != 0) | (threeOrMore != 0) | run | wheel | flush) return false;

    const bool pair = pairs != 0;
    const auto P = static_cast<std::uint32_t>(std::countr_zero(pairs) / 4) & 15u;
    // Grid positions of the pair's two cards; position 0 without a pair, so that the
    // reads below stay on the grid.
    std::uint32_t at = positionsOf[P];
    at |= static_cast<std::uint32_t>(at == 0);
    const auto last = static_cast<std::uint8_t>(Highest(at));
    const auto first = static_cast<std::uint8_t>(std::countr_zero(at));

    // Selected with a mask rather than a branch: pair or none is a coin toss for a deck.
    const std::uint32_t mask = 0u - static_cast<std::uint32_t>(pair);
    const auto high = static_cast<int>(P & mask);
    if (previousUsed.empty()) {
        const std::uint32_t pairKept = static_cast<std::uint32_t>(grid[last].hand.high == high) |
                                       static_cast<std::uint32_t>(grid[first].hand.high == high) << 1;
        out.used[0] = static_cast<std::uint8_t>(last & mask);
        out.used[1] = static_cast<std::uint8_t>(first & mask);
        out.usedCount = static_cast<int>(2u & mask);
        out.hand = {static_cast<int>(static_cast<std::uint32_t>(kPair) & mask), static_cast<int>(P & mask)};
        out.keptMask = pairKept & mask;
        return true;
    }
    // With no hand the previous list stays, marked against a high of 0.
    std::copy(previousUsed.begin(), previousUsed.end(), out.used.begin());
    if (pair) {
        out.used[0] = last;
        out.used[1] = first;
        out.usedCount = 2;
    } else {
        out.usedCount = static_cast<int>(previousUsed.size());
    }
    out.hand = {pair ? kPair : kNone, high};
    std::uint32_t kept = 0;
    for (int i = 0; i < out.usedCount; ++i)
        kept |= static_cast<std::uint32_t>(grid[out.used[static_cast<std::size_t>(i)]].hand.high == high) << i;
    out.keptMask = kept;
    return true;
}

// The grid sorted into combined cards and loose cards (both in grid order).
struct GridScan {
    LooseCards loose;
    std::array<int, kMaxEvaluatedCards> combinedOnGrid;
    int combinedCount = 0;
    bool oneSuit = false;
};

// Instantiated per grid size, so that the loop over the cards unrolls.
template <std::size_t N>
void ScanGrid(std::span<const CardValue, N> grid, GridScan& scan) {
    LooseCards& loose = scan.loose;
    int combinedCount = 0;
    // Counted in locals, which stay in registers, and stored once after the loop.
    int looseCount = 0;
    std::uint32_t looseAt = 0;
    std::uint32_t atLeast1 = 0, atLeast2 = 0, atLeast3 = 0, atLeast4 = 0, atLeast5 = 0;
    // One suit: the lowest and the highest suit agree.
    int lowestSuit = INT_MAX;
    int highestSuit = INT_MIN;
    for (std::size_t i = 0; i < N; ++i) {
        const CardValue& c = grid[i];
        if (c.combined) {
            scan.combinedOnGrid[static_cast<std::size_t>(combinedCount++)] = static_cast<int>(i);
            continue;
        }
        const auto number = static_cast<std::uint32_t>(c.number) & 15u;
        const std::uint32_t bit = 1u << number;
        atLeast5 |= atLeast4 & bit;
        atLeast4 |= atLeast3 & bit;
        atLeast3 |= atLeast2 & bit;
        atLeast2 |= atLeast1 & bit;
        atLeast1 |= bit;
        lowestSuit = std::min(lowestSuit, SuitIndex(c.suit));
        highestSuit = std::max(highestSuit, SuitIndex(c.suit));
        loose.positionsOf[number] |= static_cast<std::uint8_t>(1u << i);
        loose.numberAt[i] = static_cast<std::uint8_t>(number);
        looseAt |= 1u << i;
        ++looseCount;
    }
    scan.combinedCount = combinedCount;
    scan.oneSuit = lowestSuit == highestSuit;
    loose.count = looseCount;
    loose.at = looseAt;
    loose.atLeast1 = atLeast1;
    loose.atLeast2 = atLeast2;
    loose.atLeast3 = atLeast3;
    loose.atLeast4 = atLeast4;
    loose.atLeast5 = atLeast5;
}

// Every grid: the steps of the evaluation one after the other. Kept out of line, so that
// the plain grids' path stays short.
// Fills `out`, a fresh Evaluation.
[[gnu::noinline]] void EvaluateFull(std::span<const CardValue> grid, std::span<const std::uint8_t> previousUsed,
                                    const GridScan& scan, Evaluation& out) {

    // The previous list stays until a step replaces it.
    UsedList rc{out.used, out.usedCount};
    for (std::uint8_t at : previousUsed) rc.Append(at);

    const LooseCards& loose = scan.loose;
    const int combinedCount = scan.combinedCount;
    const std::array<int, kMaxEvaluatedCards>& combinedOnGrid = scan.combinedOnGrid;
    const bool oneSuit = scan.oneSuit;
    // The combined cards in the order they are visited, the last on the grid first.
    const int combinedFirst = combinedCount > 0 ? combinedOnGrid[static_cast<std::size_t>(combinedCount - 1)] : -1;
    const int combinedSecond = combinedCount > 1 ? combinedOnGrid[static_cast<std::size_t>(combinedCount - 2)] : -1;

    // ---- more than two combined cards -----------------------------------------------------------
    if (combinedCount > 2) {
        out.hand = {kRefused, 0};
        return;
    }

    int rank = kNone;
    int high = 0;
    auto result = [&](int r, int h) {
        rank = r;
        high = h;
    };

    // ---- loose cards ------------------------------------------------------------------------------
    const int L = loose.count;
    int P = -1;   // number of the loose pair
    int PA = -1;  // higher of two loose pairs
    int PB = -1;  // lower of two loose pairs
    int T = -1;   // number of the loose triple
    const std::uint32_t pairs = loose.ExactlyTwo();
    if (L >= 2 && pairs) {
        P = loose.FirstGroupOf(pairs);
        result(kPair, P);
        loose.SetGroup(rc, P);
    }
    if (L >= 4 && TwoBits(pairs)) {
        PA = Highest(pairs);
        PB = std::countr_zero(pairs);
        result(kTwoPair, PA);
        loose.SetGroup(rc, PA);
        loose.AppendGroup(rc, PB);
    }
    const std::uint32_t triples = loose.ExactlyThree();
    if (L >= 3 && triples) {
        T = loose.FirstGroupOf(triples);
        result(kTriple, T);
        loose.SetGroup(rc, T);
    }
    if (L >= 4) {
        const std::uint32_t numbers = loose.atLeast1;
        const int x1 = Highest(numbers);
        bool straight = false;
        bool flush = false;
        // Five different numbers: a run of five, or A-5-4-3-2 (high 5).
        if (L >= 5 && BitCount(numbers) == 5) {
            constexpr std::uint32_t kWheel = 1u << 14 | 1u << 5 | 1u << 4 | 1u << 3 | 1u << 2;
            const int straightHigh = x1 - std::countr_zero(numbers) == 4 ? x1 : numbers == kWheel ? 5 : 0;
            if (straightHigh) {
                straight = true;
                result(kStraight, straightHigh);
                loose.SetAll(rc);
            }
        }
        if (L == 5 && oneSuit) {
            flush = true;
            result(kFlush, x1);
            loose.SetAll(rc);
        }
        if (P >= 0 && T >= 0) {
            result(kFullHouse, T);
            loose.SetAll(rc);
        }
        // Four of a kind: the highest number with exactly four cards.
        if (const std::uint32_t fours = loose.ExactlyFour()) {
            const int four = Highest(fours);
            result(kFourCard, four);
            loose.SetGroup(rc, four);
        }
        if (straight && flush) {
            rank = high == 13 ? kStraightFlushKing : kStraightFlush;
            loose.SetAll(rc);
        }
    }
    const int looseRank = rank;

    // ---- one combined card ------------------------------------------------------------------------
    if (combinedCount == 1) {
        const int H = combinedFirst;
        const int h0 = grid[static_cast<std::size_t>(H)].hand.rank;
        const int h1 = grid[static_cast<std::size_t>(H)].hand.high;
        if (h0 == kPair) {
            switch (looseRank) {
                case kNone:
                    if (const int c = loose.First(h1); c >= 0) {
                        result(kTriple, h1);
                        rc.Set(H, c);
                    }
                    break;
                case kPair:
                    rc.Append(H);
                    if (h1 == P) {
                        result(kFourCard, P);
                    } else {
                        result(kTwoPair, std::max(P, h1));
                        if (const int c = loose.First(h1); c >= 0) {
                            result(kFullHouse, h1);
                            rc.Append(c);
                        }
                    }
                    break;
                case kTwoPair:
                    if (h1 == PA) {
                        result(kFourCard, PA);
                        loose.SetGroup(rc, PA);
                        rc.Append(H);
                    } else if (h1 == PB) {
                        result(kFourCard, PB);
                        loose.SetGroup(rc, PB);
                        rc.Append(H);
                    } else if (const int c = loose.First(h1); c >= 0) {
                        result(kFullHouse, h1);
                        loose.SetGroup(rc, PB);
                        rc.Append(H);
                        rc.Append(c);
                    }
                    break;
                case kTriple:
                    if (h1 == T) {
                        result(kFourCard, T);
                        rc.EraseFirst();
                        rc.Append(H);
                    } else {
                        result(kFullHouse, T);
                        rc.Append(H);
                    }
                    break;
                default:
                    break;
            }
        } else if (looseRank != kFourCard) {
            if (h0 == kTwoPair) {
                if (const int c = loose.First(h1); c >= 0) {
                    result(kFullHouse, h1);
                    rc.Set(H, c);
                }
            } else if (h0 == kTriple) {
                if (looseRank == kPair || looseRank == kTwoPair) {
                    result(kFullHouse, h1);
                    loose.SetGroup(rc, looseRank == kPair ? P : PB);
                    rc.Append(H);
                }
                if (const int c = loose.First(h1); c >= 0) {
                    result(kFourCard, h1);
                    rc.Set(H, c);
                }
            }
        }
    }

    // ---- two combined cards -------------------------------------------------------------------------
    if (combinedCount == 2) {
        const int A = combinedFirst;
        const int B = combinedSecond;
        const Hand& ha = grid[static_cast<std::size_t>(A)].hand;
        const Hand& hb = grid[static_cast<std::size_t>(B)].hand;
        const int ra = ha.rank;
        const int rb = hb.rank;
        if ((ra == kPair && rb == kTriple) || (ra == kTriple && rb == kPair)) {
            const int TH = ra == kTriple ? A : B;
            const int PH = ra == kTriple ? B : A;
            const int th = grid[static_cast<std::size_t>(TH)].hand.high;
            const int ph = grid[static_cast<std::size_t>(PH)].hand.high;
            if (looseRank == kTriple && T >= th) {
                loose.SetGroup(rc, T);
                rc.Append(PH);
            } else if (looseRank == kPair) {
                high = th;
                if (th < ph) {
                    loose.SetGroup(rc, P);
                    rc.Append(TH);
                } else {
                    rc.Set(TH, PH);
                }
            } else {
                high = th;
                rc.Set(TH, PH);
            }
            rank = kFullHouse;
        } else if (ra == kPair && rb == kPair) {
            // Higher high first; equal highs keep their order.
            int P0 = A;
            int P1 = B;
            if (hb.high > ha.high) std::swap(P0, P1);
            const int q0 = grid[static_cast<std::size_t>(P0)].hand.high;
            const int q1 = grid[static_cast<std::size_t>(P1)].hand.high;
            if (looseRank == kPair) {
                const int p = P;
                rank = kTwoPair;
                if (p > q0) {
                    rc.Append(P1);
                } else if (p == q0) {
                    result(kFourCard, p);
                    rc.Append(P0);
                } else if (p == q1) {
                    result(kFourCard, p);
                    rc.Append(P1);
                } else {
                    high = q0;
                    rc.Append(P0);
                }
                if (rank != kFourCard && L == 3) {
                    // The loose card beside the pair (the last such in grid order).
                    const int s = loose.LastOtherThan(p);
                    const int sNumber = s >= 0 ? loose.NumberAt(s) : -1;
                    if (s >= 0 && sNumber == q0) {
                        result(kFullHouse, q0);
                        loose.SetAll(rc);
                        rc.Append(P0);
                    } else if (s >= 0 && sNumber == q1) {
                        result(kFullHouse, q1);
                        loose.SetAll(rc);
                        rc.Append(P1);
                    }
                }
            } else if (q0 == q1) {
                result(kFourCard, q0);
                rc.Set(P0, P1);
            } else if (looseRank == kTriple) {
                // Three loose cards beside two combined Pairs of different numbers: the
                // Pair of the three's number makes four of a kind; otherwise a full house
                // with the lower Pair, the higher one staying on the grid.
                const int same = q0 == T ? P0 : q1 == T ? P1 : -1;
                if (same >= 0) {
                    result(kFourCard, T);
                    rc.EraseFirst();
                    rc.Append(same);
                } else {
                    result(kFullHouse, T);
                    rc.Append(P1);
                }
            } else {
                result(kTwoPair, q0);
                rc.Set(P0, P1);
                // The loose card of the greater of the two numbers (q0 > q1 here), the first
                // in grid order.
                int best = loose.First(q0);
                if (best < 0) best = loose.First(q1);
                if (best >= 0) {
                    result(kFullHouse, loose.NumberAt(best));
                    rc.Append(best);
                }
            }
        } else if ((ra == kStraight && rb == kFlush) || (ra == kFlush && rb == kStraight)) {
            const int F = ra == kFlush ? A : B;
            const int S = ra == kFlush ? B : A;
            result(kStraightFlush, grid[static_cast<std::size_t>(F)].hand.high);
            rc.Set(F, S);
        }
    }

    // ---- marking ------------------------------------------------------------------------------------
    // Only the cards that carry the result's high stay inside the new card as material.
    std::uint32_t kept = 0;
    for (int i = 0; i < rc.size; ++i)
        kept |= static_cast<std::uint32_t>(grid[rc.items[static_cast<std::size_t>(i)]].hand.high == high) << i;
    out.hand = {rank, high};
    out.keptMask = kept;
}

template <std::size_t N>
Evaluation EvaluateSized(std::span<const CardValue, N> grid, std::span<const std::uint8_t> previousUsed) {
    // One result object, made in the caller's place: a copy of it would read it back
    // while its parts are still being stored.
    Evaluation out;
    if (!EvaluatePlain(grid, previousUsed, out)) {
        GridScan scan;
        ScanGrid(grid, scan);
        EvaluateFull(grid, previousUsed, scan, out);
    }
    return out;
}

}  // namespace

Evaluation EvaluateHand(std::span<const CardValue> grid, std::span<const std::uint8_t> previousUsed) {
    assert(grid.size() <= static_cast<std::size_t>(kMaxEvaluatedCards));
    assert(previousUsed.size() <= static_cast<std::size_t>(kMaxUsedCards));
    switch (grid.size()) {
        case 1: return EvaluateSized(grid.first<1>(), previousUsed);
        case 2: return EvaluateSized(grid.first<2>(), previousUsed);
        case 3: return EvaluateSized(grid.first<3>(), previousUsed);
        case 4: return EvaluateSized(grid.first<4>(), previousUsed);
        case 5: return EvaluateSized(grid.first<5>(), previousUsed);
        case 6: return EvaluateSized(grid.first<6>(), previousUsed);
        case 7: return EvaluateSized(grid.first<7>(), previousUsed);
        case 8: return EvaluateSized(grid.first<8>(), previousUsed);
        default: {  // the empty grid
            Evaluation out;
            EvaluateFull(grid, previousUsed, GridScan{}, out);
            return out;
        }
    }
}

}  // namespace hd::rules
