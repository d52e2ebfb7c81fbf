// The time-share page against the local backend open round the clock, its clock standing half
// way through a minute: the live minute the pushes build holds only that half minute's volume,
// and the minute before it the history's own minute, in every market.

#include "LoggedInCentre.h"
#include "SignalStockFakes.h"

#include "TimerMainWidget.h"

#include <KLineViewKit/TimerPannal.h>

#include <QV/Testing/Backend.h>
#include <QV/Testing/DayWalk.h>
#include <QV/Testing/TestCertificates.h>

#include <SarvikBLL/TimerKLineChannel.h>
#include <SarvikBLL/TimerKLineSendData.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace timer_live_minute {

using QV::Testing::DayWalk;
using QV::Testing::ServerClock;

// Wednesday 16 December 2026, 10:15:30 in Hong Kong and on the mainland (21:15:30 of the 15th
// in New York).
const std::int64_t kHalfMinute = QDateTime(QDate(2026, 12, 16), QTime(2, 15, 30), Qt::UTC).toMSecsSinceEpoch();

class TimerLiveMinute : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        options.rates.timeShare = 20;
        options.clockMs = kHalfMinute;
        options.clockFrozen = true;
        clock->set(kHalfMinute, false);
        ASSERT_TRUE(startBackendAndLogIn("qv-timer-live-minute", options, {3, "00700", false}));
    }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
};

struct LiveMarket {
    const char* code;
    int exchange;
    const char* webExchange;
    ServerClock::Market market;
};

// The volume bars of the page's stock, by minute.
TargetSeries volumeBars(TimerMainWidget& page, const TimerKLineSendData& r)
{
    QList<MapTargetData> bars;
    page.timerChannel()->getTarget(r, bars);
    return bars.isEmpty() ? TargetSeries() : bars.front().getlistData();
}


TEST_F(TimerLiveMinute, LiveMinuteHoldsItsOwnVolumeBesideTheHistorysMinutes)
{
    const LiveMarket markets[] = {{"00700", 7, "HKEX", ServerClock::Market::HongKong},
                              {"AAPL", 9, "NASDAQ", ServerClock::Market::US},
                              {"600000", 5, "SESH", ServerClock::Market::Mainland}};
    for (const LiveMarket& m : markets) {
        SCOPED_TRACE(m.code);
        const std::int64_t local = ServerClock::localMs(m.market, kHalfMinute);
        const int day = static_cast<int>(local / 86400000);
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(local, Qt::UTC);
        // The path of the day both peers read; a session round the clock opens at 00:01.
        const DayWalk walk(m.market, DayWalk::seedOf(m.webExchange, m.code), 1000, day, true);
        const double done = walk.minutesDoneAt(local % 86400000);
        const int closed = static_cast<int>(std::floor(done));
        const QDateTime liveMinute(at.date(), QTime(at.time().hour(), at.time().minute()));
        const QDateTime lastClosed = liveMinute.addSecs(-60);

        TimerMainWidget page;
        page.resize(900, 600);
        page.show();
        QSignalSpy pushes(page.timerChannel(), &TimerKLineChannel::sendTimerDataChanged);
        StockSearch s = stockOf(QString::fromLatin1(m.code), m.exchange);
        s.target = 1;
        page.setStock(s);
        page.setActivate(true);
        ASSERT_TRUE(waitUntil([&] { return page.axisEnd().isValid() && pushes.count() > 0; }, 20000));
        drainEvents();
        TimerKLineSendData r;
        r.code = QString::fromLatin1(m.code);
        r.exchange = m.exchange;
        r.dayCount = 1;
        const TargetSeries bars = volumeBars(page, r);
        ASSERT_TRUE(bars.contains(liveMinute)) << liveMinute.toString(Qt::ISODate).toStdString();
        // Half of the minute under way, and the whole of the one before it.
        EXPECT_EQ(bars.value(liveMinute).value, double(walk.volumeAt(done) - walk.volumeAt(closed)));
        EXPECT_EQ(bars.value(lastClosed).value, double(walk.minuteVolume(closed)));
        EXPECT_FALSE(bars.contains(liveMinute.addSecs(60)));
        page.setActivate(false);
        drainEvents();
    }
}

// The backend stopped and started again on its state folder under a page that shows 600000,
// three minutes later and then on the next day: the page's newest minute is the clock's, on
// the page's axis, with the volume of the minute so far.
// The process's test authority is made first in a folder of its own and copied into the state
// folder: made there, it would go with the folder at the end of the case, and every later
// server of the process would lose its certificates.
class TimerLiveMinuteRestart : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state.isValid());
        QV::Testing::testCertificates();
        ASSERT_TRUE(QV::Testing::keepTestCertificatesIn(state.path().toStdString() + "/authority"));
    }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
    QTemporaryDir state;
};

TEST_F(TimerLiveMinuteRestart, NewestMinuteAfterARestartIsTheClocksOnThePagesAxis)
{
    QV::Testing::Backend::Options o;
    o.stateFolder = state.path().toStdString();
    o.rates.timeShare = 20;
    o.clockMs = kHalfMinute;
    o.clockFrozen = true;
    clock->set(kHalfMinute, false);
    ASSERT_TRUE(startBackendAndLogIn("qv-timer-live-restart", o, {3, "00700", false}));

    TimerMainWidget page;
    page.resize(900, 600);
    page.show();
    QSignalSpy pushes(page.timerChannel(), &TimerKLineChannel::sendTimerDataChanged);
    StockSearch s = stockOf(QStringLiteral("600000"), 5);
    s.target = 1;
    page.setStock(s);
    page.setActivate(true);
    ASSERT_TRUE(waitUntil([&] { return page.axisEnd().isValid() && pushes.count() > 0; }, 20000));

    const auto portOf = [](const std::string& host) {
        return static_cast<std::uint16_t>(std::stoi(host.substr(host.rfind(':') + 1)));
    };
    o.httpsPort = portOf(backend->web().httpsHost());
    o.plainPort = portOf(backend->web().plainHost());
    o.quotePort = static_cast<std::uint16_t>(backend->quotes().port());
    o.omsPort = static_cast<std::uint16_t>(backend->oms().port());
    o.marketOpen = true;
    const struct {
        const char* what;
        std::int64_t at;
    } restarts[] = {
        {"three minutes later", kHalfMinute + 3 * 60000},
        // 00:18:30 of the next day on the mainland: the server's calendar is the new day's.
        {"on the next trading day", kHalfMinute + 14 * 3600000LL + 3 * 60000},
    };
    TimerKLineSendData r;
    r.code = QStringLiteral("600000");
    r.exchange = 5;
    r.dayCount = 1;
    for (const auto& restart : restarts) {
        SCOPED_TRACE(restart.what);
        backend.reset();
        ASSERT_TRUE(waitUntil([&] { return !centre->isConnection(); }, 20000));
        drainEvents();
        o.clockMs = restart.at;
        clock->set(restart.at, false);
        backend = std::make_unique<QV::Testing::Backend>(o);
        ASSERT_TRUE(backend->start());
        backend->quotes().setClock(clock);
        ASSERT_TRUE(centre->reConnection());

        const std::int64_t local = ServerClock::localMs(ServerClock::Market::Mainland, restart.at);
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(local, Qt::UTC);
        const QDateTime liveMinute(at.date(), QTime(at.time().hour(), at.time().minute()));
        QDateTime newest;
        EXPECT_TRUE(waitUntil([&] {
            drainEvents(2);
            TimerKLineChannel::SeriesMap series;
            bool empty = false;
            double preClose = 0;
            page.timerChannel()->getTimerData(r, series, empty, preClose);
            bool reloaded = false;
            for (auto it = series.cbegin(); it != series.cend(); ++it) {
                if (!it.key().isMain || it.value().isEmpty()) continue;
                newest = it.value().lastKey();
                // The minutes the link was down come from the history the reconnect asks again.
                reloaded = it.value().contains(liveMinute.addSecs(-60));
            }
            return newest == liveMinute && reloaded && page.axisEnd().date() == liveMinute.date();
        }, 20000)) << newest.toString(Qt::ISODate).toStdString() << " for " << liveMinute.toString(Qt::ISODate).toStdString()
                   << ", the page's axis ending " << page.axisEnd().toString(Qt::ISODate).toStdString();
        EXPECT_LE(newest, page.axisEnd());
        const DayWalk walk(ServerClock::Market::Mainland, DayWalk::seedOf("SESH", "600000"), 1000,
                           static_cast<int>(local / 86400000), true);
        const double done = walk.minutesDoneAt(local % 86400000);
        EXPECT_EQ(volumeBars(page, r).value(liveMinute).value,
                  double(walk.volumeAt(done) - walk.volumeAt(std::floor(done))));
    }
    page.setActivate(false);
    drainEvents();
}

// The backend stopped and started again within the trading day under a page that shows 600000
// beside its header and deal list, every kind pushed, the page shown or hidden meanwhile: the
// page's newest point is the clock's minute, and its last-price mark takes every price the
// header shows; the minutes the link was down are there again, also where the link tried while
// the backend was starting. (Deal pushes alone trade; the time-share line is pushed at a fixed
// share of them, and a tape whose every trade moved a tick showed it every other price only.)
// A suite of its own for its own process, as above.
class TimerSameDayRestart : public TimerLiveMinuteRestart {};

TEST_F(TimerSameDayRestart, LastPriceMarkTakesTheHeadersPricesAfterTheReconnect)
{
    QV::Testing::Backend::Options o;
    o.stateFolder = state.path().toStdString();
    o.rates.timeShare = 50;
    o.rates.deals = 100;
    o.rates.snapshots = 30;
    o.clockMs = kHalfMinute;
    o.clockFrozen = true;
    clock->set(kHalfMinute, false);
    ASSERT_TRUE(startBackendAndLogIn("qv-timer-same-day", o, {3, "00700", false}));

    // The header and the deal list beside the page.
    const auto key = Utility::convertKey(QStringLiteral("600000"), 5);
    centre->updateExistStockMsg(key, SubSnapshot, true);
    ASSERT_TRUE(centre->subTransaction(key));
    TimerMainWidget page;
    page.resize(900, 600);
    page.show();
    QSignalSpy pushes(page.timerChannel(), &TimerKLineChannel::sendTimerDataChanged);
    StockSearch s = stockOf(QStringLiteral("600000"), 5);
    s.target = 1;
    page.setStock(s);
    page.setActivate(true);
    ASSERT_TRUE(waitUntil([&] { return page.axisEnd().isValid() && pushes.count() > 0; }, 20000));

    const auto portOf = [](const std::string& host) {
        return static_cast<std::uint16_t>(std::stoi(host.substr(host.rfind(':') + 1)));
    };
    o.httpsPort = portOf(backend->web().httpsHost());
    o.plainPort = portOf(backend->web().plainHost());
    o.quotePort = static_cast<std::uint16_t>(backend->quotes().port());
    o.omsPort = static_cast<std::uint16_t>(backend->oms().port());
    o.marketOpen = true;
    // `early`: the terminal's link tries while the backend is still starting, as a terminal
    // retrying its link meets a backend started by hand.
    const struct {
        const char* what;
        std::int64_t at;
        bool hidden;
        bool early;
    } restarts[] = {
        {"within the minute", kHalfMinute + 20000, false, false},
        {"across a minute's end, the link trying during the start", kHalfMinute + 95000, false, true},
        {"with the page hidden meanwhile", kHalfMinute + 160000, true, false},
    };
    const auto mils = [](double price) { return std::llround(price * 1000); };
    for (const auto& restart : restarts) {
        SCOPED_TRACE(restart.what);
        if (restart.hidden) page.setActivate(false);
        backend.reset();
        ASSERT_TRUE(waitUntil([&] { return !centre->isConnection(); }, 20000));
        drainEvents();
        o.clockMs = restart.at;
        clock->set(restart.at, false);
        backend = std::make_unique<QV::Testing::Backend>(o);
        if (restart.early) ASSERT_TRUE(centre->reConnection());
        ASSERT_TRUE(backend->start());
        backend->quotes().setClock(clock);
        if (!restart.early) ASSERT_TRUE(centre->reConnection());
        if (restart.hidden) page.setActivate(true);

        const std::int64_t local = ServerClock::localMs(ServerClock::Market::Mainland, restart.at);
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(local, Qt::UTC);
        const QDateTime liveMinute(at.date(), QTime(at.time().hour(), at.time().minute()));
        std::set<long long> header, marked;
        QDateTime newest;
        bool reloaded = false;
        const bool followed = waitUntil([&] {
            drainEvents(2);
            const auto m = centre->getStock(QStringLiteral("600000"), 5);
            if (m && m->getQuoteSnap()->last > 0) header.insert(mils(m->getQuoteSnap()->last));
            // What the price pane paints its mark and newest point from.
            const auto& series = page.pricePanel()->series();
            for (auto it = series.cbegin(); it != series.cend(); ++it) {
                if (!it.key().isMain || it.value().isEmpty()) continue;
                newest = it.value().lastKey();
                if (newest == liveMinute) marked.insert(mils(it.value().last().price));
                // The minutes the link was down come from the history the reconnect asks again.
                reloaded = it.value().contains(liveMinute.addSecs(-60));
            }
            return reloaded && header.size() >= 4 &&
                   std::includes(marked.cbegin(), marked.cend(), header.cbegin(), header.cend());
        }, 20000);
        std::string shown;
        for (long long p : marked) shown += ' ' + std::to_string(p);
        std::string told;
        for (long long p : header) told += ' ' + std::to_string(p);
        EXPECT_TRUE(followed) << "the mark showed" << shown << " (mils) of the header's" << told << ", its newest minute "
                              << newest.toString(Qt::ISODate).toStdString() << " for "
                              << liveMinute.toString(Qt::ISODate).toStdString()
                              << (reloaded ? "" : ", the minute before it missing");
    }
    page.setActivate(false);
    centre->unsubTransaction(key);
    centre->updateExistStockMsg(key, SubSnapshot, false);
    drainEvents();
}

} // namespace timer_live_minute
