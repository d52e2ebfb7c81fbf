// A Hong Kong stock from the in-process local backend: its instrument record names the spread
// table its book is quoted on, so the ticket's price step, the book's levels and the price the
// trader takes from the book all agree.

#include "LoggedInCentre.h"
#include "TicketTestSupport.h"

#include "ButtonLine.h"
#include "MiniStockSellOrBuyWidget.h"
#include "MoreTradePanel.h"
#include "SellOrBuyWidget.h"

#include <QV/Testing/Backend.h>
#include <QV/Testing/ServerClock.h>

#include <SarvikBLL/StockSearchCache.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <QV/Base/Common/WallClock.h>

namespace hkgridbackendtest {

using namespace tickettest;

class HongKongTickGridBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        options.rates.books = 20;
        const QDate today = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs(), Qt::UTC).toOffsetFromUtc(8 * 3600).date();
        clock->set(QDateTime(today, QTime(10, 30), Qt::OffsetFromUTC, 8 * 3600).toMSecsSinceEpoch(), true);
        ASSERT_TRUE(startBackendAndLogIn("qv-apptrading-hkgrid", options, {10, "00005", false}));
    }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        logOutAndStopBackend();
    }
};

TEST_F(HongKongTickGridBackend, TheInstrumentTheBookAndTheTicketStepAlike)
{
    for (const char* code : {"00005", "00700"}) {
        SCOPED_TRACE(code);
        const StockSearch stock = StockSearchCache::getInstance()->quickGet(QLatin1String(code), 7);
        ASSERT_NE(stock.kind, StockSearch::KindNone);
        EXPECT_EQ(stock.tickRule, 1) << "ordinary Hong Kong shares quote on spread table A";

        MoreTradePanel ticket(2, QStringLiteral("w"), QString(), nullptr);
        Recorder recorder;
        recorder.attach(ticket);
        ticket.loadStock(stock);
        // The book as the ticket's ladder shows it.
        MiniStockSellOrBuyWidget bookView;
        bookView.resize(160, 320);
        bookView.show();
        bookView.setStock(stock.code, stock.exchange, &stock, true);
        bookView.subSnapshot(true);
        SellOrBuyWidget* book = bookView.ladder();
        ASSERT_TRUE(waitUntil([&] { return book->firstAsk() > 0 && book->firstBid() > 0; }, 20000)) << "no book";
        const PriceTickRule& rule = ticket.priceLine()->rule();
        // The best bid and ask stand one step either side of the last price, on the grid.
        const double bid = book->firstBid(), ask = book->firstAsk();
        EXPECT_TRUE(rule.isOnGrid(bid)) << bid;
        EXPECT_TRUE(rule.isOnGrid(ask)) << ask;
        const double step = rule.step(bid, 1, 0);
        ASSERT_EQ(step, rule.step(ask, -1, 0)) << "the quotes lie in one band " << bid << " " << ask;
        EXPECT_NEAR(ask - bid, 2 * step, 1e-9) << bid << " " << ask;
        // The first ask taken into the ticket is on the step the ticket shows.
        ticket.priceLine()->setPrice(ask);
        EXPECT_TRUE(ticket.priceLine()->isPriceOnGrid());
        EXPECT_EQ(ticket.spreadText(), QString::number(rule.step(ask, 1, 0), 'f', ticket.priceLine()->m_precision));
        EXPECT_TRUE(ticket.checkPriceStep());
        EXPECT_TRUE(recorder.questions.isEmpty());
        bookView.subSnapshot(false);
    }
}

} // namespace hkgridbackendtest
