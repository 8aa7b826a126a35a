// A short written form of merge-grid cards, for tools and tests.
//
//   loose card     number and suit: "7h", "Td" or "10d", "As"
//                  numbers 2-9, T or 10, J, Q, K, A; suits d (Dia), h (Heart),
//                  c (Clover), s (Spade); either case
//   combined card  "[R-H]": hand rank R (2-10) and high H (2-14), e.g. "[2-8]"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "rules/hand_encoding.h"
#include "rules/hand_evaluation.h"
#include "rules/suit.h"

namespace hd {

struct WrittenCard {
    bool combined = false;
    int number = 0;  // loose: the card number; combined: the high
    Suit suit = Suit::Diamond;  // loose only
    Hand hand{0, 0};
};

// The most of a token that a message quotes (longer ones end in "...").
inline constexpr std::size_t kMaxEchoedToken = 32;

// nullopt with a message in `error` when `token` is not a card.
std::optional<WrittenCard> ParseCardText(std::string_view token, std::string* error);

// The same reading into the values the evaluation takes, for batches of grids: false,
// with a message in `error`, when `token` is not a card. Allocates only for the message.
bool ParseCardValue(std::string_view token, rules::CardValue& card, std::string* error);

}  // namespace hd
