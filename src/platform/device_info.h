// What the game can say about the machine it runs on, for support mails: the hardware
// name and the operating system with its release (from uname; no file is read).
#pragma once

#include <string>

namespace hd {

struct DeviceInfo {
    std::string model;  // e.g. "x86_64"
    std::string os;     // e.g. "Linux 6.1.0"
};
DeviceInfo ReadDeviceInfo();

}  // namespace hd
