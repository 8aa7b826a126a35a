// SDL events reach the engine as canvas-space pointer input, back key, focus, and typing
// for the focused input field.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "frontend/event_mapper.h"
#include "platform/engine.h"
#include "platform/widgets.h"

namespace hd::frontend {
namespace {

// Feeds hand-built SDL events through one mapper into a bare engine and checks what the engine's
// input then reports, without opening a window. The helpers fill in an event and pass it to Send,
// which hands it to the mapper together with the viewport and the window size in points. The
// mapper and engine persist through a test, so the order of events matters: a finger that went
// down earlier decides how later ones are treated. Sending an event does not advance the engine;
// many results, such as wheel steps, shortcuts and field edits, are read only after a Frame call.
class EventMapperTest : public ::testing::Test {
protected:
    // A 540 x 960 point window with a 1080 x 1920 pixel output.
    Engine engine;
    EventMapper mapper;
    // Fitted to the output in pixels, twice the window's 540 x 960 points, so the tests also cover
    // the scaling between points and pixels.
    Viewport vp = FitCanvas(1080, 1920);

    // The result tells whether the loop goes on: the tests expect false for SDL_QUIT and true for
    // a window close request.
    bool Send(const SDL_Event& e) { return mapper.Handle(e, engine, vp, 540, 960); }
    // Passing SDL_TOUCH_MOUSEID as the device makes the event look like the mouse copy SDL creates
    // from a touch.
    void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so motion and button events need their own members filled in.
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Send(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, not in points, with y
    // growing downward.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Send(e);
    }
    void Key(Uint32 type, SDL_Keycode sym) {
        // Zeroing the event leaves the modifier field at KMOD_NONE, so this helper sends plain
        // keys without Ctrl or Shift.
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        Send(e);
    }
    void ExpectPointer(Vec2 p, bool held) {
        // The frame runs first, so the position and held state are checked as the game would see
        // them in that frame.
        engine.Frame(1.f / 60);
        EXPECT_NEAR(engine.input().PointerPosition().x, p.x, 0.01f);
        EXPECT_NEAR(engine.input().PointerPosition().y, p.y, 0.01f);
        EXPECT_EQ(engine.input().PointerHeld(), held);
    }
};

TEST_F(EventMapperTest, MouseMapsWindowPointsToCanvas) {
    Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    ExpectPointer({0.f, 0.f}, true);
    // The canvas has its origin in the centre and y pointing up. A point 135 left of the centre
    // becomes -135 * 720 / 540 = -180, and one 240 above it becomes 240 * 1280 / 960 = 320.
    Mouse(SDL_MOUSEMOTION, 135, 240);
    ExpectPointer({-180.f, 320.f}, true);
    Mouse(SDL_MOUSEBUTTONUP, 135, 240);
    ExpectPointer({-180.f, 320.f}, false);
}

TEST_F(EventMapperTest, FirstFingerIsThePointerAndTouchMiceAreIgnored) {
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    // SDL's mouse copy of the touch must not press a second time elsewhere.
    Mouse(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_TOUCH_MOUSEID);
    // The finger's y of 0.25 gives (0.5 - 0.25) * 1280 = 320. Had the mouse copy at the window's
    // corner been taken, the pointer would be at (-360, 640).
    ExpectPointer({0.f, 320.f}, true);
    Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger is ignored
    Finger(SDL_FINGERMOTION, 8, 0.9f, 0.9f);
    Finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f);
    ExpectPointer({180.f, 0.f}, true);
    // Lifting the ignored finger must not release the pointer, which belongs to finger 7 until
    // that one lifts.
    Finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
    EXPECT_TRUE(engine.input().PointerHeld());
    Finger(SDL_FINGERUP, 7, 0.75f, 0.5f);
    ExpectPointer({180.f, 0.f}, false);
}

TEST_F(EventMapperTest, BackKeysAndFocus) {
    std::vector<bool> focus;
    engine.onFocus = [&](bool f) { focus.push_back(f); };
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        Key(SDL_KEYDOWN, key);
        EXPECT_TRUE(engine.input().BackKeyHeld());
        Key(SDL_KEYUP, key);
        EXPECT_FALSE(engine.input().BackKeyHeld());
    }
    Key(SDL_KEYDOWN, SDLK_SPACE);
    EXPECT_FALSE(engine.input().BackKeyHeld());

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Send(e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Send(e);
    // No frame has run since the two events, so the focus callback is called while the event is
    // being handled, once for each change and in order.
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(Send(quit));
}

TEST_F(EventMapperTest, TextEventsAndEditingKeysReachTheFocusedFieldOnly) {
    Node& n = engine.sceneRoot().AddChild("Field");
    // Centred on the canvas origin, so the click at window point (270, 480) further down lands
    // inside it.
    n.collider = BoxCollider{{0.f, 0.f}, {400.f, 80.f}};
    auto& field = n.AddComponent<InputField>();
    std::vector<std::string> submitted;
    field.onSubmit = [&](const std::string& v) { submitted.push_back(v); };
    auto text = [&](Uint32 type, const char* utf8) {
        SDL_Event e{};
        e.type = type;
        // Committed text and text still being composed travel in different union members, so the
        // type decides which buffer is filled.
        if (type == SDL_TEXTINPUT)
            SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        else
            SDL_strlcpy(e.edit.text, utf8, sizeof e.edit.text);
        Send(e);
        engine.Frame(1.f / 60);
    };
    // Down and up both arrive before the frame, so a key tapped within one frame must still take
    // effect.
    auto key = [&](SDL_Keycode sym) {
        Key(SDL_KEYDOWN, sym);
        Key(SDL_KEYUP, sym);
        engine.Frame(1.f / 60);
    };
    // Unfocused: nothing is taken, Backspace and Enter do nothing.
    text(SDL_TEXTINPUT, "x");
    key(SDLK_RETURN);
    EXPECT_EQ(field.value(), "");
    EXPECT_TRUE(submitted.empty());

    Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    Mouse(SDL_MOUSEBUTTONUP, 270, 480);
    engine.Frame(1.f / 60);
    ASSERT_TRUE(field.focused());
    text(SDL_TEXTINPUT, "\xea\xb9\x80");  // 김
    text(SDL_TEXTEDITING, "\xe3\x85\x8a");  // ㅊ, still being composed
    EXPECT_EQ(field.composition(), "\xe3\x85\x8a");
    text(SDL_TEXTINPUT, "\xec\xb2\xa0");  // 철, committed
    EXPECT_EQ(field.value(), "\xea\xb9\x80\xec\xb2\xa0");
    EXPECT_EQ(field.composition(), "");
    // Backspace removes a whole character, here the last three of six UTF-8 bytes; removing a
    // single byte would leave broken text.
    key(SDLK_BACKSPACE);
    EXPECT_EQ(field.value(), "\xea\xb9\x80");
    key(SDLK_KP_ENTER);
    // A single entry also shows that the Enter pressed before the field had focus was not kept for
    // later.
    EXPECT_EQ(submitted, (std::vector<std::string>{"\xea\xb9\x80"}));
}

TEST_F(EventMapperTest, OnlyTheMouseHoversUntilItLeavesOrAFingerTouches) {
    // Each call runs a frame, so the repeated calls below also show that the hover position stays
    // while no new event arrives. The result is empty when no mouse is hovering.
    auto mouse = [&] {
        engine.Frame(1.f / 60);
        return engine.input().MousePosition();
    };
    Mouse(SDL_MOUSEMOTION, 135, 240, SDL_TOUCH_MOUSEID);  // SDL's copy of a touch
    EXPECT_FALSE(mouse());
    Mouse(SDL_MOUSEMOTION, 135, 240);
    ASSERT_TRUE(mouse());
    EXPECT_NEAR(mouse()->x, -180.f, 0.01f);
    EXPECT_NEAR(mouse()->y, 320.f, 0.01f);
    Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);  // a press moves it too
    EXPECT_NEAR(mouse()->x, 0.f, 0.01f);
    Mouse(SDL_MOUSEBUTTONUP, 270, 480);
    Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    EXPECT_FALSE(mouse()) << "a touch screen";
    Finger(SDL_FINGERUP, 3, 0.5f, 0.5f);
    // Real mouse motion brings hovering back after a touch, which gives the leave event below
    // something to clear.
    Mouse(SDL_MOUSEMOTION, 10, 10);
    ASSERT_TRUE(mouse());
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    Send(leave);
    EXPECT_FALSE(mouse()) << "out of the window";
}

TEST_F(EventMapperTest, KeysAreShortcutsOnlyWhileNoFieldTakesTyping) {
    Node& n = engine.sceneRoot().AddChild("Field");
    n.collider = BoxCollider{{0.f, 0.f}, {400.f, 80.f}};
    auto& field = n.AddComponent<InputField>();
    // Sends key presses without releases and returns the shortcuts of the one frame that follows,
    // in the order they were pressed.
    auto keys = [&](std::initializer_list<SDL_Keycode> syms, Uint16 mod = KMOD_NONE) {
        for (SDL_Keycode sym : syms) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = sym;
            e.key.keysym.mod = mod;
            Send(e);
        }
        engine.Frame(1.f / 60);
        return std::string(engine.input().ShortcutKeys().begin(), engine.input().ShortcutKeys().end());
    };
    // The keypad's 5 counts as the digit 5, while F1 yields nothing, so nine keys give eight
    // characters.
    EXPECT_EQ(keys({SDLK_SPACE, SDLK_r, SDLK_e, SDLK_s, SDLK_a, SDLK_f, SDLK_1, SDLK_KP_5, SDLK_F1}), " resaf15");
    EXPECT_EQ(keys({SDLK_r, SDLK_v}, KMOD_LCTRL), "");  // Ctrl+V pastes, Ctrl+R is no shortcut
    field.Focus();
    EXPECT_EQ(keys({SDLK_SPACE, SDLK_r, SDLK_1}), "");
    field.Blur();
    EXPECT_EQ(keys({SDLK_r}), "r");
}

// The wheel and the arrow keys, for lists: down and right go toward the end, a flipped
// wheel the other way, and no arrow key reaches a list while a field takes typing.
TEST_F(EventMapperTest, TheWheelAndTheArrowKeysMoveThroughLists) {
    auto wheel = [&](int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = direction;
        Send(e);
    };
    wheel(0, -1);
    wheel(0, -2);
    wheel(1, 0);
    engine.Frame(1.f / 60);
    // Steps within one frame add up: SDL's y is negative for down, so -1 and -2 count as 1 and 2,
    // and x = 1 to the right adds 1, making 4.
    EXPECT_FLOAT_EQ(engine.input().WheelSteps(), 4.f);
    wheel(0, -1, SDL_MOUSEWHEEL_FLIPPED);
    engine.Frame(1.f / 60);
    EXPECT_FLOAT_EQ(engine.input().WheelSteps(), -1.f);
    engine.Frame(1.f / 60);
    // Steps last for one frame only; without the reset a list would keep scrolling after the wheel
    // stopped.
    EXPECT_FLOAT_EQ(engine.input().WheelSteps(), 0.f);

    for (SDL_Keycode sym : {SDLK_LEFT, SDLK_DOWN, SDLK_RIGHT, SDLK_UP, SDLK_a}) Key(SDL_KEYDOWN, sym);
    engine.Frame(1.f / 60);
    // The letter key is left out, and the arrows keep the order in which they were pressed.
    EXPECT_EQ(engine.input().ArrowKeys(),
              (std::vector<ArrowKey>{ArrowKey::Left, ArrowKey::Down, ArrowKey::Right, ArrowKey::Up}));
    Node& n = engine.sceneRoot().AddChild("Field");
    n.collider = BoxCollider{{0.f, 0.f}, {400.f, 80.f}};
    n.AddComponent<InputField>().Focus();
    Key(SDL_KEYDOWN, SDLK_LEFT);
    engine.Frame(1.f / 60);
    EXPECT_TRUE(engine.input().ArrowKeys().empty());
}

// The window's close button is the game's to answer in its next frame; a quit from the
// system ends the loop at once.
TEST_F(EventMapperTest, ClosingTheWindowAsksTheGameAndASignalQuits) {
    int asked = 0;
    engine.onCloseRequested = [&] { ++asked; };
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_TRUE(Send(e));
    // The close request only waits at this point; the callback runs in the next frame, and the
    // frame after that must not ask again.
    EXPECT_EQ(asked, 0);
    engine.Frame(1.f / 60);
    EXPECT_EQ(asked, 1);
    engine.Frame(1.f / 60);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(engine.quitRequested);
    engine.onCloseRequested = nullptr;  // nobody to ask: the run ends
    Send(e);
    engine.Frame(1.f / 60);
    EXPECT_TRUE(engine.quitRequested);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(Send(quit));
}

TEST_F(EventMapperTest, TextInputIsOnExactlyWhileAFieldHasTheFocus) {
    // SDL's text input state belongs to its video subsystem, which this test therefore starts and
    // shuts down itself.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Node& n = engine.sceneRoot().AddChild("Field");
    n.collider = BoxCollider{{0.f, 0.f}, {400.f, 80.f}};
    auto& field = n.AddComponent<InputField>();
    TextInput textInput;
    // SDL2 may turn text input on by itself when video starts, on platforms without an on-screen
    // keyboard, so it is stopped here to begin from a known state.
    SDL_StopTextInput();
    textInput.Update(engine, vp, 540, 960);
    EXPECT_FALSE(textInput.on());
    EXPECT_FALSE(SDL_IsTextInputActive());
    field.Focus();
    textInput.Update(engine, vp, 540, 960);
    EXPECT_TRUE(textInput.on());
    EXPECT_TRUE(SDL_IsTextInputActive());
    // Hiding the focused field without calling Blur must also end text input, or typing would stay
    // on for a field nobody can see.
    n.SetActive(false);
    textInput.Update(engine, vp, 540, 960);
    EXPECT_FALSE(textInput.on());
    EXPECT_FALSE(SDL_IsTextInputActive());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace hd::frontend
