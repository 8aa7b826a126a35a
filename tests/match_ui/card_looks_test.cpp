// How a card draws itself: faces, border colours, the colour cycle, drawing order,
// animations and the pooled sale and damage labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "match/core/match_tables.h"
#include "match_ui/floating_label.h"
#include "match/match_fixture.h"
#include "match_ui/suit_inks.h"
#include "match_ui/card_template.h"
#include "match_ui/sprite_catalog.h"
#include "platform/animator.h"
#include "platform/hover.h"
#include "rules/card_numbers.h"

namespace hd {
namespace {

// Every test here makes a fresh card through the match fixture, brings it into one state with the
// card's own calls and reads the sprites, labels and nodes that come out. What a face looks like
// also depends on shared match state, such as the suit colour mode, the gold and the number of
// cards obtained, so a test sets that state before the call that draws. Timed effects are driven
// by running frames or seconds by hand. The colour-vision helpers in the middle take the colours
// of drawn cards and measure how far apart they look.
Color Rgb(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1.f}; }

class CardLooksTest : public MatchFixture {
protected:
    // ASSERT_NE would not compile here, since it returns without a value. A test may call this
    // several times, and each call adds another card under Cards_Panel.
    Card& Make() {
        Card* c = ge().NewCard(*ge().Cards_Panel);
        EXPECT_NE(c, nullptr);
        return *c;
    }
    Sprite& Border(Card& c) { return *c.border_gradation->GetComponent<Sprite>(); }
    // Walks depth first, a node's own widgets before those of its children. Nodes that are
    // switched off are visited too, so the hidden back and the effect parts are checked along with
    // the front.
    void ForEachWidget(Node& n, const std::function<void(Widget&)>& f) {
        for (const auto& b : n.behaviours())
            if (auto* w = dynamic_cast<Widget*>(b.get())) f(*w);
        for (const auto& c : n.children()) ForEachWidget(*c, f);
    }
};

TEST_F(CardLooksTest, TemplateIsAnUnownedCardTheSizeOfACard) {
    Card& c = Make();
    // The next line dereferences the optional, so a missing collider has to end the test here.
    ASSERT_TRUE(c.node().collider.has_value());
    EXPECT_EQ(c.node().collider->size, (Vec2{kCardWidth, kCardHeight}));
    EXPECT_FALSE(c.purchased);
    EXPECT_TRUE(c.side == Side::Player);
    EXPECT_TRUE(c.Front->activeSelf());
    EXPECT_FALSE(c.Back->activeSelf());
    EXPECT_FALSE(c.sellprice->activeSelf());
    EXPECT_FALSE(c.Combine_Effect->activeSelf());
    EXPECT_FALSE(c.price_text->node().activeSelf()) << "only store offers show a price";
    // The second number mark is turned by half a circle, so it reads the right way up from the
    // opposite side of the card.
    EXPECT_FLOAT_EQ(c.number_text[1]->node().localRotation, 180.f);
    // All parts stay within ten depths, offsets 0 to 9. SetCardLayer lifts a card in steps of ten,
    // so the parts of two cards on different layers cannot mix: offsets 0 to 9 against 30 to 39
    // after three cards.
    ForEachWidget(c.node(), [](Widget& w) {
        EXPECT_GE(w.depth, card_depth::kCardDepth);
        EXPECT_LT(w.depth, card_depth::kCardDepth + 10);
    });
}

// One row of the face table. Number and suit count only for a single card; with a rank above 1 the
// face comes from hand alone, which is why those rows leave both at 0.
struct FaceCase {
    int number;
    int suit;
    Hand hand;  // rank > 1: a combined card
    std::string mark;
    std::string numbers;  // sprite of both number marks; empty: hidden
    Color numberColour;
    SuitColours colours = SuitColours::Two;
    Color markColour{};  // the mark's tint; white shows its painted colours
};

class CardFaceTest : public CardLooksTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(CardFaceTest, ShowsMarksAndColours) {
    const FaceCase& k = GetParam();
    context.suitColours = k.colours;
    Card& c = Make();
    if (k.hand.rank > 1)
        c.UpgradeCardtoHand(k.hand, {});
    else
        c.SetCard(k.number, static_cast<Suit>(k.suit), std::nullopt, Side::Player);
    EXPECT_EQ(c.tier->spriteName(), k.mark);
    EXPECT_EQ(c.tier->size, NaturalSpriteSize(k.mark));
    EXPECT_EQ(c.tier->color, k.markColour);
    EXPECT_EQ(c.tier_back->activeSelf(), k.hand.rank > 1);
    for (Sprite* s : c.number_text) {
        EXPECT_EQ(s->node().activeSelf(), !k.numbers.empty());
        if (k.numbers.empty()) continue;
        EXPECT_EQ(s->spriteName(), k.numbers);
        EXPECT_EQ(s->color, k.numberColour);
    }
    if (k.hand.rank <= 1) {
        EXPECT_EQ(c.hand, (hd::Hand{1, k.number}));
    }
}

// Suits run from 0 to 3 as Dia, Heart, Clover, Spade. The first row, {7, 12}, has a rank above 1,
// so it is drawn as a combined card: badge "7", number sprite "0_12", black. The same hand returns
// under four colours with the same result, because a combined card has no single suit to take an
// ink from.
INSTANTIATE_TEST_SUITE_P(
    Faces, CardFaceTest,
    ::testing::Values(FaceCase{0, 0, {7, 12}, "7", "0_12", {0.f, 0.f, 0.f, 1.f}},
                      FaceCase{10, 1, {1, 10}, "Heart", "0_10", {1.f, 0.f, 0.f, 1.f}},
                      FaceCase{10, 3, {1, 10}, "Spade", "0_10", {0.f, 0.f, 0.f, 1.f}},
                      FaceCase{14, 0, {1, 14}, "Dia", "0_14", {1.f, 0.f, 0.f, 1.f}},
                      FaceCase{15, 0, {1, 15}, "Joker", "", {}},
                      // Four colours: numbers and suit in the suit's own ink; badges and jokers as ever.
                      FaceCase{14, 0, {1, 14}, "Dia", "0_14", Color::FromRgb24(0x1F5FD0), SuitColours::Four,
                               Color::FromRgb24(0x1F5FD0)},
                      FaceCase{10, 1, {1, 10}, "Heart", "0_10", Color::FromRgb24(0xD81E28), SuitColours::Four,
                               Color::FromRgb24(0xD81E28)},
                      FaceCase{5, 2, {1, 5}, "Clover", "0_5", Color::FromRgb24(0x008A3A), SuitColours::Four,
                               Color::FromRgb24(0x008A3A)},
                      FaceCase{10, 3, {1, 10}, "Spade", "0_10", Color::FromRgb24(0x141418), SuitColours::Four,
                               Color::FromRgb24(0x141418)},
                      FaceCase{0, 0, {7, 12}, "7", "0_12", {0.f, 0.f, 0.f, 1.f}, SuitColours::Four},
                      FaceCase{15, 0, {1, 15}, "Joker", "", {}, SuitColours::Four}));

// A card keeps its object when it changes (a joker made a card, a card combined, a face
// redrawn after the colours changed): each face shows only its own colours.
TEST_F(CardLooksTest, ARedrawnFaceDropsTheColoursOfTheFaceBefore) {
    context.suitColours = SuitColours::Four;
    Card& c = Make();
    c.SetCard(5, Suit::Club, std::nullopt, Side::Player);
    ASSERT_EQ(c.tier->color, FourColourInk(Suit::Club));
    c.UpgradeCardtoHand({4, 5}, {});
    EXPECT_EQ(c.tier->color, (Color{})) << "the rank badge in its own colours";

    Card& joker = Make();
    joker.SetCard(8, Suit::Diamond, std::nullopt, Side::Player);
    joker.SetCard(kJokerNumber, Suit::Diamond, std::nullopt, Side::Player);
    EXPECT_EQ(joker.tier->color, (Color{})) << "the joker in its own colours";

    Card& club = Make();
    club.SetCard(9, Suit::Club, std::nullopt, Side::Player);
    context.suitColours = SuitColours::Two;
    club.SetCard();
    EXPECT_EQ(club.tier->color, (Color{})) << "the club's painted black";
    EXPECT_EQ(club.number_text[0]->color, (Color{0.f, 0.f, 0.f, 1.f}));
}

TEST_F(CardLooksTest, CombinedCardsTakeTheBorderOfTheirRankAndTheirValue) {
    const std::vector<std::pair<Hand, Color>> cases{
        {{2, 7}, Rgb(166, 166, 166)}, {{3, 9}, Rgb(200, 170, 255)}, {{4, 3}, Rgb(100, 255, 140)},
        {{5, 6}, Rgb(50, 120, 255)},  {{6, 13}, Rgb(255, 255, 60)}, {{7, 14}, Rgb(255, 80, 255)},
        {{8, 2}, Rgb(255, 0, 0)}};
    for (const auto& [hand, colour] : cases) {
        Card& c = Make();
        c.UpgradeCardtoHand(hand, {});
        EXPECT_EQ(Border(c).color, colour) << hand.rank;
        EXPECT_EQ(c.back_gradation->color, colour);
        EXPECT_EQ(c.value, hand.rank + CardValueOfNumber(hand.high));
        EXPECT_EQ(c.value_text->text(), std::to_string(c.value));
    }
    Card& fullHouse = Make();
    fullHouse.UpgradeCardtoHand({7, 14}, {});
    EXPECT_EQ(fullHouse.value, 12);
}

// The straight's border by the colours chosen: the standard blue unless the player chose
// the colour-blind safe colours; four suit colours alone leave the borders as they are.
TEST_F(CardLooksTest, TheStraightsBorderChangesOnlyWithTheColourBlindSafeChoice) {
    const std::pair<SuitColours, Color> cases[] = {
        {SuitColours::Two, Rgb(50, 120, 255)},
        {SuitColours::Four, Rgb(50, 120, 255)},
        {SuitColours::ColourBlindSafe, Rgb(50, 100, 250)},
    };
    for (const auto& [colours, border] : cases) {
        SCOPED_TRACE(static_cast<int>(colours));
        context.suitColours = colours;
        Card& c = Make();
        c.UpgradeCardtoHand({5, 6}, {});
        EXPECT_EQ(Border(c).color, border);
    }
}

// Colour-vision simulation (Machado, Oliveira and Fernandes 2009, full severity, applied
// to linear RGB) and CIELAB distance, for checking that rank borders stay apart.
using Matrix3 = std::array<std::array<double, 3>, 3>;

// The matrix is applied to a column of linear red, green and blue. Each row sums to about 1, so
// greys stay grey under every vision.
struct Vision {
    const char* name;
    Matrix3 m;
};

// Normal vision is the identity matrix, so the same loop also covers players who see all colours.
const std::array<Vision, 4> kVisions{{
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
}};

// Turns a display colour into CIELAB as a given eye sees it: undo the sRGB curve, apply the
// matrix, go to XYZ, then to Lab. The order matters, since the matrices hold for linear light
// only.
std::array<double, 3> SeenLab(const Color& c, const Matrix3& m) {
    // The sRGB curve is straight near black and a power above it; a channel of 0.5 becomes about
    // 0.214.
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const std::array<double, 3> rgb{linear(c.r), linear(c.g), linear(c.b)};
    std::array<double, 3> seen{};
    // Negative entries can push a channel out of range. Pure blue under protanopia gives a red of
    // -0.204868, which is held at 0.
    for (int i = 0; i < 3; ++i)
        seen[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
    // Dividing by the white point makes white come out as 1 on every axis; y needs no division
    // because its weights already sum to 1.
    const double x = (0.4124 * seen[0] + 0.3576 * seen[1] + 0.1805 * seen[2]) / 0.95047;
    const double y = 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
    const double z = (0.0193 * seen[0] + 0.1192 * seen[1] + 0.9505 * seen[2]) / 1.08883;
    // The straight piece near zero replaces the cube root where that gets too steep. White gives f
    // = 1 and so a lightness of 100, black gives 16/116 and so 0.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// Every two colours of `palette` lie at least `least` CIELAB units apart under each
// simulated vision.
void ExpectApartForEveryVision(const std::vector<Color>& palette, const std::vector<std::string>& names,
                               double least) {
    // Starting b at a + 1 takes each pair once and never a colour with itself: seven borders make
    // 21 pairs per vision. The names are looked up by the palette's index, so both lists need the
    // same order and length.
    for (const Vision& vision : kVisions)
        for (std::size_t a = 0; a < palette.size(); ++a)
            for (std::size_t b = a + 1; b < palette.size(); ++b) {
                const auto la = SeenLab(palette[a], vision.m);
                const auto lb = SeenLab(palette[b], vision.m);
                const double distance = std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
                EXPECT_GE(distance, least) << vision.name << ": " << names[a] << " and " << names[b];
            }
}

// A player tells combined cards apart by their border even without full colour vision:
// under each simulated vision every two ranks lie at least ten CIELAB units apart (two
// to three units is the smallest difference most people see).
TEST_F(CardLooksTest, RankBordersStayApartForColourBlindEyes) {
    context.suitColours = SuitColours::ColourBlindSafe;
    std::vector<Color> borders;
    std::vector<std::string> names;
    for (int rank = 2; rank <= 8; ++rank) {
        Card& c = Make();
        c.UpgradeCardtoHand({rank, 9}, {});
        borders.push_back(Border(c).color);
        names.push_back("rank " + std::to_string(rank));
    }
    ExpectApartForEveryVision(borders, names, 10.0);
}

// The same for the four-colour deck: the inks of the four suits as the cards draw them,
// number marks and suit mark alike.
TEST_F(CardLooksTest, FourColourSuitsStayApartForColourBlindEyes) {
    context.suitColours = SuitColours::Four;
    std::vector<Color> inks;
    const std::vector<std::string> names{"diamonds", "hearts", "clubs", "spades"};
    for (int suit = 0; suit < 4; ++suit) {
        Card& c = Make();
        c.SetCard(9, static_cast<Suit>(suit), std::nullopt, Side::Player);
        EXPECT_EQ(c.number_text[0]->color, c.tier->color) << names[static_cast<std::size_t>(suit)];
        inks.push_back(c.tier->color);
    }
    ExpectApartForEveryVision(inks, names, 10.0);
}

TEST_F(CardLooksTest, StorePriceIsRedWhileUnaffordable) {
    Card& c = Make();
    c.price = c.value = 3;
    state().gold = 2;
    c.SetCard(8, Suit::Club, std::nullopt, Side::Player);
    EXPECT_EQ(c.price_text->text(), "3");
    EXPECT_EQ(c.price_text->color, (Color{1.f, 0.f, 0.f, 1.f}));
    state().gold = 3;
    c.SetCard();
    EXPECT_EQ(c.price_text->color, (Color{1.f, 1.f, 0.5f, 1.f}));
}

TEST_F(CardLooksTest, StraightFlushCyclesItsBorderUntilTheRankChanges) {
    Card& c = Make();
    // Starting from white leaves green at its highest, so the smallest step toward red shows as a
    // drop.
    Border(c).color = Color{1.f, 1.f, 1.f, 1.f};
    c.UpgradeCardtoHand({9, 9}, {});
    Frames(10);
    Color moving = Border(c).color;
    EXPECT_LT(moving.g, 1.f) << "drifts toward red";
    EXPECT_EQ(c.back_gradation->color, moving);
    // A second upgrade to rank 9 keeps one cycle, so the drift speed stays the same.
    c.UpgradeCardtoHand({9, 10}, {});
    // Counted after the second upgrade, when the cycle is already running. A third upgrade that
    // started another one would raise the count and move the colour twice per frame.
    const std::size_t running = engine.scheduler().Count();
    c.UpgradeCardtoHand({9, 11}, {});
    EXPECT_EQ(engine.scheduler().Count(), running);
    Run(1.2f);
    EXPECT_GT(Border(c).color.g, 0.05f) << "past step 1 the targets turn yellow";

    // Rank 10 keeps the colour it has; the cycle ends on the next frame.
    c.UpgradeCardtoHand({10, 13}, {});
    // The cycle notices the new rank only when it next runs, so the colour to compare with is
    // taken after that frame.
    Frames(1);
    const Color kept = Border(c).color;
    Frames(30);
    EXPECT_EQ(Border(c).color, kept);
}

TEST_F(CardLooksTest, StraightFlushCycleResumesWhenTheCardShowsAgain) {
    // Hidden by itself, or with everything above it (the store over the grid, a lost
    // battle, the combine panel closed): the cycle goes on once it shows.
    struct Case {
        const char* what;
        bool wholePanel;
    };
    for (const Case& k : {Case{"the card", false}, Case{"the card panel", true}}) {
        SCOPED_TRACE(k.what);
        Card& c = Make();
        c.UpgradeCardtoHand({9, 9}, {});
        Frames(5);
        Node& hidden = k.wholePanel ? *ge().Cards_Panel : c.node();
        hidden.SetActive(false);
        Frames(5);
        hidden.SetActive(true);
        const Color shown = Border(c).color;
        Frames(10);
        EXPECT_NE(Border(c).color, shown) << "the border drifts again";
        EXPECT_EQ(c.back_gradation->color, Border(c).color);
        // Hidden and shown again, still one cycle: the drift keeps its speed.
        const std::size_t running = engine.scheduler().Count();
        hidden.SetActive(false);
        hidden.SetActive(true);
        EXPECT_EQ(engine.scheduler().Count(), running);
        c.node().Destroy();
        Frames(1);
    }
}

// A hit's number, where the battle sends each side's cards (beside the other's bar): it
// keeps off both bars, with the names, hit points and balances on them, as it drifts.
TEST_F(CardLooksTest, DamageNumbersKeepOffTheBarsAndTheNames) {
    auto rectOf = [](const Node& n, Vec2 size) {
        const Transform2D world = n.WorldTransform();
        const Vec2 a = world.Apply(size * -0.5f), b = world.Apply(size * 0.5f);
        return Rect{(a + b) * 0.5f, {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
    };
    std::vector<Rect> bars;
    for (const char* bar : {"EnemyBar/Back", "PlayerBar/Back"}) {
        const Node& back = *engine.sceneRoot().FindPath(std::string("Camera/") + bar);
        bars.push_back(rectOf(back, back.GetComponent<Sprite>()->size));
    }
    for (const Side side : {Side::Player, Side::Opponent}) {
        SCOPED_TRACE(side == Side::Player ? "the opponent struck" : "the player struck");
        Card& c = Make();
        c.side = side;
        const Sprite& bar = side == Side::Player ? *ui().HP_Bar_Opponent : *ui().HP_Bar_Mine;
        // The farthest of the battle's targets from the bar's centre, toward the board.
        const Vec2 target = bar.node().WorldPosition() + Vec2{side == Side::Player ? 200.f : -200.f, -20.f};
        c.ShowDamaged(target, 12);
        for (int frame = 0; frame < 60; ++frame) {
            Frames(1);
            for (const auto& ref : ge().DamageLabels) {
                const Node* n = ref.get();
                if (!n || !n->activeInHierarchy()) continue;
                const Label& label = *n->GetComponentInChildren<Label>();
                // The number's glyphs, tilted as drawn: bounded by the circle around them.
                const Vec2 glyphs = EstimateTextSize(label.text(), label.fontSize, label.size.x);
                const float r = glyphs.Length() / 2.f;
                const Rect around{label.node().WorldPosition(), {2.f * r, 2.f * r}};
                for (const Rect& b : bars)
                    EXPECT_EQ(around.Intersect(b).size.x * around.Intersect(b).size.y, 0.f) << "frame " << frame;
            }
        }
    }
}

TEST_F(CardLooksTest, LayerLiftsEveryFacePartByTenPerCardObtained) {
    Card& c = Make();
    // The lift is relative, so the depths before it are kept for comparison.
    const int bg = c.background->depth;
    const int value = c.value_text->depth;
    // The effect is switched off on a new card, yet it must be lifted as well, or it would later
    // appear beneath its own card.
    const int effect = c.Combine_Effect->children().front()->GetComponent<Sprite>()->depth;
    ge().cards_obtained = 3;
    c.SetCardLayer();
    EXPECT_EQ(c.background->depth, bg + 30);
    EXPECT_EQ(c.value_text->depth, value + 30);
    EXPECT_EQ(c.Combine_Effect->children().front()->GetComponent<Sprite>()->depth, effect + 30);
    c.SetCardLayer();
    // The offset builds up, 3 × 10 twice, so calling this again for a card already placed moves it
    // further forward.
    EXPECT_EQ(c.background->depth, bg + 60) << "each call adds";
}

TEST_F(CardLooksTest, AnimationsRestartAndEndThemselves) {
    Card& c = Make();
    c.StartAnimation("Flip");
    EXPECT_TRUE(c.anim->enabled());
    // Just past the middle: the faces have changed places, but the animation is still running.
    Run(kFlipSeconds / 2.f + 0.05f);
    EXPECT_FALSE(c.Front->activeSelf()) << "turned at the middle";
    EXPECT_TRUE(c.Back->activeSelf());
    Run(kFlipSeconds);
    EXPECT_FALSE(c.anim->enabled());
    // The turn works on the width, which must be back at 1 or the card would stay squeezed.
    EXPECT_FLOAT_EQ(c.Back->localScale.x, 1.f);

    c.StartAnimation("Place");
    EXPECT_EQ(c.anim->currentState(), "Place");
    Run(kPlaceSeconds + 0.05f);
    EXPECT_FALSE(c.anim->enabled());

    c.Flip();
    c.StartAnimation("Battle");
    // No frame has run since StartAnimation, so the back must be up from the very start of the
    // battle move.
    EXPECT_FALSE(c.Front->activeSelf());
    EXPECT_TRUE(c.Back->activeSelf());
    Run(kBattleSeconds + 0.05f);
    EXPECT_FALSE(c.anim->enabled());
    // Any offset left by the move would add to where the card is drawn afterwards.
    EXPECT_EQ(c.Back->localPosition, (Vec2{}));

    // A name with no animation behind it leaves the animator off.
    c.StartAnimation("Dance");
    EXPECT_FALSE(c.anim->enabled());
}

TEST_F(CardLooksTest, FloatingLabelsArePooled) {
    Card& c = Make();
    c.ShowSell({10.f, 20.f}, 3);
    c.ShowSell({30.f, 20.f}, 4);
    ASSERT_EQ(ge().SellLabels.size(), 2u);
    auto text = [](const WeakRef<Node>& n) { return n->GetComponent<DamageEffect>()->txt_Damage->text(); };
    EXPECT_EQ(text(ge().SellLabels[0]), "+3");
    EXPECT_EQ(text(ge().SellLabels[1]), "+4");
    EXPECT_EQ(ge().SellLabels[0]->parent(), ge().Effect_Panel);
    Run(DamageEffect::kSeconds + 0.2f);
    EXPECT_FALSE(ge().SellLabels[0]->activeSelf());
    c.ShowSell({50.f, 20.f}, 5);
    EXPECT_EQ(ge().SellLabels.size(), 2u);
    EXPECT_TRUE(ge().SellLabels[0]->activeSelf());
    EXPECT_EQ(text(ge().SellLabels[0]), "+5");

    engine.effectsRandom().PushFloat(12.f);
    c.ShowDamaged({0.f, 100.f}, 9);
    ASSERT_EQ(ge().DamageLabels.size(), 1u);
    EXPECT_FLOAT_EQ(ge().DamageLabels[0]->localRotation, 12.f);
    EXPECT_EQ(ge().DamageLabels[0]->GetComponent<DamageEffect>()->txt_Damage->text(), "9");
}

}  // namespace
}  // namespace hd
