// The start-up scene: its controller, Preload, prepares the run (frame rate and screen
// sleep, the sound switch, the player's profile, the texts), asks the cloud client
// whether it can be used, and then opens the lobby, or, for a player who has not
// finished the tutorial, the first match directly. A loading look is shown meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/node.h"
#include "profile/player_data.h"

namespace hd {

inline constexpr const char* kPreloadScene = "Preload";

void BuildPreloadScene(Engine& engine, Node& root);

class Sprite;

class Preload final : public Behaviour {
public:
    // Seconds the cloud client's dependency check may take; without an answer by then the
    // game starts without the cloud, so that nobody waits on a server for good.
    static constexpr double kDependencyCheckSeconds = 5.0;

    // The check's continuation: whether the client can be used and, when not, why. It may
    // be called on any thread, once; a late or second call changes nothing.
    using DependenciesChecked = std::function<void(bool available, std::string why)>;
    // Starts the cloud client's dependency check. Set before the scene's first frame to
    // stand in for the client (tests); unset: the application's cloud client.
    std::function<void(DependenciesChecked)> checkDependencies;
    // Seconds on a monotonic clock for the check's time limit: the player's wait, not game
    // time, which headless runs go through far faster. Unset: the steady clock (tests set
    // their own).
    std::function<double()> clock;

    // ---- what the preparation found (read by the application after the scene is made) ----
    // A text document missing or malformed: the game cannot start.
    std::string textError;
    // Damage found in the stored profile (logged by the profile); empty when none.
    std::string profileProblem;

    // The check has finished (answered, failed or timed out); the next frame switches.
    bool bLoadComplete = false;

    // Runs the preparation: mode, frame rate and screen sleep, SetPrefs, the texts and
    // InitData. The texts come before the profile, so that a broken installation stops
    // before anything is written.
    void Awake() override;
    // Starts the dependency check.
    void Start() override;
    // Waits for the check (or its time limit), then opens the next scene once; a scene
    // load someone else asked for meanwhile (tests, tools) is left to open instead.
    void Update(float dt) override;

    // The sound switch from the stored "SoundOff" (0 when absent; non-zero: sound off),
    // and the card colours from "FourColourSuits" (StoredSuitColours).
    void SetPrefs();
    // The profile: read from the store, or made and saved on a first start.
    void InitData();
    // Prepares the first match (its statistics nodes, PrepareFirstMatch) and opens the
    // game scene; the loading look stays meanwhile.
    void LoadMatch();

    // The loading bar's fill sprite (set by the builder; may be null).
    Sprite* loadingBar = nullptr;

private:
    // Shared with the check's continuation, which may outlive this scene or run elsewhere.
    struct CheckState;
    void Finish(bool available, const std::string& why);

    std::shared_ptr<CheckState> check_;
    double startedAt_ = 0.0;
    bool switched_ = false;
};

}  // namespace hd
