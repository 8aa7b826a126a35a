// A small animator: named states, each a clip of a given length that poses the object
// over time and fires animation events at set times. A trigger starts its state.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/node.h"

namespace hd {

struct AnimationClip {
    float length = 1.f;
    bool loop = false;
    // Poses the object at normalised time 0..1 (may be empty).
    std::function<void(Node&, float)> pose;
    // Events fired once per play when the clip time passes `time` seconds.
    struct Event {
        float time;
        std::function<void()> fire;
    };
    std::vector<Event> events;
    // State entered when a non-looping clip ends (empty: stay on the last pose).
    std::string next;
};

class Animator final : public Behaviour {
public:
    void AddState(std::string name, AnimationClip clip);
    // Starts the state whose name equals the trigger; unknown triggers are ignored.
    void SetTrigger(const std::string& trigger);
    void Play(const std::string& state) { SetTrigger(state); }

    const std::string& currentState() const { return current_; }
    // Length of the current state's clip (0 when none).
    float currentStateLength() const;

    void Update(float dt) override;
    // A clip that loops, still runs, has events to fire or a state to go on to.
    bool Animating() const override;

private:
    std::map<std::string, AnimationClip> states_;
    std::string current_;
    float time_ = 0.f;
    std::size_t nextEvent_ = 0;
};

}  // namespace hd
