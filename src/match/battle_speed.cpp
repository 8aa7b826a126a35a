/*
 * Steps the battle speed through its cycle and checks it on both reading and writing, so a value
 * outside the set is neither returned nor saved.
 */
#include "match/battle_speed.h"

#include <string>

#include "platform/settings_store.h"

namespace hd {

namespace {
bool IsBattleSpeed(int speed) { return speed == 1 || speed == 2 || speed == 4; }
}  // namespace

int NextBattleSpeed(int speed) {
    switch (speed) {
        case 1: return 2;
        case 2: return 4;
        // 4 wraps to 1, and so does a value outside the set.
        default: return 1;
    }
}

int StoredBattleSpeed(const SettingsStore* store) {
    if (!store) return 1;
    const int speed = store->GetInt(std::string(kBattleSpeedKey), 1);
    return IsBattleSpeed(speed) ? speed : 1;
}

void StoreBattleSpeed(SettingsStore* store, int speed) {
    if (!store || !IsBattleSpeed(speed)) return;
    store->SetInt(std::string(kBattleSpeedKey), speed);
    store->Flush();
}

}  // namespace hd
