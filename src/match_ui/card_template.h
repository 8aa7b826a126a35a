// The card template "Prefabs/Card": a card object with its Card component, a box
// collider the size of the card, an animator with the clips "Place", "Flip" and
// "Battle", the front face with all its parts and the back face.
#pragma once

#include "match_ui/card.h"
#include "platform/resources.h"

namespace hd {

// Card size in canvas pixels at scale 1.
inline constexpr float kCardWidth = 150.f;
inline constexpr float kCardHeight = 210.f;

// Drawing depths of a card's parts. Every part lies inside a band of ten above kCardDepth,
// so SetCardLayer's +10 per card obtained keeps a newer card entirely above older ones.
namespace card_depth {
inline constexpr int kCardDepth = 200;
inline constexpr int kBackground = kCardDepth + 0;
inline constexpr int kGradation = kCardDepth + 1;
inline constexpr int kBorder = kCardDepth + 2;
inline constexpr int kTierBack = kCardDepth + 3;
inline constexpr int kTier = kCardDepth + 4;
inline constexpr int kNumbers = kCardDepth + 5;
inline constexpr int kValue = kCardDepth + 6;
inline constexpr int kEffect = kCardDepth + 7;
inline constexpr int kSellBack = kCardDepth + 7;
inline constexpr int kSellGold = kCardDepth + 8;
inline constexpr int kSellText = kCardDepth + 9;
inline constexpr int kBackFace = kCardDepth + 9;
// Invisible widget on the card object: lets a press find the card above its slot.
inline constexpr int kHitProxy = kCardDepth + 9;
}  // namespace card_depth

// Lengths of the card animations, in seconds.
inline constexpr float kPlaceSeconds = 0.25f;
inline constexpr float kFlipSeconds = 0.3f;
inline constexpr float kBattleSeconds = 0.3f;

void RegisterCardTemplate(Templates& templates);

}  // namespace hd
