// Board slots: the look of an open and a closed slot.
#include <gtest/gtest.h>

#include "match_ui/slot.h"
#include "match_ui/sprite_catalog.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "services/app_context.h"
#include "services/language.h"

namespace hd {
namespace {

// Builds one slot on a bare engine, with no match scene around it, and checks the sprite, text,
// transparency and size it ends up with. Every SlotObject starts from marker values (a blue
// button, the text "old"), so a look that was set can be told from one that was left alone. The
// look depends on the node's name, the open flag and the side, and it is applied by SetActive or
// by the first frame.
struct SlotObject {
    // Members are destroyed in reverse order of declaration, so moving this below the engine would
    // end the context first.
    AppContext context;  // outlives the engine's objects
    Engine engine;
    Slot* slot;
    Sprite* sprite;
    Label* label;

    explicit SlotObject(const char* name = "Place_Card") {
        context.Attach(engine);
        context.language = Language::English;
        engine.resources().SetRoot(HANDDUEL_ASSET_DIR);
        context.ReadTexts();
        engine.SetSpriteSizes(NaturalSpriteSize);
        Node& n = engine.sceneRoot().AddChild(name);
        sprite = &n.AddComponent<Sprite>();
        sprite->SetSprite("btn_Blue");
        // Differs from the natural size, which lets the look test detect a resize.
        sprite->size = {1.f, 1.f};
        label = &n.AddChild("txt").AddComponent<Label>();
        label->SetText("old");
        slot = &n.AddComponent<Slot>();
    }
};

struct LookCase {
    bool active;
    bool isOpponent;
    // Counts from 0, while the closed player slot's text counts from 1: index 2 reads "level 3".
    int index;
    const char* sprite;
    const char* text;
    float alpha;
    // The open opponent slot gets the new sprite but stays 1 by 1.
    bool resized;
};

TEST(SlotTest, LookFollowsActiveAndSide) {
    const LookCase cases[] = {
        {true, false, 0, "img_PlaceCard", "place", 1.0f, true},
        {true, true, 4, "img_PlaceCard", "place", 1.0f, false},
        {false, false, 2, "img_LowLevel", "level 3", 0.4f, true},
        {false, true, 2, "btn_Blue", "old", 1.0f, false},  // a closed opponent slot keeps its look
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "active " << c.active << " opponent " << c.isOpponent);
        SlotObject o;
        o.slot->isOpponent = c.isOpponent;
        o.slot->index = c.index;
        o.slot->SetActive(c.active);
        EXPECT_EQ(o.slot->active, c.active);
        EXPECT_EQ(o.sprite->spriteName(), c.sprite);
        EXPECT_EQ(o.label->text(), c.text);
        EXPECT_FLOAT_EQ(o.label->alpha(), c.alpha);
        EXPECT_EQ(o.sprite->size == NaturalSpriteSize(c.sprite), c.resized);
    }
}

TEST(SlotTest, OnlyPlaceCardObjectsChangeTheirLook) {
    SlotObject o("Slot_Draw");
    o.slot->SetActive(true);
    EXPECT_TRUE(o.slot->active);
    EXPECT_EQ(o.sprite->spriteName(), "btn_Blue");
    EXPECT_EQ(o.label->text(), "old");
}

TEST(SlotTest, StartShowsTheLook) {
    SlotObject o;
    o.slot->index = 5;
    // SetActive is not called here: one frame alone replaces "old" with the closed look.
    o.engine.Frame(1.f / 60);
    EXPECT_EQ(o.label->text(), "level 6");
}

}  // namespace
}  // namespace hd
