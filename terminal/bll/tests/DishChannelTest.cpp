#include "FakeQuoteCentre.h"

#include <SarvikBLL/DishBookFormatter.h>
#include <SarvikBLL/DishChannel.h>
#include <SarvikBLL/HandOverTick.h>

#include <SarvikCommon/RTradeCalendarData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

using Key = Market::Quote::InstrumentKey;

// Web calls that answer from the test: a related instrument when asked, no calendar.
DishWebCalls offlineWeb(StockRelateInfo status = StockRelateInfo())
{
    DishWebCalls web;
    web.status = [status](const QString&, const QString&, StockRelateInfo* r) { *r = status; };
    web.calendar = [](const QString&, const QString&, ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>&) {};
    web.profile = [](StockProfile*, const QString&, const QString&) {};
    return web;
}

void deliverQueued()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

ExtQuote snapshot(const QString& code, int exchange, double last, double preClose, int phase, char status = 0)
{
    ExtQuote q;
    q.tick.key = Utility::convertKey(code, exchange);
    q.tick.last = last;
    q.tick.preClose = preClose;
    q.tick.tradingPhase = phase;
    q.tick.timeStatus = status;
    std::strcpy(q.tick.timeInfo, "Trading 10:00");
    return q;
}

TEST(DishChannel, SubscriptionsStayBalanced)
{
    StockRelateInfo ah;
    ah.relateType = 1;
    ah.relateCode = QStringLiteral("00939");
    ah.relateExchange = 7;
    struct Case {
        const char* what;
        std::function<void(DishChannel&)> run;
    };
    const Case cases[] = {
        {"bind then destroy", [](DishChannel& c) { c.slotRelate("600000", 5, false); }},
        {"rebind", [](DishChannel& c) {
             c.slotRelate("600000", 5, false);
             c.slotRelate("00700", 7, false);
             c.slotRelate("00700", 7, true);
         }},
        {"cancel twice", [](DishChannel& c) {
             c.slotRelate("600000", 5, false);
             c.cancelBind(Utility::convertKey("600000", 5));
             c.cancelBind(Utility::convertKey("600000", 5));
         }},
        {"cancel another key", [](DishChannel& c) {
             c.slotRelate("600000", 5, false);
             c.cancelBind(Utility::convertKey("00700", 7));
         }},
        {"unknown stock after a bind", [](DishChannel& c) {
             c.slotRelate("600000", 5, false);
             c.slotRelate("NOPE", 5, false);
         }},
    };
    for (const Case& c : cases) {
        FakeQuoteCentre centre;
        centre.addInstrument("600000", 5);
        centre.addInstrument("00700", 7);
        {
            DishChannel channel(&centre, offlineWeb(ah));
            c.run(channel);
        }
        std::string why;
        EXPECT_TRUE(centre.balanced(&why)) << c.what << ": " << why;
    }

    // Two panels on one stock: closing one leaves the other's subscription and relation.
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5);
    DishChannel keep(&centre, offlineWeb(ah));
    keep.slotRelate("600000", 5, false);
    {
        DishChannel other(&centre, offlineWeb(ah));
        other.slotRelate("600000", 5, false);
    }
    EXPECT_EQ(centre.count(Utility::convertKey("600000", 5), SubSnapshot), 1);
    EXPECT_EQ(centre.count(Utility::convertKey("600000", 5), SubQuote10), 1);
    EXPECT_EQ(centre.relateOf(Utility::convertKey("600000", 5)).relateCode, "00939");
}

TEST(DishChannel, BookLevelsPrecisionAndBalance)
{
    struct Case {
        const char* code;
        int exchange;
        double price;
        std::int64_t bid, ask;
        const char* priceText;
        double bidShare;
    };
    const Case cases[] = {
        {"600000", 5, 10.5, 300, 100, "10.50", 0.75},
        {"00700", 7, 350.2, 0, 0, "350.200", 0.5},
        {"AAPL", 9, 0.5, 7, 7, "0.5000", 0.5},
        {"AAPL", 9, 189.5, 5000000000LL, 5000000000LL, "189.500", 0.5},
        {"AAPL", 9, 189.5, 6000000000LL, 2000000000LL, "189.500", 0.75},  // beyond 32 bits
    };
    for (const Case& c : cases) {
        TickInner tick;
        tick.key = Utility::convertKey(c.code, c.exchange);
        for (int i = 0; i < 10; ++i) {
            tick.bidLevels[i] = {c.price, c.bid, 3};
            tick.askLevels[i] = {c.price, c.ask, 4};
        }
        tick.avgBidPrice = 0;
        tick.altAvgBidPrice = c.price;
        const DishBookData book = DishChannel::formatBook(tick, tick.key, 3);
        ASSERT_EQ(book.bidLevels.size(), 10);
        ASSERT_EQ(book.askLevels.size(), 10);
        EXPECT_EQ(book.bidLevels[9].level, 10);
        EXPECT_EQ(book.bidLevels[0].priceText, c.priceText) << c.code;
        EXPECT_DOUBLE_EQ(book.bidShare, c.bidShare) << c.code << " " << c.bid;
        EXPECT_DOUBLE_EQ(book.bidShare + book.askShare, 1.0);
        EXPECT_EQ(book.avgBidText, Utility::doubleToQString(c.price, 3));
        EXPECT_EQ(book.bidLevels[0].volumeText, Utility::valumeToString(Market::Quote::Exchange(c.exchange), c.bid, 3, true));
    }
}

// A panel's formatter reuses the texts of levels that did not change; whatever changes between
// pushes (a price, a volume, a count, the record's decimals, the exchange, or nothing), its
// book must be the one a fresh formatting gives.
TEST(DishChannel, ReusedLevelTextsMatchAFreshBook)
{
    auto same = [](const DishBookData& a, const DishBookData& b) {
        if (a.avgBidText != b.avgBidText || a.avgAskText != b.avgAskText || a.totalBidText != b.totalBidText ||
            a.totalAskText != b.totalAskText || a.bidShare != b.bidShare || a.askShare != b.askShare ||
            a.bidLevels.size() != b.bidLevels.size() || a.askLevels.size() != b.askLevels.size())
            return false;
        for (int side = 0; side < 2; ++side) {
            const auto& x = side ? a.askLevels : a.bidLevels;
            const auto& y = side ? b.askLevels : b.bidLevels;
            for (int i = 0; i < x.size(); ++i)
                if (x[i].level != y[i].level || x[i].priceText != y[i].priceText || x[i].volumeText != y[i].volumeText ||
                    x[i].price != y[i].price || x[i].volume != y[i].volume)
                    return false;
        }
        return true;
    };
    TickInner tick;
    tick.key = Utility::convertKey("00700", 7);
    for (int i = 0; i < 10; ++i) {
        tick.bidLevels[i] = {350.2 - i * 0.2, 1000LL * (i + 1), i + 1};
        tick.askLevels[i] = {350.4 + i * 0.2, 1500LL * (i + 1), i + 2};
    }
    tick.totalBidQty = 123456;
    tick.avgBidPrice = 349.9;
    using Step = std::function<void(TickInner&, int&)>;
    const std::pair<const char*, Step> steps[] = {
        {"nothing", [](TickInner&, int&) {}},
        {"best bid volume", [](TickInner& t, int&) { t.bidLevels[0].volume += 100; }},
        {"deep ask count", [](TickInner& t, int&) { t.askLevels[7].orders += 3; }},
        {"price below one", [](TickInner& t, int&) { t.askLevels[9].price = 0.95; }},
        {"levels shift", [](TickInner& t, int&) {
             for (int i = 9; i > 0; --i) t.bidLevels[i] = t.bidLevels[i - 1];
             t.bidLevels[0] = {350.4, 200, 1};
         }},
        {"record decimals", [](TickInner&, int& p) { p = 2; }},
        {"totals", [](TickInner& t, int&) { t.totalBidQty = 0; t.avgBidPrice = 0; t.altAvgBidPrice = 351; }},
        {"exchange", [](TickInner& t, int&) { t.key = Utility::convertKey("AAPL", 9); }},
        {"64-bit volume", [](TickInner& t, int&) { t.askLevels[0].volume = 6000000000LL; }},
        {"back to the first", [](TickInner& t, int&) { t.key = Utility::convertKey("00700", 7); }},
    };
    DishBookFormatter books;
    int precision = 3;
    for (const auto& [what, step] : steps) {
        step(tick, precision);
        EXPECT_TRUE(same(books.format(tick, tick.key, precision), DishChannel::formatBook(tick, tick.key, precision)))
            << what;
    }
}

TEST(DishChannel, SnapshotsByPhaseAndRelatedLine)
{
    Utility::setRedisUp(true);
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5, 10.0, 2, 1);
    centre.addInstrument("AAPL", 9, 100.0, 3, 1);
    StockRelateInfo ah;
    ah.relateType = 1;
    ah.relateCode = QStringLiteral("00939");
    ah.relateExchange = 7;
    DishChannel channel(&centre, offlineWeb(ah));
    channel.setPushInterval(0); // every push is looked at here
    QSignalSpy snap(&channel, &DishChannel::sigSnapChed);
    QSignalSpy resend(&channel, &DishChannel::sigResend);
    QSignalSpy related(&channel, &DishChannel::sigDishRel);
    QSignalSpy book(&channel, &DishChannel::sigbs10Ched);
    channel.slotRelate("600000", 5, false);

    // A last price of 0 shows the base; a previous close of 0 takes the record's.
    ExtQuote first = snapshot("600000", 5, 0, 0, 2);
    centre.getInstrumentInfo("600000", 5, first.info);
    FakeQuoteCentre::onProducerThread([&] { centre.sigSnapshot(first); });
    deliverQueued();
    ASSERT_EQ(snap.count(), 1);
    auto data = snap.takeFirst().at(0).value<DishDispData>();
    EXPECT_EQ(data.priceText, "10.00");
    EXPECT_EQ(data.baseText, "10.00");
    EXPECT_EQ(data.changeText, "0.00");
    EXPECT_FALSE(data.summary.isEmpty());

    // The related instrument's line does not move the bound stock's price.
    FakeQuoteCentre::onProducerThread([&] { centre.sigSnapshot(snapshot("00939", 7, 5.5, 5.0, 2)); });
    FakeQuoteCentre::onProducerThread([&] { centre.sigSnapshot(snapshot("600001", 5, 99, 98, 2)); });
    deliverQueued();
    ASSERT_EQ(related.count(), 1);
    EXPECT_EQ(related.takeFirst().at(0).value<DishreInfo>().color, 1);
    EXPECT_EQ(snap.count(), 0);

    // A data refresh of the stock's market shows the start of a day, book empty and even.
    FakeQuoteCentre::onProducerThread([&] { centre.sigDataRefresh(6); });
    deliverQueued();
    EXPECT_EQ(snap.count(), 0);
    FakeQuoteCentre::onProducerThread([&] { centre.sigDataRefresh(5); });
    deliverQueued();
    ASSERT_EQ(snap.count(), 1);
    data = snap.takeFirst().at(0).value<DishDispData>();
    EXPECT_EQ(data.timeText, "--");
    EXPECT_EQ(data.priceText, "10.00");
    EXPECT_TRUE(data.summary.isEmpty());
    ASSERT_EQ(book.count(), 1);
    EXPECT_EQ(book.takeFirst().at(1).value<DishDispData>().book.bidShare, 0.5);

    // US: after-hours first (no regular price yet: base "--"), then regular hours resends.
    channel.slotRelate("AAPL", 9, false);
    FakeQuoteCentre::onProducerThread([&] { centre.sigSnapshot(snapshot("AAPL", 9, 101, 100, 3)); });
    deliverQueued();
    ASSERT_EQ(snap.count(), 1);
    data = snap.takeFirst().at(0).value<DishDispData>();
    EXPECT_EQ(data.baseText, "--");
    EXPECT_EQ(data.changeText, "--");
    EXPECT_EQ(data.changeRateText, "--");
    EXPECT_EQ(data.tradingPhase, 3);
    EXPECT_EQ(data.timeText, "Trading 10:");
    FakeQuoteCentre::onProducerThread([&] { centre.sigSnapshot(snapshot("AAPL", 9, 102, 100, 2, '1')); });
    deliverQueued();
    EXPECT_EQ(snap.count(), 1);
    ASSERT_EQ(resend.count(), 1);
    const auto after = resend.takeFirst().at(0).value<DishDispData>();
    EXPECT_EQ(after.priceText, "101.000");
    EXPECT_EQ(after.baseText, "102.000");
}

// Snapshots and books come faster than a panel is read: the first after a quiet spell is handed
// on at once, later ones within the interval wait for its end and only the latest of each goes;
// a marker is answered behind every push that came before it.
TEST(DishChannel, PushesWithinTheIntervalAreHandedOnOnceWithTheLatest)
{
    Utility::setRedisUp(true);
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5, 10.0, 2, 1);
    DishChannel channel(&centre, offlineWeb());
    // Far longer than the test's own steps take, so that no load ends it early.
    channel.setPushInterval(800);
    QSignalSpy snap(&channel, &DishChannel::sigSnapChed);
    QSignalSpy book(&channel, &DishChannel::sigbs10Ched);
    QSignalSpy marker(&channel, &DishChannel::sigMarker);
    channel.slotRelate("600000", 5, false);
    auto push = [&](double last) {
        ExtQuote q = snapshot("600000", 5, last, 10.0, 2);
        centre.getInstrumentInfo("600000", 5, q.info);
        q.tick.bidLevels[0] = {last, 100 * std::int64_t(last * 10), 1};
        FakeQuoteCentre::onProducerThread([&] {
            centre.sigSnapshot(q);
            centre.sigQuote10(q);
        });
    };
    auto price = [&](int i) { return snap.at(i).at(0).value<DishDispData>().priceText; };
    auto bid = [&](int i) { return book.at(i).at(1).value<DishDispData>().book.bidLevels[0].priceText; };

    push(10.1);
    deliverQueued();
    ASSERT_EQ(snap.count(), 1) << "the first push after a quiet spell goes at once";
    ASSERT_EQ(book.count(), 1);
    EXPECT_EQ(price(0), "10.10");
    for (int i = 2; i <= 9; ++i) {
        push(10 + i / 10.0);
        deliverQueued();
    }
    EXPECT_EQ(snap.count(), 1) << "pushes within the interval wait";
    EXPECT_EQ(book.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snap.count() == 2 && book.count() == 2; }, 5000));
    EXPECT_EQ(price(1), "10.90") << "the interval's end hands on the latest only";
    EXPECT_EQ(bid(1), "10.90");

    push(11.0);
    deliverQueued();
    EXPECT_EQ(snap.count(), 2);
    channel.passMarker(7);
    ASSERT_EQ(marker.count(), 1);
    ASSERT_EQ(snap.count(), 3) << "the marker comes behind the push before it";
    EXPECT_EQ(price(2), "11.00");
    QTest::qWait(900);
    EXPECT_EQ(snap.count(), 3) << "nothing more was owed";
    EXPECT_EQ(book.count(), 3);
}

// A server interleaves a US stock's two sessions: an after-hours snapshot followed within the
// interval by a regular-hours one must still leave the after-hours line, as when each came alone.
TEST(DishChannel, CoalescedSnapshotsKeepTheAfterHoursLine)
{
    Utility::setRedisUp(true);
    FakeQuoteCentre centre;
    centre.addInstrument("AAPL", 9, 100.0, 3, 1);
    DishChannel channel(&centre, offlineWeb());
    channel.setPushInterval(800);
    QSignalSpy snap(&channel, &DishChannel::sigSnapChed);
    QSignalSpy resend(&channel, &DishChannel::sigResend);
    channel.slotRelate("AAPL", 9, false);
    auto push = [&](double last, int phase, const char* time) {
        ExtQuote q = snapshot("AAPL", 9, last, 100.0, phase, '1');
        std::strcpy(q.tick.timeInfo, time);
        centre.getInstrumentInfo("AAPL", 9, q.info);
        FakeQuoteCentre::onProducerThread([&] { centre.sigSnapshot(q); });
    };
    push(100.5, 2, "15:59:58ET");
    deliverQueued();
    ASSERT_EQ(snap.count(), 1) << "the first push after a quiet spell goes at once";
    // Within the interval: after hours, regular hours, after hours again, regular hours.
    push(101.0, 3, "16:01:00ET");
    push(100.6, 2, "16:00:00ET");
    push(101.2, 3, "16:01:30ET");
    push(100.7, 2, "16:00:00ET");
    deliverQueued();
    EXPECT_EQ(resend.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return resend.count() > 0; }, 5000))
        << "the after-hours snapshot overtaken by a regular-hours one is lost";
    const auto after = resend.last().at(0).value<DishDispData>();
    EXPECT_EQ(after.priceText, "101.200");
    EXPECT_EQ(after.baseText, "100.700");
    EXPECT_EQ(after.timeText, "16:01:30");
    EXPECT_EQ(snap.last().at(0).value<DishDispData>().priceText, "100.700") << "the newest snapshot shows last";
}

// Two panels of one stock (the page's header and the market page's side header) bound at
// different moments take one stream of pushes: after their first waits they hand over on one
// tick with one price, never an interval apart on phases of their own.
TEST(DishChannel, ChannelsOfOneStockHandOverOnOneTick)
{
    Utility::setRedisUp(true);
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5, 10.0, 2, 1);
    constexpr int interval = 300;
    struct HandOver {
        qint64 ms;
        QString price;
    };
    std::vector<HandOver> seen[2];
    DishChannel first(&centre, offlineWeb());
    DishChannel second(&centre, offlineWeb());
    DishChannel* channels[] = {&first, &second};
    for (int c = 0; c < 2; ++c) {
        channels[c]->setPushInterval(interval);
        QObject::connect(channels[c], &DishChannel::sigSnapChed, [&seen, c](const DishDispData& d) {
            seen[c].push_back({HandOverTick::nowMs(), d.priceText});
        });
    }
    double last = 10.0;
    auto push = [&] {
        last += 0.01;
        ExtQuote q = snapshot("600000", 5, last, 10.0, 2);
        centre.getInstrumentInfo("600000", 5, q.info);
        FakeQuoteCentre::onProducerThread([&] { centre.sigSnapshot(q); });
    };
    auto runFor = [&](int ms) {
        const qint64 until = HandOverTick::nowMs() + ms;
        while (HandOverTick::nowMs() < until) {
            push();
            const qint64 next = HandOverTick::nowMs() + 20;
            while (HandOverTick::nowMs() < next) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };
    // The second panel opens a third of an interval after the first, its first push at once.
    first.slotRelate("600000", 5, false);
    runFor(interval / 3);
    second.slotRelate("600000", 5, false);
    runFor(6 * interval);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen[0].empty() && !seen[1].empty() &&
                                             seen[0].back().price == seen[1].back().price; }, 5000));
    // After two intervals both are on the tick: each hand-over of the second has one of the
    // first within a frame, with the same price.
    const qint64 settled = seen[1].front().ms + 2 * interval + 50;
    int compared = 0;
    for (const HandOver& h : seen[1]) {
        if (h.ms < settled || h.ms > seen[0].back().ms) continue;
        const auto near = std::find_if(seen[0].begin(), seen[0].end(),
                                       [&](const HandOver& o) { return std::abs(o.ms - h.ms) <= 40; });
        ASSERT_NE(near, seen[0].end()) << "a hand-over at " << h.ms << " has none of the other panel within a frame";
        EXPECT_EQ(near->price, h.price);
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST(DishChannel, SummaryRowsByKind)
{
    Utility::setRedisUp(true);
    struct Case {
        const char* code;
        int exchange;
        int type;
        int rows;
    };
    const Case cases[] = {
        {"600000", 5, 1, 6 + 2 + 1 + 2 + 9},
        {"00700", 7, 1, 6 + 1 + 2 + 11},
        {"AAPL", 9, 1, 6 + 2 + 9},
        {"HSI", 7, 4, 5 + 4},
        {"000001", 5, 4, 6 + 4},
        {"12345", 7, 0x40000, 16},
        {"23456", 7, 0xF0000, 16},
        {"XYZ", 7, 2, 0},
    };
    for (const Case& c : cases) {
        FakeQuoteCentre centre;
        centre.addInstrument(c.code, c.exchange, 10.0, 2, c.type);
        DishChannel channel(&centre, offlineWeb());
        QSignalSpy snap(&channel, &DishChannel::sigSnapChed);
        channel.slotRelate(c.code, c.exchange, false);
        ExtQuote q = snapshot(c.code, c.exchange, 11, 10, 2);
        q.tick.volume = 12345;
        FakeQuoteCentre::onProducerThread([&] { centre.sigSnapshot(q); });
        deliverQueued();
        ASSERT_EQ(snap.count(), 1) << c.code;
        const auto rows = snap.takeFirst().at(0).value<DishDispData>().summary;
        EXPECT_EQ(rows.size(), c.rows) << c.code;
        if (c.exchange == 5 && c.type == 1) {
            EXPECT_EQ(rows[4].value, Utility::shortenByPrecision(123, 2) + LTranslater::getTranstext(385));
            EXPECT_EQ(rows[6].color, 1);  // limit up in red
            EXPECT_EQ(rows[7].color, 2);
        }
    }
}

TEST(DishChannel, CalendarItems)
{
    auto event = [](const char* date, const char* reference, const char* kind, const char* text, const char* ann = "") {
        RTradeCalendarData e;
        e.event_date_str = QString::fromLatin1(date);
        e.remote_event_date = QString::fromLatin1(reference);
        e.notce_type = QString::fromUtf8(kind);
        e.contnt = QString::fromUtf8(text);
        e.ann_time = QString::fromLatin1(ann);
        return e;
    };
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar> answer;
    answer.header.response_code = 0;
    answer.data.response_data.append(event("2024/05/28", "2024/05/28", "除权除息", "10派3"));
    answer.data.response_data.append(event("2024/05/31", "2024/05/28", "除权除息", "10派3"));
    answer.data.response_data.append(event("2024/05/30", "2024/05/28", "最后交易日", ""));
    answer.data.response_data.append(event("2024/05/30", "2024/05/28", "其他", "x"));
    answer.data.response_data.append(event("2024-05-29", "2024/05/28", "除权除息", "unreadable date"));
    answer.data.response_data.append(event("", "2024/05/28", "最后交易日", ""));
    QList<QPair<QString, QString>> items;
    DishChannel::calendarItems(answer, 5, items);
    ASSERT_EQ(items.size(), 3);
    auto t = [](int n) { return LTranslater::getTranstext(n); };
    EXPECT_EQ(items[0].first, t(932) + ": ");
    EXPECT_EQ(items[0].second, QStringLiteral("2024/05/28  (") + t(937) + QStringLiteral(")10派3"));
    EXPECT_EQ(items[1].second, QStringLiteral("2024/05/31  10派3"));
    EXPECT_EQ(items[2].second, QStringLiteral("2024/05/30 ") + t(936));

    QList<QPair<QString, QString>> us;
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar> earnings;
    earnings.header.response_code = 0;
    earnings.data.response_data.append(event("2024/05/29", "2024/05/28", "财报", "", "pre-market"));
    DishChannel::calendarItems(earnings, 9, us);
    ASSERT_EQ(us.size(), 1);
    EXPECT_EQ(us[0].second, QStringLiteral("2024/05/29  (") + t(67) + QStringLiteral(") ") + t(943));

    // In English a word follows the bracket after a space; in Chinese it runs on.
    ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar> dividends;
    dividends.header.response_code = 0;
    dividends.data.response_data.append(event("2024/05/31", "2024/05/28", "除权除息", "Dividend"));
    dividends.data.response_data.append(event("2024/05/28", "2024/05/28", "除权除息", "Dividend"));
    const LTranslater::Language language = LTranslater::lg;
    for (const bool english : {true, false}) {
        SCOPED_TRACE(english);
        LTranslater::lg = english ? LTranslater::English : LTranslater::Chinese;
        const QString closing = english ? QStringLiteral(") ") : QStringLiteral(")");
        QList<QPair<QString, QString>> lines;
        DishChannel::calendarItems(dividends, 9, lines);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].second, QStringLiteral("2024/05/31  (") + t(67) + closing + QStringLiteral("Dividend"));
        EXPECT_EQ(lines[1].second, QStringLiteral("2024/05/28  (") + t(67) + QLatin1Char(' ') + t(937) + closing +
                                       QStringLiteral("Dividend"));
        lines.clear();
        DishChannel::calendarItems(dividends, 5, lines);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].second, QStringLiteral("2024/05/31  Dividend"));
        EXPECT_EQ(lines[1].second, QStringLiteral("2024/05/28  (") + t(937) + closing + QStringLiteral("Dividend"));
    }
    LTranslater::lg = language;

    QList<QPair<QString, QString>> none;
    earnings.header.response_code = 5;
    DishChannel::calendarItems(earnings, 9, none);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
