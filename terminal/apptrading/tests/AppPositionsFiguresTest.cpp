// The positions page's figures as the trader reads them: every value agrees with the price and
// quantity beside it at the precision shown, a list answer never brings back older prices than
// those on screen, the funds answers' requests for positions are merged, and the market data
// centre's pushes never reach a page that is gone.

#include "AppPositionsValuation.h"
#include "AppPositionsWidget.h"
#include "PositionInfoWidget.h"

#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <ordersystem/Comm/TradeRecords.h>
#include <SarvikChartLib/CustomTable.h>
#include <SharedGlobals/LTranslater.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMap>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

// Named: a unity batch joins this file with the other positions tests.
namespace positions_figures {

namespace V = AppPositionsValuation;

TradePositionNodeData pos(const QString& code, int exchange, double volume, double cost, double last, int kind = 0,
                          double rate = 1)
{
    TradePositionNodeData p;
    p.code = code;
    p.name = code;
    p.exchange = exchange;
    p.securityKind = kind;
    p.volume = volume;
    p.volumeInt = static_cast<int>(volume);
    p.sellable = static_cast<int>(std::abs(volume));
    p.sellableVolume = std::abs(volume);
    p.costPrice = cost;
    p.costPriceNet = cost;
    p.lastPrice = last;
    p.exchangeRate = rate;
    return p;
}

Market::QuoteDef::NewSmallBasic push(const char* code, int exchange, double last)
{
    Market::QuoteDef::NewSmallBasic row;
    row.key.exchange = exchange;
    row.key.setCode(code, std::strlen(code));
    row.last = last;
    return row;
}

bool waitFor(const std::function<bool()>& condition, int limitMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class AppPositionsFigures : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = std::make_unique<AppPositionsWidget>();
        page->setSubscriber({[](const std::vector<Market::Quote::InstrumentKey>&) {}, [] {}});
        page->setPositionSource([this] { return source; });
        page->setPositionQuery([this] { ++queries; });
        page->setMessageShower([](const QString&, const QString&) {});
        page->resize(1400, 600);
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        QCoreApplication::processEvents();
    }
    void answer(const QList<TradePositionNodeData>& list)
    {
        source = list;
        QV::RspInfoField ok{};
        page->slotRespTradePosition(ok);
        page->waitSubscriptions();
    }
    int rowOf(const QString& code)
    {
        CustomTable* t = page->table();
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, page->tableColumnOf(0))->data(Qt::UserRole + 1).toString() == code) return r;
        return -1;
    }
    QString cell(const QString& code, int key)
    {
        const int r = rowOf(code);
        QTableWidgetItem* item = r < 0 ? nullptr : page->table()->item(r, page->tableColumnOf(key));
        return item ? item->text() : QString();
    }
    QString info(const QString& code, int key)
    {
        const int r = rowOf(code);
        auto* w = r < 0 ? nullptr
                        : qobject_cast<PositionInfoWidget*>(page->table()->cellWidget(r, page->tableColumnOf(key)));
        return w ? w->text() : QString();
    }
    static double number(const QString& text) { return QString(text).remove(QLatin1Char('%')).toDouble(); }

    QList<TradePositionNodeData> source;
    int queries = 0;
    std::unique_ptr<AppPositionsWidget> page;
};

// Each row's market value and profit are its shown price × quantity (× 100 for a US option
// contract), at the decimals shown, after a list answer and after pushed prices alike.
TEST_F(AppPositionsFigures, EveryRowAgreesWithItsShownPriceAndQuantity)
{
    answer({pos(QStringLiteral("000001"), 6, 1900, 3.0, 3.0),
            pos(QStringLiteral("AAPL270115C00150000"), 10, 5, 3.2, 4.15, 0x20001, 7.8),
            pos(QStringLiteral("AAPL270115P00150000"), 10, 2, 1.0, 1.5, 0xA0001, 7.8),
            pos(QStringLiteral("600003"), 5, 0, 5.21, 5.3, 0, 1.08),
            pos(QStringLiteral("TSLA"), 10, -200, 180, 176.4, 0, 7.8),
            pos(QStringLiteral("D05"), 0, 100, 2.0, 2.5, 0, 7.8)});
    struct Case {
        const char* code;
        const char* last;
        const char* value;
        const char* profit;
        const char* ratio;
    };
    const Case listed[] = {
        {"AAPL270115C00150000", "4.150", "2075.00", "+475.00", "+29.69%"}, // 5 contracts of 100
        {"AAPL270115P00150000", "1.500", "300.00", "+100.00", "+50.00%"},
        {"600003", "5.30", "0.00", "0.00", "--"}, // nothing held: no ratio
        {"TSLA", "176.400", "-35280.00", "+720.00", "+2.00%"},
    };
    for (const Case& c : listed) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(cell(QLatin1String(c.code), 7), QLatin1String(c.last));
        EXPECT_EQ(cell(QLatin1String(c.code), 8), QLatin1String(c.value));
        EXPECT_EQ(info(QLatin1String(c.code), 4), QLatin1String(c.profit));
        EXPECT_EQ(info(QLatin1String(c.code), 5), QLatin1String(c.ratio));
    }

    // A quote with more decimals than the row shows: valued at the price shown.
    std::vector<Market::QuoteDef::NewSmallBasic> rows{push("000001", 6, 3.179), push("AAPL270115C00150000", 10, 16.91)};
    page->recePushPositionData(rows);
    page->onRefreshTimeout();
    const QString last = cell(QStringLiteral("000001"), 7);
    EXPECT_EQ(cell(QStringLiteral("000001"), 8), QString::number(number(last) * 1900, 'f', 2)) << last.toStdString();
    EXPECT_EQ(cell(QStringLiteral("AAPL270115C00150000"), 8), QStringLiteral("8455.00"));
    EXPECT_EQ(info(QStringLiteral("AAPL270115C00150000"), 4), QStringLiteral("+6855.00"));

    // The weights of all rows, the short and the other market's among them, make the whole.
    double weights = 0;
    for (int r = 0; r < page->table()->rowCount(); ++r) {
        const QString w = page->table()->item(r, page->tableColumnOf(9))->text();
        if (w != QLatin1String("--")) weights += number(w);
    }
    EXPECT_NEAR(weights, 100.0, 0.03);
    EXPECT_EQ(cell(QStringLiteral("600003"), 9), QStringLiteral("--"));
}

TEST_F(AppPositionsFigures, TheAvailableColumnIsHeadedSellableNotCash)
{
    const QString title = page->table()->horizontalHeaderItem(page->tableColumnOf(3))->text();
    EXPECT_EQ(title, LTranslater::getTranstext(559));
    EXPECT_NE(title, LTranslater::getTranstext(426));
}

// An answer carries the order system's prices, older than those pushed since: the rows keep
// the pushed prices and their values, and the totals of the list on screen go out at once.
TEST_F(AppPositionsFigures, AListAnswerNeverShowsOlderPricesThanThePushedOnes)
{
    const QList<TradePositionNodeData> list{pos(QStringLiteral("TSLA"), 10, -200, 180, 176.4, 0, 7.8),
                                            pos(QStringLiteral("00700"), 7, 100, 300, 310)};
    answer(list);
    std::vector<Market::QuoteDef::NewSmallBasic> rows{push("TSLA", 10, 185.61), push("00700", 7, 320.2)};
    page->recePushPositionData(rows);
    page->onRefreshTimeout();
    ASSERT_EQ(info(QStringLiteral("TSLA"), 4), QStringLiteral("-1122.00"));

    QSignalSpy totals(page.get(), &AppPositionsWidget::sigSendPosiTotalAsset);
    answer(list); // the same old figures again
    EXPECT_EQ(cell(QStringLiteral("TSLA"), 7), QStringLiteral("185.610"));
    EXPECT_EQ(info(QStringLiteral("TSLA"), 4), QStringLiteral("-1122.00"));
    EXPECT_EQ(cell(QStringLiteral("00700"), 8), QStringLiteral("32020.00"));
    ASSERT_EQ(totals.count(), 1) << "the list's totals";
    EXPECT_DOUBLE_EQ(totals[0][0].toDouble(), 32020.0);
    EXPECT_NEAR(totals[0][1].toDouble(), -200 * 185.61 * 7.8, 1e-6);

    // Without pushes (a list too long to subscribe) the answers bring the prices again.
    QList<TradePositionNodeData> many = list;
    for (int i = 0; i < 50; ++i) many << pos(QStringLiteral("%1").arg(i + 1, 5, 10, QChar('0')), 7, 100, 10, 11);
    answer(many);
    answer(many);
    EXPECT_EQ(cell(QStringLiteral("TSLA"), 7), QStringLiteral("176.400"));
}

// Funds answers come with every order push; the page's position queries are merged: one in
// flight, at most one per gap, one more for all requests made meanwhile.
TEST_F(AppPositionsFigures, RequestsForPositionsAreMergedIntoOneQueryPerGap)
{
    page->setQueryIntervals(60, 10000);
    for (int i = 0; i < 20; ++i) page->reqTableData();
    EXPECT_EQ(queries, 1);
    answer({pos(QStringLiteral("00700"), 7, 100, 300, 310)});
    EXPECT_EQ(queries, 1) << "the gap is not over";
    ASSERT_TRUE(waitFor([&] { return queries == 2; }));
    for (int i = 0; i < 20; ++i) page->reqTableData();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(queries, 2) << "no answer yet: nothing more goes out";
    answer({pos(QStringLiteral("00700"), 7, 100, 300, 310)});
    EXPECT_EQ(queries, 3) << "the requests made meanwhile, as one";

    // An answer that never comes holds the next query only as long as its limit.
    page->setQueryIntervals(20, 100);
    page->reqTableData();
    ASSERT_TRUE(waitFor([&] { return queries == 4; }, 2000));
}

// The quote server's position list has no mainland rows: their prices come from the centre's
// snapshots, on the same tick as the pushed ones.
TEST_F(AppPositionsFigures, MainlandPositionsFollowTheSnapshotsAndOthersThePushes)
{
    QMap<QString, double> snapshots{{QStringLiteral("600000:5"), 5.42}, {QStringLiteral("000002:6"), 3.35}};
    page->setSnapshotPrice([&](const QString& code, int exchange) {
        return snapshots.value(QStringLiteral("%1:%2").arg(code).arg(exchange));
    });
    answer({pos(QStringLiteral("600000"), 5, 1000, 5.0, 5.01, 0, 1.08), pos(QStringLiteral("000002"), 6, 100, 3, 3.1),
            pos(QStringLiteral("00005"), 7, 2000, 0, 11.85)});
    QSignalSpy totals(page.get(), &AppPositionsWidget::sigSendPosiTotalAsset);
    std::vector<Market::QuoteDef::NewSmallBasic> rows{push("00005", 7, 12.1)};
    page->recePushPositionData(rows);
    page->onRefreshTimeout();
    EXPECT_EQ(cell(QStringLiteral("600000"), 7), QStringLiteral("5.42"));
    EXPECT_EQ(cell(QStringLiteral("600000"), 8), QStringLiteral("5420.00"));
    EXPECT_EQ(cell(QStringLiteral("000002"), 8), QStringLiteral("335.00"));
    EXPECT_EQ(cell(QStringLiteral("00005"), 8), QStringLiteral("24200.00"));
    ASSERT_EQ(totals.count(), 1);
    EXPECT_NEAR(totals[0][2].toDouble(), 5420 * 1.08 + 335, 1e-9) << "cn";

    // Only a snapshot that moved makes tick work; a reload keeps the snapshot's price.
    page->onRefreshTimeout();
    EXPECT_EQ(totals.count(), 1);
    snapshots[QStringLiteral("600000:5")] = 5.5;
    page->onRefreshTimeout();
    EXPECT_EQ(cell(QStringLiteral("600000"), 8), QStringLiteral("5500.00"));
    answer({pos(QStringLiteral("600000"), 5, 1000, 5.0, 5.01, 0, 1.08)});
    EXPECT_EQ(cell(QStringLiteral("600000"), 7), QStringLiteral("5.50"));
}

// The page is destroyed while a quote thread pushes prices into it: the destructor waits for
// a handler inside, and later pushes find no page. Run under ThreadSanitizer too.
TEST(AppPositionsThreads, DestroyingThePageWhilePricesPush)
{
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread feed([&] {
        int t = 0;
        while (!stop) {
            std::vector<Market::QuoteDef::NewSmallBasic> rows;
            for (int i = 0; i < 400; ++i) {
                char code[8];
                std::snprintf(code, sizeof code, "%05d", i + 1);
                rows.push_back(push(code, 7, 10 + (t + i) % 17 * 0.01));
            }
            StockDataCenter::getInstance()->sigPositionSmallList(rows);
            StockDataCenter::getInstance()->sigResubscribed();
            ++t;
            ++rounds;
        }
    });
    for (int round = 0; round < 40; ++round) {
        auto page = std::make_unique<AppPositionsWidget>();
        page->setSubscriber({[](const std::vector<Market::Quote::InstrumentKey>&) {}, [] {}});
        QList<TradePositionNodeData> list;
        for (int i = 0; i < 20; ++i) list << pos(QStringLiteral("%1").arg(i + 1, 5, 10, QChar('0')), 7, 100, 10, 10);
        page->setPositionSource([list] { return list; });
        QV::RspInfoField ok{};
        page->slotRespTradePosition(ok);
        const int before = rounds;
        ASSERT_TRUE(waitFor([&] { return rounds > before + 2; }));
        // The pushes reach the living page: its tick values the rows at a pushed price.
        QSignalSpy totals(page.get(), &AppPositionsWidget::sigSendPosiTotalAsset);
        ASSERT_TRUE(waitFor([&] {
            page->onRefreshTimeout();
            return totals.count() > 0;
        })) << "no pushed price reached the page";
        page.reset(); // most often while a push is inside
        const int after = rounds;
        ASSERT_TRUE(waitFor([&] { return rounds > after + 1; }));
    }
    stop = true;
    feed.join();
    QCoreApplication::processEvents();
}

} // namespace positions_figures
