#pragma once

// What the backend's client tests share: a folder per test standing in for the user's
// configuration folder, one fixed device identity, and the terminal's start-up steps with the
// backend's configuration server.

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/SendNormalHeader.h>
#include <SarvikCore/WebBasisAPI.h>
#include <SarvikCore/WebBasisSettings.h>

#include <PlatformOs/DeviceIdentity.h>

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace backend_client {

class FixedDevice : public PlatformOs::DeviceInfoProvider {
public:
    std::string physicalMacAddress() override { return "00:1A:2B:3C:4D:5E"; }
    std::string diskSerial() override { return "WD-WX31A8123456"; }
    std::string cpuId() override { return "BFEBFBFF906EA"; }
};

// The value of a "label: value" line of the program's summary; empty when there is none.
inline std::string valueOf(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    if (at == std::string::npos) return std::string();
    const size_t start = at + label.size();
    return text.substr(start, text.find('\n', start) - start);
}

// A new folder under the test's temporary folder ("<name>-XXXXXX"), made the user's
// configuration folder (XDG_CONFIG_HOME); the business library takes the fixed device once per
// process. Empty when the folder cannot be made.
inline std::string makeUserFolder(const std::string& name)
{
    std::string pattern = ::testing::TempDir() + name + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return std::string();
    ::setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    static const bool once = [] {
        SystemSingleton::getInstance()->setDeviceInfoProvider(std::make_shared<FixedDevice>());
        // The identity the device report carries; the configuration comes per test.
        SystemSingleton::getInstance()->Initialize();
        return true;
    }();
    (void)once;
    return pattern;
}

// The start-up steps with the configuration server: fetch "config.ini" into the folder over
// HTTPS trusting the given authority, read it, start from an empty session and report the
// device. False at the first step that fails.
inline bool configureFrom(const std::string& folder, const std::string& configUrl, const std::string& ca)
{
    WebBasisSettings::setExtraCaFile(ca);
    const QString path = QString::fromStdString(folder + "/config.ini");
    bool ok = false;
    WebBasisAPI::downFile(QString::fromStdString(configUrl), path, ok, "application/json;charset=UTF-8");
    if (!ok) return false;
    SystemSingleton& sys = *SystemSingleton::getInstance();
    sys.loadConfig(path);
    sys.setSendNormalHeader(SendNormalHeader());
    sys.setUserInfo(ReceiveLoginData());
    return UserService::GetTerminal(1) == 0;
}

} // namespace backend_client
