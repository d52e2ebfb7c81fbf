#include <PlatformOs/DeviceIdentity.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

// A made-up kernel device tree under a temporary folder.
class FakeSysTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "qv-sys-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void file(const std::string& rel, const std::string& text)
    {
        fs::create_directories(fs::path(root + "/" + rel).parent_path());
        std::ofstream(root + "/" + rel) << text;
    }
    // A "device" link marks hardware; virtual interfaces and disks have none.
    void device(const std::string& rel)
    {
        fs::create_directories(root + "/devices/" + rel);
        fs::create_symlink(root + "/devices/" + rel, root + "/" + rel + "/device");
    }
    void interface(const std::string& name, const std::string& mac, bool physical)
    {
        file("sys/class/net/" + name + "/address", mac + "\n");
        if (physical)
            device("sys/class/net/" + name);
    }
    void disk(const std::string& name, bool removable, const std::string& serial)
    {
        file("sys/block/" + name + "/removable", removable ? "1\n" : "0\n");
        file("sys/block/" + name + "/dev", "8:0\n");
        device("sys/block/" + name);
        if (!serial.empty())
            file("sys/block/" + name + "/device/serial", serial);
    }
    PlatformOs::SysfsDeviceInfo info() { return PlatformOs::SysfsDeviceInfo(root + "/sys", root + "/udev"); }

    std::string root;
};

} // namespace

TEST_F(FakeSysTree, MacAddressOfTheFirstPhysicalInterface)
{
    EXPECT_EQ(info().physicalMacAddress(), ""); // no interfaces at all
    interface("lo", "00:00:00:00:00:00", false);
    interface("docker0", "02:42:ac:11:00:01", false);
    EXPECT_EQ(info().physicalMacAddress(), ""); // virtual ones only
    interface("wlp2s0", "aa:bb:cc:dd:ee:ff", true);
    interface("enp3s0", "00:1a:2b:3c:4d:5e", true);
    // In name order, upper case as the servers know it.
    EXPECT_EQ(info().physicalMacAddress(), "00:1A:2B:3C:4D:5E");
}

TEST_F(FakeSysTree, SerialOfTheFirstFixedDisk)
{
    EXPECT_EQ(info().diskSerial(), "");
    disk("sda", true, "USBSTICK01\n"); // removable: skipped
    disk("sdb", false, "  WD-WX31A8123456  \n");
    EXPECT_EQ(info().diskSerial(), "WD-WX31A8123456");
}

TEST_F(FakeSysTree, DiskWithoutSerialFileFallsBackToUdev)
{
    disk("nvme0n1", false, "");
    EXPECT_EQ(info().diskSerial(), "");
    file("udev/data/b8:0", "S:disk/by-id/x\nE:ID_SERIAL_SHORT=S4EWNX0R123456\n");
    EXPECT_EQ(info().diskSerial(), "S4EWNX0R123456");
}

TEST(DeviceIdentity, ProcessorIdAndPlatformWords)
{
    EXPECT_EQ(PlatformOs::cpuIdText(0x906EA, 0xBFEBFBFF), "BFEBFBFF906EA");
    EXPECT_EQ(PlatformOs::cpuIdText(0x1, 0x0), "01");
    const PlatformOs::PlatformWords& win = PlatformOs::windowsPlatformWords();
    EXPECT_STREQ(win.uaPlatform, "pc_win");
    EXPECT_STREQ(win.deviceModel, "WIndows PC");
    // This build names its own platform, never the Windows words.
    EXPECT_STRNE(PlatformOs::platformWords().uaPlatform, "pc_win");
#if defined(__x86_64__)
    EXPECT_FALSE(PlatformOs::SysfsDeviceInfo().cpuId().empty());
#endif
}
