/*
 * Plays named clips on the node the animator sits on. SetTrigger makes a state current and resets
 * the clock and event index; Update then advances the clock, poses the node, fires due events in
 * time order and either wraps the loop or enters the next state.
 */
#include "platform/animator.h"

#include <algorithm>
#include <cmath>

namespace hd {

void Animator::AddState(std::string name, AnimationClip clip) {
    // Update walks the events with a single index, so they must be in time order; events with
    // equal times keep the order they were given in.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationClip::Event& a, const AnimationClip::Event& b) { return a.time < b.time; });
    states_[std::move(name)] = std::move(clip);
}

void Animator::SetTrigger(const std::string& trigger) {
    auto it = states_.find(trigger);
    if (it == states_.end()) return;
    current_ = trigger;
    time_ = 0.f;
    nextEvent_ = 0;
    if (it->second.pose) it->second.pose(node(), 0.f);
}

float Animator::currentStateLength() const {
    auto it = states_.find(current_);
    return it == states_.end() ? 0.f : it->second.length;
}

bool Animator::Animating() const {
    if (current_.empty()) return false;
    auto it = states_.find(current_);
    if (it == states_.end()) return false;
    const AnimationClip& clip = it->second;
    return clip.loop || time_ < clip.length || nextEvent_ < clip.events.size() || !clip.next.empty();
}

void Animator::Update(float dt) {
    if (current_.empty()) return;
    auto it = states_.find(current_);
    if (it == states_.end()) return;
    const std::string state = current_;
    AnimationClip& clip = it->second;
    time_ += dt;
    // A clip of length 0 gets a tiny length, so neither fmod nor the division below works with
    // zero.
    float len = clip.length > 0.f ? clip.length : 1e-6f;
    float t = clip.loop ? std::fmod(time_, len) : std::min(time_, len);
    if (clip.pose) clip.pose(node(), t / len);
    // Events may trigger another state; stop as soon as the state changed.
    while (nextEvent_ < clip.events.size() && clip.events[nextEvent_].time <= time_) {
        auto fire = clip.events[nextEvent_].fire;
        // Moved on before the call: a handler that triggers a state sets the index to 0, and a
        // later increment would skip that state's first event.
        ++nextEvent_;
        if (fire) fire();
        if (current_ != state || time_ == 0.f) return;
    }
    // With length 1 and time 1.2 the clock goes on from 0.2, and events up to 0.2 fire in the next
    // Update.
    if (clip.loop && time_ >= len) {
        time_ = std::fmod(time_, len);
        nextEvent_ = 0;
    } else if (!clip.loop && time_ >= len && !clip.next.empty()) {
        SetTrigger(clip.next);
    }
}

}  // namespace hd
