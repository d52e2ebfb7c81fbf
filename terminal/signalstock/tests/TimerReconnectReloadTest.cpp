// The quote link comes back while the web services still fail: the time-share page's history
// and the trading calendar are asked again until the web answers, and the page then holds the
// minutes the link was down without being switched.

#include "LoggedInCentre.h"
#include "SignalStockFakes.h"

#include "TimerMainWidget.h"

#include <QV/Testing/Backend.h>

#include <SarvikBLL/TimerKLineChannel.h>
#include <SarvikBLL/TimerKLineSendData.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace timer_reconnect_reload {

using QV::Testing::ServerClock;
using QV::Testing::WebServices;

// Wednesday 16 December 2026, 10:15:30 on the mainland.
const std::int64_t kStart = QDateTime(QDate(2026, 12, 16), QTime(2, 15, 30), Qt::UTC).toMSecsSinceEpoch();
const char* const kTimerPath = "/TorvexStock/stock/getStockTimerNew";

class TimerReconnectReload : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        options.rates.timeShare = 20;
        options.clockMs = kStart;
        options.clockFrozen = true;
        clock->set(kStart, false);
        ASSERT_TRUE(startBackendAndLogIn("qv-timer-reconnect-reload", options, {3, "00700", false}));
        // One clock for the quote and the web side, moved on while the link is down.
        backend->web().setClock(clock);
        // The calendar's digest, failing on demand (the web side down) or answered as served.
        const QByteArray calendar = QByteArray::fromStdString(backend->files().fileOf(6));
        const std::string digest =
            QCryptographicHash::hash(calendar, QCryptographicHash::Md5).toHex().toUpper().toStdString();
        for (const char* path : {"/basicinfo/instf6.md5", "/basicinfo_idc/instf6.md5"})
            backend->web().handle(path, [this, digest](const QV::Testing::WebRequest&) {
                ++calendarAsked;
                if (!calendarFailing) return QV::Testing::WebResponse::raw(digest);
                QV::Testing::WebResponse r;
                r.kind = QV::Testing::WebResponse::Kind::Drop;
                return r;
            });
    }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
    std::atomic<bool> calendarFailing{false};
    std::atomic<int> calendarAsked{0};
};

TEST_F(TimerReconnectReload, MinutesOfTheOutageArriveOnceTheWebAnswersAgain)
{
    centre->setReconnectRetryDelays(std::vector<int>(40, 100));
    TimerMainWidget page;
    page.resize(900, 600);
    page.show();
    QSignalSpy pushes(page.timerChannel(), &TimerKLineChannel::sendTimerDataChanged);
    StockSearch s = stockOf(QStringLiteral("600000"), 5);
    s.target = 1;
    page.setStock(s);
    page.setActivate(true);
    ASSERT_TRUE(waitUntil([&] { return page.axisEnd().isValid() && pushes.count() > 0; }, 20000));
    drainEvents();

    // The link drops; five minutes later it comes back while the web side still fails.
    backend->web().setFault(kTimerPath, WebServices::Fault::Drop);
    calendarFailing = true;
    backend->quotes().dropClients();
    ASSERT_TRUE(waitUntil([&] { return !centre->isConnection(); }, 20000));
    drainEvents();
    const std::int64_t back = kStart + 5 * 60000;
    clock->set(back, false);
    const std::size_t timerBefore = backend->web().received(kTimerPath).size();
    const int calendarBefore = calendarAsked;
    std::atomic<int> calendarLoads{0};
    boost::signals2::scoped_connection loaded = centre->sigCalendarLoaded.connect([&] { ++calendarLoads; });
    ASSERT_TRUE(centre->reConnection());

    // The page's own reload fails, and so does the calendar; both are asked again.
    EXPECT_TRUE(waitUntil([&] {
        drainEvents(2);
        // The calendar's try asks the primary and the backup address.
        return backend->web().received(kTimerPath).size() >= timerBefore + 3 && calendarAsked > calendarBefore + 2;
    }, 20000)) << "asked for the time-share " << backend->web().received(kTimerPath).size() - timerBefore
               << " and for the calendar " << calendarAsked - calendarBefore << " times after the reconnect";
    EXPECT_EQ(calendarLoads, 0);

    backend->web().clearFaults();
    calendarFailing = false;
    const std::int64_t local = ServerClock::localMs(ServerClock::Market::Mainland, back);
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(local, Qt::UTC);
    const QDateTime liveMinute(at.date(), QTime(at.time().hour(), at.time().minute()));
    const QDateTime missed = liveMinute.addSecs(-3 * 60);
    TimerKLineSendData r;
    r.code = QStringLiteral("600000");
    r.exchange = 5;
    r.dayCount = 1;
    bool held = false;
    EXPECT_TRUE(waitUntil([&] {
        drainEvents(2);
        // What the price pane paints.
        const auto& series = page.pricePanel()->series();
        for (auto it = series.cbegin(); it != series.cend(); ++it)
            if (it.key().isMain) held = it.value().contains(missed) && it.value().contains(liveMinute.addSecs(-60));
        return held && calendarLoads > 0;
    }, 20000)) << "the outage's minute " << missed.toString(Qt::ISODate).toStdString()
               << (held ? " shown" : " missing") << ", the calendar loaded " << calendarLoads << " times";

    // Loaded once, nothing more is asked: several of the tries' waits pass without a request.
    const std::size_t timerAfter = backend->web().received(kTimerPath).size();
    const int calendarAfter = calendarAsked;
    QTest::qWait(600);
    EXPECT_EQ(backend->web().received(kTimerPath).size(), timerAfter);
    EXPECT_EQ(calendarAsked, calendarAfter);
    page.setActivate(false);
    drainEvents();
}

} // namespace timer_reconnect_reload
