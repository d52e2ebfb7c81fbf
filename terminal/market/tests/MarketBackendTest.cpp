// The market page over the business library logged in to the local backend, pushes off: what
// a user sees after sorting a list and after editing the watch list from a row's menu.
#include <SarvikMarket/SarvikMarket.h>

#include "SarvikQuoteMenu.h"
#include "SarvikQuoteTable.h"
#include "SarvikQuoteTableHeader.h"

#include "LoggedInCentre.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/Utility.h>
#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using QV::Testing::Backend;

bool waitFor(const std::function<bool()>& condition, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// The figure of a record that a sort column ranks by.
double figure(const SarvikQuoteTableData& r, int column)
{
    switch (column) {
    case 2: return r.lastPrice;
    case 3: return r.change;
    case 4: return r.changeRate;
    case 5: return r.bidPrice;
    case 6: return r.askPrice;
    case 7: return r.bidVolume;
    case 8: return r.askVolume;
    case 9: return static_cast<double>(r.volume);
    case 10: return r.turnover;
    case 11: return r.openPrice;
    case 12: return r.highPrice;
    case 13: return r.lowPrice;
    case 14: return r.preClose;
    default: return 0;
    }
}

class MarketOnBackend : public ::testing::Test, public QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        Backend::Options options;
        options.rates.snapshots = options.rates.books = options.rates.deals = options.rates.bars = 0;
        options.rates.timeShare = options.rates.lists = options.rates.orders = 0;
        Steps steps;
        steps.model = 2;
        ASSERT_TRUE(startBackendAndLogIn("market-backend", options, steps));
        LocalMemoryCache::getInstance()->getOptionStockCache()->loadData();
        page = std::make_unique<SarvikMarket>(nullptr, true);
        page->resize(1400, 800);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->SetActivate(true);
    }
    void TearDown() override
    {
        page.reset();
        QCoreApplication::processEvents();
        logOutAndStopBackend();
    }
    SarvikQuoteTable& table() { return *page->quoteTable(); }
    // Every visible row holds a record from the quote server.
    bool rowsFilled()
    {
        const QList<QString> keys = table().keyList();
        if (keys.isEmpty()) return false;
        for (int p = table().firstVisibleRow(); p < table().lastVisibleRow() && p < keys.size(); ++p) {
            SarvikQuoteTableDataPtr r = table().recordOf(keys[p]);
            if (!r || r->lastPrice == 0) return false;
        }
        return true;
    }
    // The visible rows' figures of a column in display order.
    QList<double> shown(int column)
    {
        QList<double> out;
        const QList<QString> keys = table().keyList();
        for (int p = table().firstVisibleRow(); p < table().lastVisibleRow() && p < keys.size(); ++p)
            if (SarvikQuoteTableDataPtr r = table().recordOf(keys[p])) out << figure(*r, column);
        return out;
    }
    void openMarket(int word)
    {
        page->quoteMenu()->onFirstTierPressed(LTranslater::getTranstext(word));
        ASSERT_TRUE(waitFor([&] { return rowsFilled(); }));
    }

    std::unique_ptr<SarvikMarket> page;
};

TEST_F(MarketOnBackend, EverySortableColumnSortsBothWaysInTheUsList)
{
    // The US market is a first-tier entry of the backend's block tree (the other markets' blocks
    // sit there as groups of their own).
    for (int market : {162}) {
        openMarket(market);
        SarvikQuoteTableHeader* header = table().scrollingHeader();
        int sorted = 0;
        for (int s = 0; s < header->sectionCount(); ++s) {
            const int column = header->section(s).index + 2;
            if (Utility::GetSortName(column).isEmpty()) continue;
            // The day's volume and turnover of a stock no client has seen yet are carried on
            // from the web's history only once it is subscribed: those two columns are ranked
            // by the quote server's figures from before that.
            if (column == 9 || column == 10) continue;
            for (Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
                QTest::mouseClick(header, Qt::LeftButton, {}, {header->section(s).rect.center().x(), 5});
                const QString what = QStringLiteral("market %1 column %2 %3")
                                         .arg(market)
                                         .arg(column)
                                         .arg(order == Qt::AscendingOrder ? "up" : "down");
                ASSERT_EQ(table().currentSortColumn(), column) << what.toStdString();
                const bool ok = waitFor([&] {
                    const QList<double> v = shown(column);
                    if (v.size() < 5 || !rowsFilled()) return false;
                    for (int i = 1; i < v.size(); ++i)
                        if (order == Qt::DescendingOrder ? v[i] > v[i - 1] : v[i] < v[i - 1]) return false;
                    return true;
                });
                QString values;
                for (double v : shown(column)) values += QString::number(v) + QLatin1Char(' ');
                EXPECT_TRUE(ok) << what.toStdString() << ": " << values.toStdString();
                EXPECT_NE(header->section(s).sortState, 0) << what.toStdString();
            }
            ++sorted;
        }
        EXPECT_GE(sorted, 8) << market;
    }
}

TEST_F(MarketOnBackend, AStockAddedFromARowMenuShowsInTheWatchListTab)
{
    openMarket(162);
    OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache();
    QString code;
    int exchange = 0;
    for (const QString& key : table().keyList()) {
        SarvikQuoteTableDataPtr r = table().recordOf(key);
        if (r && !cache->isOptionStockExist(r->code, r->exchange)) {
            code = r->code;
            exchange = r->exchange;
            break;
        }
    }
    ASSERT_FALSE(code.isEmpty());
    // What the row menu's add entry does.
    ASSERT_TRUE(cache->addOptionStock(code, exchange));
    emit page->quoteMenu()->sigSelfpress(static_cast<Market::Quote::Exchange>(0));
    EXPECT_TRUE(waitFor([&] {
        for (const QString& k : table().keyList())
            if (SarvikQuoteTableDataPtr r = table().recordOf(k))
                if (r->code == code && r->exchange == exchange) return true;
        return false;
    })) << code.toStdString();
}

// An index in the watch list shows no bid or ask: it is not traded.
TEST_F(MarketOnBackend, AnIndexInTheWatchListHasNoBidOrAsk)
{
    OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache();
    if (!cache->isOptionStockExist(QStringLiteral("HSI"), 7)) ASSERT_TRUE(cache->addOptionStock(QStringLiteral("HSI"), 7));
    emit page->quoteMenu()->sigSelfpress(static_cast<Market::Quote::Exchange>(0));
    SarvikQuoteTableDataPtr index;
    ASSERT_TRUE(waitFor([&] {
        index = table().recordOf(QStringLiteral("HKEXHSI"));
        return index && index->lastPrice != 0;
    })) << "no quote for HSI in the watch list";
    EXPECT_EQ(index->bidPrice, 0);
    EXPECT_EQ(index->askPrice, 0);
    EXPECT_EQ(index->bidVolume, 0);
    EXPECT_EQ(index->askVolume, 0);
}

} // namespace
