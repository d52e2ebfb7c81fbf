// The deal panels and the option chain over the business library logged in to the in-process
// local backend with a demo account: live deals in both table forms, the detail window over
// the busiest stock's day, and the option chain through a stand-in of the news area with its
// faults (missing puts, sides in other orders, a failing fetch, answers held back).

#include "LoggedInCentre.h"
#include "NewsAreaDriver.h"
#include "OptionChainFixture.h"

#include "DealDetailTableWidget.h"

#include <SarvikSignalStock/DealTableWidget.h>

#include <QV/Testing/Backend.h>
#include <QV/Testing/ServerClock.h>
#include <QV/Testing/TestCertificates.h>

#include <SarvikBLL/DealDetailChannel.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/StockService.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikCommon/SendTransactionData.h>

#include <QComboBox>
#include <QImage>
#include <QScrollBar>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <QV/Base/Common/WallClock.h>

namespace {

using namespace std::chrono_literals;
using QV::Testing::ServerClock;

const char* const kChainPath = "/TorvexStock/stock/getOptionMarketList";

class SignalStockBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    // `exchangeHours`: today's sessions are the exchange's, not one round the clock.
    void start(QV::Testing::Backend::Options options = {}, bool exchangeHours = false)
    {
        ASSERT_TRUE(startBackendAndLogIn("qv-signalstock", options, {3, "00700", false, 0, exchangeHours}));
    }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
    int held(SUBMSGTYPE kind, const QString& code, int exchange)
    {
        const auto key = Utility::convertKey(code, exchange);
        int n = 0;
        const auto all = centre->subscriptions();
        const auto it = all.find(kind);
        if (it == all.end()) return 0;
        for (const auto& s : it->second)
            if (s.key == key) n += s.subscriberCount;
        return n;
    }
    // The strike a listed option code carries (its last eight digits, in thousandths).
    static double strikeOfCode(const QString& code) { return code.right(8).toLongLong() / 1000.0; }

    // A weekday's evening in Hong Kong for the quote server and the web service: the day has
    // closed under the exchange's hours (a session round the clock would still be open), and
    // the quote server numbers the tape of 00001 after the web service's day, which has
    // `kDayLength` deals by the subscription's answer.
    static constexpr int kDayLength = 20001;
    void startAfterTheClose()
    {
        QDate day = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC).toOffsetFromUtc(8 * 3600).date();
        while (day.dayOfWeek() > 5) day = day.addDays(-1);
        clock->set(QDateTime(day, QTime(16, 17), Qt::OffsetFromUTC, 8 * 3600).toMSecsSinceEpoch(), true);
        start({}, true);
        const auto webClock = std::make_shared<ServerClock>();
        webClock->set(clock->nowMs(), true);
        backend->web().setClock(webClock);
        backend->quotes().setDealsBefore("HKEX", "00001", 19995);
    }

};

TEST_F(SignalStockBackend, DealsArriveLiveInBothFormsAndTheStreamEndsWithTheTable)
{
    QV::Testing::Backend::Options o;
    o.rates.deals = 20;
    start(o);
    {
        DealTableWidget one(1), two(2);
        one.resize(300, 10 * one.getRowHeight());
        one.setTotalItem(true);
        two.setTotalItem(true, 50);
        two.setFixedWidth(410);
        one.show();
        two.show();
        one.subStock(stockOf(QStringLiteral("00700"), 7));
        two.subStock(stockOf(QStringLiteral("00388"), 7));
        ASSERT_TRUE(waitUntil([&] { return !one.getRows().isEmpty() && !two.getRows().isEmpty(); }, 20000));
        const QString firstOne = one.getRows().last().timeText + one.getRows().last().priceText;
        const int firstTotal = two.getDataChannel()->getTotalNum();
        ASSERT_TRUE(waitUntil([&] { return two.getDataChannel()->getTotalNum() > firstTotal + 3; }, 20000))
            << "timed deal pushes";
        EXPECT_TRUE(waitUntil([&] { return two.getRows().size() >= std::min(50, firstTotal + 3); }, 20000));
        EXPECT_TRUE(std::all_of(two.getRows().begin(), two.getRows().end(), [](const ShowData& r) { return r.valid; }));
        (void)firstOne;
        EXPECT_EQ(held(SubTransaction, QStringLiteral("00700"), 7), 1);
        EXPECT_EQ(held(SubTransaction, QStringLiteral("00388"), 7), 1);
        one.hide();
        ASSERT_TRUE(waitUntil([&] { return held(SubTransaction, QStringLiteral("00700"), 7) == 0; }));
    }
    EXPECT_EQ(held(SubTransaction, QStringLiteral("00388"), 7), 0) << "the destroyed table ended its stream";
}

TEST_F(SignalStockBackend, DetailWindowPagesThroughTheDay)
{
    QV::Testing::Backend::Options o;
    o.rates.deals = 20;
    // The pushes carry the quote server's clock: a Hong Kong morning, whatever the hour the
    // test runs at (after midnight there the pushed deals would stand before the day's first).
    const QDate hkToday = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC).toOffsetFromUtc(8 * 3600).date();
    clock->set(QDateTime(hkToday, QTime(10, 30), Qt::OffsetFromUTC, 8 * 3600).toMSecsSinceEpoch(), true);
    start(o);
    DealTableWidget strip(2);
    strip.setTotalItem(true, 50);
    strip.show();
    strip.subStock(stockOf(QStringLiteral("00001"), 7));
    ASSERT_TRUE(waitUntil([&] { return !strip.getRows().isEmpty(); }, 20000));
    DealDetailTableWidget table;
    table.resize(1000, 21 * 41);  // a page of 5 columns of 40 rows
    table.show();
    table.setChannel(strip.getDataChannel());
    table.repaint();
    ASSERT_TRUE(waitUntil([&] { return !table.getRows().isEmpty(); }, 20000));
    // The first page read fetches the day's earlier deals from the web service; the next push
    // reports what the centre holds now, several pages of the busiest stock's day.
    QTest::keyClick(&table, Qt::Key_Home);
    ASSERT_TRUE(waitUntil([&] { return table.getTotal() > 400; }, 30000)) << table.getTotal();
    const int total = table.getTotal();
    EXPECT_EQ(table.getPageSize(), 200);
    const auto page = [&](Qt::Key k) {
        QTest::keyClick(&table, k);
        waitUntil([&] { return false; }, 300);
        return table.getRows();
    };
    const QVector<ShowData> first = page(Qt::Key_Home);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(table.getStart(), 0);
    const QVector<ShowData> last = page(Qt::Key_End);
    ASSERT_FALSE(last.isEmpty());
    EXPECT_LE(first.first().timeText, last.last().timeText) << "the day's first deals before its last";
    // The last page when End was pressed; pushes since then keep it where it is.
    EXPECT_GE(table.getStart(), total - 200);
    EXPECT_LE(table.getStart() + 200, table.getTotal());
    page(Qt::Key_Home);
    page(Qt::Key_PageDown);
    EXPECT_EQ(table.getStart(), 200);
    ASSERT_EQ(table.getRows().size(), 200);
    EXPECT_LE(first.last().timeText, table.getRows().first().timeText) << "the second page follows the first";
}

TEST_F(SignalStockBackend, DetailWindowReachesEveryDealOfTheDayAfterTheClose)
{
    // After the close nothing is pushed: the subscription's answer tells the day's length, and
    // the pages the centre lacks are fetched from the web service as the window reaches them.
    startAfterTheClose();
    DealTableWidget strip(2);
    strip.setTotalItem(true, 50);
    strip.show();
    strip.subStock(stockOf(QStringLiteral("00001"), 7));
    ASSERT_TRUE(waitUntil([&] { return strip.getRows().size() == 50; }, 20000)) << strip.getRows().size();
    DealDetailTableWidget table;
    table.resize(1000, 21 * 41);  // a page of 5 columns of 40 rows
    table.show();
    table.setChannel(strip.getDataChannel());
    table.repaint();
    ASSERT_TRUE(waitUntil([&] { return table.getRows().size() == 200 && table.getTotal() == 20001; }, 20000))
        << table.getRows().size() << " rows of " << table.getTotal();
    EXPECT_EQ(table.getStart(), 20001 - 200);

    // The web service's own rows of the day, to compare each page with.
    SendTransactionData ask;
    ask.code = QStringLiteral("00001");
    ask.exchange = QStringLiteral("HKEX");
    ask.transaction_pagetype = 1;
    const auto webRows = [&](int from, int count) {
        QVector<Market::QuoteDef::Transaction> out;
        ask.order = from;
        ask.query_num = count;
        StockService::getTransaction(ask, out);
        return out;
    };
    const auto sameDeal = [](const ShowData& row, const Market::QuoteDef::Transaction& deal) {
        const int dot = row.priceText.indexOf(QLatin1Char('.'));
        const int decimals = dot < 0 ? 0 : int(row.priceText.size()) - dot - 1;
        return row.valid && std::abs(row.priceText.toDouble() - deal.price) <= 0.5 * std::pow(10.0, -decimals) + 1e-9 &&
               row.volumeText == Utility::valumeToString(Market::Quote::Exchange(7), deal.quantity) &&
               row.timeText ==
                   Utility::IntToQDateTimeSecond(deal.date, deal.time).toString(QStringLiteral("HH:mm:ss"));
    };
    std::vector<int> seen(20001, 0);
    QTest::keyClick(&table, Qt::Key_Home);
    int from = 0;
    for (;;) {
        // The page from `from` holds the deals numbered from there; the day's first is 1, and
        // the first page is a full one from it.
        const int first = std::max(from, 1);
        const int count = std::min(first + 200, 20001) - first;
        const auto web = webRows(first, count);
        ASSERT_EQ(web.size(), count) << from;
        ASSERT_EQ(web.front().order, first);
        ASSERT_EQ(web.back().order, first + count - 1);
        ASSERT_TRUE(waitUntil([&] {
            const QVector<ShowData>& rows = table.getRows();
            return table.getStart() == from && rows.size() == count && sameDeal(rows.front(), web.front()) &&
                   sameDeal(rows.back(), web.back());
        }, 20000)) << from << ": at " << table.getStart() << ", " << table.getRows().size() << " rows";
        if (from == 0) {
            // Its last column is drawn down to the bottom row.
            const QImage picture = table.grab().toImage();
            EXPECT_EQ(picture.pixelColor(4 * (table.width() / 5) + 5, 41 * 21 - 1), QColor(0, 0, 0));
        }
        const QVector<ShowData> rows = table.getRows();
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(sameDeal(rows[i], web[i])) << first + i;
            ++seen[first + i];
        }
        if (from + 200 >= 20001) break;
        QTest::keyClick(&table, Qt::Key_PageDown);
        from = std::min(from + 200, 20001 - 200);
    }
    // Every deal once, in order; the second page starts on the first page's last deal, and the
    // last page, kept flush with the day's end, repeats what the page before it showed.
    for (int order = 1; order <= 20000; ++order) ASSERT_GE(seen[order], 1) << order;
    int twice = 0;
    for (int order = 1; order <= 20000; ++order) twice += seen[order] > 1 ? 1 : 0;
    EXPECT_EQ(seen[200], 2);
    EXPECT_EQ(twice, 200);
}

TEST_F(SignalStockBackend, MainlandDealsLoadedAndPushedCountOneUnit)
{
    // A Shanghai morning for the quote server and the web service, with deals pushed.
    const QDate shToday = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC).toOffsetFromUtc(8 * 3600).date();
    clock->set(QDateTime(shToday, QTime(10, 30), Qt::OffsetFromUTC, 8 * 3600).toMSecsSinceEpoch(), true);
    QV::Testing::Backend::Options o;
    o.rates.deals = 20;
    start(o);
    const auto webClock = std::make_shared<ServerClock>();
    webClock->set(clock->nowMs(), true);
    backend->web().setClock(webClock);
    // The web service's morning so far.
    SendTransactionData ask;
    ask.code = QStringLiteral("600000");
    ask.exchange = QStringLiteral("SESH");
    ask.transaction_pagetype = 0;
    ask.order = 0;
    ask.query_num = 1;
    QVector<Market::QuoteDef::TimeSharingTrade> newest;
    StockService::getTransaction(ask, newest);
    ASSERT_EQ(newest.size(), 1);
    // The quote server numbers its tape after the web service's morning.
    const int before = newest.front().order;
    backend->quotes().setDealsBefore("SESH", "600000", before);

    DealTableWidget strip(2);
    strip.setTotalItem(true, 50);
    strip.show();
    strip.subStock(stockOf(QStringLiteral("600000"), 5));
    ASSERT_TRUE(waitUntil([&] { return !strip.getRows().isEmpty(); }, 20000));
    DealDetailTableWidget table;
    table.resize(1000, 21 * 41);
    table.show();
    table.setChannel(strip.getDataChannel());
    table.repaint();
    ASSERT_TRUE(waitUntil([&] { return !table.getRows().isEmpty(); }, 20000));
    // The day's first page comes from the web service, the last rows were pushed. The page
    // holds the web service's first deals of the day, a page's worth.
    ASSERT_EQ(table.getPageSize(), 200);
    SendTransactionData first = ask;
    first.transaction_pagetype = 1;
    first.order = 0;
    first.query_num = table.getPageSize() + 1;
    QVector<Market::QuoteDef::TimeSharingTrade> day;
    StockService::getTransaction(first, day);
    ASSERT_FALSE(day.isEmpty());
    const int onFirstPage = std::min<int>(
        table.getPageSize(), std::count_if(day.begin(), day.end(), [&](const Market::QuoteDef::TimeSharingTrade& t) {
            return t.order <= table.getPageSize();
        }));
    const bool seconds = strip.getDataChannel()->getType() == DEAL_TRANSACTION;
    const QString dayStart = Utility::IntToTimeText(day.front().date, day.front().time, seconds);
    // The page shown before Home was a full one too: only the first page's own answer counts.
    QTest::keyClick(&table, Qt::Key_Home);
    ASSERT_TRUE(waitUntil(
        [&] {
            return table.getStart() == 0 && table.getRows().size() == onFirstPage &&
                   table.getRows().front().timeText == dayStart;
        },
        20000))
        << table.getStart() << " " << table.getRows().size() << " of " << table.getTotal() << " page "
        << table.getPageSize() << " from " << (table.getRows().isEmpty() ? "" : table.getRows().front().timeText.toStdString())
        << ", the web's first page " << onFirstPage << " from " << dayStart.toStdString();
    const QVector<ShowData> loaded = table.getRows();
    ASSERT_TRUE(std::all_of(loaded.begin(), loaded.end(), [](const ShowData& r) { return r.valid; }));
    // The strip's newest rows were all pushed once the day has moved on by as many.
    ASSERT_TRUE(waitUntil([&] { return strip.getDataChannel()->getTotalNum() > before + 60; }, 30000));
    const QVector<ShowData> pushed = strip.getRows();
    ASSERT_EQ(pushed.size(), 50);

    const auto median = [](const QVector<ShowData>& rows) {
        std::vector<double> v;
        for (const ShowData& r : rows)
            if (r.valid) v.push_back(r.volumeText.toDouble());
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    // The centre keeps shares either way, the table shows both in lots (one lot is 100 shares).
    const double a = median(loaded), b = median(pushed);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // Deals of one stock are of one size whatever brought them; a unit apart is a factor of 100.
    EXPECT_LT(a / b, 10.0) << "loaded " << a << " lots, pushed " << b << " lots";
    EXPECT_GT(a / b, 0.1) << "loaded " << a << " lots, pushed " << b << " lots";
}

// The strip's subscription announces the deals the centre holds and its answer the day's length;
// after the close no push follows to put right a held count taken last. The strip's channel
// thread is held in the held count's announcement until the answer has been taken, if the
// answer can come meanwhile.
TEST_F(SignalStockBackend, DetailWindowKeepsTheDayLengthWhenTheAnswerIsTakenFirst)
{
    startAfterTheClose();
    struct Answer {
        std::mutex m;
        std::condition_variable cv;
        bool taken = false;
    };
    const auto answer = std::make_shared<Answer>();
    const auto key = Utility::convertKey(QStringLiteral("00001"), 7);
    // Connected before the strip's channel, so it runs first for each announcement.
    boost::signals2::scoped_connection hold =
        centre->sigTransactionCount.connect([answer, key](const IQuoteDataCenter::Key& k, int count) {
            if (k != key) return;
            std::unique_lock<std::mutex> lock(answer->m);
            if (count == kDayLength) {
                answer->taken = true;
                answer->cv.notify_all();
            } else {
                answer->cv.wait_for(lock, 2s, [&] { return answer->taken; });
            }
        });
    DealTableWidget strip(2);
    strip.setTotalItem(true, 50);
    strip.show();
    strip.subStock(stockOf(QStringLiteral("00001"), 7));
    ASSERT_TRUE(waitUntil([&] { return strip.getRows().size() == 50; }, 20000)) << strip.getRows().size();
    EXPECT_EQ(strip.getDataChannel()->getTotalNum(), kDayLength);
    DealDetailTableWidget table;
    table.resize(1000, 21 * 41);
    table.show();
    table.setChannel(strip.getDataChannel());
    table.repaint();
    EXPECT_TRUE(waitUntil([&] { return table.getRows().size() == 200 && table.getTotal() == kDayLength; }, 20000))
        << table.getRows().size() << " rows of " << table.getTotal();
    EXPECT_EQ(table.getStart(), kDayLength - 200);
    hold.disconnect();
}

// The deal window over the busiest stock's morning, on one clock for both market peers: the
// day's page from the web service, then pushes. Every row is the day's deal of its number as
// the web service lists it afterwards (pushed ones too), none blank, times never going back.
TEST_F(SignalStockBackend, DetailWindowRunsThroughTheLoadedDayAndThePushesWithoutGapsOrRepeats)
{
    const QDate hkToday = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC).toOffsetFromUtc(8 * 3600).date();
    clock->set(QDateTime(hkToday, QTime(10, 30), Qt::OffsetFromUTC, 8 * 3600).toMSecsSinceEpoch(), true);
    start();
    backend->web().setClock(clock);
    DealTableWidget strip(2);
    strip.setTotalItem(true, 50);
    strip.show();
    strip.subStock(stockOf(QStringLiteral("00001"), 7));
    ASSERT_TRUE(waitUntil([&] { return !strip.getRows().isEmpty(); }, 20000));
    DealDetailTableWidget table;
    table.resize(1000, 21 * 41); // a page of 5 columns of 40 rows
    table.show();
    table.setChannel(strip.getDataChannel());
    table.repaint();
    ASSERT_TRUE(waitUntil([&] { return table.getRows().size() == 200; }, 20000)) << table.getRows().size();
    // The day's first page, then back to the newest, where the pushes come in.
    const QString newestPage = table.getRows().front().timeText;
    QTest::keyClick(&table, Qt::Key_Home);
    ASSERT_TRUE(waitUntil([&] {
        const QVector<ShowData>& rows = table.getRows();
        return table.getStart() == 0 && rows.size() == 200 && rows.front().timeText < newestPage;
    }, 20000)) << table.getStart() << " " << table.getRows().size();
    QTest::keyClick(&table, Qt::Key_End);
    const int loaded = table.getTotal();
    ASSERT_GT(loaded, 1000) << "an hour of the day";
    backend->quotes().setPushRate(QV::Testing::QuoteServer::PushKind::Deals, 20);
    ASSERT_TRUE(waitUntil([&] { return table.getTotal() > loaded + 30; }, 30000)) << table.getTotal();
    backend->quotes().setPushRate(QV::Testing::QuoteServer::PushKind::Deals, 0);
    // The web service's deals of the day from a number on, and a row showing one of them.
    const auto webPage = [](int from) {
        SendTransactionData ask;
        ask.code = QStringLiteral("00001");
        ask.exchange = QStringLiteral("HKEX");
        ask.transaction_pagetype = 1;
        ask.order = from;
        ask.query_num = 200;
        QVector<Market::QuoteDef::Transaction> web;
        StockService::getTransaction(ask, web);
        return web;
    };
    const auto priceNear = [](const ShowData& row, double price) {
        const int dot = row.priceText.indexOf(QLatin1Char('.'));
        const int decimals = dot < 0 ? 0 : int(row.priceText.size()) - dot - 1;
        return std::abs(row.priceText.toDouble() - price) <= 0.5 * std::pow(10.0, -decimals) + 1e-9;
    };
    const auto timeOf = [](const Market::QuoteDef::Transaction& deal) {
        return Utility::IntToQDateTimeSecond(deal.date, deal.time).toString(QStringLiteral("HH:mm:ss"));
    };
    const auto sameDeal = [&](const ShowData& row, const Market::QuoteDef::Transaction& deal) {
        return row.valid && priceNear(row, deal.price) && row.timeText == timeOf(deal) &&
               row.volumeText == Utility::valumeToString(Market::Quote::Exchange(7), deal.quantity);
    };
    // The newest page again, once its rows are in (a deal that came after the key press: the
    // user presses it again).
    QTest::keyClick(&table, Qt::Key_End);
    QVector<Market::QuoteDef::Transaction> web;
    ASSERT_TRUE(waitUntil([&] {
        if (table.getStart() != table.getTotal() - 200) QTest::keyClick(&table, Qt::Key_End);
        const QVector<ShowData>& rows = table.getRows();
        if (table.getStart() != table.getTotal() - 200 || rows.size() != 200) return false;
        web = webPage(table.getStart());
        return web.size() == 200 && sameDeal(rows.front(), web.front()) && sameDeal(rows.back(), web.back());
    }, 20000)) << table.getStart() << " of " << table.getTotal() << ", " << table.getRows().size() << " rows";
    const int from = table.getStart();
    const QVector<ShowData> rows = table.getRows();
    ASSERT_GT(from + 200, loaded) << "the page holds pushed deals";
    const auto shown = [](const ShowData& r) {
        return r.timeText.toStdString() + " " + r.priceText.toStdString() + " " + r.volumeText.toStdString();
    };
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(from + i);
        const Market::QuoteDef::Transaction& deal = web[i];
        ASSERT_EQ(deal.order, from + i);
        EXPECT_TRUE(rows[i].valid) << "a blank row";
        EXPECT_TRUE(priceNear(rows[i], deal.price)) << shown(rows[i]) << ", the web's " << deal.price;
        EXPECT_EQ(rows[i].timeText, timeOf(deal)) << shown(rows[i]);
        EXPECT_EQ(rows[i].volumeText, Utility::valumeToString(Market::Quote::Exchange(7), deal.quantity))
            << shown(rows[i]);
        if (i > 0) EXPECT_LE(rows[i - 1].timeText, rows[i].timeText) << "a deal before the one above it";
    }
    // The newest rows were pushed: they stand at the clock, after the loaded day's newest.
    EXPECT_GE(rows.last().timeText, QStringLiteral("10:30:00"));
}

// The backend stopped and started again on its state folder under a strip that watches: the
// subscription sent again on the reconnect is answered, and the pushes numbered, after the
// deals the strip already holds, so its newest rows are the new deals.
// The process's test authority is made first in a folder of its own and copied into the state
// folder: made there, it would go with the folder at the end of the case, and every later
// server of the process would lose its certificates.
class SignalStockBackendRestart : public SignalStockBackend {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state.isValid());
        QV::Testing::testCertificates();
        ASSERT_TRUE(QV::Testing::keepTestCertificatesIn(state.path().toStdString() + "/authority"));
    }
    QTemporaryDir state;
};

TEST_F(SignalStockBackendRestart, StripGoesOnWithNewDealsAfterTheBackendRestarts)
{
    const QDate hkToday = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC).toOffsetFromUtc(8 * 3600).date();
    clock->set(QDateTime(hkToday, QTime(10, 30), Qt::OffsetFromUTC, 8 * 3600).toMSecsSinceEpoch(), false);
    QV::Testing::Backend::Options o;
    o.stateFolder = state.path().toStdString();
    o.marketOpen = true;
    ASSERT_NO_FATAL_FAILURE(start(o));
    backend->web().setClock(clock);
    const auto key = Utility::convertKey(QStringLiteral("00001"), 7);
    std::mutex m;
    std::vector<int> marks;
    connections.emplace_back(centre->sigTransactionCount.connect([&](const Market::Quote::InstrumentKey& k, int mark) {
        std::lock_guard<std::mutex> lock(m);
        if (k == key) marks.push_back(mark);
    }));
    const auto count = [&] {
        std::lock_guard<std::mutex> lock(m);
        return marks.size();
    };
    DealTableWidget strip(2);
    strip.setTotalItem(true, 50);
    strip.show();
    strip.subStock(stockOf(QStringLiteral("00001"), 7));
    ASSERT_TRUE(waitUntil([&] { return !strip.getRows().isEmpty(); }, 20000));
    // A run of pushes, more than the check below waits for after the restart.
    const std::size_t first = count();
    backend->quotes().setPushRate(QV::Testing::QuoteServer::PushKind::Deals, 50);
    ASSERT_TRUE(waitUntil([&] { return count() >= first + 60; }, 30000)) << count();

    const auto portOf = [](const std::string& host) {
        return static_cast<std::uint16_t>(std::stoi(host.substr(host.rfind(':') + 1)));
    };
    o.httpsPort = portOf(backend->web().httpsHost());
    o.plainPort = portOf(backend->web().plainHost());
    o.quotePort = static_cast<std::uint16_t>(backend->quotes().port());
    o.omsPort = static_cast<std::uint16_t>(backend->oms().port());
    backend.reset();
    ASSERT_TRUE(waitUntil([&] { return !centre->isConnection(); }, 20000));
    drainEvents();
    std::size_t before = 0;
    int heldMark = 0;
    {
        std::lock_guard<std::mutex> lock(m);
        before = marks.size();
        heldMark = *std::max_element(marks.begin(), marks.end());
    }
    backend = std::make_unique<QV::Testing::Backend>(o);
    ASSERT_TRUE(backend->start());
    backend->quotes().setClock(clock);
    backend->web().setClock(clock);
    backend->quotes().setPushRate(QV::Testing::QuoteServer::PushKind::Deals, 50);
    ASSERT_TRUE(centre->reConnection());
    ASSERT_TRUE(waitUntil([&] { return count() >= before + 20; }, 30000)) << "the resent subscription's pushes";
    backend->quotes().setPushRate(QV::Testing::QuoteServer::PushKind::Deals, 0);
    std::vector<int> after;
    {
        std::lock_guard<std::mutex> lock(m);
        after.assign(marks.begin() + static_cast<long>(before), marks.end());
    }
    // The answer's newest is the newest held; every push comes after it.
    EXPECT_GE(*std::min_element(after.begin(), after.end()), heldMark) << "numbered below the deals held";
    const int newest = *std::max_element(after.begin(), after.end());
    ASSERT_GT(newest, heldMark + 10);
    // The strip's newest row is the newest deal the centre was told of.
    std::string shown;
    EXPECT_TRUE(waitUntil([&] {
        const int total = strip.getDataChannel()->getTotalNum();
        QList<Market::QuoteDef::Transaction> deal;
        double preClose = 0;
        int precision = 0;
        centre->getTransaction(key, total - 1, 1, deal, preClose, precision);
        const QVector<ShowData>& rows = strip.getRows();
        if (deal.size() != 1 || rows.isEmpty()) return false;
        const QString time = Utility::IntToQDateTimeSecond(deal[0].date, deal[0].time).toString(QStringLiteral("HH:mm:ss"));
        const QString volume = Utility::valumeToString(Market::Quote::Exchange(7), deal[0].quantity);
        shown = std::to_string(total) + ": " + rows.last().timeText.toStdString() + " " +
                rows.last().priceText.toStdString() + " " + rows.last().volumeText.toStdString() + " against " +
                time.toStdString() + " " + std::to_string(deal[0].price) + " " + volume.toStdString();
        return total >= newest && rows.last().valid && rows.last().timeText == time && rows.last().volumeText == volume &&
               std::abs(rows.last().priceText.toDouble() - deal[0].price) < 5e-4;
    }, 20000)) << shown;
}

class OptionChainBackend : public SignalStockBackend {
protected:
    void open()
    {
        p = std::make_unique<OptionPanel>(1100, 14);
        driver = std::make_unique<NewsAreaDriver>(p->panel.get(), centre);
        p->panel->slotSupport(1, 0, QStringLiteral("AAPL"));
    }
    void TearDown() override
    {
        driver.reset();
        p.reset();
        SignalStockBackend::TearDown();
    }
    bool chainShown(int atLeast = 1)
    {
        return waitUntil([&] { return p->panel->getRowCount() >= atLeast && p->panel->isDataReady(); }, 30000);
    }
    // Every option row on the panel sits at the strike its code names.
    void expectPairedByStrike()
    {
        for (int i = 0; i < p->panel->getRowCount(); ++i) {
            const double strike = p->strike(i)->text().toDouble();
            for (PaintWidget* row : {p->call(i), p->put(i)}) {
                if (row->optionCode().isEmpty()) continue;
                EXPECT_DOUBLE_EQ(strikeOfCode(row->optionCode()), strike) << row->optionCode().toStdString();
            }
        }
    }
    std::unique_ptr<OptionPanel> p;
    std::unique_ptr<NewsAreaDriver> driver;
};

TEST_F(OptionChainBackend, ChainLoadsScrollsSubscribesReceivesQuotesAndOpensAnOption)
{
    QV::Testing::Backend::Options o;
    o.rates.lists = 20;
    start(o);
    open();
    ASSERT_TRUE(chainShown(100)) << "requests " << driver->requests.load() << " answers " << driver->answers.load();
    EXPECT_GE(p->panel->getExpiryCombo()->count(), 4);
    expectPairedByStrike();
    // The rows on view are subscribed at the centre, and only they.
    UsOptionWidget& w = *p->panel;
    const auto onView = [&] {
        std::set<std::string> codes;
        for (int i = w.getFirstShowRow(); i < w.getFirstShowRow() + w.getShowRowCount(); ++i)
            for (PaintWidget* row : {p->call(i), p->put(i)})
                if (!row->optionCode().isEmpty()) codes.insert(row->optionCode().toStdString());
        return codes;
    };
    const auto atCentre = [&] {
        std::set<std::string> codes;
        const auto all = centre->subscriptions();
        const auto it = all.find(SubBlockList);
        if (it != all.end())
            for (const auto& s : it->second) codes.insert(s.key.code);
        return codes;
    };
    ASSERT_TRUE(waitUntil([&] { return !atCentre().empty() && atCentre() == onView(); }, 10000));
    // Scroll; once it settles the new rows replace the old ones.
    w.getPutArea()->verticalScrollBar()->setValue(w.getPutArea()->verticalScrollBar()->value() + 30 * w.getRowHeight());
    ASSERT_TRUE(waitUntil([&] { return atCentre() == onView(); }, 10000));
    // Live quotes reach the shown rows.
    ASSERT_TRUE(waitUntil([&] { return driver->quoteLists.load() > 0; }, 20000)) << "no snapshot list pushed";
    ASSERT_TRUE(waitUntil([&] {
        for (int i = w.getFirstShowRow(); i < w.getFirstShowRow() + w.getShowRowCount(); ++i)
            if (p->call(i)->cells()[7].text != QStringLiteral("--") || p->put(i)->cells()[4].text != QStringLiteral("--")) return true;
        return false;
    }, 20000));
    // A double click on an option row opens it.
    QSignalSpy opened(&w, &UsOptionWidget::sigDMclicked);
    const int row = w.getFirstShowRow() + 2;
    QTest::mouseDClick(p->call(row), Qt::LeftButton);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.last().at(0).value<StockSearch>().code, p->call(row)->optionCode());
    // Hidden: nothing stays subscribed.
    w.hide();
    ASSERT_TRUE(waitUntil([&] { return atCentre().empty(); }, 10000));
    w.show();
    ASSERT_TRUE(waitUntil([&] { return atCentre() == onView(); }, 10000)) << "the same list again after showing";
}

TEST_F(OptionChainBackend, MissingPutsAndSidesInOtherOrdersPairByStrike)
{
    start();
    open();
    ASSERT_TRUE(chainShown());
    const QStringList dates = [&] {
        QStringList out;
        for (int i = 0; i < p->panel->getExpiryCombo()->count(); ++i) out << p->panel->getExpiryCombo()->itemText(i);
        return out;
    }();
    ASSERT_GE(dates.size(), 4);
    // The third expiry lists its puts from the top strike down; the fourth misses every
    // fourth put and ends with strikes that have calls only.
    for (int series : {2, 3}) {
        p->panel->getExpiryCombo()->setCurrentText(dates.at(series));
        ASSERT_TRUE(chainShown()) << series;
        ASSERT_TRUE(waitUntil([&] { return p->panel->getRowCount() > 0 && p->call(0)->optionCode().contains(
                                                     QDate::fromString(dates.at(series), "yyyy/MM/dd").toString("yyMMdd")); }, 20000));
        expectPairedByStrike();
        int missing = 0;
        for (int i = 0; i < p->panel->getRowCount(); ++i)
            if (p->put(i)->optionCode().isEmpty()) {
                ++missing;
                for (const paintStruct& c : p->put(i)->cells()) EXPECT_EQ(c.text, QStringLiteral("--"));
            }
        if (series == 3) {
            EXPECT_GT(missing, 10) << "puts missing from the fourth series";
        } else {
            EXPECT_EQ(missing, 0);
        }
    }
}

TEST_F(OptionChainBackend, FailingFetchShowsNothingAndTheRepeatIsServedOnceItWorks)
{
    start();
    backend->web().setErrorId(kChainPath, 500);
    open();
    ASSERT_TRUE(waitUntil([&] { return driver->answers.load() >= 1; }, 20000));
    drainEvents();
    EXPECT_EQ(p->panel->getRowCount(), 0);
    backend->web().setErrorId(kChainPath, 0);
    // The stock is left and chosen again: the same request goes out and is served.
    p->panel->setStock(stockOf(QStringLiteral("MSFT"), 9));
    p->panel->setStock(stockOf(QStringLiteral("AAPL"), 9));
    p->panel->slotSupport(1, 0, QStringLiteral("AAPL"));
    ASSERT_TRUE(chainShown());
    EXPECT_EQ(driver->requests.load(), 2);
}

TEST_F(OptionChainBackend, EarlierExpiryAnswerNeverReplacesTheOneAskedFor)
{
    start();
    open();
    ASSERT_TRUE(chainShown());
    QComboBox* combo = p->panel->getExpiryCombo();
    ASSERT_GE(combo->count(), 3);
    const QString second = combo->itemText(1), third = combo->itemText(2);
    const QString secondTag = QDate::fromString(second, "yyyy/MM/dd").toString("yyMMdd");
    const QString thirdTag = QDate::fromString(third, "yyyy/MM/dd").toString("yyMMdd");
    backend->web().holdAnswers(kChainPath);
    const auto before = backend->web().received(kChainPath).size();
    combo->setCurrentText(second);
    combo->setCurrentText(third);
    ASSERT_TRUE(waitUntil([&] { return backend->web().received(kChainPath).size() >= before + 2; }, 20000));
    // Both answers go at once and race; whatever their order, the second expiry's chain is
    // never shown under the third's name.
    bool sawSecond = false;
    backend->web().releaseAnswers(kChainPath);
    ASSERT_TRUE(waitUntil([&] {
        if (p->panel->getRowCount() > 0 && p->call(0)->optionCode().contains(secondTag)) sawSecond = true;
        return p->panel->getRowCount() > 0 && p->call(0)->optionCode().contains(thirdTag) && driver->answers.load() >= 3;
    }, 30000));
    drainEvents(50);
    EXPECT_FALSE(sawSecond);
    EXPECT_TRUE(p->call(0)->optionCode().contains(thirdTag));
    EXPECT_EQ(combo->currentText(), third);
}

} // namespace
