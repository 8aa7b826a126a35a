/*
 * Runs each flight through two phases held in bExtension_ and bStart_. OnEnable spawns the coins
 * as child nodes and starts the Extend sequence; Update damps their burst velocities until that
 * sequence raises bStart_, then steps every coin straight at the target. Coins are held by weak
 * reference, so one destroyed elsewhere just drops out.
 */
#include "app/coin_flight.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/widgets.h"

namespace hd {

namespace {

// Burst velocities spread evenly without the game's random source (so a flight never
// changes what the next match draws): golden-angle directions, speeds in three rings.
Vec2 BurstVelocity(int i) {
    constexpr float kGoldenAngle = 2.39996323f;
    // Coins 0, 1 and 2 start at 360, 540 and 720 units per second; coin 3 is back at 360.
    const float angle = static_cast<float>(i) * kGoldenAngle;
    const float speed = 360.f + static_cast<float>(i % 3) * 180.f;
    return {std::cos(angle) * speed, std::sin(angle) * speed};
}

}  // namespace

void ParticleMove::OnEnable() {
    Clear();
    bExtension_ = bStart_ = false;
    // A negative amount gives no coins and 60 gives 50; with none, the first Update after the
    // burst switches the node off.
    const int count = static_cast<int>(std::clamp<std::int64_t>(amount, 0, kMaxParticles));
    engine().log().Write("coin flight: " + std::to_string(amount) + " (" + std::to_string(count) + " shown)");
    for (int i = 0; i < count; ++i) {
        Node& coin = node().AddChild("Particle");
        auto& s = coin.AddComponent<Sprite>();
        s.SetSprite(sprite);
        s.size = particleSize;
        s.depth = depth;
        particles_.push_back({&coin, BurstVelocity(i)});
    }
    StartSequence(Extend());
}

Sequence ParticleMove::Extend() {
    bExtension_ = true;
    co_await Seconds{kBurstSeconds};
    multpleSpeed_ = 1.f;
    bStart_ = true;
}

void ParticleMove::OnDisable() { Clear(); }

void ParticleMove::Clear() {
    for (Particle& p : particles_)
        if (Node* n = p.node.get()) n->Destroy();
    particles_.clear();
}

void ParticleMove::Update(float dt) {
    if (!bExtension_) return;
    if (!bStart_) {
        // The burst slows down.
        for (Particle& p : particles_) {
            p.velocity = p.velocity - p.velocity * (2.f * dt);
            if (Node* n = p.node.get()) n->localPosition = n->localPosition + p.velocity * dt;
        }
        return;
    }
    multpleSpeed_ += dt * kAttraction;
    const float step = multpleSpeed_ * dt;
    // Coins are placed relative to this node, so the world target becomes an offset from it.
    const Vec2 target = pos - node().WorldPosition();
    std::erase_if(particles_, [&](Particle& p) {
        Node* n = p.node.get();
        if (!n) return true;
        const Vec2 to = target - n->localPosition;
        const float distance = std::sqrt(to.x * to.x + to.y * to.y);
        // Testing arrival first also keeps a distance of zero out of the division below.
        if (distance <= step) {
            n->Destroy();
            return true;
        }
        n->localPosition = n->localPosition + to * (step / distance);
        return false;
    });
    // Done after erase_if has finished, because OnDisable clears the same vector.
    if (particles_.empty()) node().SetActive(false);
}

}  // namespace hd
