#pragma once
// The business library's market data centre logged in to the in-process local backend with
// the first demo user and every market trading, the instrument files loaded: the set-up that
// the panels' backend tests share. A fixture derives from it next to ::testing::Test and calls
// startBackendAndLogIn in its set-up and logOutAndStopBackend in its tear-down.

#include "BackendClientSetup.h"

#include <QV/Testing/Backend.h>
#include <QV/Testing/ServerClock.h>

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <boost/signals2/connection.hpp>

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace QV {
namespace Testing {

class LoggedInCentre {
public:
    struct Steps {
        int model = 3;                      // the centre's current page model
        const char* loadedCode = "00700";   // a Hong Kong code whose record shows the files loaded
        bool userData = false;              // make the user's folder and settings file, as the shell does
        std::size_t user = 0;               // which of Backend::demoUsers logs in
        // Continuous trading forced in every market, but under the exchanges' own hours in the
        // calendar rather than a session round the clock: the backend's history bars follow
        // those hours, and whatever builds on the day's first minute needs the two to agree.
        bool exchangeHours = false;
    };

    // `folder` names the user folder made for the run; `options` run with every market open.
    ::testing::AssertionResult startBackendAndLogIn(const std::string& folder, Backend::Options options,
                                                    const Steps& steps)
    {
        using namespace std::chrono_literals;
        dir = backend_client::makeUserFolder(folder);
        if (dir.empty()) return ::testing::AssertionFailure() << "no user folder";
        SettingSingleton::getInstance()->Initialize();
        if (steps.exchangeHours) {
            for (auto m : {ServerClock::Market::Mainland, ServerClock::Market::HongKong, ServerClock::Market::US})
                options.phases[m] = ServerClock::Phase::Continuous;
        } else {
            options.marketOpen = true;
        }
        backend = std::make_unique<Backend>(options);
        if (!backend->start()) return ::testing::AssertionFailure() << "the backend did not start";
        for (auto m : {ServerClock::Market::Mainland, ServerClock::Market::HongKong, ServerClock::Market::US})
            clock->forcePhase(m, ServerClock::Phase::Continuous);
        backend->quotes().setClock(clock);
        if (!backend_client::configureFrom(dir, backend->configIniUrl(), backend->caFile()))
            return ::testing::AssertionFailure() << "the configuration server did not answer";
        const auto users = Backend::demoUsers();
        if (steps.user >= users.size()) return ::testing::AssertionFailure() << "no demo user " << steps.user;
        const auto user = users[steps.user];
        const int login = UserService::Login(QString::fromStdString(user.phone), QString::fromStdString(user.password),
                                             QString::fromStdString(user.areaCode), 1);
        if (login != 0) return ::testing::AssertionFailure() << "login answered " << login;
        if (steps.userData) SettingSingleton::getInstance()->InitializeCurrentUserData();
        manager.setSessionInfo({"imei-1", "test-key", "42", "1.2.3"});
        connections.emplace_back(manager.sigStationState.connect([this](int s) {
            if (s == 0) loggedIn = true;
        }));
        centre = StockDataCenter::getInstance();
        centre->setCurrentModel(steps.model);
        centre->login(backend->quotes().address(), "user");
        if (!backend->quotes().waitFor([&] { return loggedIn.load(); }, 30s))
            return ::testing::AssertionFailure() << "the quote link did not log in";
        centre->downFile(true);
        if (centre->getStock(QString::fromLatin1(steps.loadedCode), 7) == nullptr)
            return ::testing::AssertionFailure() << "the instrument files did not load";
        return ::testing::AssertionSuccess();
    }

    // hour:minute Beijing time on the Beijing date of the run's clock, as ms since the epoch:
    // a moment of the day that a test needing one sets on `clock`, whatever the hour it runs at.
    static std::int64_t beijingToday(int hour, int minute)
    {
        constexpr std::int64_t kDay = 86400000, kBeijing = 8 * 3600000LL;
        const std::int64_t local = QV::Base::Common::WallClock::nowMs() + kBeijing;
        return local - local % kDay + (hour * 60LL + minute) * 60000LL - kBeijing;
    }

    // Call after the fixture's own widgets are gone and their posted events ran.
    void logOutAndStopBackend()
    {
        connections.clear();
        if (centre) {
            centre->logOut();
            manager.waitRetired();
            StockDataCenter::delInstance();
            centre = nullptr;
        }
        backend.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    std::string dir;
    std::shared_ptr<ServerClock> clock = std::make_shared<ServerClock>();
    std::unique_ptr<Backend> backend;
    CommunicationManager& manager = CommunicationManager::getInstance();
    StockDataCenter* centre = nullptr;
    std::atomic<bool> loggedIn{false};
    std::vector<boost::signals2::scoped_connection> connections;
};

} // namespace Testing
} // namespace QV
