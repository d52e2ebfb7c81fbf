#pragma once

#include <SarvikBLL/SystemSingleton.h>

#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/SendNormalHeader.h>
#include <SarvikCore/WebBasisSettings.h>

#include <PlatformOs/DeviceIdentity.h>
#include <QV/Testing/WebServices.h>

#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

// Device facts of a made-up computer.
class FixedDeviceInfo : public PlatformOs::DeviceInfoProvider {
public:
    std::string physicalMacAddress() override { return "00:1A:2B:3C:4D:5E"; }
    std::string diskSerial() override { return "WD-WX31A8123456"; }
    std::string cpuId() override { return "BFEBFBFF906EA"; }
};

// A fresh loopback web-service peer per test (its users start from the demo table), its
// "config.ini" read into the system state, and nobody logged in.
class WebServicesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        WebBasisSettings::setExtraCaFile(server.caFile());
        static const bool initialised = [] {
            sys().setDeviceInfoProvider(std::make_shared<FixedDeviceInfo>());
            sys().Initialize();
            return true;
        }();
        (void)initialised;
        loadConfig(server.configIni());
        sys().setSendNormalHeader(SendNormalHeader());
        sys().setUserInfo(ReceiveLoginData());
        sys().setuser_code(QString());
        QMutexLocker lock(&sys().tradeLock);
        sys().tradeLoginData = AppTradingLogingData();
        sys().tradeHeader = SendNormalHeader();
    }

    void TearDown() override { server.stop(); }

    static SystemSingleton& sys() { return *SystemSingleton::getInstance(); }

    void loadConfig(const std::string& text)
    {
        const std::string path = ::testing::TempDir() + "webservices-config-" + std::to_string(::getpid()) + ".ini";
        std::ofstream(path, std::ios::trunc) << text;
        sys().loadConfig(QString::fromStdString(path));
        std::remove(path.c_str());
    }

    // Runs a call on a thread of its own, so the transport makes a new connection with the
    // limits set now (a kept-alive connection keeps the limits it was made with).
    template <typename F>
    static void onFreshThread(F f)
    {
        std::thread t(f);
        t.join();
    }

    QV::Testing::WebServices server;
};
