#include <SarvikBLL/IStockDataCenter.h>
#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/LoginUserdll.h>
#include <SarvikBLL/MessageBll.h>
#include <SarvikBLL/StockNumberBLL.h>
#include <SarvikBLL/NewsCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/StockOverlayBLL.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/TimerKLineSendData.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/RequestEditOptionStockOrderList.h>
#include <SarvikCommon/RequestEditOptionStockOrderNode.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendOptionStockData.h>

#include "InstrumentFixtures.h"
#include "TempFolder.h"

#include <QSignalSpy>
#include <QThread>

using fixtures::instrument;

namespace {

struct Item {
    const char* code;
    const char* exchange;
};

// The stock service as the watch list sees it: the list it answers, the orders it is sent.
class FakeStockService : public IWebServices {
public:
    QList<Item> items;
    bool fail = false;
    QStringList orders;
    QStringList edits;
    QString userName() override { return "u"; }
    int userId() override { return 7; }
    QString areaCountryCode() override { return "86"; }
    int stockTickClass(const QString&, const QString&) override { return 1; }
    int getCurrentUserOptionStockList(const SendOptionStockData& request, OptionStockListAnswer& answer) override
    {
        EXPECT_EQ(request.user_id, 7);
        if (fail) return 28;
        answer.getHeader().response_code = 0;
        for (const Item& it : items) {
            ReceiveOptionStockData d;
            d.stock_info.code = it.code;
            d.stock_info.exchange = it.exchange;
            d.stock_info.name = "option";
            d.pre_close_px = 9.5;
            d.last_px = 10.25;
            answer.getData().append(d);
        }
        return 0;
    }
    bool addOrDeleteOptionStock(const QString& code, const QString& exchange, int flag) override
    {
        edits << QStringLiteral("%1 %2 %3").arg(flag).arg(code, exchange);
        return !fail;
    }
    void editOptionStockOrder(RequestEditOptionStockOrderList& order) override
    {
        QStringList nodes;
        for (const auto& n : order.stock_info) nodes << n.code + ":" + n.exchange;
        orders << nodes.join(",");
    }
    void loginOut() override {}
    QString currentLinkName() override { return QString(); }
    void setQuoteServer(const QString&) override {}
    QString quoteServer() override { return QString(); }
};

class FakeCentre : public IStockDataCenter {
public:
    QStringList subscribed;
    QStringList unsubscribed;
    void getAllInstrument(std::vector<Market::QuoteDef::QuoteInstrumentInfo>&) override {}
    bool checkAnPanData(const QString&, int) override { return false; }
    double setStockPreClose(const QString&, int) override { return 0; }
    void setOptionStockInformation(const StockSearch&) override {}
    bool instrumentType(const Market::Quote::InstrumentKey&, int&) override { return false; }
    void processTimerLine(TimerKLineSendData& request, QDateTime&) override
    {
        subscribed << QStringLiteral("%1.%2/%3").arg(request.code).arg(request.exchange).arg(request.dayCount);
    }
    void unsubTimerLine(const Market::Quote::InstrumentKey& key) override
    {
        unsubscribed << QStringLiteral("%1.%2").arg(key.code).arg(key.exchange);
    }
    void tcpChanged(const std::string&) override {}
    bool isConnection() override { return false; }
};

QStringList keysOf(const QList<StockSearch>& list)
{
    QStringList out;
    for (const StockSearch& s : list) out << s.getStock();
    return out;
}

class CachesTest : public TempFolder {
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        IWebServices::install(&web);
        IStockDataCenter::install(&centre);
        std::vector<Market::QuoteDef::QuoteInstrumentInfo> records = {
            instrument(5, "600000", "PF", "PFYH"), instrument(6, "000001", "PA", "PAYH"),
            instrument(7, "00700", "TX", "TENCENT"), instrument(9, "AAPL", "APPLE", "AAPL"),
            instrument(10, "IBM", "IBM", "IBM")};
        StockSearchCache::getInstance()->Initialize(records);
    }
    void TearDown() override
    {
        IWebServices::install(nullptr);
        IStockDataCenter::install(nullptr);
        TempFolder::TearDown();
    }
    FakeStockService web;
    FakeCentre centre;
    OptionStockCache cache;
};

} // namespace

TEST_F(CachesTest, WatchListLoadsKnownStocksOnceEach)
{
    web.items = {{"600000", "SESH"}, {"600000", "SESH"}, {"600000", "SESZ"}, {"999999", "SESH"},
                 {"AAPL@C150", "NYSE"}, {"00700", "HKEX"}, {"", "HKEX"}};
    QSignalSpy over(&cache, &OptionStockCache::sigInitStockOver);
    cache.loadData();
    EXPECT_EQ(over.count(), 1);
    // Unknown codes without "@" are left out; the US option is completed by the index.
    EXPECT_EQ(keysOf(cache.list()), QStringList({"600000.5", "AAPL@C150.10", "00700.7"}));
    EXPECT_EQ(cache.list().first().lastPrice, 10.25);
    EXPECT_EQ(cache.list().at(1).name, "option");
    EXPECT_TRUE(cache.isOptionStockExist("00700", 7));
    EXPECT_FALSE(cache.isOptionStockExist("aapl@c150", 10));

    QList<StockSearch> us{StockSearch()};
    cache.getOptionStockByExchange(us, Market::Quote::NASDAQ);
    EXPECT_EQ(us.size(), 2);
    QList<StockSearch> all{StockSearch()};
    cache.getOptionStockByExchange(all, Market::Quote::NA);
    EXPECT_EQ(all.size(), 3);
    QList<StockSearch> none;
    cache.getOptionStockByExchange(none, Market::Quote::SSE);
    EXPECT_TRUE(none.isEmpty());
    std::vector<Market::Quote::InstrumentKey> keys;
    cache.getAllInskey(keys);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_STREQ(keys[2].code, "00700");

    // A failed reload keeps the list the pages show.
    web.fail = true;
    cache.loadData();
    EXPECT_EQ(over.count(), 2);
    EXPECT_EQ(cache.list().size(), 3);
}

TEST_F(CachesTest, ReQueryTellsWhatChanged)
{
    web.items = {{"600000", "SESH"}, {"00700", "HKEX"}, {"IBM", "NYSE"}};
    cache.loadData();
    QSignalSpy change(&cache, &OptionStockCache::sigOptionStockChange);

    web.items = {{"00700", "HKEX"}, {"600000", "SESH"}, {"IBM", "NYSE"}};
    cache.dealStockListChange();
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(change[0][0].toInt(), 0);
    EXPECT_EQ(keysOf(change[0][1].value<QVector<StockSearch>>().toList()), QStringList({"00700.7"}));

    web.items = {{"00700", "HKEX"}, {"600000", "SESH"}, {"IBM", "NYSE"}, {"AAPL", "NASDAQ"}};
    cache.dealStockListChange();
    ASSERT_EQ(change.count(), 2);
    EXPECT_EQ(change[1][0].toInt(), 1);

    web.fail = true;
    cache.dealStockListChange();
    EXPECT_EQ(change.count(), 2);
    EXPECT_EQ(cache.list().size(), 4);

    web.fail = false;
    web.items.clear();
    cache.dealStockListChange();
    ASSERT_EQ(change.count(), 3);
    EXPECT_EQ(change[2][0].toInt(), -1);
    EXPECT_EQ(change[2][1].value<QVector<StockSearch>>().size(), 4);
    EXPECT_TRUE(cache.list().isEmpty());
}

TEST_F(CachesTest, OrderRequestsFollowTheList)
{
    web.items = {{"600000", "SESH"}, {"00700", "HKEX"}, {"IBM", "NYSE"}};
    cache.loadData();
    cache.slotTopStock("IBM", 10);
    cache.slotTopStock("AAPL", 9);  // not in the list: nothing sent
    cache.slotDragStock("IBM", 10, "600000", 5, 0);
    cache.slotDragStock("IBM", 10, "IBM", 10, 0);
    cache.slotCommitOptionStockOrder({"600000:5", "00700", "IBM:10"});
    cache.slotCommitOptionStockOrder({"600000:5"});
    EXPECT_EQ(web.orders, QStringList({"IBM:NYSE,600000:SESH,00700:HKEX", "IBM:NYSE,600000:SESH,00700:HKEX",
                                       "600000:SESH,IBM:NYSE"}));

    QSignalSpy added(&cache, &OptionStockCache::sigAddOptionStock);
    EXPECT_TRUE(cache.addOptionStock("000001", 6));
    EXPECT_EQ(added.count(), 1);
    web.fail = true;
    EXPECT_FALSE(cache.removeOptionStock("000001", 6));
    EXPECT_EQ(web.edits, QStringList({"1 000001 SESZ", "0 000001 SESZ"}));
}

TEST_F(CachesTest, OverlaidStocksLiveInMemoryTableAndSubscriptions)
{
    LocalMemoryCache::getInstance()->getStockOverlayBLL()->initSqlLite(urlOf(dir, "setting.db"));
    OverlyingStockCache* overlay = LocalMemoryCache::getInstance()->getOverlyingStockCache();
    QSignalSpy added(overlay, &OverlyingStockCache::sigAddKey);
    QSignalSpy cleared(overlay, &OverlyingStockCache::sigClearKey);
    overlay->addKey("00700", 7);
    overlay->addKey("00700", 7);
    overlay->addKey("00700", 9);
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(overlay->getAllKeys().size(), 2u);
    EXPECT_EQ(centre.subscribed, QStringList({"00700.7/1", "00700.9/1"}));
    EXPECT_EQ(LocalMemoryCache::getInstance()->getStockOverlayBLL()->getAll().size(), 2u);

    overlay->intit();
    EXPECT_EQ(overlay->getAllKeys().size(), 2u);
    overlay->clearKeys();
    overlay->clearKeys();
    EXPECT_EQ(cleared.count(), 2);
    EXPECT_EQ(centre.unsubscribed.size(), 2);
    EXPECT_TRUE(overlay->getAllKeys().empty());
    EXPECT_TRUE(LocalMemoryCache::getInstance()->getStockOverlayBLL()->getAll().empty());
}

TEST(NewsCacheTest, StartsAfreshWhenFullAndBuildsDailyMarkers)
{
    NewsCache* news = NewsCache::getInstance();
    QSignalSpy changed(news, &NewsCache::newsChanged);
    const QDateTime day(QDate(2024, 5, 28), QTime(0, 0));
    MapCacheNewsModel record;
    UINewsModel a("first", "http://a", "05-28");
    a.newsTime = day;
    UINewsModel b("second", "http://b", "05-28");
    b.newsTime = day;
    UINewsModel other("other", "http://c", "05-27");
    other.newsTime = day.addDays(-1);
    record.updateNews("53", {a, b, other});
    record.updateNews("50", {other});

    news->updateNewsMap(".", record);
    EXPECT_EQ(changed.count(), 0);
    for (int i = 0; i < 10; ++i) news->updateNewsMap(QStringLiteral("%1.5").arg(600000 + i), record);
    EXPECT_EQ(news->count(), 10);
    news->updateNewsMap("600003.5", record);
    EXPECT_EQ(news->count(), 10);
    news->updateNewsMap("00700.7", record);
    EXPECT_EQ(news->count(), 1);
    EXPECT_EQ(changed.count(), 12);

    EXPECT_EQ(news->getNews("00700.7", "50").size(), 1);
    EXPECT_TRUE(news->getNews("00700.7", "51").isEmpty());
    EXPECT_TRUE(news->getNews("missing", "50").isEmpty());

    const std::map<QDateTime, int> points = {{day, 1}, {day.addDays(1), 2}};
    EXPECT_TRUE(news->getMineNews("00700.7", "wk", points).isEmpty());
    EXPECT_TRUE(news->getMineNews("00700.7", "dk", {}).isEmpty());
    const auto markers = news->getMineNews("00700.7", "dk", points);
    ASSERT_EQ(markers.size(), 1);
    ASSERT_EQ(markers.value(day).size(), 2);
    EXPECT_EQ(markers.value(day)[0].text, "05-28 first");
    EXPECT_EQ(markers.value(day)[1].link, "http://b");

    MapCacheNewsModel lone;
    EXPECT_TRUE(lone.getNews("53").isEmpty());
    EXPECT_FALSE(lone.getLastTime().isValid());
}

TEST(LocalMemoryCacheTest, HandsOutItsObjectsBeforeAnyDatabaseIsOpen)
{
    LocalMemoryCache* cache = LocalMemoryCache::getInstance();
    // Made when the library loaded, before the application object: Init starts the thread.
    cache->startOptionStockThread();
    ASSERT_NE(cache->getUser(), nullptr);
    EXPECT_TRUE(cache->getUser()->url().empty());
    EXPECT_NE(cache->getMess(), nullptr);
    EXPECT_NE(cache->GetStockNumberBLL(), nullptr);
    EXPECT_FALSE(cache->getAccountLoginStatus());
    cache->setAccountLoginStatus(true);
    EXPECT_TRUE(cache->getAccountLoginStatus());
    // The watch list lives on its own running thread.
    EXPECT_TRUE(cache->optionStockThread()->isRunning());
    EXPECT_EQ(cache->getOptionStockCache()->thread(), cache->optionStockThread());
}
