// The store row through the real game scene: what it may offer at each level, the joker
// offer, buying, and refused purchases.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "match_fixture.h"
#include "match/core/match_tables.h"

#include "services/text_id.h"

namespace hd {
namespace {

// Drives the store row of a running match: GenerateStore makes a drawing, a click on an offer's
// node buys it, and the outcome is read from the card pool, the bench slots, the gold and the
// notices. The pool's entries tie these together: activeCount keeps a held card out of later
// drawings, and bStore marks an entry that is on show. Tests that need a certain offer queue
// random indexes before the drawing, because the next GenerateStore uses them up.
class StoreTest : public MatchFixture {
protected:
    Card* StoreCard(std::size_t i) { return ge().PurchaseCards[i]->GetComponentInChildren<Card>(); }

    // Entries offered right now, checking that each shown position offers a distinct one.
    std::vector<Card*> Offers() {
        std::vector<Card*> out;
        std::set<std::pair<Suit, int>> seen;
        // A position whose node is hidden has no offer, so the result can be shorter than the row,
        // and its indexes need not match the positions.
        for (std::size_t i = 0; i < ge().PurchaseCards.size(); ++i) {
            if (!ge().PurchaseCards[i]->activeSelf()) continue;
            Card* c = StoreCard(i);
            EXPECT_TRUE(seen.insert({c->suit, c->number}).second) << "offered twice";
            out.push_back(c);
        }
        // Callers use this right after a drawing, when the pool of shown entries and the visible
        // positions must agree in number.
        EXPECT_EQ(out.size(), state().storepool.size());
        return out;
    }

    // Entry numbers run two below card numbers: card 2 is entry 0 and the joker, card 15, is entry
    // 13. A miss records a failure and still returns the first entry, because a reference has to
    // refer to something.
    DrawCard& Entry(Suit suit, int number) {
        for (DrawCard& e : state().cardpool)
            if (e.suit == suit && e.number == number - 2) return e;
        ADD_FAILURE() << "no entry";
        return state().cardpool.front();
    }

};

// Stage and level limit the range together: in stage 1 the highest card stays 4 at level 2 and at
// level 7 alike, while level 2 reaches 7 once the stage is 2.
struct RangeCase {
    int stage;
    int level;
    int maxNumber;  // highest card number that may be offered (15: the joker too)
};

class StoreRangeTest : public StoreTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(StoreRangeTest, OffersOnlyTheCardsOfTheDrawLevel) {
    state().stage = GetParam().stage;
    state().level = GetParam().level;
    int highest = 0;
    for (int round = 0; round < 60; ++round) {
        ge().GenerateStore();
        auto offers = Offers();
        EXPECT_EQ(offers.size(), 5u);
        for (Card* c : offers) {
            EXPECT_GE(c->number, 2);
            EXPECT_LE(c->number, GetParam().maxNumber);
            highest = std::max(highest, c->number);
            // The joker has no price of its own to compare; its free offer is checked in the joker
            // tests.
            if (c->number != 15) {
                EXPECT_EQ(c->price, CardValueOfNumber(c->number));
                EXPECT_TRUE(c->price_text->node().activeSelf());
                EXPECT_FALSE(c->price_ad->activeSelf());
            }
            EXPECT_EQ(c->value, c->price);
        }
    }
    // The bounds above would also hold for a store stuck on low numbers, so the top number must
    // really turn up. For the joker, at 10 in 53 per drawing, 60 drawings miss it about 4 times in
    // a million.
    EXPECT_EQ(highest, GetParam().maxNumber) << "the whole range comes up over many drawings";
}

INSTANTIATE_TEST_SUITE_P(Levels, StoreRangeTest,
                         ::testing::Values(RangeCase{1, 2, 4}, RangeCase{1, 7, 4}, RangeCase{2, 2, 7},
                                           RangeCase{3, 3, 15}));

TEST_F(StoreTest, HeldCardsAreNotOfferedUntilTheyGoBack) {
    // Stage 1 offers 12 entries; the player holds ten of them.
    int held = 0;
    // Entry numbers 0 to 2 are the cards 2 to 4, in four suits: 12 entries, of which 2 stay free.
    for (DrawCard& e : state().cardpool)
        if (e.number < 3 && held < 10) {
            e.activeCount = 1;
            ++held;
        }
    ge().GenerateStore();
    auto offers = Offers();
    // With fewer candidates than positions the row is left partly empty instead of repeating a
    // card.
    ASSERT_EQ(offers.size(), 2u);
    for (Card* c : offers) EXPECT_EQ(Entry(c->suit, c->number).activeCount, 0);
    EXPECT_EQ(state().storepool.size(), 2u);

    // One card goes back: the next drawing may offer it again.
    state().cardpool[0].activeCount = 0;
    // The two free entries and the returned one make three, still fewer than five positions, so
    // the returned card must show.
    ge().GenerateStore();
    EXPECT_EQ(Offers().size(), 3u);
}

TEST_F(StoreTest, RefreshingReturnsUnboughtOffersToTheCandidates) {
    ge().GenerateStore();
    // A copy, since the second drawing changes the pool.
    std::vector<DrawCard*> before = state().storepool;
    ge().GenerateStore();
    for (DrawCard* e : before) {
        bool again = std::find(state().storepool.begin(), state().storepool.end(), e) != state().storepool.end();
        // Chance may draw the same entry again, so the flag is compared with membership in the new
        // pool, not expected to be false.
        EXPECT_EQ(e->bStore, again);
    }
}

TEST_F(StoreTest, BuyingPutsANewCardInTheFirstEmptyDrawSlot) {
    Card* offer = StoreCard(0);
    // Read before the click, so the checks do not depend on what the purchase does to the offer.
    const int number = offer->number, price = offer->price;
    const Suit suit = offer->suit;
    state().gold = 5;
    Click(*ge().PurchaseCards[0]);

    Card* bought = state().grid_draw[0]->card.get();
    ASSERT_NE(bought, nullptr);
    // The purchase makes a separate card; the offer's own card stays with its place in the row.
    EXPECT_NE(bought, offer);
    EXPECT_EQ(bought->number, number);
    EXPECT_EQ(bought->suit, suit);
    EXPECT_EQ(bought->value, price);
    EXPECT_TRUE(bought->purchased);
    EXPECT_EQ(bought->placement, Placement::DrawSlot);
    EXPECT_EQ(bought->Parent_Slot.get(), state().grid_draw[0].get());
    EXPECT_EQ(bought->node().parent(), ge().Cards_Panel);
    EXPECT_FLOAT_EQ(bought->node().localScale.x, bought->Hand_Scale);
    EXPECT_FALSE(bought->price_text->node().activeSelf());
    EXPECT_EQ(state().gold, 5 - price);
    EXPECT_EQ(ui().txt_gold->text(), std::to_string(5 - price));
    EXPECT_EQ(Entry(suit, number).activeCount, 1);
    EXPECT_EQ(ge().cards_obtained, 1);
    EXPECT_FALSE(ge().PurchaseCards[0]->activeSelf());
    EXPECT_TRUE(Entry(suit, number).bStore) << "stays on show until the next drawing";

    // Bought cards stand above older ones.
    Click(*ge().PurchaseCards[1]);
    Card* second = state().grid_draw[1]->card.get();
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->background->depth, bought->background->depth);
}

TEST_F(StoreTest, RefusedPurchasesChangeNothing) {
    Card* offer = StoreCard(0);
    // One gold short, 4 against 3. Price and value are set together because an offer keeps them
    // equal.
    offer->price = offer->value = 4;
    state().gold = 3;
    Click(*ge().PurchaseCards[0]);
    EXPECT_EQ(state().gold, 3);
    EXPECT_FALSE(state().grid_draw[0]->card);
    EXPECT_TRUE(ge().PurchaseCards[0]->activeSelf());
    EXPECT_TRUE(ToastShows(context.Text(TextId::NotEnoughGold)));

    // With every draw slot taken, a click neither buys nor charges nor says anything.
    for (const auto& s : state().grid_draw) s->card = ge().MergeCard;
    // Removes the notice of the first refusal, so an empty pool below shows that the second click
    // added none.
    context.noticePool.clear();
    // Gold is raised so that the full bench, not the price, is what refuses the purchase.
    state().gold = 10;
    Click(*ge().PurchaseCards[1]);
    EXPECT_EQ(state().gold, 10);
    EXPECT_TRUE(ge().PurchaseCards[1]->activeSelf());
    EXPECT_TRUE(context.noticePool.empty());
    // The merge card only served as an occupant; the slots must not keep pointing at it.
    for (const auto& s : state().grid_draw) s->card = nullptr;
}

TEST_F(StoreTest, JokerOfferIsFreeAndComesOncePerMatch) {
    state().stage = 3;
    state().level = 3;
    // Candidate index 5 is among the first ten: the first position offers the joker.
    engine.random().PushInt(5);
    ge().GenerateStore();
    Card* offer = StoreCard(0);
    ASSERT_EQ(offer->number, 15);
    EXPECT_EQ(offer->price, 0);
    EXPECT_FALSE(offer->price_text->node().activeSelf());
    EXPECT_TRUE(offer->price_ad->activeSelf());
    EXPECT_EQ(offer->txt_showad->text(), context.Text(TextId::WatchAdvert));

    // With no gold at all, the purchase can only succeed because the price is 0.
    state().gold = 0;
    Click(*ge().PurchaseCards[0]);
    Card* joker = state().grid_draw[0]->card.get();
    ASSERT_NE(joker, nullptr);
    EXPECT_EQ(joker->number, 15);
    EXPECT_EQ(state().gold, 0);
    EXPECT_TRUE(ge().joker_bought);
    // The joker is the last entry of the pool.
    EXPECT_EQ(state().cardpool.back().activeCount, 1);
    EXPECT_TRUE(ToastShows(context.Text(TextId::FreeJokerTaken)));

    // Were the joker still possible at 10 in 53, 40 drawings would miss it only about once in 4000
    // runs.
    for (int round = 0; round < 40; ++round) {
        ge().GenerateStore();
        for (Card* c : Offers()) EXPECT_NE(c->number, 15);
    }
}

TEST_F(StoreTest, LeavingTheResultScreenPlaysTheAdvertTheJokerPromised) {
    struct Case {
        const char* what;
        bool takeJoker;
        int rewarded, interstitial;
    };
    const Case cases[] = {
        {"store joker taken", true, 1, 0},
        {"no joker taken", false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.takeJoker) {
            state().stage = 3;
            state().level = 3;
            engine.random().PushInt(0);  // among the first ten: the first position offers the joker
            ge().GenerateStore();
            ASSERT_EQ(StoreCard(0)->number, 15);
            Click(*ge().PurchaseCards[0]);
            ASSERT_TRUE(ge().joker_bought);
        }
        std::vector<AppContext::AdvertReward> rewarded;
        int interstitial = 0;
        // Both hooks capture locals of this loop pass by reference, so they are cleared below
        // before those locals end.
        context.showRewardedAdvert = [&](AppContext::AdvertReward r) { rewarded.push_back(r); };
        context.showInterstitialAdvert = [&] { ++interstitial; };
        state().HP_Opponent = 0;
        ge().EndGame(true);
        ASSERT_TRUE(ui().ResultPanel->activeSelf());
        ASSERT_TRUE(PressButton("btn_ResultExit"));
        // Exactly one kind of advert plays: the rewarded one replaces the other when the joker was
        // taken.
        EXPECT_EQ(rewarded.size(), static_cast<std::size_t>(c.rewarded));
        for (const AppContext::AdvertReward r : rewarded) EXPECT_EQ(r, AppContext::AdvertReward::FreeGems);
        EXPECT_EQ(interstitial, c.interstitial);
        context.showRewardedAdvert = nullptr;
        context.showInterstitialAdvert = nullptr;
        // A fresh match for the next case.
        engine.LoadSceneNow(kGameScene);
        // The joker taken in the first case belongs to the old match, so the second case starts
        // without one.
        Frames(1);
        ASSERT_NE(GameEngine::Running(engine), nullptr);
    }
}

TEST_F(StoreTest, TheJokerComesOnlyFromTheFirstTenDrawsAndAlwaysFree) {
    state().stage = 3;
    state().level = 3;
    // Every draw index of the first position over all 53 entries: the joker exactly for the
    // first ten (10 / 53 of the time), and every other offer a priced card, also the last
    // index, where the joker stands among the candidates.
    const int count = static_cast<int>(state().cardpool.size());
    // Thirteen numbers in four suits and the joker. The loop bounds and the counts below rest on
    // this.
    ASSERT_EQ(count, 53);
    int jokers = 0;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        engine.random().PushInt(i);
        // Needed at index 52, where the joker itself is hit outside the first ten and a second
        // pick replaces it.
        engine.random().PushInt(0);  // the card drawn again should the index fall on the joker
        ge().GenerateStore();
        const Card& offer = *StoreCard(0);
        if (offer.number == 15) {
            ++jokers;
            EXPECT_LT(i, 10);
            EXPECT_EQ(offer.price, 0);
            EXPECT_FALSE(offer.price_text->node().activeSelf());
            EXPECT_TRUE(offer.price_ad->activeSelf());
        } else {
            EXPECT_GE(i, 10);
            EXPECT_EQ(offer.price, CardValueOfNumber(offer.number));
            EXPECT_TRUE(offer.price_text->node().activeSelf());
            EXPECT_FALSE(offer.price_ad->activeSelf());
            EXPECT_EQ(offer.price_text->text(), std::to_string(offer.price));
        }
    }
    // The loop lets only indexes 0 to 9 give a joker, so a count of ten means that each of them
    // did.
    EXPECT_EQ(jokers, 10);

    // With ten or fewer candidates left the joker is certain, at any index.
    int held = 0;
    // Number 13 is the joker, which must stay free. Holding 45 of the 52 others leaves 7, with the
    // joker 8 candidates, so indexes 0 to 7 cover them all.
    for (DrawCard& e : state().cardpool)
        if (e.number != 13 && held < 45) {
            e.activeCount = 1;
            ++held;
        }
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        engine.random().PushInt(i);
        ge().GenerateStore();
        EXPECT_EQ(StoreCard(0)->number, 15);
    }
}

TEST_F(StoreTest, EmptySlotSearchesFollowBoardOrder) {
    EXPECT_EQ(ge().Draw_GetEmptySlot(), state().grid_draw[0].get());
    // Any card will do as an occupant, since the search only looks for a slot without one.
    state().grid_draw[0]->card = ge().MergeCard;
    EXPECT_EQ(ge().Draw_GetEmptySlot(), state().grid_draw[1].get());
    state().grid_draw[0]->card = nullptr;
    // The hand search ignores whether the slot is open.
    state().hand_player[0]->card = ge().MergeCard;
    state().hand_player[1]->card = ge().MergeCard;
    EXPECT_EQ(ge().Hand_GetEmptySlot(), state().hand_player[2].get());
    // Confirms that the slot just returned is closed; a caller that needs an open one has to check
    // that itself.
    EXPECT_FALSE(state().hand_player[2]->active);
    state().hand_player[0]->card = state().hand_player[1]->card = nullptr;
}

}  // namespace
}  // namespace hd
