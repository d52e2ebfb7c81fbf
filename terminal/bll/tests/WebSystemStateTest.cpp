#include "WebServicesFixture.h"

#include <SarvikCommon/AppUserHighPowerResponse.h>
#include <SarvikCommon/AppUserOptionPowerResponse.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikCommon/LinkModel.h>
#include <SharedGlobals/LTranslater.h>

#include <QV/Testing/QuoteServer.h>

#include "TickResClass.pb.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <mutex>
#include <thread>
#include <ctime>

namespace {

SystemSingleton& state()
{
    return *SystemSingleton::getInstance();
}

std::string tempIni(const std::string& name, const std::string& text)
{
    const std::string path = ::testing::TempDir() + name + "-" + std::to_string(::getpid()) + ".ini";
    std::ofstream(path, std::ios::trunc) << text;
    return path;
}

void load(const std::string& text)
{
    const std::string path = tempIni("system-state", text);
    state().loadConfig(QString::fromStdString(path));
    std::remove(path.c_str());
}

} // namespace

TEST(WebSystemState, ConfigIniKeysAndTheirDefaults)
{
    load("[Service]\nHttpHostNew=https://md.example:8443/base\nHttpsHost=https://trade.example\n"
         "HttpsAccount=acct.example:9443\nStockBaseUrl=https://s.example/stock/\nOMSUrlDay=10.1.1.1:7000\n"
         "ConfigFileDownBaseUrl=https://cfg.example/pc/\n"
         "[TcpQuote]\nMarketPort=9000\n[Setting]\nTrader=pc_release_p\nTimerMaxDay=5\nTradingMsec=3000\n"
         "timestampOut=0\n[Phone]\nCHPhone=400-1\nHKPhone=852-1\n");
    EXPECT_EQ(state().getHttpHost(), QStringLiteral("https://md.example:8443/base"));
    EXPECT_EQ(state().getHttpsHost(), QStringLiteral("https://trade.example"));
    EXPECT_EQ(state().getHttpsAccount(), QStringLiteral("acct.example:9443"));
    EXPECT_EQ(state().getStockBaseUrl(), QStringLiteral("https://s.example/stock/"));
    EXPECT_EQ(state().getOMSUrl(), QStringLiteral("10.1.1.1:7000"));
    EXPECT_EQ(state().getIndexDownUrl(), QStringLiteral("https://cfg.example/pc/BottomConfig.xml"));
    EXPECT_EQ(state().getMarketPort(), 9000);
    EXPECT_EQ(state().getTrader(), QStringLiteral("pc_release_p"));
    EXPECT_EQ(state().getMaxDay(), 5);
    EXPECT_EQ(state().getTradingFreshTime(), 3000);
    EXPECT_EQ(state().getOrderTimeStampOut(), 0);
    EXPECT_EQ(state().getCHPhone(), QStringLiteral("400-1"));
    // The area list's plain call takes the market-data host without scheme and path.
    EXPECT_EQ(state().getAreaHost(), QStringLiteral("md.example:8443"));

    load("");
    EXPECT_TRUE(state().getHttpHost().isEmpty());
    EXPECT_EQ(state().getMarketPort(), 0);
    EXPECT_EQ(state().getOrderTimeStampOut(), 100);
    EXPECT_TRUE(state().getInstrumentFiles().isEmpty());

    // A malformed host is dropped rather than posted to.
    load("[Service]\nHttpHostNew=https://bad host/\n");
    EXPECT_TRUE(state().getHttpHost().isEmpty());

    struct Case {
        const char* line;
        QVector<int> kinds;
    } cases[] = {{"newFiles=1/2/3/4/5", {1, 2}}, {"newFiles=1/2/3", {}}, {"", {}}, {"newFiles=1/x/3/4/5/6", {1, 0, 3}}};
    for (const Case& c : cases) {
        load(std::string("[User]\n") + c.line + "\n");
        EXPECT_EQ(state().getInstrumentFiles(), c.kinds) << c.line;
    }
}

TEST(WebSystemState, DownloadedConfigReplacesTheWorkingCopyOnlyWhenSound)
{
    const std::string target = tempIni("working", "[Service]\nHttpHostNew=https://old.example\n");
    const QString t = QString::fromStdString(target);
    struct Case {
        const char* text;
        bool taken;
    } cases[] = {{"", false},
                 {"just some text\n", false},
                 {"[Service]\nHttpsHost=https://a b.example\n", false},
                 {"[Service]\nHttpsHost=https://x.example:99999\n", false},
                 {"[Service]\nHttpHostNew=https://new.example:8443\n", true}};
    for (const Case& c : cases) {
        const std::string download = tempIni("download", c.text);
        QString why;
        EXPECT_EQ(SystemSingleton::installConfigIni(QString::fromStdString(download), t, &why), c.taken) << c.text;
        QFile f(t);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().contains("new.example"), c.taken) << c.text << why.toStdString();
        std::remove(download.c_str());
    }
    std::remove(target.c_str());
}

TEST(WebSystemState, UsTimeAroundBothDaylightSavingChanges)
{
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    load("");
    const LTranslater::Timezone zone = LTranslater::tz;
    struct Case {
        LTranslater::Timezone tz;
        const char* at;
        int hours;
    } cases[] = {
        {LTranslater::China, "2024-03-10 12:59", 13},        {LTranslater::China, "2024-03-10 13:00", 12},
        {LTranslater::China, "2024-11-03 11:59", 12},        {LTranslater::China, "2024-11-03 12:00", 13},
        {LTranslater::UnitedStates, "2024-03-09 23:59", 13}, {LTranslater::UnitedStates, "2024-03-10 00:00", 12},
        {LTranslater::UnitedStates, "2024-11-02 23:59", 12}, {LTranslater::UnitedStates, "2024-11-03 00:00", 13},
        {LTranslater::China, "2025-03-09 13:00", 12},        {LTranslater::China, "2025-11-02 11:00", 12},
    };
    for (const Case& c : cases) {
        LTranslater::tz = c.tz;
        QDateTime t = QDateTime::fromString(QString::fromLatin1(c.at), QStringLiteral("yyyy-MM-dd HH:mm"));
        state().setCurrentDateTime(t);
        EXPECT_EQ(state().UsDateTime(), c.hours) << c.at << " zone " << c.tz;
    }
    LTranslater::tz = LTranslater::China;
    QDateTime july = QDateTime::fromString(QStringLiteral("2024-07-01 09:30"), QStringLiteral("yyyy-MM-dd HH:mm"));
    state().setCurrentDateTime(july);
    EXPECT_EQ(state().getDateint(), 20240701);
    EXPECT_EQ(state().getCurrentDateTimeUs(), QStringLiteral("06/30 21:30(%1)").arg(LTranslater::getTranstext(67)));

    load("[Setting]\nIsUSATime=true\nintTime=11\n");
    state().setCurrentDateTime(july);
    EXPECT_EQ(state().UsDateTime(), 11);
    load("");
    LTranslater::tz = zone;
    if (oldTz)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(WebSystemState, EquipmentTextBeforeAndAfterLogin)
{
    state().setDeviceInfoProvider(std::make_shared<FixedDeviceInfo>());
    state().Initialize();
    state().setUserInfo(ReceiveLoginData());
    std::string text = state().getEquipment();
    const std::string platform = PlatformOs::platformWords().equipmentKind;
    EXPECT_EQ(text.rfind("1:2;2:" + platform + ";3:", 0), 0u) << text;
    for (const char* entry : {";12:00:1A:2B:3C:4D:5E;", ";14:WD-WX31A8123456;", ";15:BFEBFBFF906EA;", ";16:"})
        EXPECT_NE(text.find(entry), std::string::npos) << entry << " in " << text;
    EXPECT_EQ(text.find(";4:"), std::string::npos);
    EXPECT_EQ(text.find(";13:"), std::string::npos);
    EXPECT_EQ(text.back(), ';');

    ReceiveLoginData login;
    login.funds_info.funds_account = QStringLiteral("80012345");
    login.user_info.mobile_phone_number = QStringLiteral("13800138000");
    state().setUserInfo(login);
    text = state().getEquipment();
    EXPECT_NE(text.find(";4:80012345;5:"), std::string::npos) << text;
    EXPECT_NE(text.find(";13:13800138000;14:"), std::string::npos) << text;
    EXPECT_EQ(state().getimei(), QStringLiteral("00:1A:2B:3C:4D:5E"));
    state().setUserInfo(ReceiveLoginData());
}

TEST(WebSystemState, QuoteRightsByBuildKind)
{
    SystemSingleton& s = state();
    struct Case {
        bool hkDalu, hkAll, hkKcik, daLu, usAll, usKcik, usOption;
        bool hkex, nasdaq, usOptionRight;
    } release[] = {
        // Hong Kong and the US need kcik and (all, or dalu with da_lu)
        {true, false, true, true, false, false, false, true, false, false},
        {true, false, true, false, false, false, false, false, false, false},
        {false, false, false, false, true, false, true, false, false, true},
        {false, true, true, false, true, true, false, true, true, false},
    };
    for (const Case& c : release) {
        AppUserHighPowerResponse a;
        a.hk_dalu = c.hkDalu;
        a.hk_all = c.hkAll;
        a.hk_kcik = c.hkKcik;
        a.da_lu = c.daLu;
        a.us_all = c.usAll;
        a.us_kcik = c.usKcik;
        a.us_option = c.usOption;
        s.checkUserPower(a, false);
        EXPECT_TRUE(s.getStockPower(5, false));
        EXPECT_TRUE(s.getStockPower(6, false));
        EXPECT_EQ(s.getStockPower(7, false), c.hkex);
        for (int us : {9, 10, 11}) {
            EXPECT_EQ(s.getStockPower(us, false), c.nasdaq);
            EXPECT_EQ(s.getStockOptionPower(us), c.usOptionRight);
        }
    }
    EXPECT_FALSE(s.getStockPower(13, false));

    // Beta: a failed request (its answer reads as all false) changes nothing; an answer off
    // the white list keeps the quote flags and still grants the US option rights.
    AppUserHighPowerResponse none;
    s.checkUserPower(none, false);
    s.checkUserPower(none, true, false);
    EXPECT_FALSE(s.getStockPower(7, false));
    EXPECT_FALSE(s.getStockOptionPower(9));
    s.checkUserPower(none, true);
    EXPECT_FALSE(s.getStockPower(7, false));
    for (int us : {9, 10, 11}) {
        EXPECT_FALSE(s.getStockPower(us, false));
        EXPECT_TRUE(s.getStockOptionPower(us));
    }
    s.checkUserPower(none, false);
    AppUserHighPowerResponse listed;
    listed.in_whitelist = true;
    listed.hk_kcik = true;
    s.checkUserPower(listed, true);
    EXPECT_TRUE(s.getStockPower(7, false));
    EXPECT_FALSE(s.getStockPower(9, false));
    EXPECT_TRUE(s.getStockOptionPower(11));

    // The user-rights answer decides the US option entries after the level-2 one.
    AppUserHighPowerResponse option;
    option.us_option = true;
    s.checkUserPower(option, false);
    AppUserOptionPowerResponse rights;
    rights.is_buylv2_hk = 1;
    s.checkUserOptionPower(rights);
    EXPECT_FALSE(s.getStockOptionPower(10));
    EXPECT_TRUE(s.getStockOptionPower(7));
    EXPECT_TRUE(s.getStockPower(7, true));
}

class WebQuoteLine : public WebServicesFixture {};

TEST_F(WebQuoteLine, ChoosingALineSetsTheQuoteServerAndRefreshesRights)
{
    std::string config = server.configIni("127.0.0.1", 9000);
    loadConfig(config);
    ASSERT_EQ(UserService::Login(QStringLiteral("13800138000"), QStringLiteral("Demo1234"), QStringLiteral("+86"), 1), 0);
    LinkModel line;
    line.setLinkName(QStringLiteral("Line A"));
    line.setLineIP(QStringLiteral("10.0.0.1"));
    LinkModel empty;
    empty.setLinkName(QStringLiteral("Line B"));
    sys().setLinkList({line, empty});
    const std::size_t before = server.received("/TorvexStock/stock/getLevel2PC").size();
    sys().setQuoteServer(QStringLiteral("Line A"));
    EXPECT_EQ(sys().getQuoteServer(), QStringLiteral("tcp://10.0.0.1:9000"));
    EXPECT_EQ(sys().getCurrentLinkName(), QStringLiteral("Line A"));
    EXPECT_EQ(server.received("/TorvexStock/stock/getLevel2PC").size(), before + 1);
    EXPECT_TRUE(sys().getStockPower(7, false)); // the demo user's Hong Kong level 2

    // A line without address takes the working folder's "config.ini".
    const QString cwd = QDir::currentPath();
    const std::string folder = ::testing::TempDir();
    QDir::setCurrent(QString::fromStdString(folder));
    std::ofstream(folder + "/config.ini", std::ios::trunc) << "[TcpQuote]\nQuoteServer=tcp://127.0.0.1:7788\n";
    sys().setQuoteServer(QStringLiteral("Line B"));
    std::remove((folder + "/config.ini").c_str());
    QDir::setCurrent(cwd);
    EXPECT_EQ(sys().getQuoteServer(), QStringLiteral("tcp://127.0.0.1:7788"));

    // An unknown name keeps the server; an empty one takes text 156 and asks nothing.
    sys().setQuoteServer(QStringLiteral("Line Z"));
    EXPECT_EQ(sys().getQuoteServer(), QStringLiteral("tcp://127.0.0.1:7788"));
    EXPECT_EQ(sys().getCurrentLinkName(), QStringLiteral("Line Z"));
    const std::size_t asked = server.received("/TorvexStock/stock/getLevel2PC").size();
    sys().setQuoteServer(QString());
    EXPECT_EQ(sys().getCurrentLinkName(), LTranslater::getTranstext(156));
    EXPECT_EQ(server.received("/TorvexStock/stock/getLevel2PC").size(), asked);
    sys().setLinkList({});
}

// From the web login to an authenticated quote link: the device report's key code, the
// login's identity and the chosen line's address all reach the quote client.
TEST_F(WebQuoteLine, TheQuoteClientAuthenticatesWithTheWebLoginsIdentity)
{
    QV::Testing::QuoteServer quotes;
    loadConfig(server.configIni("127.0.0.1", quotes.port()));
    ASSERT_EQ(UserService::GetTerminal(1), 0);
    ASSERT_EQ(UserService::Login(QStringLiteral("13800138000"), QStringLiteral("Demo1234"), QStringLiteral("+86"), 1), 0);
    LinkModel line;
    line.setLinkName(QStringLiteral("Loopback"));
    line.setLineIP(QStringLiteral("127.0.0.1"));
    sys().setLinkList({line});
    sys().setQuoteServer(QStringLiteral("Loopback"));
    ASSERT_EQ(sys().getQuoteServer().toStdString(), quotes.address());

    CommunicationManager& manager = CommunicationManager::getInstance();
    std::mutex mutex;
    std::vector<int> states;
    boost::signals2::scoped_connection slot = manager.sigStationState.connect([&](int s) {
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back(s);
    });
    manager.login(sys().getQuoteServer().toStdString());
    const bool accepted = quotes.waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(states.begin(), states.end(), 0) != states.end();
    });
    const std::vector<std::string> frames = quotes.firstFrames();
    manager.logOut();
    manager.waitRetired();
    sys().setLinkList({});
    ASSERT_TRUE(accepted);
    ASSERT_FALSE(frames.empty());
    protobufapi::ResMsgStock first;
    ASSERT_TRUE(first.ParseFromString(frames[0].substr(1)));
    protobufapi::TPAuthInfo auth;
    ASSERT_TRUE(auth.ParseFromString(first.content()));
    EXPECT_EQ(auth.authimei(), sys().getimei().toStdString());
    EXPECT_EQ(auth.authkeycode(), "test-key");
}

// The bottom bar's fetches run on pool threads and may overlap: two answers stored at once must
// leave one whole set of states, never a map freed twice.
TEST(WebSystemState, TradeStatesStoredFromTwoThreadsAtOnce)
{
    auto& system = *SystemSingleton::getInstance();
    std::atomic<bool> go{false};
    auto store = [&](int base) {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 20000; ++i) {
            QMap<int, int> states{{0, base}, {1, base}, {2, base}};
            system.setTradeStateMap(states);
            const QMap<int, int> seen = system.getTradeStateMap();
            ASSERT_EQ(seen.size(), 3);
            ASSERT_EQ(seen.value(0), seen.value(2));
        }
    };
    std::thread first(store, 5), second(store, 8);
    go = true;
    first.join();
    second.join();
    const int us = system.getUstradeState();
    EXPECT_TRUE(us == 5 || us == 8) << us;
    EXPECT_EQ(system.getTradeStateMap().value(2), us);
}
