// The monkey's hand: random but plausible pointer, back-key and keyboard input on
// whatever the running scene shows. Gestures are aimed at the objects a player can press
// (slots, cards, the merge grid, the sell strip, buttons, popups, input fields) or at
// empty space: taps, double taps, long presses, drags between any two points, fast
// repeats, typing while an input field shows (words in Latin and Korean letters, an
// input method's composition, colour markup, control characters, invalid bytes, long
// pastes, Backspace, Enter), the back key,
// the window losing and regaining focus, and rests in between that let the game's clock run. Now and then, in a match, the hand
// rests while the built-in bot plays for a spell (through the same pointer input), so that
// matches also reach later stages, combined cards and wins.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

namespace hd {

class Engine;

class MonkeyInput {
public:
    // Gestures kept for a failure report.
    static constexpr std::size_t kRecentGestures = 8;

    MonkeyInput(Engine& engine, std::uint64_t seed);

    // Queues this frame's raw events; called before each Engine::Frame.
    void Step();

    std::uint64_t gestures() const { return gestures_; }
    // The latest gestures in words, oldest first.
    const std::deque<std::string>& recentGestures() const { return recent_; }

private:
    // Lift: releases the pointer where it is, if a press is held then. FocusOut/FocusIn:
    // the window loses and regains focus (the player switches away and back). CloseWindow:
    // the window's close button.
    enum class Kind : std::uint8_t { Down, Up, Move, BackDown, BackUp, Lift, FocusOut, FocusIn, CloseWindow, Text, Compose, Backspace, Enter };
    struct Event {
        Kind kind;
        Vec2 pos;
        std::string text = {};  // Text, Compose
    };
    // The events of one frame; a gesture is a run of these.
    using Frame = std::vector<Event>;

    void PlanGesture();
    // Lets the built-in bot play for `frames` frames; false outside a match.
    bool StartBotSpell(int frames);
    void EndBotSpell();
    void Tap(Vec2 p, bool sameFrame);
    // Types into the input field `field` shows (tapping it first, mostly).
    void Type(Node& field);
    void Rest(int frames);
    void Note(std::string what);

    // A point on a pressable object (topmost there), or anywhere when none is found.
    // `cardsFirst`: prefer cards; `dropsFirst`: prefer places that take a card.
    Vec2 PickPoint(bool cardsFirst, bool dropsFirst);
    std::string Describe(Vec2 p);
    Vec2 AnyPoint();
    int Uniform(int lo, int hi);  // in [lo, hi]
    bool Chance(double p);
    float Between(float lo, float hi);  // in [lo, hi)

    Engine& engine_;
    std::mt19937_64 rng_;
    std::deque<Frame> script_;
    std::uint64_t gestures_ = 0;
    std::deque<std::string> recent_;
    WeakRef<Node> bot_;      // the bot's object while it plays (goes with its scene)
    int botFramesLeft_ = 0;
    std::vector<Node*> targets_;
    std::vector<Node*> roots_;
    std::vector<Node*> hits_;
    std::vector<Node*> fields_;
};

}  // namespace hd
