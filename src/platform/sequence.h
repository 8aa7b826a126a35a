// Timed sequences: C++20 coroutines that run a step, wait game time or one frame,
// and resume on the main thread between frames.
//
//   Sequence Blink(Node& n) {
//       n.SetActive(false);
//       co_await Seconds{0.5f};
//       n.SetActive(true);
//   }
//   handle = behaviour.StartSequence(Blink(node));
//
// A started sequence runs at once up to its first wait. A sequence may co_await
// another Sequence, which then runs as its sub-step. The Scheduler owns every started
// sequence; stopping it (or destroying its owner) destroys the coroutine frame, so no
// later step runs.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace hd {

class Behaviour;
class Scheduler;

// Shared by every coroutine frame of one started sequence.
struct SequenceState {
    std::uint64_t id = 0;
    Behaviour* owner = nullptr;          // null for sequences owned by the engine itself
    std::coroutine_handle<> leaf;        // the innermost suspended frame to resume
    double wakeTime = 0.0;               // game time at which a Seconds wait ends
    std::uint64_t suspendFrame = 0;      // frame in which the sequence suspended
    bool waitingFrame = false;           // true: waits for the next frame only
    bool done = false;
    Scheduler* scheduler = nullptr;
};

class Sequence {
public:
    struct promise_type {
        SequenceState* state = nullptr;
        std::coroutine_handle<> continuation;

        Sequence get_return_object() {
            return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) return p.continuation;
                if (p.state) p.state->done = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    bool Valid() const { return static_cast<bool>(h_); }

    // Awaiting a sequence runs it as a sub-step of the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
        h_.promise().continuation = parent;
        h_.promise().state = parent.promise().state;
        return h_;
    }
    void await_resume() const noexcept {}

private:
    friend class Scheduler;
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Waits `seconds` of game time (scaled by the engine's time scale). A wait of zero or
// less still ends only in a later frame.
struct Seconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

// A stored reference to a started sequence; Stop through its owner or the Scheduler.
struct SequenceHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Runs `seq` up to its first wait and keeps it if it did not finish.
    SequenceHandle Start(Sequence seq, Behaviour* owner);
    void Stop(SequenceHandle h);
    void StopAllOwnedBy(const Behaviour* owner);
    void StopAll();
    bool IsRunning(SequenceHandle h) const;
    std::size_t Count() const { return entries_.size(); }
    // Game time at which the earliest waiting sequence resumes: Now() for one that waits
    // for the next frame or whose wait has ended; infinity when none waits.
    double NextWake() const;

    // Resumes every sequence whose wait has ended. Sequences started while this runs
    // are not resumed again in the same call.
    void Resume(double now, std::uint64_t frame);

    double Now() const { return now_; }
    std::uint64_t Frame() const { return frame_; }
    void SetClock(double now, std::uint64_t frame) {
        now_ = now;
        frame_ = frame;
    }

private:
    struct Entry {
        std::unique_ptr<SequenceState> state;
        Sequence top;
        bool stopped = false;
    };
    void Collect();

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    double now_ = 0.0;
    std::uint64_t frame_ = 0;
    int resumeDepth_ = 0;
};

}  // namespace hd
