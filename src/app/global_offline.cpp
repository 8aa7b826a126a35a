/*
 * Gives CheckOfflineTime an empty body, so calling it changes nothing.
 */
#include "app/global.h"
#include "profile/player_data.h"

namespace hd {

void Global::CheckOfflineTime() {}

}  // namespace hd
