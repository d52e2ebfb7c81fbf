#include <QV/Testing/Backend.h>
#include <QV/Testing/QuoteServer.h>

#include "BackendClientSetup.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikCommon/ReceiveLoginData.h>
#include <SarvikCommon/SendNormalHeader.h>
#include <SarvikCore/WebBasisAPI.h>
#include <SarvikCore/WebBasisSettings.h>

#include <PlatformOs/DeviceIdentity.h>

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

using backend_client::valueOf;

// A folder per test standing in for the user's configuration folder.
class BackendClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = backend_client::makeUserFolder("qv-backend");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // What the start-up sequence does with the configuration server: fetch "config.ini" over
    // HTTPS trusting the given authority, read it, report the device.
    void configureFrom(const std::string& configUrl, const std::string& ca)
    {
        ASSERT_TRUE(backend_client::configureFrom(dir, configUrl, ca));
    }

    // The quote server's answer to the key code the web services handed out.
    int quoteLogin(const std::string& address)
    {
        CommunicationManager& manager = CommunicationManager::getInstance();
        std::mutex m;
        std::condition_variable cv;
        int state = 999;
        boost::signals2::scoped_connection c = manager.sigStationState.connect([&](int s) {
            std::lock_guard<std::mutex> lock(m);
            if (s == 0 || s == -2 || s == -1) {
                state = s;
                cv.notify_all();
            }
        });
        manager.login(address);
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, 30s, [&] { return state != 999; });
        const int result = state;
        lock.unlock();
        manager.logOut();
        manager.waitRetired();
        return result;
    }

    std::string dir;
};

} // namespace

TEST_F(BackendClient, InProcessServesTheConfigurationAndLogsTheDemoUsersIn)
{
    QV::Testing::Backend backend;
    ASSERT_TRUE(backend.start());
    configureFrom(backend.configIniUrl(), backend.caFile());
    SystemSingleton& sys = *SystemSingleton::getInstance();
    // "config.ini" names the backend's own hosts and the file kinds it serves.
    EXPECT_EQ(sys.getConfigFileUrl().toStdString(), backend.configBaseUrl() + "station.xml");
    EXPECT_EQ(sys.getInstrumentFiles().size(), 8); // SSE, SZSE, HKEX, SGX, NASDAQ, NYSE, calendar, blocks

    // The served configuration files and the installer match what the backend says.
    for (const auto& file : std::vector<std::pair<std::string, std::string>>{
             {backend.configBaseUrl() + "station.xml", backend.stationXml()},
             {backend.configBaseUrl() + "BottomConfig.xml", backend.bottomConfigXml()},
             {backend.installerUrl(), backend.installerBytes()}}) {
        bool ok = false;
        const QString local = QString::fromStdString(dir + "/fetched");
        WebBasisAPI::downFile(QString::fromStdString(file.first), local, ok, "application/json;charset=UTF-8");
        ASSERT_TRUE(ok) << file.first;
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), file.second);
    }
    EXPECT_EQ(backend.installerMd5().size(), 32u);
    // The line nothing listens on claims no load state: its state number would read as a load
    // word ("congested") beside a line that cannot answer at all.
    const std::string station = backend.stationXml();
    const size_t dead = station.find("IPAdressPush=\"127.0.0.3\"");
    ASSERT_NE(dead, std::string::npos);
    const size_t start = station.rfind("<Link", dead);
    const std::string element = station.substr(start, station.find("/>", dead) - start);
    EXPECT_EQ(element.find("LinkStatePush"), std::string::npos) << element;

    for (const auto& u : QV::Testing::Backend::demoUsers()) {
        EXPECT_EQ(UserService::Login(QString::fromStdString(u.phone), QString::fromStdString(u.password),
                                     QString::fromStdString(u.areaCode), 1),
                  0)
            << u.phone;
        EXPECT_GE(u.password.size(), 6u);
        EXPECT_LE(u.password.size(), 14u);
    }
    // The login answers each account's type, which titles the ticket and sizes the totals:
    // the cash account the cash type, the account with every right the margin type.
    ASSERT_EQ(UserService::Login("13800138000", "Demo1234", "+86", 1), 0);
    EXPECT_EQ(sys.getFoundsAccount().toStdString(), "80012345");
    EXPECT_EQ(sys.getAccountType().toStdString(), "0");
    EXPECT_NE(UserService::Login("13800138000", "Wrong123", "+86", 1), 0);
    EXPECT_NE(UserService::Login("10000000000", "Demo1234", "+86", 1), 0);
    ASSERT_EQ(UserService::Login("13700137000", "Demo5678", "+86", 1), 0);
    EXPECT_EQ(sys.getFoundsAccount().toStdString(), "80055555");
    EXPECT_EQ(sys.getAccountType().toStdString(), "1");
    EXPECT_EQ(sys.getUserInfo().user_info.photo_url.toStdString(), "avatar/13700137000.png");
    {
        // The picture decodes without a complaint of the image library (a terminal prints it).
        bool ok = false;
        const QString local = QString::fromStdString(dir + "/avatar.png");
        const std::string base = backend.installerUrl().substr(0, backend.installerUrl().find("/download/"));
        WebBasisAPI::downFile(QString::fromStdString(base + "/images/avatar/13700137000.png"), local, ok,
                              "application/json;charset=UTF-8");
        ASSERT_TRUE(ok);
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray png = f.readAll();
        ASSERT_GT(png.size(), 41 + 13 + 4);
        // 1x1 RGBA: the IDAT chunk holds 13 bytes of zlib data for the row "00 ff 00 00 ff".
        ASSERT_EQ(png.mid(37, 4), QByteArray("IDAT"));
        EXPECT_EQ(qUncompress(QByteArray::fromHex("00000005") + png.mid(41, 13)), QByteArray::fromHex("00ff0000ff"));
    }
    EXPECT_EQ(quoteLogin(backend.quotes().address()), 0);
    // The main and the backup line are two addresses of the one quote server: a switch between
    // them moves the link (a line at the address in use would be no switch at all).
    const std::string backup = QV::Testing::QuoteServer::kBackupAddress;
    EXPECT_NE(station.find("IPAdressPush=\"" + backup + "\""), std::string::npos) << station;
    EXPECT_EQ(station.find("IPAdressPush=\"127.0.0.1\""), station.rfind("IPAdressPush=\"127.0.0.1\""));
    EXPECT_EQ(quoteLogin("tcp://" + backup + ":" + std::to_string(backend.quotes().port())), 0);
    backend.stop();
}

TEST_F(BackendClient, ProgramAnswersALoginAndAQuoteAuthenticationAndStopsCleanly)
{
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string outFile = dir + "/backend.txt";
    std::vector<std::string> args{QV_BACKEND_PROGRAM, "--market-open", "--out", outFile};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, QV_BACKEND_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    // Read its output until the last demo user is printed (the summary is complete).
    std::string printed;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (printed.find("13900139000") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 1000) != 1) continue;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        printed.append(buf, static_cast<size_t>(n));
    }
    ASSERT_NE(printed.find("13900139000"), std::string::npos) << printed;
    std::ifstream written(outFile);
    const std::string file((std::istreambuf_iterator<char>(written)), {});
    EXPECT_EQ(file, printed);
    EXPECT_NE(printed.find("market open"), std::string::npos);

    configureFrom(valueOf(printed, "config.ini: "), valueOf(printed, "authority to trust: "));
    EXPECT_EQ(UserService::Login("13800138000", "Demo1234", "+86", 1), 0);
    std::string quote = valueOf(printed, "quote server: ");
    quote = quote.substr(0, quote.find(' '));
    EXPECT_EQ(quoteLogin(quote), 0);

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // It says so and closes its output, then exits with 0.
    const auto stopDeadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < stopDeadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 1000) != 1) continue;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        printed.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    EXPECT_NE(printed.find("qvbackend: stopped"), std::string::npos);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
