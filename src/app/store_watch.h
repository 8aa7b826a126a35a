// Tells the player about the settings store: once at start-up when stored data was found
// damaged, once when saving starts to fail and once when it works again. The reasons go
// to the log. Kept on a persistent object, so it outlives scene loads. The start-up screen
// gives way within a frame or two, taking its notices with it, so notices wait for the
// scene it opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/node.h"
#include "services/text_id.h"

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
    // Shows notice `text`, or keeps it for the next scene while the start-up screen shows.
    void Notify(TextId text);
    SettingsStore* store_ = nullptr;
    std::vector<TextId> waiting_;
    std::uint64_t seenVersion_ = 0;
};

}  // namespace hd
