#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/LoginUserdll.h>
#include <SarvikBLL/SarvikBLL.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/UserKeyValueBLL.h>

#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>
#include <SharedGlobals/LTranslater.h>

#include "TempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void touch(const std::string& path, int daysAgo)
{
    std::ofstream(path) << "x";
    const QDateTime when = QDateTime::currentDateTime().addDays(-daysAgo);
    struct timeval times[2];
    times[0].tv_sec = times[1].tv_sec = when.toSecsSinceEpoch();
    times[0].tv_usec = times[1].tv_usec = 0;
    ::utimes(path.c_str(), times);
}

class User : public IWebServices {
public:
    QString name;
    QString userName() override { return name; }
    int userId() override { return 1; }
    QString areaCountryCode() override { return "86"; }
    int stockTickClass(const QString&, const QString&) override { return 1; }
    int getCurrentUserOptionStockList(const SendOptionStockData&, OptionStockListAnswer&) override { return -1; }
    bool addOrDeleteOptionStock(const QString&, const QString&, int) override { return false; }
    void editOptionStockOrder(RequestEditOptionStockOrderList&) override {}
    void loginOut() override {}
    QString currentLinkName() override { return QString(); }
    void setQuoteServer(const QString&) override {}
    QString quoteServer() override { return QString(); }
};

class SettingsTest : public TempFolder {
protected:
    std::string base() const { return dir + "/config/RWHF/"; }
    SettingSingleton* settings = SettingSingleton::getInstance();
};

} // namespace

TEST_F(SettingsTest, FirstStartLaysOutFoldersAndLogsToTheVersionFolder)
{
    SarvikBLL::Init();
    for (const char* folder : {"update", "1.2.52Beta", "1.2.52Beta/Images", "1.2.52Beta/dump", "2.0beta/data"})
        EXPECT_TRUE(fs::is_directory(base() + folder)) << folder;
    EXPECT_EQ(settings->getRootDir().toStdString(), base() + "1.2.52Beta/");
    EXPECT_EQ(settings->getDataDir().toStdString(), base() + "2.0beta/data/");
    EXPECT_EQ(settings->getAppIni().toStdString(), base() + "2.0beta/data/app.ini");
    EXPECT_EQ(settings->getUpdateDir().toStdString(), base() + "update");
    EXPECT_EQ(settings->getBaseDataDir(), base() + "2.0beta/data/");
    EXPECT_EQ(settings->getVersions(), "1.2.52Beta");
    EXPECT_FALSE(settings->getIsRelease());
    EXPECT_EQ(settings->getOverlayColor().size(), 7);
    EXPECT_EQ(settings->getOverlayColor().first(), QColor(163, 215, 98));

    const std::string config = readAll(base() + "1.2.52Beta/config.xml");
    EXPECT_NE(config.find("<param name=\"levelMin\" value=\"debug\"/>"), std::string::npos);
    // Inside the configuration folder: named relative to it, not by its absolute path.
    EXPECT_NE(config.find("${SARVIK_CONFIG_FOLDER}Log/log.log"), std::string::npos) << config;
    EXPECT_EQ(config.find(base()), std::string::npos) << config;
    EXPECT_TRUE(QSettings(settings->getAppIni(), QSettings::IniFormat).contains("Language/lan"));

    // log4cxx takes the written configuration: a record reaches the log file.
    QV_LOG_INFO("", "settings test record %d", 42);
    QV::Base::Common::Log::uninit();
    EXPECT_NE(readAll(base() + "1.2.52Beta/Log/log.log").find("settings test record 42"), std::string::npos);
}

TEST_F(SettingsTest, ThreadsThatLogAndEndLeaveTheWrittenConfigurationWorking)
{
    settings->Initialize();
    // Many short-lived threads logging: formatting their records after they ended brought the
    // process down with the configuration written before.
    for (int round = 0; round < 200; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t)
            threads.emplace_back([round, t] {
                for (int n = 0; n < 20; ++n) QV_LOG_INFO("", "short thread %d/%d/%d", round, t, n);
            });
        for (auto& thread : threads) thread.join();
    }
    QV::Base::Common::Log::uninit();
    EXPECT_NE(readAll(base() + "1.2.52Beta/Log/log.log").find("short thread 199/15/19"), std::string::npos);
}

TEST_F(SettingsTest, TheConsoleCarriesWarningsAndErrorsAtTheirLevelAndTheFileEverything)
{
    settings->Initialize();
    // The written configuration in force, whatever an earlier test in this process set up.
    QV::Base::Common::Log::uninit();
    QV::Base::Common::Log::init((base() + "1.2.52Beta/config.xml").c_str());
    // The process's standard streams go to files while the levels are written.
    const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(outFd, 0);
    ASSERT_GE(errFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    QV_LOG_INFO("", "console level info %d", 1);
    QV_LOG_FATAL("", "console level fatal %d", 2);
    QV_LOG_WARN("", "console level warn %d", 3);
    QV_LOG_ERROR("", "console level error %d", 4);
    QV_LOG_WARN("QV", "framework link warning %d", 5);
    QV::Base::Common::Log::uninit(); // closes the appenders: everything is written
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    for (int fd : {savedOut, savedErr, outFd, errFd}) ::close(fd);

    EXPECT_EQ(readAll(out), "");
    const std::string console = readAll(err);
    EXPECT_EQ(console.find("console level info"), std::string::npos) << console;
    EXPECT_EQ(console.find("console level fatal"), std::string::npos) << console;
    EXPECT_EQ(console.find("FATAL"), std::string::npos) << console;
    EXPECT_NE(console.find("[WARN ] (") , std::string::npos) << console;
    EXPECT_NE(console.find("console level warn 3"), std::string::npos) << console;
    EXPECT_NE(console.find("[ERROR] ("), std::string::npos) << console;
    EXPECT_NE(console.find("console level error 4"), std::string::npos) << console;
    EXPECT_EQ(console.find("framework link warning"), std::string::npos) << console;
    // The file keeps every level at its own (a Beta version writes from debug up).
    const std::string file = readAll(base() + "1.2.52Beta/Log/log.log");
    for (const char* line : {"[INFO ]", "console level info 1", "[FATAL]", "console level fatal 2", "[WARN ]",
                             "console level warn 3", "[ERROR]", "console level error 4", "framework link warning 5"})
        EXPECT_NE(file.find(line), std::string::npos) << line;
}

// A configuration folder copied or moved keeps its log inside itself: a log configuration
// that names the old folder's log by its absolute path names it relative to the folder again.
TEST_F(SettingsTest, ACopiedConfigurationFolderLogsIntoItself)
{
    fs::create_directories(base() + "1.2.52Beta");
    std::string moved = SettingSingleton::logConfiguration(QStringLiteral("/old/place/RWHF/1.2.52Beta/"),
                                                           QStringLiteral("debug")).toStdString();
    ASSERT_NE(moved.find("/old/place/RWHF/1.2.52Beta/Log/log.log"), std::string::npos) << moved;
    std::ofstream(base() + "1.2.52Beta/config.xml") << moved;
    settings->Initialize();
    const std::string config = readAll(base() + "1.2.52Beta/config.xml");
    EXPECT_EQ(config.find("/old/place"), std::string::npos) << config;
    EXPECT_NE(config.find("value=\"${SARVIK_CONFIG_FOLDER}Log/log.log\""), std::string::npos) << config;
    EXPECT_NE(config.find("value=\"${SARVIK_CONFIG_FOLDER}Log/log.log.%d{yyyy-MM-dd}.log\""), std::string::npos) << config;
    QV::Base::Common::Log::uninit();
    QV::Base::Common::Log::init((base() + "1.2.52Beta/config.xml").c_str());
    QV_LOG_INFO("", "copied folder record %d", 7);
    QV::Base::Common::Log::uninit();
    EXPECT_NE(readAll(base() + "1.2.52Beta/Log/log.log").find("copied folder record 7"), std::string::npos);
    EXPECT_FALSE(fs::exists("/old/place"));
}

TEST_F(SettingsTest, AnExistingLogConfigurationIsKept)
{
    fs::create_directories(base() + "1.2.52Beta");
    std::ofstream(base() + "1.2.52Beta/config.xml") << "<log4j:configuration/>";
    settings->Initialize();
    EXPECT_EQ(readAll(base() + "1.2.52Beta/config.xml"), "<log4j:configuration/>");
}

TEST_F(SettingsTest, CleanUpRemovesOtherVersionsOnlyAndFollowsNoLink)
{
    fs::create_directories(base() + "1.2.40Beta/Log");
    std::ofstream(base() + "1.2.40Beta/Log/old.log") << "old";
    fs::create_directories(base() + "2.0beta/data");
    std::ofstream(base() + "2.0beta/data/keep") << "keep";
    fs::create_directories(base() + "update");
    std::ofstream(base() + "stray.txt") << "stray";
    // Links in the base folder lead outside it: neither they nor their targets are touched.
    fs::create_directories(dir + "/outside/inner");
    std::ofstream(dir + "/outside/inner/precious") << "precious";
    fs::create_directory_symlink(dir + "/outside", base() + "linked");
    fs::create_directories(base() + "1.1.0/sub");
    fs::create_directory_symlink(dir + "/outside", base() + "1.1.0/sub/escape");

    settings->Initialize();
    EXPECT_FALSE(fs::exists(base() + "1.2.40Beta"));
    EXPECT_FALSE(fs::exists(base() + "1.1.0"));
    EXPECT_TRUE(fs::exists(base() + "2.0beta/data/keep"));
    EXPECT_TRUE(fs::exists(base() + "stray.txt"));
    EXPECT_TRUE(fs::is_symlink(base() + "linked"));
    EXPECT_EQ(readAll(dir + "/outside/inner/precious"), "precious");
}

TEST_F(SettingsTest, LogsOfThreeCalendarDaysAreRemoved)
{
    fs::create_directories(base() + "1.2.52Beta/Log");
    touch(base() + "1.2.52Beta/Log/three.log", 3);
    touch(base() + "1.2.52Beta/Log/two.log", 2);
    settings->Initialize();
    EXPECT_FALSE(fs::exists(base() + "1.2.52Beta/Log/three.log"));
    EXPECT_TRUE(fs::exists(base() + "1.2.52Beta/Log/two.log"));
}

TEST_F(SettingsTest, UserNamesNeverLeaveTheDataFolderAndEachUserGetsTheirOwnDatabase)
{
    User user;
    IWebServices::install(&user);
    settings->Initialize();
    const struct {
        const char* name;
        const char* folder;
    } table[] = {{"13800138000", "13800138000"}, {"../../evil", "..%2F..%2Fevil"}, {"..", "%2E%2E"}, {"a?b#c", "a%3Fb%23c"}};
    for (const auto& row : table) {
        user.name = row.name;
        settings->InitializeCurrentUserData();
        EXPECT_EQ(settings->getCurrentUserDir().toStdString(), base() + "2.0beta/data/" + row.folder);
        EXPECT_TRUE(fs::exists(base() + "2.0beta/data/" + row.folder + "/setting.db")) << row.name;
        EXPECT_EQ(settings->getCurrentUserIni().toStdString(), base() + "2.0beta/data/" + row.folder + "/config.ini");
    }
    EXPECT_FALSE(fs::exists(dir + "/config/evil"));

    // Two logins in one process: each user's settings land in that user's own database.
    UserKeyValueBLL* keys = LocalMemoryCache::getInstance()->getUserKeyValueBLL();
    user.name = "alice";
    settings->InitializeCurrentUserData();
    UserKeyValueStruct v;
    v.m_key = "moduleID";
    v.m_value = 10;
    keys->addKey(v);
    user.name = "bob";
    settings->InitializeCurrentUserData();
    EXPECT_EQ(keys->getKey("moduleID").m_value, -1);
    user.name = "alice";
    settings->InitializeCurrentUserData();
    EXPECT_EQ(keys->getKey("moduleID").m_value, 10);
    IWebServices::install(nullptr);
}

TEST_F(SettingsTest, SavedLoginsLiveInTheDataFolder)
{
    settings->Initialize();
    settings->loadLoginData();
    LocalMemoryCache::getInstance()->getUser()->saveData({"u", "p", "86", 0, 1});
    EXPECT_TRUE(fs::exists(base() + "2.0beta/data/loginuser.db"));
    QVector<LoginUserData> list;
    LocalMemoryCache::getInstance()->getUser()->selectdataBase(list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].password, "p");
}

TEST_F(SettingsTest, ConfigCopiesReplaceTheTargetsFile)
{
    fs::create_directories(dir + "/src");
    fs::create_directories(dir + "/dst");
    std::ofstream(dir + "/src/station.xml") << "new";
    std::ofstream(dir + "/dst/station.xml") << "old";
    settings->modiConfig("missing.xml", QString::fromStdString(dir + "/dst/"), QString::fromStdString(dir + "/src"));
    EXPECT_FALSE(fs::exists(dir + "/dst/missing.xml"));
    settings->modiConfig("station.xml", QString::fromStdString(dir + "/dst/"), QString::fromStdString(dir + "/nowhere"));
    EXPECT_EQ(readAll(dir + "/dst/station.xml"), "old");
    settings->modiConfig("station.xml", QString::fromStdString(dir + "/dst/"), QString::fromStdString(dir + "/src"));
    EXPECT_EQ(readAll(dir + "/dst/station.xml"), "new");
}

TEST_F(SettingsTest, LanguageNumberChoosesTheFile)
{
    settings->Initialize();
    QSettings(settings->getAppIni(), QSettings::IniFormat).setValue("Language/lan", 2);
    SarvikBLL::reLoadTranster();
    EXPECT_EQ(static_cast<int>(LTranslater::lg), 2);
    QSettings(settings->getAppIni(), QSettings::IniFormat).setValue("Language/lan", 1);
    SarvikBLL::reLoadTranster();
    EXPECT_EQ(LTranslater::lg, LTranslater::English);
}
