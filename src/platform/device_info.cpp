/*
 * Fills both strings from one uname call, or with "unknown" if it fails.
 */
#include "platform/device_info.h"

#include <sys/utsname.h>

namespace hd {

DeviceInfo ReadDeviceInfo() {
    utsname u{};
    if (uname(&u) != 0) return {"unknown", "unknown"};
    return {u.machine, std::string(u.sysname) + " " + u.release};
}

}  // namespace hd
