// Channel tables (filled in with the lobby's values).
#include "app/global.h"

namespace hd {

const std::array<std::array<int, 2>, Global::kChannels> Global::value{};
const std::array<std::array<const char*, 2>, Global::kChannels> Global::value_string{};
const std::array<const char*, Global::kChannels> Global::tier_string{};

}  // namespace hd
