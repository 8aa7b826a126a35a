// The merge-grid evaluation as it was written before rules::EvaluateHand, kept as the
// reference the exactness tests compare with: the same steps over the match record's
// cards, with groups of card pointers.
#include "rules/reference_hand_rank.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <climits>
#include <span>
#include <string>

#include "match_ui/card_count.h"
#include "match_ui/match_state.h"
#include "platform/log.h"
#include "platform/widgets.h"

namespace hd::testing_reference {

namespace {

// A fixed-capacity list of card pointers; the working lists of one evaluation.
struct CardList {
    std::array<Card*, kEvalCapacity> items;
    int size = 0;

    void push(Card* c) { items[static_cast<std::size_t>(size++)] = c; }
    void erase(int i) {
        std::copy(items.begin() + i + 1, items.begin() + size, items.begin() + i);
        --size;
    }
    Card* operator[](int i) const { return items[static_cast<std::size_t>(i)]; }
    Card* const* begin() const { return items.data(); }
    Card* const* end() const { return items.data() + size; }
};

// Groups of loose cards by a shared key, in the order the groups were opened.
struct Groups {
    std::array<CardCount, kEvalCapacity> groups;
    int size = 0;

    void AddByNumber(Card& c) {
        for (int i = 0; i < size; ++i)
            if (At(i).value == c.number) return At(i).countNumber(c);
        At(size++).countNumber(c);
    }
    void AddBySuit(Card& c) {
        for (int i = 0; i < size; ++i)
            if (At(i).value == SuitIndex(c.suit)) return At(i).countSuit(c);
        At(size++).countSuit(c);
    }
    CardCount& At(int i) { return groups[static_cast<std::size_t>(i)]; }
    // The first group (in group order) holding exactly n cards.
    const CardCount* FirstOfSize(int n) const {
        for (int i = 0; i < size; ++i)
            if (groups[static_cast<std::size_t>(i)].size() == n) return &groups[static_cast<std::size_t>(i)];
        return nullptr;
    }
    int CountOfSize(int n) const {
        int k = 0;
        for (int i = 0; i < size; ++i) k += groups[static_cast<std::size_t>(i)].size() == n;
        return k;
    }
};

// The cards the found hand uses, built up by the steps of one evaluation and written to
// MatchState::remove_candidates at its end.
struct Candidates {
    std::array<Card*, kEvalCapacity + 2> items;
    int size = 0;

    void Set(std::span<Card* const> cards) {
        size = 0;
        Append(cards);
    }
    void Set(Card* a, Card* b) {
        size = 0;
        Append(a);
        Append(b);
    }
    void Append(std::span<Card* const> cards) {
        for (Card* c : cards) Append(c);
    }
    void Append(Card* c) {
        assert(size < static_cast<int>(items.size()));
        items[static_cast<std::size_t>(size++)] = c;
    }
    bool Full() const { return size == static_cast<int>(items.size()); }
    void EraseFirst() {
        std::copy(items.begin() + 1, items.begin() + size, items.begin());
        --size;
    }
    std::span<Card* const> span() const { return {items.data(), static_cast<std::size_t>(size)}; }
};

bool Contains(std::span<Card* const> cards, const Card* c) {
    return std::find(cards.begin(), cards.end(), c) != cards.end();
}

// The first loose card (in grid order) with number n.
Card* FirstLoose(const CardList& loose, int n) {
    for (Card* c : loose)
        if (c->number == n) return c;
    return nullptr;
}

}  // namespace

Hand ReferenceGetHandRank(MatchState& match, ReferenceState& state, Label* label, Log* log) {
    int& hand_rank = state.hand_rank;
    int& hand_high = state.hand_high;
    auto Result = [&](int rank, int high) {
        hand_rank = rank;
        hand_high = high;
    };
    auto Show = [&](std::string_view name) { state.shown = name; };
    auto PublishName = [&] {
        if (label && label->text() != state.shown) label->SetText(std::string(state.shown));
    };
    using namespace hands;

    // ---- 1. start ------------------------------------------------------------------------
    // Cards that have been destroyed (or are queued for it) leave the grid, and every card
    // that is no longer on the grid leaves remove_candidates, before any step below.
    if (match.grid_merge.size() > static_cast<std::size_t>(kEvalCapacity)) match.DropGoneCards();
    if (match.grid_merge.size() > static_cast<std::size_t>(kEvalCapacity)) {
        if (log) log->Error("merge grid holds more cards than an evaluation takes");
        return {kRefused, 0};
    }
    CardList loose;  // the working list; after sorting, the loose cards in grid order
    bool gone = false;
    for (const auto& ref : match.grid_merge) {
        Card* c = ref.get();
        if (!c || c->Gone())
            gone = true;
        else
            loose.push(c);
    }
    if (gone) match.DropGoneCards();
    const std::span<Card* const> onGrid(loose.begin(), loose.end());
    std::erase_if(match.remove_candidates, [&](const WeakRef<Card>& r) { return !Contains(onGrid, r.get()); });
    // remove_candidates is not cleared: it keeps its content until a step replaces it.
    Candidates rc;
    for (const auto& ref : match.remove_candidates)
        if (!rc.Full()) rc.Append(ref.get());  // more would repeat a grid card

    Result(kNone, 0);
    Show("");

    // ---- 2. sort into combined cards, number groups and suit groups ------------------------
    CardList combined;
    Groups numbers;
    Groups suits;
    for (int i = loose.size - 1; i >= 0; --i) {
        Card* c = loose[i];
        if (c->isHand) {
            combined.push(c);
            loose.erase(i);
            continue;
        }
        numbers.AddByNumber(*c);
        suits.AddBySuit(*c);
    }

    // ---- 3. too many combined cards --------------------------------------------------------
    if (combined.size > 2) {
        if (log) log->Write("Too many Completed Hands");
        PublishName();
        return {kRefused, 0};
    }

    // ---- 4. loose cards ----------------------------------------------------------------------
    const int L = loose.size;
    const std::span<Card* const> allLoose(loose.begin(), loose.end());
    const CardCount* P = nullptr;   // loose pair
    const CardCount* PA = nullptr;  // higher of two loose pairs
    const CardCount* PB = nullptr;  // lower of two loose pairs
    const CardCount* T = nullptr;   // loose triple

    if (L >= 2 && (P = numbers.FirstOfSize(2))) {
        Result(kPair, P->value);
        rc.Set(P->cards());
        Show("Pair");
    }
    if (L >= 4 && numbers.CountOfSize(2) == 2) {
        for (int i = 0; i < numbers.size; ++i) {
            const CardCount& g = numbers.groups[static_cast<std::size_t>(i)];
            if (g.size() != 2) continue;
            (PA ? PB : PA) = &g;
        }
        if (PA->value < PB->value) std::swap(PA, PB);
        Result(kTwoPair, PA->value);
        rc.Set(PA->cards());
        rc.Append(PB->cards());
        Show("2 Pair");
    }
    if (L >= 3 && (T = numbers.FirstOfSize(3))) {
        Result(kTriple, T->value);
        rc.Set(T->cards());
        Show("Triple");
    }
    if (L >= 4) {
        // The numbers of the groups, highest x1 and lowest; the groups are of distinct
        // numbers, so five of them are a straight when x1 - lowest is 4, or when they are
        // A, 5, 4, 3, 2.
        int x1 = numbers.groups[0].value;
        int x2 = INT_MIN;
        int lowest = x1;
        for (int i = 1; i < numbers.size; ++i) {
            const int v = numbers.groups[static_cast<std::size_t>(i)].value;
            if (v > x1) {
                x2 = x1;
                x1 = v;
            } else if (v > x2) {
                x2 = v;
            }
            lowest = std::min(lowest, v);
        }

        bool straight = false;
        bool flush = false;
        if (numbers.size == 5) {
            int high = 0;
            if (x1 - lowest == 4)
                high = x1;
            else if (x1 == 14 && x2 == 5 && lowest == 2)
                high = 5;
            if (high) {
                straight = true;
                Result(kStraight, high);
                rc.Set(allLoose);
                Show("Straight");
            }
        }
        if (L == 5 && suits.size == 1) {
            flush = true;
            Result(kFlush, x1);
            rc.Set(allLoose);
            Show("Flush");
        }
        if (P && T) {
            Result(kFullHouse, T->value);
            rc.Set(allLoose);
            Show("FullHouse");
        }
        // Four of a kind: the first such group by number, highest first.
        const CardCount* four = nullptr;
        for (int i = 0; i < numbers.size; ++i) {
            const CardCount& g = numbers.groups[static_cast<std::size_t>(i)];
            if (g.size() == 4 && (!four || g.value > four->value)) four = &g;
        }
        if (four) {
            Result(kFourCard, four->value);
            rc.Set(four->cards());
            Show("FourCard");
        }
        if (straight && flush) {
            hand_rank = hand_high == 13 ? kStraightFlushKing : kStraightFlush;
            rc.Set(allLoose);
            Show("STFlush");
        }
    }
    const int looseRank = hand_rank;

    // ---- 5. one combined card ----------------------------------------------------------------
    if (combined.size == 1) {
        Card* H = combined[0];
        const int h0 = H->hand.rank;
        const int h1 = H->hand.high;
        if (h0 == kPair) {
            switch (looseRank) {
                case kNone:
                    if (Card* c = FirstLoose(loose, h1)) {
                        Result(kTriple, h1);
                        rc.Set(H, c);
                        Show("Triple");
                    }
                    break;
                case kPair: {
                    const int p = P->value;
                    rc.Append(H);
                    if (h1 == p) {
                        Result(kFourCard, p);
                        Show("FourCard");
                    } else {
                        Result(kTwoPair, std::max(p, h1));
                        Show("2 Pair");
                        if (Card* c = FirstLoose(loose, h1)) {
                            Result(kFullHouse, h1);
                            rc.Append(c);
                            Show("FullHouse");
                        }
                    }
                    break;
                }
                case kTwoPair:
                    if (h1 == PA->value) {
                        Result(kFourCard, PA->value);
                        rc.Set(PA->cards());
                        rc.Append(H);
                        Show("FourCard");
                    } else if (h1 == PB->value) {
                        Result(kFourCard, PB->value);
                        rc.Set(PB->cards());
                        rc.Append(H);
                        Show("FourCard");
                    } else if (Card* c = FirstLoose(loose, h1)) {
                        Result(kFullHouse, h1);
                        rc.Set(PB->cards());
                        rc.Append(H);
                        rc.Append(c);
                        Show("FullHouse");
                    }
                    break;
                case kTriple: {
                    const int t = T->value;
                    if (h1 == t) {
                        Result(kFourCard, t);
                        rc.EraseFirst();
                        rc.Append(H);
                        Show("FourCard");
                    } else {
                        Result(kFullHouse, t);
                        rc.Append(H);
                        Show("FullHouse");
                    }
                    break;
                }
                default:
                    break;
            }
        } else if (looseRank != kFourCard) {
            if (h0 == kTwoPair) {
                if (Card* c = FirstLoose(loose, h1)) {
                    Result(kFullHouse, h1);
                    rc.Set(H, c);
                    Show("FullHouse");
                }
            } else if (h0 == kTriple) {
                if (looseRank == kPair || looseRank == kTwoPair) {
                    Result(kFullHouse, h1);
                    Show("FullHouse");
                    rc.Set((looseRank == kPair ? P : PB)->cards());
                    rc.Append(H);
                }
                if (Card* c = FirstLoose(loose, h1)) {
                    Result(kFourCard, h1);
                    rc.Set(H, c);
                    Show("FourCard");
                }
            }
        }
    }

    // ---- 6. two combined cards ---------------------------------------------------------------
    if (combined.size == 2) {
        Card* A = combined[0];
        Card* B = combined[1];
        const int ra = A->hand.rank;
        const int rb = B->hand.rank;
        if ((ra == kPair && rb == kTriple) || (ra == kTriple && rb == kPair)) {
            Card* TH = ra == kTriple ? A : B;
            Card* PH = ra == kTriple ? B : A;
            const int th = TH->hand.high;
            const int ph = PH->hand.high;
            if (looseRank == kTriple && T->value >= th) {
                rc.Set(T->cards());
                rc.Append(PH);
            } else if (looseRank == kPair) {
                hand_high = th;
                if (th < ph) {
                    rc.Set(P->cards());
                    rc.Append(TH);
                } else {
                    rc.Set(TH, PH);
                }
            } else {
                hand_high = th;
                rc.Set(TH, PH);
            }
            hand_rank = kFullHouse;
            Show("FullHouse");
        } else if (ra == kPair && rb == kPair) {
            // Higher high first; equal highs keep their order.
            Card* P0 = A;
            Card* P1 = B;
            if (P1->hand.high > P0->hand.high) std::swap(P0, P1);
            const int q0 = P0->hand.high;
            const int q1 = P1->hand.high;
            if (looseRank == kPair) {
                const int p = P->value;
                hand_rank = kTwoPair;
                Show("2 Pair");
                if (p > q0) {
                    rc.Append(P1);
                } else if (p == q0) {
                    Result(kFourCard, p);
                    Show("FourCard");
                    rc.Append(P0);
                } else if (p == q1) {
                    Result(kFourCard, p);
                    Show("FourCard");
                    rc.Append(P1);
                } else {
                    hand_high = q0;
                    rc.Append(P0);
                }
                if (hand_rank != kFourCard && L == 3) {
                    Card* s = nullptr;  // the loose card beside the pair
                    for (Card* c : loose)
                        if (c->number != p) s = c;
                    if (s && s->number == q0) {
                        Result(kFullHouse, q0);
                        rc.Set(allLoose);
                        rc.Append(P0);
                        Show("FullHouse");
                    } else if (s && s->number == q1) {
                        Result(kFullHouse, q1);
                        rc.Set(allLoose);
                        rc.Append(P1);
                        Show("FullHouse");
                    }
                }
            } else if (q0 == q1) {
                Result(kFourCard, q0);
                rc.Set(P0, P1);
                Show("FourCard");
            } else if (looseRank == kTriple) {
                // Three loose cards beside two combined Pairs of different numbers: a full
                // house like any other, the loose three with one Pair, high the three's
                // number. It takes the Pair the way one combined Pair beside a loose three
                // does: the Pair of the three's number makes four of a kind; otherwise the
                // lower Pair is used and the higher one stays on the grid.
                const int t = T->value;
                Card* same = q0 == t ? P0 : q1 == t ? P1 : nullptr;
                if (same) {
                    Result(kFourCard, t);
                    rc.EraseFirst();
                    rc.Append(same);
                    Show("FourCard");
                } else {
                    Result(kFullHouse, t);
                    rc.Append(P1);
                    Show("FullHouse");
                }
            } else {
                Result(kTwoPair, q0);
                rc.Set(P0, P1);
                Show("2 Pair");
                Card* best = nullptr;
                for (Card* c : loose)
                    if ((c->number == q0 || c->number == q1) && (!best || c->number > best->number)) best = c;
                if (best) {
                    Result(kFullHouse, best->number);
                    rc.Append(best);
                    Show("FullHouse");
                }
            }
        } else if ((ra == kStraight && rb == kFlush) || (ra == kFlush && rb == kStraight)) {
            Card* F = ra == kFlush ? A : B;
            Card* S = ra == kFlush ? B : A;
            Result(kStraightFlush, F->hand.high);
            rc.Set(F, S);
            Show("STFlush");
        }
    }

    // ---- 7. marking ------------------------------------------------------------------------------
    // Only the cards that carry the result's high stay inside the new card as material.
    for (Card* c : rc.span()) c->returns_to_pool = c->hand.high != hand_high;
    // Rewritten only when it changed: a kept list keeps its references.
    auto& stored = match.remove_candidates;
    const bool same = stored.size() == static_cast<std::size_t>(rc.size) &&
                      std::equal(stored.begin(), stored.end(), rc.items.begin(),
                                 [](const WeakRef<Card>& r, const Card* c) { return r.get() == c; });
    if (!same) {
        stored.clear();
        for (Card* c : rc.span()) stored.emplace_back(c);
    }
    PublishName();

    // ---- 8. result ---------------------------------------------------------------------------------
    if (log) {
        // Formatted on the stack: the evaluation allocates nothing of its own.
        constexpr std::string_view kPrefix = "result hand : ";
        char line[kPrefix.size() + 2 * 12 + 2];
        char* const last = line + sizeof(line);
        char* p = std::copy(kPrefix.begin(), kPrefix.end(), line);
        p = std::to_chars(p, last, hand_rank).ptr;
        p = std::copy_n(", ", 2, p);
        p = std::to_chars(p, last, hand_high).ptr;
        log->Write(std::string_view(line, static_cast<std::size_t>(p - line)));
    }
    return {hand_rank, hand_high};
}

}  // namespace hd::testing_reference
