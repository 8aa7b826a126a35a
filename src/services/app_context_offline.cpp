/*
 * Credits the profile, when there is one, with time up to now.
 */
#include "services/app_context.h"
#include "profile/player_data.h"

namespace hd {

void Global::CheckOfflineTime() {
    if (pData) pData->CreditOfflineTime(PlayerData::NowTicks());
}

}  // namespace hd
