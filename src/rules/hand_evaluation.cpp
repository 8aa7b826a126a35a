#include "rules/hand_evaluation.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cstring>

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

// The loose cards in grid order, and their numbers as masks: bit n of atLeast[k] is set
// when at least k + 1 loose cards have the number n.
struct LooseCards {
    std::array<std::uint8_t, kMaxEvaluatedCards> position;
    std::array<std::uint8_t, kMaxEvaluatedCards> number;
    int count = 0;
    std::uint32_t atLeast1 = 0, atLeast2 = 0, atLeast3 = 0, atLeast4 = 0, atLeast5 = 0;

    std::uint32_t ExactlyTwo() const { return atLeast2 & ~atLeast3; }
    std::uint32_t ExactlyThree() const { return atLeast3 & ~atLeast4; }
    std::uint32_t ExactlyFour() const { return atLeast4 & ~atLeast5; }

    // The first number of `mask` in group order. Groups open as the cards are visited from
    // the last on the grid to the first, so that is the number whose last card stands
    // furthest along the grid.
    int FirstGroupOf(std::uint32_t mask) const {
        if ((mask & (mask - 1)) == 0) return std::countr_zero(mask);
        for (int i = count - 1; i >= 0; --i)
            if (mask >> number[static_cast<std::size_t>(i)] & 1u) return number[static_cast<std::size_t>(i)];
        return -1;
    }
    // The cards of number n in group order: from the last on the grid to the first.
    void AppendGroup(UsedList& used, int n) const {
        for (int i = count - 1; i >= 0; --i)
            if (number[static_cast<std::size_t>(i)] == n) used.Append(position[static_cast<std::size_t>(i)]);
    }
    void SetGroup(UsedList& used, int n) const {
        used.size = 0;
        AppendGroup(used, n);
    }
    // Every loose card, in grid order (a fixed-size copy: the rest is not read).
    void SetAll(UsedList& used) const {
        static_assert(kMaxUsedCards >= kMaxEvaluatedCards);
        std::memcpy(used.items.data(), position.data(), kMaxEvaluatedCards);
        used.size = count;
    }
    // The position of the first loose card (in grid order) with number n; -1 for none.
    int First(int n) const {
        if (n < 0 || n > 15 || !(atLeast1 >> n & 1u)) return -1;
        for (int i = 0; i < count; ++i)
            if (number[static_cast<std::size_t>(i)] == n) return position[static_cast<std::size_t>(i)];
        return -1;
    }
    int NumberAt(int position_) const {
        for (int i = 0; i < count; ++i)
            if (position[static_cast<std::size_t>(i)] == position_) return number[static_cast<std::size_t>(i)];
        return -1;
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

}  // namespace

Evaluation EvaluateHand(std::span<const CardValue> grid, std::span<const std::uint8_t> previousUsed) {
    assert(grid.size() <= static_cast<std::size_t>(kMaxEvaluatedCards));
    assert(previousUsed.size() <= static_cast<std::size_t>(kMaxUsedCards));
    Evaluation out;

    // The previous list stays until a step replaces it.
    UsedList rc{out.used, out.usedCount};
    for (std::uint8_t at : previousUsed) rc.Append(at);

    // ---- sort into combined cards and loose cards (both in grid order) -----------------------
    std::array<int, kMaxEvaluatedCards> combinedOnGrid;
    int combinedCount = 0;
    LooseCards loose;
    // Counted in locals, which stay in registers, and stored once after the loop.
    int looseCount = 0;
    std::uint32_t atLeast1 = 0, atLeast2 = 0, atLeast3 = 0, atLeast4 = 0, atLeast5 = 0;
    // One suit: the lowest and the highest suit agree.
    int lowestSuit = INT_MAX;
    int highestSuit = INT_MIN;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const CardValue& c = grid[i];
        if (c.combined) {
            combinedOnGrid[static_cast<std::size_t>(combinedCount++)] = static_cast<int>(i);
            continue;
        }
        const auto number = static_cast<std::uint32_t>(c.number) & 15u;
        const std::uint32_t bit = 1u << number;
        atLeast5 |= atLeast4 & bit;
        atLeast4 |= atLeast3 & bit;
        atLeast3 |= atLeast2 & bit;
        atLeast2 |= atLeast1 & bit;
        atLeast1 |= bit;
        lowestSuit = std::min(lowestSuit, c.suit);
        highestSuit = std::max(highestSuit, c.suit);
        loose.position[static_cast<std::size_t>(looseCount)] = static_cast<std::uint8_t>(i);
        loose.number[static_cast<std::size_t>(looseCount)] = static_cast<std::uint8_t>(number);
        ++looseCount;
    }
    loose.count = looseCount;
    const bool oneSuit = lowestSuit == highestSuit;
    loose.atLeast1 = atLeast1;
    loose.atLeast2 = atLeast2;
    loose.atLeast3 = atLeast3;
    loose.atLeast4 = atLeast4;
    loose.atLeast5 = atLeast5;
    // The combined cards in the order they are visited, the last on the grid first.
    const int combinedFirst = combinedCount > 0 ? combinedOnGrid[static_cast<std::size_t>(combinedCount - 1)] : -1;
    const int combinedSecond = combinedCount > 1 ? combinedOnGrid[static_cast<std::size_t>(combinedCount - 2)] : -1;

    // ---- more than two combined cards -----------------------------------------------------------
    if (combinedCount > 2) {
        out.hand = {kRefused, 0};
        return out;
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
        const int h0 = grid[static_cast<std::size_t>(H)].hand[0];
        const int h1 = grid[static_cast<std::size_t>(H)].hand[1];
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
        const int ra = ha[0];
        const int rb = hb[0];
        if ((ra == kPair && rb == kTriple) || (ra == kTriple && rb == kPair)) {
            const int TH = ra == kTriple ? A : B;
            const int PH = ra == kTriple ? B : A;
            const int th = grid[static_cast<std::size_t>(TH)].hand[1];
            const int ph = grid[static_cast<std::size_t>(PH)].hand[1];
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
            if (hb[1] > ha[1]) std::swap(P0, P1);
            const int q0 = grid[static_cast<std::size_t>(P0)].hand[1];
            const int q1 = grid[static_cast<std::size_t>(P1)].hand[1];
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
                    int s = -1;
                    for (int i = 0; i < L; ++i)
                        if (loose.number[static_cast<std::size_t>(i)] != p) s = i;
                    const int sNumber = s >= 0 ? loose.number[static_cast<std::size_t>(s)] : -1;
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
            result(kStraightFlush, grid[static_cast<std::size_t>(F)].hand[1]);
            rc.Set(F, S);
        }
    }

    // ---- marking ------------------------------------------------------------------------------------
    // Only the cards that carry the result's high stay inside the new card as material.
    std::uint32_t kept = 0;
    for (int i = 0; i < rc.size; ++i)
        kept |= static_cast<std::uint32_t>(grid[rc.items[static_cast<std::size_t>(i)]].hand[1] == high) << i;
    out.hand = {rank, high};
    out.keptMask = kept;
    return out;
}

}  // namespace hd::rules
