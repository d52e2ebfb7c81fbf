#include <SarvikBLL/CKLineSendData.h>
#include <SarvikBLL/DishDispData.h>
#include <SarvikBLL/ExtQuote.h>
#include <SarvikBLL/KLineSendData.h>
#include <SarvikBLL/StockRelateInfo.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

KLineSendData chartRequest()
{
    KLineSendData r;
    r.code = QStringLiteral("00700");
    r.webType = QStringLiteral("dk");
    r.exchange = 7;
    r.type = KLineDay;
    r.stockRight = 1;
    r.startTime = QDateTime(QDate(2024, 5, 28), QTime(14, 35, 42));
    r.count = 500;
    r.latest = true;
    return r;
}

TEST(ChartRecords, EqualityLooksAtInstrumentPeriodAndAdjustmentOnly)
{
    struct Case {
        const char* what;
        void (*change)(KLineSendData&);
        bool equal;
    };
    const Case cases[] = {
        {"start time", [](KLineSendData& r) { r.startTime = r.startTime.addDays(-3); }, true},
        {"count", [](KLineSendData& r) { r.count = 17; }, true},
        {"latest", [](KLineSendData& r) { r.latest = false; }, true},
        {"web type", [](KLineSendData& r) { r.webType = QStringLiteral("wk"); }, true},
        {"code", [](KLineSendData& r) { r.code = QStringLiteral("00701"); }, false},
        {"period", [](KLineSendData& r) { r.type = KLineWeek; }, false},
        {"adjustment", [](KLineSendData& r) { r.stockRight = 2; }, false},
        {"exchange", [](KLineSendData& r) { r.exchange = 5; }, false},
    };
    for (const Case& c : cases) {
        KLineSendData other = chartRequest();
        c.change(other);
        EXPECT_EQ(chartRequest() == other, c.equal) << c.what;
    }
    const KLineSendData fresh;
    EXPECT_EQ(fresh.count, -1);
    EXPECT_EQ(fresh.stockRight, 0);
    EXPECT_FALSE(fresh.latest);
}

TEST(ChartRecords, FlatRequestRoundTripKeepsTheMinute)
{
    const KLineSendData request = chartRequest();
    const CKLineSendData flat = CKLineSendData::fromRequest(request, true);
    EXPECT_EQ(flat.stockChanged, 1);
    EXPECT_STREQ(flat.startTime, "2024/05/28 14:35");

    // The worker receives the record as an untyped 80-byte block.
    char block[sizeof(CKLineSendData)];
    std::memcpy(block, &flat, sizeof block);
    CKLineSendData received;
    std::memcpy(&received, block, sizeof block);

    const KLineSendData back = received.toRequest();
    EXPECT_TRUE(back == request);
    EXPECT_EQ(back.webType, request.webType);
    EXPECT_EQ(back.count, 500);
    EXPECT_TRUE(back.latest);
    EXPECT_EQ(back.startTime, QDateTime(QDate(2024, 5, 28), QTime(14, 35)));
}

TEST(ChartRecords, LongTextsAreCutAndStayTerminated)
{
    KLineSendData request = chartRequest();
    request.code = QString(40, QLatin1Char('A'));
    request.webType = QStringLiteral("verylongtype");
    const CKLineSendData flat = CKLineSendData::fromRequest(request, false);
    EXPECT_EQ(flat.code[31], '\0');
    EXPECT_EQ(std::strlen(flat.code), 31u);
    EXPECT_STREQ(flat.webType, "verylon");
    EXPECT_EQ(flat.toRequest().code, QString(31, QLatin1Char('A')));

    // A code of exactly 31 characters fits whole.
    request.code = QString(31, QLatin1Char('9'));
    EXPECT_EQ(CKLineSendData::fromRequest(request, false).toRequest().code, request.code);
}

TEST(QuoteRecords, NewRecordsHoldTheirDefaults)
{
    const ExtQuote quote;
    EXPECT_EQ(quote.info.precision(), 3);
    EXPECT_EQ(quote.tick.recordType, 1004);
    EXPECT_EQ(quote.tick.recordLength, 825);
    EXPECT_EQ(quote.tick.last, 0.0);
    EXPECT_EQ(quote.tick.limitDownPrice, 0.0);

    const DishDispData dish;
    EXPECT_EQ(dish.changeText, "-");
    EXPECT_EQ(dish.priceText, "-");
    EXPECT_TRUE(dish.timeText.isEmpty());
    EXPECT_TRUE(dish.book.bidLevels.isEmpty());
    EXPECT_EQ(dish.book.bidShare, 0.5);

    const StockRelateInfo relate;
    EXPECT_EQ(relate.relateType, 0);
    EXPECT_EQ(relate.timeStatus, 999);
    EXPECT_EQ(relate.relateExchange, 1);
    EXPECT_EQ(relate.exchangeRate, 1.0);
}

TEST(QuoteRecords, BookResetRenumbersLevels)
{
    DishBookData book;
    for (int i = 0; i < 3; ++i) {
        DishPriceLevel level;
        level.level = 9;
        level.priceText = QStringLiteral("1.00");
        level.volume = 5;
        book.bidLevels.append(level);
    }
    book.bidShare = 0.9;
    book.totalBidText = QStringLiteral("12K");
    book.reset();
    EXPECT_EQ(book.totalBidText, "-");
    EXPECT_EQ(book.bidShare, 0.5);
    ASSERT_EQ(book.bidLevels.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(book.bidLevels[i].level, i + 1);
        EXPECT_EQ(book.bidLevels[i].priceText, "-");
        EXPECT_EQ(book.bidLevels[i].volume, 0);
    }
}

} // namespace
