// The mini ticket over the business library logged in to the in-process local backend: books
// flow into the ladder for the chosen stock only, and a stock switch leaves nothing of the
// previous one to click.

#include "LoggedInCentre.h"

#include "MiniStockSellOrBuyWidget.h"
#include "SellOrBuyWidget.h"

#include <QV/Testing/Backend.h>
#include <QV/Testing/ServerClock.h>

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/UserService.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <QV/Testing/EventsUntil.h>

#include <gtest/gtest.h>

#include <QDateTime>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <QV/Base/Common/WallClock.h>

namespace {

using namespace std::chrono_literals;
using QV::Testing::ServerClock;

bool waitUntil(const std::function<bool()>& condition, int limitMs = 20000)
{
    return QV::Testing::eventsUntil(condition, limitMs);
}

void drainEvents(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class MiniTicketBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        options.rates.books = 20;
        // A Hong Kong and mainland morning on the quote server, whatever the hour the test runs at.
        const QDate today = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC).toOffsetFromUtc(8 * 3600).date();
        clock->set(QDateTime(today, QTime(10, 30), Qt::OffsetFromUTC, 8 * 3600).toMSecsSinceEpoch(), true);
        ASSERT_TRUE(startBackendAndLogIn("qv-apptrading", options, {10, "00700", false}));
    }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }

};

StockSearch stockOf(const QString& code, int exchange)
{
    StockSearch s;
    s.kind = StockSearch::KindInstrument;
    s.code = code;
    s.exchange = exchange;
    s.precision = exchange == 7 ? 3 : 2;
    s.tickRule = 1;
    return s;
}

TEST_F(MiniTicketBackend, BooksFlowForTheChosenStockOnly)
{
    MiniStockSellOrBuyWidget ticket;
    ticket.resize(160, 320);
    ticket.show();
    SellOrBuyWidget* ladder = ticket.ladder();
    const StockSearch hk = stockOf(QStringLiteral("00700"), 7);
    ticket.setStock(hk.code, hk.exchange, &hk, true);
    ticket.subSnapshot(true);
    ASSERT_TRUE(waitUntil([&] { return ladder->firstAsk() > 0 && ladder->firstBid() > 0; })) << "no book for 00700";
    EXPECT_TRUE(waitUntil([&] { return ticket.lastPriceText() != QLatin1String("--"); })) << "no last price";
    const double hkAsk = ladder->firstAsk();
    EXPECT_GT(hkAsk, ladder->firstBid());

    const StockSearch sh = stockOf(QStringLiteral("600000"), 5);
    ticket.setStock(sh.code, sh.exchange, &sh, true);
    QSignalSpy prices(&ticket, &MiniStockSellOrBuyWidget::sigPriceChanged);
    QTest::mouseClick(ladder, Qt::LeftButton, Qt::NoModifier, ladder->askLevel(0).priceCell.center());
    // The new stock's book may already have come (the channel delivers it on its own thread);
    // a price of the previous stock never may.
    for (const QList<QVariant>& offered : prices)
        EXPECT_LT(offered.at(0).toDouble(), hkAsk / 2) << "a price of the previous stock was offered";
    const int before = prices.count();
    ticket.subSnapshot(true);
    ASSERT_TRUE(waitUntil([&] { return ladder->firstAsk() > 0; })) << "no book for 600000";
    // Every level now shown belongs to the mainland stock, whatever the channel still delivers.
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(Utility::compareInstrumentKey(ladder->currentKey(), Utility::convertKey(sh.code, sh.exchange)));
    }
    QTest::mouseClick(ladder, Qt::LeftButton, Qt::NoModifier, ladder->askLevel(0).priceCell.center());
    ASSERT_EQ(prices.count(), before + 1);
    EXPECT_GT(prices.last().at(0).toDouble(), 0);
    EXPECT_LT(prices.last().at(0).toDouble(), hkAsk / 2);
    ticket.subSnapshot(false);
    drainEvents();
}

} // namespace
