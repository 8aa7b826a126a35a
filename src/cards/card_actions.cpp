// Card behaviour (stubs until the match lands).
#include "cards/card.h"

namespace hd {

// Parameters are left unnamed because no body reads them, which avoids unused-parameter warnings.
// The calls leave number, suit, placement and the other fields as they were.
void Card::Update(float) {}
void Card::OnClick() {}
void Card::OnPress(bool) {}
void Card::OnDestroy() {}
void Card::PlaceCard() {}
void Card::PlaceCardDraw(Slot&) {}
void Card::PlaceCardHand(Slot&) {}
void Card::PlaceCardMerge(Vec2) {}
void Card::SwapCard(Slot&) {}
void Card::AddtoMergeGrid() {}
void Card::RemoveFromMergeGrid() {}
void Card::ActivateHand(Vec2) {}
void Card::UpgradeCardtoHand(Hand, const std::vector<Card*>&) {}
void Card::SellCard() {}
void Card::MatchResult(int) {}
// The result doesn't depend on the card's state: a caller that branches on this or on
// RandomGenerate takes its false path.
bool Card::SelectCardToPlay() { return false; }
bool Card::RandomGenerate(int) { return false; }
void Card::PurchaseCard() {}
void Card::CreateCard(Slot&) {}
void Card::SetCard(int, int, std::optional<Hand>, bool) {}
void Card::SetCard() {}
void Card::SetCardLayer() {}
void Card::StartAnimation(const std::string&) {}
void Card::Flip() {}
void Card::EndAnimation() {}
void Card::ShowSell(Vec2, int) {}
void Card::ShowDamaged(Vec2, int) {}
void Card::SetJoker(Slot&) {}

}  // namespace hd
