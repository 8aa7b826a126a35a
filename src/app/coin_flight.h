// The coin flight of the lobby: a burst of coins (or gems) from where the effect stands
// that slows down for half a second, then every coin is drawn, ever faster, to the
// target (the counter the goods go to) and vanishes there. Set `pos` and `amount` while
// the effect's object is switched off; switching it on starts the flight, and it
// switches itself off once the last coin has arrived.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/sequence.h"

namespace hd {

class ParticleMove : public Behaviour {
public:
    static constexpr int kMaxParticles = 50;
    static constexpr float kBurstSeconds = 0.5f;
    // Growth of the attraction speed, canvas units per second each second.
    static constexpr float kAttraction = 6400.f;

    Vec2 pos{};               // target, world position
    std::int64_t amount = 0;  // coins to show (at most kMaxParticles)
    std::string sprite = "Coin";
    Vec2 particleSize{40.f, 40.f};
    int depth = 450;

    void OnEnable() override;
    void OnDisable() override;
    void Update(float dt) override;

    // Coins still flying.
    int Alive_Particle() const { return static_cast<int>(particles_.size()); }
    bool attracting() const { return bStart_; }

private:
    struct Particle {
        WeakRef<Node> node;
        Vec2 velocity;
    };
    Sequence Extend();
    void Clear();

    std::vector<Particle> particles_;
    bool bExtension_ = false;
    bool bStart_ = false;
    float multpleSpeed_ = 0.f;
};

}  // namespace hd
