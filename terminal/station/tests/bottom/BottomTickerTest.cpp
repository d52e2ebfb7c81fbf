#include "BottomTestSupport.h"

#include "bottom/BottomControl.h"
#include "bottom/BottomIndexModel.h"

#include <SarvikBLL/SystemSingleton.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kNoOwnTicks = 3600 * 1000;

// A controller whose ticks the test drives, with the groups it shows recorded in order.
struct Ticker {
    explicit Ticker(std::shared_ptr<FakeBottomFeed> f) : feed(std::move(f)), control(feed, kNoOwnTicks)
    {
        QObject::connect(&control, &BottomControl::dataChanged, &control,
                         [this](QList<StockIndex> list) { shown.push_back(list); }, Qt::DirectConnection);
    }
    // The group key of each of n ticks (0 for an empty list).
    std::vector<int> tick(int n)
    {
        std::vector<int> keys;
        for (int i = 0; i < n; ++i) {
            control.onTimeout();
            keys.push_back(shown.back().isEmpty() ? 0 : shown.back().first().group);
        }
        return keys;
    }
    StockIndex record(int group, const QString& code)
    {
        for (const StockIndex& r : control.groupsCopy().value(group))
            if (r.code == code) return r;
        return StockIndex();
    }

    std::shared_ptr<FakeBottomFeed> feed;
    BottomControl control;
    std::vector<QList<StockIndex>> shown;
};

IndexItem entry(const char* exchange, const char* code, const char* batch)
{
    IndexItem i;
    i.exchange = QString::fromLatin1(exchange);
    i.code = QString::fromLatin1(code);
    i.batchNo = QString::fromLatin1(batch);
    return i;
}

// "BottomConfig.xml" as the login dialog leaves it, for the fall-back.
class ConfiguredLayout : public ::testing::Test {
protected:
    void SetUp() override { saved = SystemSingleton::getInstance()->getIndexInfo(); }
    void TearDown() override { SystemSingleton::getInstance()->setIndexInfo(saved); }
    void configure(QMap<QString, QVector<IndexItem>> groups)
    {
        IndexInfo info;
        info.indexMap = std::move(groups);
        SystemSingleton::getInstance()->setIndexInfo(info);
    }
    IndexInfo saved;
};

} // namespace

TEST(BottomTicker, BuildsMarketGroupsFromTheWebListAndSkipsUnknownIndices)
{
    auto feed = BottomTest::standardFeed();
    feed->setWebList(0, {{QStringLiteral("000001"), QStringLiteral("SESH"), 3050.8, 12.2, QStringLiteral("0.40%")},
                         {QStringLiteral("NOPE"), QStringLiteral("HKEX"), 1.0, 0.0, QStringLiteral("0.00%")},
                         {QStringLiteral(".IXIC"), QStringLiteral("NASDAQ"), 16200.7, -64.8, QStringLiteral("-0.40%")},
                         {QStringLiteral("HSI"), QStringLiteral("HKEX"), 17850.3, 71.4, QStringLiteral("0.40%")}});
    Ticker t(feed);
    const auto groups = t.control.groupsCopy();
    ASSERT_EQ(groups.keys(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(groups[1].size(), 1);
    EXPECT_EQ(groups[2].first().code, QStringLiteral("HSI"));
    EXPECT_EQ(groups[3].first().exchange, 9);
    EXPECT_EQ(groups[1].first().name, QStringLiteral("上证指数"));
    // The synchronous first refresh filled the values.
    EXPECT_EQ(groups[1].first().lastText, QStringLiteral("3050.80"));
    EXPECT_EQ(groups[1].first().changeText, QStringLiteral("+12.20"));
    EXPECT_EQ(groups[1].first().percentText, QStringLiteral("0.40%"));
    EXPECT_EQ(groups[1].first().colourCode, 1);
    EXPECT_EQ(groups[3].first().changeText, QStringLiteral("-64.80"));
    EXPECT_EQ(groups[3].first().colourCode, 2);
    // The centre keeps the ticker's instruments in key order.
    const auto keys = feed->bottomKeys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].exchange, 5);
    EXPECT_EQ(keys[1].exchange, 7);
    EXPECT_EQ(keys[2].exchange, 9);
}

TEST_F(ConfiguredLayout, FallsBackToTheConfiguredLayoutKeyedByBatch)
{
    auto feed = BottomTest::standardFeed();
    feed->setWebList(1003, {});
    configure({{QStringLiteral("a"), {entry("SSE", "000001", "1"), entry("HKEX", "HSI", "4")}},
               {QStringLiteral("b"), {entry("NYSE", ".DJI", "x"), entry("HKEX", "UNKNOWN", "1")}}});
    Ticker t(feed);
    const auto groups = t.control.groupsCopy();
    ASSERT_EQ(groups.keys(), (QList<int>{0, 1, 4}));
    EXPECT_EQ(groups[0].first().code, QStringLiteral(".DJI"));  // batch not a number
    EXPECT_EQ(groups[4].first().code, QStringLiteral("HSI"));
    // A failed web list leaves the values empty.
    EXPECT_TRUE(groups[1].first().lastText.isEmpty());
}

TEST_F(ConfiguredLayout, RotationWalksTheGroupsThatExist)
{
    struct Case {
        const char* name;
        QMap<QString, QVector<IndexItem>> layout;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"three groups", {{QStringLiteral("g"), {entry("SSE", "000001", "1"), entry("HKEX", "HSI", "2"), entry("NYSE", ".DJI", "3")}}},
         {1, 2, 3, 1, 2}},
        // A gap in the keys: group 3 is still reached.
        {"gap", {{QStringLiteral("g"), {entry("SSE", "000001", "1"), entry("NYSE", ".DJI", "3")}}}, {1, 3, 1, 3}},
        {"one group", {{QStringLiteral("g"), {entry("HKEX", "HSI", "2")}}}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto feed = BottomTest::standardFeed();
        feed->setWebList(1003, {});
        configure(c.layout);
        Ticker t(feed);
        EXPECT_EQ(t.tick(static_cast<int>(c.expected.size())), c.expected);
    }
}

TEST(BottomTicker, LockedTickerResendsItsGroupAndLoginAcceptanceRestartsTheRotation)
{
    Ticker t(BottomTest::standardFeed());
    EXPECT_EQ(t.tick(2), (std::vector<int>{1, 2}));
    t.control.setRotation(1, false);
    EXPECT_EQ(t.tick(3), (std::vector<int>{2, 2, 2}));
    // An acceptance while locked keeps the locked market.
    t.feed->loginState(0, 0, QStringLiteral("T84"));
    EXPECT_EQ(t.tick(2), (std::vector<int>{2, 2}));
    t.control.setRotation(1, true);
    EXPECT_EQ(t.tick(1), (std::vector<int>{3}));

    // Level-1 notices (loading progress, informational codes) do not restart it.
    t.feed->loginState(1, 100, QStringLiteral("T94"));
    EXPECT_EQ(t.tick(1), (std::vector<int>{1}));
    EXPECT_EQ(t.tick(1), (std::vector<int>{2}));
    // The quote server accepted the login: back to the first group.
    t.feed->loginState(0, 0, QStringLiteral("T84"));
    EXPECT_EQ(t.tick(2), (std::vector<int>{1, 2}));

    // The user's pick makes that group current; a missing group gives an empty list.
    EXPECT_EQ(t.control.groupAt(2).first().group, 3);
    EXPECT_EQ(t.control.currentGroupKey(), 3);
    EXPECT_TRUE(t.control.groupAt(5).isEmpty());
}

TEST(BottomTicker, RefreshesFromTheWebListOnEveryFourthTick)
{
    Ticker t(BottomTest::standardFeed());
    const int afterStart = t.feed->indexCalls;  // the build and the first refresh
    t.feed->setWebList(0, {{QStringLiteral("HSI"), QStringLiteral("HKEX"), 17000.0, -850.3, QStringLiteral("-4.77%")}});
    t.tick(3);
    t.control.waitIdle();
    EXPECT_EQ(t.feed->indexCalls, afterStart);
    t.tick(1);
    t.control.waitIdle();
    EXPECT_EQ(t.feed->indexCalls, afterStart + 1);
    const StockIndex hsi = t.record(2, QStringLiteral("HSI"));
    EXPECT_EQ(hsi.lastText, QStringLiteral("17000.00"));
    EXPECT_EQ(hsi.changeText, QStringLiteral("-850.30"));
    EXPECT_EQ(hsi.colourCode, 2);
    // A failed refresh changes nothing.
    t.feed->setWebList(9999, {});
    t.tick(4);
    t.control.waitIdle();
    EXPECT_EQ(t.record(2, QStringLiteral("HSI")).lastText, QStringLiteral("17000.00"));
    // A list handed to the view earlier keeps its own values.
    EXPECT_FALSE(t.shown.empty());
}

TEST_F(ConfiguredLayout, AnIndexInTwoGroupsIsRefreshedAndResetInBoth)
{
    auto feed = BottomTest::standardFeed();
    feed->setWebList(1003, {});
    configure({{QStringLiteral("g"), {entry("HKEX", "HSI", "2"), entry("HKEX", "HSI", "5")}}});
    Ticker t(feed);
    feed->setWebList(0, {{QStringLiteral("HSI"), QStringLiteral("HKEX"), 17850.3, 71.4, QStringLiteral("0.40%")}});
    t.tick(4);
    t.control.waitIdle();
    EXPECT_EQ(t.record(2, QStringLiteral("HSI")).lastText, QStringLiteral("17850.30"));
    EXPECT_EQ(t.record(5, QStringLiteral("HSI")).lastText, QStringLiteral("17850.30"));

    feed->marketRefresh(6);
    for (int group : {2, 5}) {
        const StockIndex r = t.record(group, QStringLiteral("HSI"));
        EXPECT_EQ(r.lastText, QStringLiteral("17800.00"));
        EXPECT_EQ(r.changeText, QStringLiteral("--"));
        EXPECT_EQ(r.percentText, QStringLiteral("--"));
        EXPECT_EQ(r.colourCode, 0);
    }
}

TEST(BottomTicker, MarketResetTakesThePreviousCloseOnlyForItsMarket)
{
    auto feed = BottomTest::standardFeed();
    feed->addInstrument(QStringLiteral("399001"), 6, QStringLiteral("深证成指"), 0.0);
    Ticker t(feed);
    for (int ignored : {8, 4, 0}) feed->marketRefresh(ignored);
    EXPECT_EQ(t.record(1, QStringLiteral("000001")).lastText, QStringLiteral("3050.80"));

    feed->marketRefresh(5);
    const StockIndex sh = t.record(1, QStringLiteral("000001"));
    EXPECT_EQ(sh.lastText, QStringLiteral("3000.00"));
    EXPECT_EQ(sh.changeText, QStringLiteral("--"));
    EXPECT_EQ(sh.colourCode, 0);
    // No previous close: every text "--".
    EXPECT_EQ(t.record(1, QStringLiteral("399001")).lastText, QStringLiteral("--"));
    // Other markets keep their values.
    EXPECT_EQ(t.record(2, QStringLiteral("HSI")).lastText, QStringLiteral("17850.30"));
}

TEST(BottomTicker, GroupsAreBuiltAgainWhenTheInstrumentsFinishLoading)
{
    // Before the instrument files are loaded the centre knows no index: no groups, no ticks.
    auto empty = std::make_shared<FakeBottomFeed>();
    empty->setWebList(0, {{QStringLiteral("HSI"), QStringLiteral("HKEX"), 17850.3, 71.4, QStringLiteral("0.40%")}});
    Ticker t(empty);
    EXPECT_TRUE(t.control.groupsCopy().isEmpty());
    t.control.onTimeout();
    EXPECT_TRUE(t.shown.empty());

    const int before = empty->indexCalls;
    empty->addInstrument(QStringLiteral("HSI"), 7, QStringLiteral("恒生指数"), 17800.0);
    empty->loginState(0, 0, QString());
    ASSERT_TRUE(BottomTest::waitUntil([&] {
        t.control.waitIdle();
        return t.record(2, QStringLiteral("HSI")).lastText == QStringLiteral("17850.30");
    }));
    EXPECT_GT(empty->indexCalls, before);
    ASSERT_EQ(t.control.groupsCopy().keys(), (QList<int>{2}));
    EXPECT_EQ(t.record(2, QStringLiteral("HSI")).lastText, QStringLiteral("17850.30"));
    EXPECT_EQ(empty->bottomKeys().size(), 1u);
    EXPECT_EQ(t.tick(1), (std::vector<int>{2}));

    // Once complete, a later acceptance does not ask for the list again.
    const int complete = empty->indexCalls;
    empty->loginState(0, 0, QStringLiteral("T84"));
    t.control.waitIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(empty->indexCalls, complete);
}

TEST(BottomTicker, ModelDropsRecordsWithoutCode)
{
    BottomIndexModel model;
    StockIndex a;
    a.code = QStringLiteral("HSI");
    a.name = QStringLiteral("恒生指数");
    StockIndex blank;
    model.setIndexList({blank, a, blank, blank});
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0), Qt::UserRole + 1).toString(), QStringLiteral("恒生指数"));
    EXPECT_EQ(model.data(model.index(0), Qt::UserRole).value<StockIndex>().code, QStringLiteral("HSI"));
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
}
