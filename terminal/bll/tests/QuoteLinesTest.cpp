#include <SarvikBLL/IStockDataCenter.h>
#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/communication/LinkChannel.h>
#include <SarvikBLL/communication/LinkModelCache.h>

#include <QV/Testing/QuoteServer.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <thread>

namespace {

LinkModel line(const QString& name, const QString& nameEn, int state)
{
    LinkModel l;
    l.setLinkName(name);
    l.setLinkNameEn(nameEn);
    l.setLinkState(state);
    return l;
}

// Runs the GUI thread's events until the condition holds or a generous time has passed.
bool eventuallyTrue(const std::function<bool()>& condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The system state's line choice: the current name and one address per line name.
class FakeSystem : public IWebServices {
public:
    QString current;
    QMap<QString, QString> addresses;
    QString address;
    QString userName() override { return QString(); }
    int userId() override { return 0; }
    QString areaCountryCode() override { return QString(); }
    int stockTickClass(const QString&, const QString&) override { return 1; }
    int getCurrentUserOptionStockList(const SendOptionStockData&, OptionStockListAnswer&) override { return -1; }
    bool addOrDeleteOptionStock(const QString&, const QString&, int) override { return false; }
    void editOptionStockOrder(RequestEditOptionStockOrderList&) override {}
    void loginOut() override {}
    QString currentLinkName() override { return current; }
    void setQuoteServer(const QString& name) override
    {
        current = name;
        address = addresses.value(name);
    }
    QString quoteServer() override { return address; }
};

class FakeCentre : public IStockDataCenter {
public:
    std::vector<std::string> switches;
    bool connected = false;
    void getAllInstrument(std::vector<Market::QuoteDef::QuoteInstrumentInfo>&) override {}
    bool checkAnPanData(const QString&, int) override { return false; }
    double setStockPreClose(const QString&, int) override { return 0; }
    void setOptionStockInformation(const StockSearch&) override {}
    bool instrumentType(const Market::Quote::InstrumentKey&, int&) override { return false; }
    void processTimerLine(TimerKLineSendData&, QDateTime&) override {}
    void unsubTimerLine(const Market::Quote::InstrumentKey&) override {}
    void tcpChanged(const std::string& address) override { switches.push_back(address); }
    bool isConnection() override { return connected; }
};

class QuoteLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile texts(dir.filePath("lang.ini"));
        ASSERT_TRUE(texts.open(QIODevice::WriteOnly));
        texts.write("[Text]\n0=Fast\n1=Busy\n2=Slow\n");
        texts.close();
        ASSERT_TRUE(LTranslater::loadFile(texts.fileName()));
        system.current = "South";
        system.addresses = {{"North", "tcp://10.0.0.1:9000"}, {"South", "tcp://10.0.0.2:9000"},
                            {"East", "tcp://10.0.0.3:9000"}};
        IWebServices::install(&system);
        IStockDataCenter::install(&centre);
        cache()->start({line("North", "North en", 1), line("South", "South en", 2), line("East", "East en", 7)});
    }
    void TearDown() override
    {
        LTranslater::lg = LTranslater::Chinese;
        cache()->start({});
        IWebServices::install(nullptr);
        IStockDataCenter::install(nullptr);
    }
    static LinkModelCache* cache() { return LocalMemoryCache::getInstance()->getLinkCache(); }
    static QVector<LinkData> rowsOf(const QSignalSpy& spy)
    {
        return spy.isEmpty() ? QVector<LinkData>() : spy.last().at(0).value<QVector<LinkData>>();
    }

    QTemporaryDir dir;
    FakeSystem system;
    FakeCentre centre;
};

} // namespace

TEST_F(QuoteLinesTest, RowsMarkOnlyTheCurrentLineAndFollowTheLanguage)
{
    ASSERT_NE(cache(), nullptr);
    EXPECT_EQ(cache(), LocalMemoryCache::getInstance()->getLinkCache());
    struct Case {
        LTranslater::Language lg;
        QStringList names;
    };
    for (const Case& c : {Case{LTranslater::Chinese, {"North", "South", "East"}},
                          Case{LTranslater::English, {"North en", "South en", "East en"}}}) {
        LTranslater::lg = c.lg;
        LinkChannel channel;
        QSignalSpy spy(&channel, &LinkChannel::sigDataBack);
        channel.getLinkData();
        ASSERT_EQ(spy.count(), 1);
        const QVector<LinkData> rows = rowsOf(spy);
        ASSERT_EQ(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rows[i].linkName, c.names[i]);
            EXPECT_EQ(rows[i].isCurrent, i == 1) << i;
        }
        EXPECT_EQ(rows[0].stateText, "Fast");
        EXPECT_EQ(rows[1].stateText, "Busy");
        EXPECT_EQ(rows[2].stateText, "");  // a state without a text
        EXPECT_EQ(rows[2].linkState, 7);
        EXPECT_EQ(channel.getCurrentName(), "South");
    }
}

TEST_F(QuoteLinesTest, IndexOfANameIsTheFirstMatchOfTheCopyTakenAtConstruction)
{
    cache()->start({line("A", "", 1), line("B", "", 1), line("A", "", 2)});
    LinkChannel channel;
    cache()->start({line("C", "", 1)});
    EXPECT_EQ(channel.getCurrentIndex("A"), 0);
    EXPECT_EQ(channel.getCurrentIndex("B"), 1);
    EXPECT_EQ(channel.getCurrentIndex("C"), -1);  // the copy is not refreshed
    EXPECT_EQ(channel.getCurrentIndex(""), -1);
}

TEST_F(QuoteLinesTest, ACacheChangeRebuildsRowsFromTheNewListWithTheNameReadAgain)
{
    LinkChannel channel;
    QSignalSpy spy(&channel, &LinkChannel::sigDataBack);
    system.current = "West";
    emit cache()->linkChanged({line("West", "", 1), line("North", "", 3)});
    ASSERT_EQ(spy.count(), 1);
    const QVector<LinkData> rows = rowsOf(spy);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].isCurrent);
    EXPECT_FALSE(rows[1].isCurrent);
    EXPECT_EQ(rows[1].stateText, "Slow");
    EXPECT_EQ(channel.getCurrentName(), "West");
    // The channel's own copy is still the list it was built with.
    channel.getLinkData();
    EXPECT_EQ(rowsOf(spy).size(), 3);
}

TEST_F(QuoteLinesTest, SwitchingMakesTheLineCurrentAndHandsItsAddressToTheCentre)
{
    LinkChannel channel;
    channel.slotLinkquote(2);
    EXPECT_EQ(system.current, "East");
    EXPECT_EQ(centre.switches, (std::vector<std::string>{"tcp://10.0.0.3:9000"}));
    // Positions outside the list switch nothing.
    for (int index : {-1, 3, 1000}) channel.slotLinkquote(index);
    EXPECT_EQ(system.current, "East");
    EXPECT_EQ(centre.switches.size(), 1u);
    // Nor does a line for which no address can be found.
    system.addresses.remove("North");
    channel.slotLinkquote(0);
    EXPECT_EQ(system.current, "North");
    EXPECT_EQ(centre.switches.size(), 1u);

    EXPECT_FALSE(channel.isConnection());
    centre.connected = true;
    EXPECT_TRUE(channel.isConnection());
}

TEST_F(QuoteLinesTest, WithoutACentreTheSwitchConnectsTheQuoteLinkItself)
{
    QV::Testing::QuoteServer server;
    CommunicationManager& manager = CommunicationManager::getInstance();
    manager.setSessionInfo({"imei-1", "test-key", "42", "1.2.3"});
    IStockDataCenter::install(nullptr);
    system.addresses["North"] = QString::fromStdString(server.address());
    LinkChannel channel;
    EXPECT_FALSE(channel.isConnection());
    channel.slotLinkquote(0);
    EXPECT_TRUE(server.waitFor([&] { return server.authentications(true) == 1 && channel.isConnection(); }));
    manager.logOut();
    manager.waitRetired();
    EXPECT_FALSE(channel.isConnection());
}

TEST(LinkModelCacheTest, TimerFiresOncePerStartAndIsForgottenAfterStop)
{
    LinkModelCache cache;
    auto* timer = cache.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 30000);
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(cache.getAllLink().isEmpty());

    // Started through the queued signal only.
    emit cache.sigstartTimer();
    EXPECT_FALSE(timer->isActive());
    ASSERT_TRUE(eventuallyTrue([&] { return timer->isActive(); }));
    // An empty list leaves it running; a list stops it.
    cache.start({});
    EXPECT_TRUE(timer->isActive());
    cache.start({line("A", "", 1)});
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(cache.getAllLink().size(), 1);
    // Its timeout stops it.
    cache.slostartTimer();
    ASSERT_TRUE(timer->isActive());
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_FALSE(timer->isActive());

    cache.slostartTimer();
    cache.stop();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(cache.findChild<QTimer*>(), timer);
    cache.slostartTimer();
    emit cache.sigstartTimer();
    QCoreApplication::processEvents();
    EXPECT_FALSE(timer->isActive());
}

TEST(LinkModelCacheTest, AListFromAnotherThreadIsTakenOnTheCachesThread)
{
    LinkModelCache cache;
    auto* timer = cache.findChild<QTimer*>();
    cache.slostartTimer();
    ASSERT_TRUE(timer->isActive());
    std::thread loader([&] { cache.start({line("A", "", 1), line("B", "", 2)}); });
    loader.join();
    EXPECT_TRUE(eventuallyTrue([&] { return cache.getAllLink().size() == 2 && !timer->isActive(); }));
}
