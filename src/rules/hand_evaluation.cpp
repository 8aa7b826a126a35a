#include "rules/hand_evaluation.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace hd::rules {

namespace {

using namespace hands;

// The used list being built; it starts as the previous one.
struct UsedList {
    std::array<std::uint8_t, kMaxUsedCards> items;
    int size = 0;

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
        std::copy(items.begin() + 1, items.begin() + size, items.begin());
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
        if (std::has_single_bit(mask)) return std::countr_zero(mask);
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
    // Every loose card, in grid order.
    void SetAll(UsedList& used) const {
        used.size = count;
        std::copy(position.begin(), position.begin() + count, used.items.begin());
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

}  // namespace

Evaluation EvaluateHand(std::span<const CardValue> grid, std::span<const std::uint8_t> previousUsed) {
    assert(grid.size() <= static_cast<std::size_t>(kMaxEvaluatedCards));
    assert(previousUsed.size() <= static_cast<std::size_t>(kMaxUsedCards));
    Evaluation out;

    // The previous list stays until a step replaces it.
    UsedList rc;
    rc.size = static_cast<int>(previousUsed.size());
    std::copy(previousUsed.begin(), previousUsed.end(), rc.items.begin());

    // ---- sort into combined cards (last on the grid first) and loose cards -----------------
    std::array<int, kMaxEvaluatedCards> combined;
    int combinedCount = 0;
    LooseCards loose;
    int firstSuit = 0;
    bool oneSuit = true;
    const int n = static_cast<int>(grid.size());
    for (int i = n - 1; i >= 0; --i) {
        const CardValue& c = grid[static_cast<std::size_t>(i)];
        if (c.combined) {
            combined[static_cast<std::size_t>(combinedCount++)] = i;
            continue;
        }
        const auto number = static_cast<std::uint32_t>(c.number) & 15u;
        const std::uint32_t bit = 1u << number;
        loose.atLeast5 |= loose.atLeast4 & bit;
        loose.atLeast4 |= loose.atLeast3 & bit;
        loose.atLeast3 |= loose.atLeast2 & bit;
        loose.atLeast2 |= loose.atLeast1 & bit;
        loose.atLeast1 |= bit;
        if (loose.count == 0) firstSuit = c.suit;
        oneSuit = oneSuit && c.suit == firstSuit;
        ++loose.count;
        // Filled from the back so that the lists read in grid order.
        const auto slot = static_cast<std::size_t>(kMaxEvaluatedCards - loose.count);
        loose.position[slot] = static_cast<std::uint8_t>(i);
        loose.number[slot] = static_cast<std::uint8_t>(number);
    }
    if (loose.count != 0 && loose.count != kMaxEvaluatedCards) {
        const auto from = static_cast<std::size_t>(kMaxEvaluatedCards - loose.count);
        std::copy(loose.position.begin() + from, loose.position.end(), loose.position.begin());
        std::copy(loose.number.begin() + from, loose.number.end(), loose.number.begin());
    }

    // ---- more than two combined cards -----------------------------------------------------------
    if (combinedCount > 2) {
        out.hand = {kRefused, 0};
        out.used = rc.items;
        out.usedCount = rc.size;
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
    if (L >= 4 && std::popcount(pairs) == 2) {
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
        if (std::popcount(numbers) == 5) {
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
        const int H = combined[0];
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
        const int A = combined[0];
        const int B = combined[1];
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
    out.used = rc.items;
    out.usedCount = rc.size;
    out.keptMask = kept;
    return out;
}

}  // namespace hd::rules
