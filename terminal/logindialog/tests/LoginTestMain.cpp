#include "LoginTestSupport.h"

#include <SarvikBLL/UserService.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikCore/WebBasisSettings.h>
#include <SharedGlobals/LTranslater.h>

#include <PlatformOs/DeviceIdentity.h>
#include <QV/Base/Common/Log.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>

// Read by the leak checker of sanitizer builds.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n"
           "leak:keepToTheEnd\n";
}

namespace LoginTest {

namespace {

class FixedDevice : public PlatformOs::DeviceInfoProvider {
public:
    std::string physicalMacAddress() override { return "00:1A:2B:3C:4D:5E"; }
    std::string diskSerial() override { return "WD-WX31A8123456"; }
    std::string cpuId() override { return "BFEBFBFF906EA"; }
};

QV::Testing::Backend* g_backend = nullptr;

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "SarvikLoglinDilog_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        LTranslater::lg = LTranslater::Chinese;
        // Numbered texts that tell one from another ("T<n>", "E<n>").
        const std::string texts = ::testing::TempDir() + "qv-login-texts-" + std::to_string(::getpid()) + ".ini";
        {
            std::ofstream out(texts, std::ios::trunc);
            out << "[Text]\n";
            for (int i = 0; i <= 1000; ++i) out << i << "=T" << i << "\n";
            // The shell's later texts the form shows too (the failures of a web call).
            for (int i = 9000; i <= 9999; ++i) out << i << "=T" << i << "\n";
            out << "[Error]\n";
            for (int i = 1000; i <= 10000; ++i) out << i << "=E" << i << "\n";
        }
        ASSERT_TRUE(LTranslater::loadFile(QString::fromStdString(texts)));
        std::remove(texts.c_str());
        QV::Testing::Backend::Options options;
        options.marketOpen = true;
        g_backend = new QV::Testing::Backend(options);
        ASSERT_TRUE(g_backend->start());
        WebBasisSettings::setExtraCaFile(g_backend->caFile());
        SystemSingleton::getInstance()->setDeviceInfoProvider(std::make_shared<FixedDevice>());
        SystemSingleton::getInstance()->Initialize();
        NetApi::NetClient::LinkTimings timings;
        // No test here makes the quote server silent; the login's file load shares this
        // program's threads with the in-process server, so on a loaded machine two seconds
        // without a byte are no sign of a dead server.
        timings.heartbeat = std::chrono::milliseconds(200);
        timings.silentHeartbeats = 150;
        CommunicationManager::getInstance().setLinkTimings(timings);
    }
    void TearDown() override
    {
        StockDataCenter::getInstance()->logOut();
        CommunicationManager::getInstance().waitRetired();
        g_backend->stop();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

QV::Testing::Backend& backend()
{
    return *g_backend;
}

void screenshot(QWidget* widget, const QString& name)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void UserFolder::SetUp()
{
    std::string pattern = ::testing::TempDir() + "qv-login-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    SettingSingleton::getInstance()->Initialize();
    // The written log configuration logs through an asynchronous appender that may read the
    // name of a link thread that has ended: these tests log nothing.
    QV::Base::Common::Log::uninit();
    const std::string ini = SettingSingleton::getInstance()->getRootDir().toStdString() + "config.ini";
    std::ofstream(ini, std::ios::trunc) << backend().configIni();
    SystemSingleton* sys = SystemSingleton::getInstance();
    sys->loadConfig(QString::fromStdString(ini));
    ASSERT_EQ(UserService::GetTerminal(1), 0);
    sys->setLinkList({});
    sys->setCurrentLinkName(QString());
}

void UserFolder::TearDown()
{
    StockDataCenter::getInstance()->logOut();
    CommunicationManager::getInstance().waitRetired();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace LoginTest
