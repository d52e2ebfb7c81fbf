// The one-minute K-line page against the local backend, its clock standing half way through a
// minute with K-line pushes on: the pushed minute extends the history under the label of the
// minute it closes at, so the history's newest minute keeps its own figures and the live one
// holds only the half minute traded.

#include "LoggedInCentre.h"
#include "SignalStockFakes.h"

#include "KLineMainWidget.h"

#include <SarvikSignalStock/KLineMainController.h>
#include <SarvikSignalStock/KStockTypeWidget.h>

#include <QV/Testing/Backend.h>
#include <QV/Testing/DayWalk.h>

#include <SarvikBLL/KLineSendData.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kline_live_minute {

using QV::Testing::DayWalk;
using QV::Testing::ServerClock;

// Wednesday 16 December 2026, 10:15:30 in Hong Kong and on the mainland.
const std::int64_t kHalfMinute = QDateTime(QDate(2026, 12, 16), QTime(2, 15, 30), Qt::UTC).toMSecsSinceEpoch();

class KLineLiveMinute : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        options.rates.bars = 20;
        options.clockMs = kHalfMinute;
        options.clockFrozen = true;
        clock->set(kHalfMinute, false);
        ASSERT_TRUE(startBackendAndLogIn("qv-kline-live-minute", options, {3, "00700", true, 0, false}));
        LocalMemoryCache::getInstance()->getTargetCache()->loadData();
    }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
};

TEST_F(KLineLiveMinute, PushedMinuteFollowsTheHistorysNewestMinute)
{
    const struct {
        const char* code;
        int exchange;
        const char* webExchange;
        ServerClock::Market market;
    } stocks[] = {{"00700", 7, "HKEX", ServerClock::Market::HongKong},
                  {"600000", 5, "SESH", ServerClock::Market::Mainland}};
    for (const auto& st : stocks) {
        SCOPED_TRACE(st.code);
        const std::int64_t local = ServerClock::localMs(st.market, kHalfMinute);
        // The path both peers read; a session round the clock opens at 00:01.
        const DayWalk walk(st.market, DayWalk::seedOf(st.webExchange, st.code), 1000,
                           static_cast<int>(local / 86400000), true);
        const double done = walk.minutesDoneAt(local % 86400000);
        const int closed = static_cast<int>(std::floor(done));
        const QDate today(2026, 12, 16);
        const QDateTime newestClosed(today, QTime(10, 15));
        const QDateTime live(today, QTime(10, 16));

        KLineMainWidget page;
        page.resize(1000, 640);
        page.show();
        int loads = 0, updates = 0;
        QObject::connect(page.dataController(), &KLineMainController::sendInitTimeList, &page,
                         [&](const QList<QDateTime>&) { ++loads; });
        QObject::connect(page.dataController(), &KLineMainController::sendDyTimeList, &page,
                         [&](const QList<QDateTime>&) { ++updates; });
        KStockTypeWidget periods;
        periods.setType(0); // one minute
        page.setKLineType(periods.getSelectedType().kLineType);
        page.setStockRight(0);
        StockSearch s = stockOf(QString::fromLatin1(st.code), st.exchange);
        s.target = 1;
        page.setStock(s);
        page.setActivate(true);
        ASSERT_TRUE(waitUntil([&] { return loads > 0 && updates >= 3; }, 30000));
        drainEvents();

        KLineSendData r;
        r.code = QString::fromLatin1(st.code);
        r.exchange = st.exchange;
        r.type = 3;
        r.stockRight = 0;
        std::vector<KlineInner> series;
        centre->getKLineTarget(r, series);
        ASSERT_GE(series.size(), 2u);
        const KlineInner& last = series.back();
        const KlineInner& before = series[series.size() - 2];
        EXPECT_EQ(last.time, live) << last.time.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(last.volume, double(walk.volumeAt(done) - walk.volumeAt(closed)));
        EXPECT_EQ(before.time, newestClosed) << before.time.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(before.volume, double(walk.minuteVolume(closed)));

        // The chart shows the same two bars last.
        QMap<QDateTime, KLineData> shown;
        page.dataController()->getCurrentMap(newestClosed.addSecs(-60 * 10), 100, shown);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.lastKey(), live);
        EXPECT_TRUE(shown.contains(newestClosed));
        page.setActivate(false);
        drainEvents();
    }
}

} // namespace kline_live_minute
