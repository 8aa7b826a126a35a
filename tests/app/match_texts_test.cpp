// What a new player reads in the first match, in both languages: the lines of the stage
// strip stay clear of one another, and the tutorial names the buttons as they are drawn.
#include <gtest/gtest.h>

#include <string>

#include "app/app_fixture.h"
#include "match_ui/tutorials.h"
#include "match_ui/game_scene.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "services/app_context.h"

namespace hd {
namespace {

struct Box {
    float left, right, bottom, top;
};

// The box a label's text is fitted into, in world units.
Box BoxOf(const Node& node) {
    const Label* label = node.GetComponent<Label>();
    const Transform2D world = node.WorldTransform();
    const Vec2 half{label->size.x * world.scale.x / 2.f, label->size.y * world.scale.y / 2.f};
    return {world.position.x - half.x, world.position.x + half.x, world.position.y - half.y,
            world.position.y + half.y};
}

bool Intersect(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

class MatchTextsTest : public SceneTest, public ::testing::WithParamInterface<Language> {
protected:
    // A new installation: the start-up screen opens the tutorial match.
    void OpenTutorialMatch() {
        ASSERT_TRUE(StartApp(test::HeadlessConfig(dir, GetParam())));
        FinishStartUp(*app);
        ASSERT_EQ(engine().sceneName(), kGameScene);
    }
};

// The situation line ("Prepare your hands!", "Battle! Pick a hand card to fight.") is
// wider than the gap between the stage label and the income column; its box must stay
// out of theirs, so a long line is drawn smaller instead of over the income figures.
TEST_P(MatchTextsTest, SituationLineStaysClearOfTheIncomeColumn) {
    OpenTutorialMatch();
    const Node* situation = engine().Find("txt_Situation");
    ASSERT_NE(situation, nullptr);
    // Its text stays inside its box.
    EXPECT_TRUE(situation->GetComponent<Label>()->shrinkToFit);
    for (const char* other : {"txt_baseincome", "txt_basegold", "txt_Interest", "txt_Interestgold",
                              "txt_winratebonus", "txt_streakgold"}) {
        SCOPED_TRACE(other);
        const Node* node = engine().Find(other);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(Intersect(BoxOf(*situation), BoxOf(*node)));
    }
}

// The step that opens the combination list names the button by the caption it shows.
TEST_P(MatchTextsTest, TutorialNamesTheCombinationListButtonByItsCaption) {
    OpenTutorialMatch();
    const auto& steps = context().texts.tutorials;
    const auto text = static_cast<std::size_t>(TutorialStepOf(TutorialStep::HandList).text);
    ASSERT_GT(steps.size(), text);
    const Node* book = engine().Find("btn_Book");
    ASSERT_NE(book, nullptr);
    const Node* label = book->FindPath("Label");
    ASSERT_NE(label, nullptr);
    const std::string caption = TextOf(*label);
    ASSERT_FALSE(caption.empty());
    EXPECT_NE(steps[text].text.find(caption), std::string::npos) << steps[text].text;
}

INSTANTIATE_TEST_SUITE_P(Languages, MatchTextsTest, ::testing::Values(Language::English, Language::Korean),
                         [](const auto& info) { return info.param == Language::English ? "English" : "Korean"; });

}  // namespace
}  // namespace hd
