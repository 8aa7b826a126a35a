/*
 * Runs coroutine sequences cooperatively on one clock. Start runs a sequence to its first wait,
 * the awaiters note in its SequenceState what it waits for, and Resume continues those that are
 * due. Stopping only marks an entry; Collect destroys marked entries later, and resumeDepth_ holds
 * it back while a coroutine is running, so a sequence may stop itself or others.
 */
#include "platform/sequence.h"

#include <algorithm>
#include <limits>

namespace hd {

void Seconds::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
    SequenceState* s = h.promise().state;
    s->leaf = h;
    s->waitingFrame = false;
    s->suspendFrame = s->scheduler->Frame();
    // Counted from the scheduler's clock: at 10.0, a wait of 0.5 wakes at 10.5. A wait of 0 still
    // lasts until a later frame because of suspendFrame.
    s->wakeTime = s->scheduler->Now() + static_cast<double>(seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
    SequenceState* s = h.promise().state;
    s->leaf = h;
    s->waitingFrame = true;
    s->suspendFrame = s->scheduler->Frame();
}

Scheduler::~Scheduler() { entries_.clear(); }

SequenceHandle Scheduler::Start(Sequence seq, Behaviour* owner) {
    if (!seq.Valid()) return {};
    auto state = std::make_unique<SequenceState>();
    state->id = nextId_++;
    state->owner = owner;
    state->scheduler = this;
    state->leaf = seq.h_;
    // Must be set before the first resume, since the awaiters reach the state through the promise.
    seq.h_.promise().state = state.get();
    // The first step may start more sequences and reallocate entries_; the heap-held state does
    // not move, so this pointer stays usable.
    SequenceState* raw = state.get();
    entries_.push_back(Entry{std::move(state), std::move(seq), false});
    SequenceHandle handle{raw->id};

    // A nonzero depth keeps a Stop made during the step from freeing the coroutine that is
    // executing.
    ++resumeDepth_;
    raw->leaf.resume();
    --resumeDepth_;
    // Read before Stop: stopping may free the state at once.
    const bool done = raw->done;
    if (done) Stop(handle);
    if (resumeDepth_ == 0) Collect();
    return done ? SequenceHandle{} : handle;
}

void Scheduler::Stop(SequenceHandle h) {
    if (!h) return;
    for (auto& e : entries_)
        if (e.state->id == h.id) e.stopped = true;
    if (resumeDepth_ == 0) Collect();
}

void Scheduler::StopAllOwnedBy(const Behaviour* owner) {
    for (auto& e : entries_)
        if (e.state->owner == owner) e.stopped = true;
    if (resumeDepth_ == 0) Collect();
}

void Scheduler::StopAll() {
    for (auto& e : entries_) e.stopped = true;
    if (resumeDepth_ == 0) Collect();
}

bool Scheduler::IsRunning(SequenceHandle h) const {
    if (!h) return false;
    for (const auto& e : entries_)
        if (e.state->id == h.id) return !e.stopped && !e.state->done;
    return false;
}

double Scheduler::NextWake() const {
    double wake = std::numeric_limits<double>::infinity();
    for (const auto& e : entries_) {
        const SequenceState& s = *e.state;
        if (e.stopped || s.done) continue;
        // An overdue wake is clamped to the present: now 10, wakeTime 9.5 gives 10. With nothing
        // running the result stays infinity.
        wake = std::min(wake, s.waitingFrame ? now_ : std::max(now_, s.wakeTime));
    }
    return wake;
}

void Scheduler::Resume(double now, std::uint64_t frame) {
    now_ = now;
    frame_ = frame;
    ++resumeDepth_;
    // Index loop: steps may start sequences (appended, not visited now) or stop others.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        SequenceState* s = entries_[i].state.get();
        if (entries_[i].stopped || s->done) continue;
        // Anything that suspended in this frame waits for a later one, so it cannot step twice in
        // a frame.
        if (s->suspendFrame >= frame) continue;
        if (!s->waitingFrame && now < s->wakeTime) continue;
        s->leaf.resume();
        if (s->done) entries_[i].stopped = true;
    }
    --resumeDepth_;
    Collect();
}

void Scheduler::Collect() {
    // Destroying a frame can run destructors that stop other sequences; loop until stable.
    for (;;) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.stopped; });
        if (it == entries_.end()) return;
        // Taken out of the list before its coroutine is destroyed, so destructors that call Stop
        // find entries_ intact. The raised depth makes those calls only mark, and the search
        // restarts because iterators may be stale.
        Entry dead = std::move(*it);
        entries_.erase(it);
        ++resumeDepth_;
        dead.top = Sequence{};
        --resumeDepth_;
    }
}

}  // namespace hd
