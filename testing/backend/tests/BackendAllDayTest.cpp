// A backend open all day answers about today on the calendar it hands out (one session from
// 00:01 to 23:59) and not on the exchanges' hours: at 06:15 the day bar, today's minutes, the
// time-share and the deals of today exist and none lies after the clock; past days keep the
// exchanges' hours.

#include <QV/Testing/Backend.h>

#include "BackendClientSetup.h"
#include <QV/Testing/MarketFiles.h>

#include <SarvikBLL/StockService.h>
#include <SarvikBLL/UserService.h>
#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ReceiveTimerData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>
#include <SarvikCommon/SendTimerData.h>
#include <SarvikCommon/SendTransactionData.h>

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Wednesday 16 December 2026, 06:15 in Hong Kong and on the mainland.
const QDateTime kAt(QDate(2026, 12, 16), QTime(6, 15));

class BackendAllDay : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        dir = backend_client::makeUserFolder("qv-allday");
        ASSERT_FALSE(dir.empty());
        QV::Testing::Backend::Options o;
        o.marketOpen = GetParam();
        o.clockMs = QDateTime(kAt.date(), kAt.time(), Qt::UTC).toMSecsSinceEpoch() - 8 * 3600000LL;
        o.clockFrozen = true;
        backend = std::make_unique<QV::Testing::Backend>(o);
        ASSERT_TRUE(backend->start());
        ASSERT_TRUE(backend_client::configureFrom(dir, backend->configIniUrl(), backend->caFile()));
        ASSERT_EQ(UserService::Login("13800138000", "Demo1234", "+86", 1), 0);
    }
    void TearDown() override
    {
        if (backend) backend->stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static ResponseListDataTemplate<ReceiveKLineData> bars(const char* code, const char* exchange, const char* ktype,
                                                           const char* from, const char* to, int count)
    {
        SendKLineData k;
        k.code = QString::fromLatin1(code);
        k.exchange = QString::fromLatin1(exchange);
        k.ktype = QString::fromLatin1(ktype);
        k.strdate = QString::fromLatin1(from);
        k.enddate = QString::fromLatin1(to);
        k.kcount = count;
        k.stock_right = 0;
        ResponseListDataTemplate<ReceiveKLineData> out;
        StockService::getStockKLine(k, out);
        return out;
    }

    std::string dir;
    std::unique_ptr<QV::Testing::Backend> backend;
};

QString timeOf(const ReceiveKLineData& bar)
{
    return bar.time.isEmpty() ? bar.date : bar.date + QLatin1Char(' ') + bar.time;
}

TEST_P(BackendAllDay, TodayFollowsTheCalendarItHandsOut)
{
    const bool allDay = GetParam();
    // The calendar's line, which the terminal counts today's minutes by.
    const std::string calendar = backend->files().calendarText();
    ASSERT_EQ(calendar.find("20261216 00:01,20261216 23:59") != std::string::npos, allDay) << calendar;

    struct Row {
        const char* code;
        const char* exchange;
    };
    for (const Row& r : {Row{"00700", "HKEX"}, Row{"600000", "SESH"}}) {
        SCOPED_TRACE(r.code);
        // Day K-line: a bar of today once a minute of today closed.
        const auto days = bars(r.code, r.exchange, "dk", "", "", 5);
        ASSERT_FALSE(days.isEmpty());
        EXPECT_EQ(days.last().date.toStdString(), allDay ? "2026/12/16" : "2026/12/15");

        // Today's minutes: from the session's first closed minute to the clock.
        const auto minutes = bars(r.code, r.exchange, "1k", "2026/12/16 00:01", "2026/12/16 23:59", 2000);
        if (allDay) {
            ASSERT_EQ(minutes.size(), 6 * 60 + 15 - 1);
            EXPECT_EQ(timeOf(minutes.first()).toStdString(), "2026/12/16 00:02");
            EXPECT_EQ(timeOf(minutes.last()).toStdString(), "2026/12/16 06:15");
            // Five-minute bars end with the one closing at the clock, none of them empty.
            const auto fives = bars(r.code, r.exchange, "5k", "2026/12/16 00:01", "2026/12/16 23:59", 200);
            ASSERT_FALSE(fives.isEmpty());
            EXPECT_EQ(timeOf(fives.last()).toStdString(), "2026/12/16 06:15");
            for (const auto& b : fives) ASSERT_GT(b.low_px, 0.0) << timeOf(b).toStdString();
        } else {
            EXPECT_TRUE(minutes.isEmpty());
        }

        // Today's time-share.
        SendTimerData t;
        t.code = QString::fromLatin1(r.code);
        t.exchange = QString::fromLatin1(r.exchange);
        ResponseListDataTemplate<ReceiveTimerData> points;
        StockService::getTimer(t, points);
        ASSERT_FALSE(points.isEmpty());
        if (allDay) {
            EXPECT_EQ(points.size(), 6 * 60 + 15 - 1);
            // Each minute stands at its start, the minute under way (06:15) being the pushes'.
            EXPECT_EQ(points.first().curr_time.toStdString(), "2026/12/16 00:01");
            EXPECT_EQ(points.last().data_time_stamp.toStdString(), "20261216061400");
        } else {
            EXPECT_EQ(points.last().curr_time.left(10).toStdString(), "2026/12/15");
        }

        // The newest deals: today's, none stamped after the clock.
        SendTransactionData d;
        d.code = QString::fromLatin1(r.code);
        d.exchange = QString::fromLatin1(r.exchange);
        d.query_num = 50;
        d.transaction_pagetype = 0;
        QVector<Market::QuoteDef::Transaction> deals;
        StockService::getTransaction(d, deals);
        ASSERT_FALSE(deals.isEmpty());
        for (const auto& deal : deals) {
            // On the tick grid: Hong Kong's spread table (0.20 for 00700's band), a cent here.
            const long long mils = std::llround(deal.price * 1000);
            ASSERT_EQ(mils % (r.exchange == std::string("HKEX") ? 200 : 10), 0) << deal.price;
            if (!allDay) continue;
            ASSERT_EQ(deal.date, 20261216);
            ASSERT_LE(deal.time, 61500000) << deal.time;
        }
    }
    // A past day keeps the exchange's hours.
    const auto past = bars("00700", "HKEX", "1k", "2026/12/15 00:01", "2026/12/15 23:59", 1000);
    ASSERT_EQ(past.size(), 330);
    EXPECT_EQ(timeOf(past.first()).toStdString(), "2026/12/15 09:31");
    EXPECT_EQ(timeOf(past.last()).toStdString(), "2026/12/15 16:00");
}

INSTANTIATE_TEST_SUITE_P(OpenAllDayOrExchangeHours, BackendAllDay, ::testing::Bool());

} // namespace
