// The player's profile. (Minimal form; the full record and its persistence follow.)
#pragma once

#include <cstdint>

namespace hd {

class PlayerData {
public:
    bool bCompleteTutorial = false;
    std::int64_t offlineTime = 0;
    std::int64_t FreeGemCooltime = 0;
    int mmr = 0;
    int placement = 0;

    void Save() {}
};

}  // namespace hd
