#pragma once

// The loopback web services with the demo user logged in, for the bar's market states and
// server clock.

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>

#include <SarvikCore/WebBasisSettings.h>

#include <PlatformOs/DeviceIdentity.h>
#include <QV/Testing/WebServices.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

class BottomWebFixture : public ::testing::Test {
protected:
    class FixedDevice : public PlatformOs::DeviceInfoProvider {
    public:
        std::string physicalMacAddress() override { return "00:1A:2B:3C:4D:5E"; }
        std::string diskSerial() override { return "WD-WX31A8123456"; }
        std::string cpuId() override { return "BFEBFBFF906EA"; }
    };

    void SetUp() override
    {
        // The market states follow the server clock's phases: Hong Kong and the mainland
        // trading, New York closed.
        auto clock = std::make_shared<QV::Testing::ServerClock>();
        clock->forcePhase(QV::Testing::ServerClock::Market::Mainland, QV::Testing::ServerClock::Phase::Continuous);
        clock->forcePhase(QV::Testing::ServerClock::Market::HongKong, QV::Testing::ServerClock::Phase::Continuous);
        clock->forcePhase(QV::Testing::ServerClock::Market::US, QV::Testing::ServerClock::Phase::Closed);
        server.setClock(clock);
        ASSERT_TRUE(server.start());
        WebBasisSettings::setExtraCaFile(server.caFile());
        static const bool initialised = [] {
            SystemSingleton::getInstance()->setDeviceInfoProvider(std::make_shared<FixedDevice>());
            SystemSingleton::getInstance()->Initialize();
            return true;
        }();
        (void)initialised;
        const std::string path = ::testing::TempDir() + "bottom-config-" + std::to_string(::getpid()) + ".ini";
        std::ofstream(path, std::ios::trunc) << server.configIni();
        SystemSingleton::getInstance()->loadConfig(QString::fromStdString(path));
        std::remove(path.c_str());
        ASSERT_EQ(UserService::Login(QStringLiteral("13800138000"), QStringLiteral("Demo1234"), QStringLiteral("+86"), 1), 0);
    }
    void TearDown() override { server.stop(); }

    QV::Testing::WebServices server;
};
