#include "match_ui/hand_rank.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <string>

#include "match_ui/card_count.h"
#include "match_ui/match_state.h"
#include "platform/log.h"
#include "services/app_context.h"
#include "platform/widgets.h"
#include "rules/hand_evaluation.h"

namespace hd {

static_assert(kEvalCapacity == rules::kMaxEvaluatedCards);

void HandRank::PublishName() {
    Label* label = txt_CombineCard_Name.get();
    if (label && label->text() != shown_) label->SetText(std::string(shown_));
}

Hand HandRank::GetHandRank() {
    // ---- start -------------------------------------------------------------------------------
    // Cards that have been destroyed (or are queued for it) leave the grid, and every card
    // that is no longer on the grid leaves remove_candidates, before anything else.
    if (match_.grid_merge.size() > static_cast<std::size_t>(kEvalCapacity)) match_.DropGoneCards();
    if (match_.grid_merge.size() > static_cast<std::size_t>(kEvalCapacity)) {
        if (log) log->Error("merge grid holds more cards than an evaluation takes");
        return {hands::kRefused, 0};
    }
    std::array<Card*, kEvalCapacity> onGrid;  // the cards on the grid, in grid order
    int count = 0;
    bool gone = false;
    for (const auto& ref : match_.grid_merge) {
        Card* c = ref.get();
        if (!c || c->Gone()) {
            gone = true;
            continue;
        }
        onGrid[static_cast<std::size_t>(count)] = c;
        // Field by field: a value built whole and copied is read back before its parts land.
        rules::CardValue& value = values_[static_cast<std::size_t>(count)];
        value.number = c->number;
        value.suit = c->suit;
        value.hand = c->hand;
        value.combined = c->isHand;
        ++count;
    }
    if (gone) match_.DropGoneCards();
    auto positionOf = [&](const Card* c) {
        for (int i = 0; i < count; ++i)
            if (onGrid[static_cast<std::size_t>(i)] == c) return i;
        return -1;
    };
    std::erase_if(match_.remove_candidates, [&](const WeakRef<Card>& r) { return positionOf(r.get()) < 0; });
    // remove_candidates is not cleared: the evaluation keeps it until a step replaces it.
    std::array<std::uint8_t, rules::kMaxUsedCards> previous;
    std::size_t previousCount = 0;
    for (const auto& ref : match_.remove_candidates)
        if (previousCount < previous.size())  // more would repeat a grid card
            previous[previousCount++] = static_cast<std::uint8_t>(positionOf(ref.get()));

    const rules::Evaluation e = rules::EvaluateHand({values_.data(), static_cast<std::size_t>(count)},
                                                    {previous.data(), previousCount});
    if (e.refused()) {
        // The label empties and the result reads {0, 0}; nothing is marked.
        Result(hands::kNone, 0);
        Show("");
        if (log) log->Write("Too many Completed Hands");
        PublishName();
        return {hands::kRefused, 0};
    }
    Result(e.hand.rank, e.hand.high);
    Show(texts ? texts->HandNameText(hand_rank) : HandName(hand_rank));

    // ---- marking ------------------------------------------------------------------------------
    for (int i = 0; i < e.usedCount; ++i)
        onGrid[e.used[static_cast<std::size_t>(i)]]->returns_to_pool = !e.kept(i);
    // Rewritten only where it changed: an entry already naming its card keeps its
    // reference. New entries copy the grid's reference to the card (one count on the
    // card's life token, where making one from the card takes three); the grid now holds
    // exactly the cards of onGrid, in that order.
    auto& stored = match_.remove_candidates;
    const auto usedCount = static_cast<std::size_t>(e.usedCount);
    assert(match_.grid_merge.size() == static_cast<std::size_t>(count));
    if (stored.size() > usedCount) stored.erase(stored.begin() + e.usedCount, stored.end());
    for (std::size_t i = 0; i < usedCount; ++i) {
        const std::uint8_t at = e.used[i];
        if (i == stored.size())
            stored.push_back(match_.grid_merge[at]);
        else if (stored[i].get() != onGrid[at])
            stored[i] = match_.grid_merge[at];
    }
    PublishName();

    // ---- result ---------------------------------------------------------------------------------
    if (log) {
        // Formatted on the stack: the evaluation allocates nothing of its own.
        constexpr std::string_view kPrefix = "result hand : ";
        char line[kPrefix.size() + 2 * 12 + 2];
        char* const last = line + sizeof(line);
        char* p = std::copy(kPrefix.begin(), kPrefix.end(), line);
        p = std::to_chars(p, last - 2, hand_rank).ptr;  // room kept for ", "
        p = std::copy_n(", ", 2, p);
        p = std::to_chars(p, last, hand_high).ptr;
        log->Write(std::string_view(line, static_cast<std::size_t>(p - line)));
    }
    return {hand_rank, hand_high};
}

}  // namespace hd
