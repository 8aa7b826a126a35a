// Tells the player about the settings store: once at start-up when stored data was found
// damaged, once when saving starts to fail and once when it works again. The reasons go
// to the log. Kept on a persistent object, so it outlives scene loads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/node.h"

namespace hd {

class SettingsStore;

class StoreWatch : public Behaviour {
public:
    // Lines describing data found damaged at start-up (already logged); non-empty shows
    // the damage notice once.
    std::vector<std::string> startupDamage;

    void Start() override;
    void Update(float dt) override;

private:
    void Report(const std::string& writeError);
    SettingsStore* store_ = nullptr;
    std::uint64_t seenVersion_ = 0;
};

}  // namespace hd
