#pragma once

#include <PlatformOs/Export.h>

#include <string>

namespace PlatformOs {

// The words by which the terminal names its platform to the web services and the order
// system: the client description's platform, the equipment text's kind (tag 2) and system
// name (tag 8), and the device report's vendor and model. The Windows words are the ones the
// servers have always seen; the Linux words are ours.
struct PlatformWords {
    const char* uaPlatform;    // "pc_win"
    const char* equipmentKind; // "1"
    const char* equipmentOs;   // "win", followed by the system version
    const char* deviceVendor;  // "win"
    const char* deviceModel;   // "WIndows PC"
};

PLATFORMOS_API const PlatformWords& windowsPlatformWords();
// The words of the platform this build runs on.
PLATFORMOS_API const PlatformWords& platformWords();

// "XXXXXXXX" of EDX then EAX of identification leaf 1, upper-case hexadecimal without
// leading zeros ("BFEBFBFF906EA").
PLATFORMOS_API std::string cpuIdText(unsigned eax, unsigned edx);

// The facts about the computer that identify it. Reading them never starts a process and
// never waits on anything but the file system; any thread.
class PLATFORMOS_API DeviceInfoProvider {
public:
    virtual ~DeviceInfoProvider();
    // MAC address of the first physical network interface, "00:1A:2B:3C:4D:5E"; empty when none.
    virtual std::string physicalMacAddress() = 0;
    // Serial number of the first non-removable disk, cleaned; empty when unknown.
    virtual std::string diskSerial() = 0;
    // The processor id (cpuIdText of leaf 1); empty off x86.
    virtual std::string cpuId() = 0;
};

// The provider over the kernel's device tree: interfaces are the entries of
// <root>/class/net that have a "device" link (virtual interfaces have none), in name order;
// disks the entries of <root>/block with a "device" link and "removable" 0, in name order,
// their serial from "device/serial" (or "device/vpd_pg80", or the udev database under
// <udevRoot>/data/b<major>:<minor>, key ID_SERIAL_SHORT).
class PLATFORMOS_API SysfsDeviceInfo : public DeviceInfoProvider {
public:
    explicit SysfsDeviceInfo(std::string sysRoot = "/sys", std::string udevRoot = "/run/udev");
    std::string physicalMacAddress() override;
    std::string diskSerial() override;
    std::string cpuId() override;

private:
    std::string m_sysRoot;
    std::string m_udevRoot;
};

} // namespace PlatformOs
