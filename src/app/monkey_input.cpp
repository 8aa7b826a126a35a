/*
 * Turns a seeded random source into finger, key, focus and typing events for the engine. Step
 * plays one entry of script_, a queue whose entries each hold the events of one frame; when it is
 * empty, PlanGesture chooses a gesture by weight and queues its frames. PickPoint supplies the
 * points, mostly on objects that are topmost there, and Describe names them for the gesture log.
 * During a bot spell the queue stays empty and Step only counts down. The random choices here draw
 * from rng_, so adding, dropping or reordering a draw changes what a seed replays.
 */
#include "app/monkey_input.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "match_ui/card.h"
#include "match_ui/game_engine.h"
#include "match_ui/slot.h"
#include "match_ui/bot_player.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/widgets.h"

namespace hd {

namespace {

// Relative weights of the gestures.
enum class Gesture : std::uint8_t { Tap, Drag, DoubleTap, LongPress, Repeat, BackKey, Focus, CloseWindow, Rest, BotSpell, Type };
struct Weighted {
    Gesture gesture;
    double weight;
};
// Typing, only while an input field shows.
constexpr Weighted kTyping{Gesture::Type, 25.0};
// The weights are relative. They add up to 101.8, or 126.8 with kTyping while a field shows, so
// typing then takes about a fifth of the gestures.
constexpr std::array<Weighted, 10> kGestures{{
    {Gesture::Tap, 30.0},
    {Gesture::Drag, 30.0},
    {Gesture::DoubleTap, 8.0},
    {Gesture::LongPress, 4.0},
    {Gesture::Repeat, 5.0},
    {Gesture::BackKey, 0.3},
    {Gesture::Focus, 0.3},
    {Gesture::CloseWindow, 0.2},
    {Gesture::Rest, 22.0},
    {Gesture::BotSpell, 2.0},
}};

// Share of bot spells that leave the jokers it holds unedited.
constexpr double kJokersLeftShare = 0.5;
// Share of points picked anywhere on the canvas rather than on an object.
constexpr double kEmptySpaceShare = 0.15;
// Attempts to find an object that is topmost at the chosen point.
constexpr int kPickAttempts = 8;

// Pieces of typing: what a player (or a careless paste) puts into a field.
constexpr std::array<const char*, 14> kTypedPieces{{
    "Mina", "Lee Jun", "x", "  ", "\xea\xb9\x80\xec\xb2\xa0\xec\x88\x98",  // 김철수
    "\xed\x95\x9c", "[ff0000]", "[-]", "[[]", "\t\n\x01\x7f", "\xff\xc3(", "\xf0\x9f\x98\x80",
    "\xe2\x80\xae\xe2\x80\x8b", "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ",
}};

// An inactive or dying node cuts off its whole subtree, while a node with a disabled collider is
// only left out itself: its children are still visited.
void CollectFields(Node& n, std::vector<Node*>& out) {
    if (!n.activeSelf() || n.pendingDestroy()) return;
    if (n.collider && n.collider->enabled && n.GetComponent<InputField>()) out.push_back(&n);
    for (const auto& c : n.children()) CollectFields(*c, out);
}

void CollectTargets(Node& n, std::vector<Node*>& out) {
    if (!n.activeSelf() || n.pendingDestroy()) return;
    if (n.collider && n.collider->enabled) out.push_back(&n);
    for (const auto& c : n.children()) CollectTargets(*c, out);
}

bool OnCanvas(Vec2 p) {
    return std::fabs(p.x) <= Engine::kCanvasWidth * 0.5f && std::fabs(p.y) <= Engine::kCanvasHeight * 0.5f;
}

// Cards count as drop targets alongside slots. The last two are recognised by object name alone,
// so renaming those nodes takes them out of the preferred targets.
bool TakesCards(const Node& n) {
    return n.GetComponent<Slot>() || n.GetComponent<Card>() || n.name == "MergeCollider" || n.name == "SellArea";
}

}  // namespace

MonkeyInput::MonkeyInput(Engine& engine, std::uint64_t seed) : engine_(engine), rng_(seed) {}

int MonkeyInput::Uniform(int lo, int hi) {
    // Both ends are included: Uniform(1, 4) draws below 4 and adds 1. The subtraction is done in
    // 64 bits so that a wide range cannot overflow int. Needs lo <= hi.
    return lo + static_cast<int>(UniformBelow(rng_, static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1));
}

bool MonkeyInput::Chance(double p) { return UniformReal(rng_, 0.0, 1.0) < p; }

float MonkeyInput::Between(float lo, float hi) { return UniformReal(rng_, lo, hi); }

Vec2 MonkeyInput::AnyPoint() {
    // Braces evaluate their elements from left to right, so x is drawn before y on every compiler;
    // plain function arguments would not fix that order.
    return {Between(-Engine::kCanvasWidth * 0.5f, Engine::kCanvasWidth * 0.5f),
            Between(-Engine::kCanvasHeight * 0.5f, Engine::kCanvasHeight * 0.5f)};
}

void MonkeyInput::Step() {
    // A spell of 600 frames returns here 599 times and ends on the 600th call, or earlier if bot_
    // no longer gives a node. EndBotSpell queues two frames, so the rest of this call plays the
    // first of them instead of planning a gesture.
    if (botFramesLeft_ > 0) {
        if (--botFramesLeft_ > 0 && bot_) return;
        EndBotSpell();
    }
    if (script_.empty()) PlanGesture();
    if (script_.empty()) return;  // the bot plays
    Frame frame = std::move(script_.front());
    script_.pop_front();
    Input& in = engine_.input();
    for (const Event& e : frame) {
        switch (e.kind) {
        case Kind::Down: in.PointerDown(e.pos); break;
        case Kind::Up: in.PointerUp(e.pos); break;
        case Kind::Move: in.PointerMove(e.pos); break;
        case Kind::BackDown: in.SetBackKey(true); break;
        case Kind::BackUp: in.SetBackKey(false); break;
        case Kind::FocusOut: engine_.SetFocus(false); break;
        case Kind::FocusIn: engine_.SetFocus(true); break;
        case Kind::CloseWindow: engine_.RequestClose(); break;
        case Kind::Lift:
            // The bot may have released the pointer itself, so a release is sent only for a press
            // still held.
            if (in.PointerHeld()) in.PointerUp(in.PointerPosition());
            break;
        case Kind::Text: in.TypeText(e.text); break;
        case Kind::Compose: in.SetComposition(e.text); break;
        case Kind::Backspace: in.PressEditKey(EditKey::Backspace); break;
        case Kind::Enter: in.PressEditKey(EditKey::Enter); break;
        }
    }
}

// ---- gestures ------------------------------------------------------------------------------------

void MonkeyInput::Note(std::string what) {
    ++gestures_;
    // Step runs before the engine's frame, hence the + 1: the number is that of the frame which
    // receives the gesture's first events. Rests, and bot spells that cannot start, are not noted
    // and so not counted.
    recent_.push_back(fmt::format("frame {}: {}", engine_.frameCount() + 1, what));
    if (recent_.size() > kRecentGestures) recent_.pop_front();
}

void MonkeyInput::Tap(Vec2 p, bool sameFrame) {
    if (sameFrame) {
        script_.push_back({{Kind::Down, p}, {Kind::Up, p}});
    } else {
        script_.push_back({{Kind::Down, p}});
        script_.push_back({{Kind::Up, p}});
    }
}

void MonkeyInput::Rest(int frames) {
    for (int i = 0; i < frames; ++i) script_.emplace_back();
}

void MonkeyInput::Type(Node& field) {
    const Vec2 at = field.WorldPosition();
    // In three cases out of ten the text arrives without a tap on the field before it.
    if (Chance(0.7)) Tap(at, Chance(0.5));
    const int pieces = Uniform(1, 4);
    std::string what;
    for (int i = 0; i < pieces; ++i) {
        // Of the ten values, 0 to 5 type a ready piece, 6 and 7 compose a syllable, and 8 and 9
        // send backspaces.
        const int kind = Uniform(0, 9);
        if (kind < 6) {
            const char* piece = kTypedPieces[static_cast<std::size_t>(Uniform(0, static_cast<int>(kTypedPieces.size()) - 1))];
            script_.push_back({{Kind::Text, {}, piece}});
            what += " text";
        } else if (kind < 8) {
            // An input method puts a syllable together, then commits it (or the field loses it).
            script_.push_back({{Kind::Compose, {}, "\xe3\x84\xb1"}});                // ㄱ
            script_.push_back({{Kind::Compose, {}, "\xea\xb0\x80"}});                // 가
            if (Chance(0.3)) script_.push_back({{Kind::Backspace, {}}});
            script_.push_back({{Kind::Text, {}, "\xea\xb0\x81"}});                   // 각
            what += " composed";
        } else {
            const int n = Uniform(1, 6);
            for (int k = 0; k < n; ++k) script_.push_back({{Kind::Backspace, {}}});
            what += fmt::format(" {} backspaces", n);
        }
    }
    const bool enter = Chance(0.4);
    if (enter) script_.push_back({{Kind::Enter, {}}});
    Note("typing into " + Describe(at) + ":" + what + (enter ? ", enter" : ""));
}

void MonkeyInput::PlanGesture() {
    // Collected afresh for each gesture: the raw pointers are used only within this call, before
    // another frame can destroy the nodes.
    fields_.clear();
    CollectFields(engine_.sceneRoot(), fields_);
    CollectFields(engine_.persistentRoot(), fields_);
    double total = 0.0;
    for (const auto& w : kGestures) total += w.weight;
    if (!fields_.empty()) total += kTyping.weight;
    double r = UniformReal(rng_, 0.0, total);
    // The result when no row of the table matches. The loop subtracts each weight it passes: r =
    // 45 fails Tap (30), leaves 15 and lands in Drag. With a field showing, r = 110 passes all ten
    // rows, which total 101.8, and stays Type. Without fields only rounding could get that far,
    // and it ends in Rest.
    Gesture g = fields_.empty() ? Gesture::Rest : Gesture::Type;
    for (const auto& w : kGestures) {
        if (r < w.weight) {
            g = w.gesture;
            break;
        }
        r -= w.weight;
    }

    switch (g) {
    case Gesture::Tap: {
        Vec2 p = PickPoint(false, false);
        Note("tap " + Describe(p));
        Tap(p, Chance(0.5));
        break;
    }
    case Gesture::DoubleTap: {
        Vec2 p = PickPoint(Chance(0.6), false);
        Note("double tap " + Describe(p));
        Tap(p, true);
        // The second press comes 2 to 15 frames after the first, so pairs with both short and long
        // gaps occur.
        Rest(Uniform(1, 14));
        Tap(p, Chance(0.5));
        break;
    }
    case Gesture::Repeat: {
        Vec2 p = PickPoint(false, false);
        const int n = Uniform(3, 8);
        const bool oneFrame = Chance(0.25);
        Note(std::to_string(n) + " fast taps " + Describe(p) + (oneFrame ? " in one frame" : ""));
        if (oneFrame) {
            Frame f;
            for (int i = 0; i < n; ++i) {
                f.push_back({Kind::Down, p});
                f.push_back({Kind::Up, p});
            }
            script_.push_back(std::move(f));
        } else {
            for (int i = 0; i < n; ++i) Tap(p, true);
        }
        break;
    }
    case Gesture::LongPress: {
        Vec2 p = PickPoint(Chance(0.5), false);
        const int hold = Uniform(30, 150);
        Note("long press " + Describe(p) + " for " + std::to_string(hold) + " frames");
        script_.push_back({{Kind::Down, p}});
        for (int i = 0; i < hold; ++i) {
            // A resting finger trembles, below the drag threshold.
            if (Chance(0.1)) {
                // Each offset is taken from p, not from the previous position, so the trembling
                // does not add up to a drift over a long hold.
                script_.push_back({{Kind::Move, p + Vec2{Between(-4.f, 4.f), Between(-4.f, 4.f)}}});
            } else {
                script_.emplace_back();
            }
        }
        script_.push_back({{Kind::Up, p}});
        break;
    }
    case Gesture::Drag: {
        Vec2 from = PickPoint(Chance(0.6), false);
        Vec2 to = PickPoint(false, Chance(0.6));
        const int steps = Uniform(1, 12);
        Note("drag " + Describe(from) + " to " + Describe(to) + " in " + std::to_string(steps) + " steps");
        script_.push_back({{Kind::Down, from}});
        // Starts at 1 because the press already stands at the start point. With 4 steps the moves
        // reach 1/4, 1/2, 3/4 and the full way, so the pointer is on the target before it is
        // released.
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            script_.push_back({{Kind::Move, from + (to - from) * t}});
        }
        // Sometimes the finger rests on the target before it lifts.
        if (Chance(0.3)) Rest(Uniform(1, 30));
        script_.push_back({{Kind::Up, to}});
        break;
    }
    case Gesture::BackKey: {
        const int hold = Uniform(1, 6);
        Note("back key for " + std::to_string(hold) + " frames");
        script_.push_back({{Kind::BackDown, {}}});
        // The press takes a frame of its own, so hold - 1 empty ones make the key stay down for
        // hold frames; with hold 1 the release follows in the next frame.
        Rest(hold - 1);
        script_.push_back({{Kind::BackUp, {}}});
        break;
    }
    case Gesture::Focus: {
        const int away = Uniform(1, 120);
        Note("focus lost for " + std::to_string(away) + " frames");
        script_.push_back({{Kind::FocusOut, {}}});
        Rest(away - 1);
        script_.push_back({{Kind::FocusIn, {}}});
        break;
    }
    case Gesture::CloseWindow:
        // In a match the game asks first; the run goes on whatever is answered.
        Note("window closed");
        script_.push_back({{Kind::CloseWindow, {}}});
        break;
    case Gesture::BotSpell: {
        const int frames = Uniform(600, 3600);
        if (StartBotSpell(frames)) {
            Note("the built-in bot plays for " + std::to_string(frames) + " frames");
            // Returns without the closing rest: the script must stay empty, since that is how Step
            // knows the bot is playing.
            return;
        }
        Rest(Uniform(1, 30));
        break;
    }
    case Gesture::Type:
        Type(*fields_[static_cast<std::size_t>(Uniform(0, static_cast<int>(fields_.size()) - 1))]);
        break;
    case Gesture::Rest:
        // Mostly short pauses, sometimes a long look at the board.
        Rest(Chance(0.8) ? Uniform(1, 30) : Uniform(30, 240));
        break;
    }
    // Every gesture is followed by a breath, so the game reacts before the next one.
    Rest(Uniform(0, 8));
}

bool MonkeyInput::StartBotSpell(int frames) {
    if (!GameEngine::Running(engine_) || bot_) return false;
    // The bot hangs under the scene root, not the persistent one, so it belongs to the scene it
    // plays in.
    Node& n = engine_.sceneRoot().AddChild("MonkeyBot");
    // Half the spells leave jokers to the random fingers, so that they reach the editor too.
    n.AddComponent<BotPlayer>().editsJokers = !Chance(kJokersLeftShare);
    bot_ = &n;
    botFramesLeft_ = frames;
    return true;
}

void MonkeyInput::EndBotSpell() {
    botFramesLeft_ = 0;
    // The node may be gone already when the spell was cut short, hence the check.
    if (Node* n = bot_.get()) n->Destroy();
    bot_ = nullptr;
    // A finger lifts before the next one touches: a press the bot left under way ends,
    // once its last queued events have been delivered.
    script_.emplace_back();
    script_.push_back({{Kind::Lift, {}}});
}

// ---- targets -------------------------------------------------------------------------------------

Vec2 MonkeyInput::PickPoint(bool cardsFirst, bool dropsFirst) {
    if (Chance(kEmptySpaceShare)) return AnyPoint();
    targets_.clear();
    CollectTargets(engine_.sceneRoot(), targets_);
    CollectTargets(engine_.persistentRoot(), targets_);
    if (cardsFirst || dropsFirst) {
        // If both flags are set, cardsFirst wins.
        auto keep = [&](Node* n) { return cardsFirst ? n->GetComponent<Card>() != nullptr : TakesCards(*n); };
        // The filter applies only if at least one target passes it; otherwise the full list stays,
        // so a preference never leaves nothing to aim at.
        if (std::any_of(targets_.begin(), targets_.end(), keep)) std::erase_if(targets_, [&](Node* n) { return !keep(n); });
    }
    if (targets_.empty()) return AnyPoint();
    engine_.RootsForInput(roots_);
    // The first attempt overwrites this value, but its two draws still advance rng_.
    Vec2 p = AnyPoint();
    for (int attempt = 0; attempt < kPickAttempts; ++attempt) {
        Node* n = targets_[static_cast<std::size_t>(Uniform(0, static_cast<int>(targets_.size()) - 1))];
        // Stays within the middle 80 % of the collider: at a width of 100 the point lies at most
        // 40 from the centre, which keeps it off the edges, where rounding could miss.
        const Vec2 local = n->collider->center +
                           Vec2{Between(-0.4f, 0.4f) * n->collider->size.x, Between(-0.4f, 0.4f) * n->collider->size.y};
        p = n->WorldTransform().Apply(local);
        if (!OnCanvas(p)) continue;  // out of a finger's reach
        Input::HitTest(roots_, p, hits_);
        // Aimed at what a finger there would press: the object itself must be on top.
        if (!hits_.empty() && hits_.front() == n) return p;
    }
    // After eight misses the last point tried is used if it is on the canvas, even though
    // something else may lie on top there.
    return OnCanvas(p) ? p : AnyPoint();
}

// Names what is on top at planning time; the object may have moved by the time the events play. It
// draws no random numbers, so describing a point does not alter the run.
std::string MonkeyInput::Describe(Vec2 p) {
    engine_.RootsForInput(roots_);
    Input::HitTest(roots_, p, hits_);
    if (hits_.empty()) return fmt::format("empty space ({}, {})", std::lround(p.x), std::lround(p.y));
    return fmt::format("\"{}\" ({}, {})", hits_.front()->name, std::lround(p.x), std::lround(p.y));
}

}  // namespace hd
