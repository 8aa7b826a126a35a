// The text input field: focus by click, typed UTF-8 text, deletion by character, the
// length limit, Enter, an input method's composition, and what its label shows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/markup.h"
#include "platform/utf8.h"
#include "platform/widgets.h"

namespace hd {
namespace {

// Gives a test its own engine with a text field near (0, 100) and a second collider, far below it,
// to press when the focus should move away. Tap, Type and Key feed the input and then run one
// frame, so a test can check the field, its label and the recorded calls right after them.
class InputFieldTest : public ::testing::Test {
protected:
    Engine engine;
    InputField* field = nullptr;
    Label* label = nullptr;
    // Filled by the field's two callbacks in call order. An entry is the whole value at that
    // moment, not the piece just typed.
    std::vector<std::string> changes, submits;

    void SetUp() override {
        Node& n = engine.sceneRoot().AddChild("Field");
        n.localPosition = {0.f, 100.f};
        n.collider = BoxCollider{{0.f, 0.f}, {400.f, 80.f}};
        label = &n.AddChild("Text").AddComponent<Label>();
        field = &n.AddComponent<InputField>();
        field->label = label;
        field->onChange = [this](const std::string& v) { changes.push_back(v); };
        field->onSubmit = [this](const std::string& v) { submits.push_back(v); };
        Node& other = engine.sceneRoot().AddChild("Elsewhere");
        // This box spans y from -340 to -260 and the field's from 60 to 140, so a press hits one
        // or the other.
        other.localPosition = {0.f, -300.f};
        other.collider = BoxCollider{{0.f, 0.f}, {200.f, 80.f}};
        // A frame passes before the test begins, so it starts from a scene that has already run
        // once.
        engine.Frame(1.f / 60);
    }
    void Tap(Vec2 p) {
        engine.input().PointerDown(p);
        engine.input().PointerUp(p);
        engine.Frame(1.f / 60);
    }
    void TapField() { Tap({0.f, 100.f}); }
    void Type(const std::string& s) {
        engine.input().TypeText(s);
        engine.Frame(1.f / 60);
    }
    void Key(EditKey k, int times = 1) {
        // The presses all land in the same frame. With times 0 the call just runs a frame.
        for (int i = 0; i < times; ++i) engine.input().PressEditKey(k);
        engine.Frame(1.f / 60);
    }
};

TEST_F(InputFieldTest, TypedTextGoesInOnlyWhileTheFieldHasTheFocus) {
    Type("lost");
    // Text typed without the focus is dropped, not held back: the value after the next typing is
    // "Kim", not "lostKim".
    EXPECT_EQ(field->value(), "");
    EXPECT_FALSE(engine.input().TextInputWanted());

    TapField();
    EXPECT_TRUE(field->focused());
    EXPECT_TRUE(engine.input().TextInputWanted());
    ASSERT_TRUE(engine.input().TextInputArea().has_value());
    EXPECT_EQ(engine.input().TextInputArea()->center.y, 100.f);
    Type("Kim");
    EXPECT_EQ(field->value(), "Kim");

    // A press elsewhere ends the typing; a hidden field takes nothing either.
    Tap({0.f, -300.f});
    EXPECT_FALSE(field->focused());
    EXPECT_FALSE(engine.input().TextInputWanted());
    Type("x");
    EXPECT_EQ(field->value(), "Kim");
    TapField();
    field->node().SetActive(false);
    // Hiding the field ends the wish for text at once, with no frame in between. Showing it again
    // further down does not bring the focus back.
    EXPECT_FALSE(engine.input().TextInputWanted());
    Type("y");
    field->node().SetActive(true);
    EXPECT_EQ(field->value(), "Kim");
    EXPECT_FALSE(field->focused());
}

TEST_F(InputFieldTest, PressTypingAndKeysOfOneFrameAreTakenInOrder) {
    // A tap and the text typed right after it arrive in the same frame.
    engine.input().PointerDown({0.f, 100.f});
    engine.input().PointerUp({0.f, 100.f});
    engine.input().TypeText("ab");
    engine.input().PressEditKey(EditKey::Backspace);
    engine.input().TypeText("c");
    // The press alone moves the focus, without a release, so the "d" after it finds no field to go
    // to.
    engine.input().PointerDown({0.f, -300.f});
    engine.input().TypeText("d");
    engine.Frame(1.f / 60);
    // "ab" loses its "b" to Backspace, "c" makes it "ac", and "d" is lost.
    EXPECT_EQ(field->value(), "ac");
}

// Each case: the limit, the text typed piece by piece, Backspace presses after it, and
// the field's text then.
struct EditCase {
    const char* what;
    // Counted in characters, not bytes; 0 means no limit.
    std::size_t limit;
    std::vector<std::string> typed;
    int backspaces;
    std::string expected;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }
};

class InputFieldEditTest : public InputFieldTest, public ::testing::WithParamInterface<EditCase> {};

// Bytes and characters differ in many cases: "a한😀é" takes 1 + 3 + 4 + 2 bytes, and three deletions
// must leave just "a". The dropped input includes U+0085, a control character of two bytes, and
// \xed\xa0\x80, which encodes a surrogate and so is not valid UTF-8.
TEST_P(InputFieldEditTest, TypingAndDeletingByCharacter) {
    const EditCase& c = GetParam();
    field->characterLimit = c.limit;
    TapField();
    // A frame for each piece makes the limit apply to the text so far: with limit 3, "가나" leaves
    // room for just the first syllable of "다라마".
    for (const std::string& s : c.typed) Type(s);
    Key(EditKey::Backspace, c.backspaces);
    EXPECT_EQ(field->value(), c.expected);
    // Without a limit, 1000 is merely a bound that no case comes near.
    EXPECT_LE(utf8::CharacterCount(field->value()), c.limit == 0 ? 1000u : c.limit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputFieldEditTest,
    ::testing::Values(
        EditCase{"ascii in pieces", 0, {"ab", "c"}, 0, "abc"},
        EditCase{"korean syllables, one deleted", 0, {"김", "철수"}, 1, "김철"},
        EditCase{"mixed widths deleted back to one byte", 0, {"a한😀é"}, 3, "a"},
        EditCase{"more deletions than characters", 0, {"가나"}, 5, ""},
        EditCase{"limit cuts a long paste", 5, {"abcdefgh"}, 0, "abcde"},
        EditCase{"limit counts characters, not bytes", 3, {"가나", "다라마"}, 0, "가나다"},
        EditCase{"a deletion under the limit makes room", 3, {"abc", "d"}, 1, "ab"},
        EditCase{"control characters dropped", 0, {"a\tb\nc\x7f\x01\xc2\x85" "d"}, 0, "abcd"},
        EditCase{"invalid UTF-8 dropped", 0, {"a\xff" "b\xc3", "\xed\xa0\x80" "c"}, 0, "abc"},
        EditCase{"markup kept as typed", 0, {"[ff0000]red[-]"}, 0, "[ff0000]red[-]"}),
    [](const auto& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in these names. The cast matters
        // because std::isalnum is undefined for a negative char.
        for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(InputFieldTest, EnterSubmitsAndEveryChangeIsTold) {
    TapField();
    Type("Lee");
    Key(EditKey::Backspace);
    Key(EditKey::Enter);
    // "Lee" comes from the typing, the first "Le" from Backspace and the second from Enter, which
    // reports the unchanged value as well as submitting it.
    EXPECT_EQ(changes, (std::vector<std::string>{"Lee", "Le", "Le"}));
    EXPECT_EQ(submits, (std::vector<std::string>{"Le"}));
    // Nothing typed that changes nothing: no call.
    field->characterLimit = 2;
    // "Le" already fills the limit of 2, so the "x" is refused.
    Type("x");
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(InputFieldTest, AnInputMethodsCompositionShowsUntilCommittedAndOwnsBackspace) {
    TapField();
    Type("한");
    engine.input().SetComposition("ㄱ");
    engine.Frame(1.f / 60);
    // A new composition replaces the previous one whole; nothing is appended.
    engine.input().SetComposition("그");
    engine.Frame(1.f / 60);
    EXPECT_EQ(field->composition(), "그");
    EXPECT_EQ(field->value(), "한");
    EXPECT_NE(label->text().find(InputField::kCompositionMarkup), std::string::npos);
    // Stripped of markup, the label reads as the committed text, the composition, then the caret
    // "|".
    EXPECT_EQ(StripMarkup(label->text()), "한그|");
    // Backspace while composing edits the composition (the input method's key).
    Key(EditKey::Backspace);
    EXPECT_EQ(field->value(), "한");
    // The last composition and its commit share a frame. The committed text must take the
    // composition's place, or the syllable would show twice.
    engine.input().SetComposition("글");
    Type("글");
    EXPECT_EQ(field->value(), "한글");
    EXPECT_EQ(field->composition(), "");
    EXPECT_EQ(StripMarkup(label->text()), "한글|");
    // Losing the focus drops what was being composed.
    engine.input().SetComposition("ㅈ");
    Tap({0.f, -300.f});
    EXPECT_EQ(field->composition(), "");
    EXPECT_EQ(StripMarkup(label->text()), "한글");
}

TEST_F(InputFieldTest, TheLabelShowsMarkupLiterallyAndTheCaretBlinksWithoutChangingTheText) {
    TapField();
    Type("[ff0000]Red");
    const auto runs = ParseMarkup(label->text(), Color{1.f, 1.f, 1.f, 1.f});
    // A single run means that the typed "[ff0000]" coloured nothing and that the visible caret has
    // the colour of the text.
    ASSERT_EQ(runs.size(), 1u) << label->text();
    EXPECT_EQ(runs[0].text, "[ff0000]Red|");
    const std::string shown = label->text();
    // 40 frames at 1/60 s make about 0.67 s.
    for (int i = 0; i < 40; ++i) engine.Frame(1.f / 60);  // past one blink
    EXPECT_NE(label->text(), shown);
    // The caret's character is still there in its hidden phase; only the markup around it differs.
    EXPECT_EQ(StripMarkup(label->text()), "[ff0000]Red|");
    Tap({0.f, -300.f});
    // Without the focus the caret is gone, but the opening bracket stays escaped as "[[]".
    EXPECT_EQ(label->text(), "[[]ff0000]Red");
}

// The return value tells whether something was removed, so it is false just for the empty text.
// Broken UTF-8 still shrinks by a byte per call, which keeps a loop of deletions from getting
// stuck.
TEST(Utf8, PopBackRemovesOneCharacterOrOneStrayByte) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"ab", "a"},
        {"a\xea\xb0\x80", "a"},           // 가
        {"\xf0\x9f\x98\x80", ""},         // an emoji of four bytes
        {"a\x80\x80", "a\x80"},           // stray continuation bytes go one at a time
        {"a\xea\xb0", "a\xea"},           // a cut sequence loses its last byte
        {"", ""},
    };
    for (const Case& c : cases) {
        // PopBack edits its argument in place, and the cases are const.
        std::string t = c.text;
        EXPECT_EQ(utf8::PopBack(t), !c.text.empty());
        EXPECT_EQ(t, c.expected);
    }
}

}  // namespace
}  // namespace hd
