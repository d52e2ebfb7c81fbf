// Stock switching in the ticket: late answers belong to the stock and the ticket that asked,
// and never overwrite what the user typed since.

#include "TicketTestSupport.h"

#include "MaxBuySellView.h"
#include "ModifyWidget.h"
#include "MoreTradePanel.h"
#include "StockNumWidget.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <future>
#include <memory>

namespace {

using namespace tickettest;

TEST(TicketSwitch, LateRememberedQuantityDoesNotOverwriteTyping)
{
    const struct {
        bool typeMeanwhile;
        const char* remembered;
        const char* shown;
    } cases[] = {
        {false, "1200", "1,200"},
        {false, "-1", ""},
        {true, "1200", "300"},
    };
    for (const auto& c : cases) {
        // Windows numbered up to 16 remember quantities.
        MoreTradePanel ticket(2, QStringLiteral("w"), QString(), nullptr);
        Recorder recorder;
        recorder.attach(ticket);
        auto gate = std::make_shared<std::promise<void>>();
        std::shared_future<void> open = gate->get_future().share();
        const QString remembered = QString::fromLatin1(c.remembered);
        ticket.savedNumSource = [open, remembered](const QString&, int) {
            open.wait();
            return remembered;
        };
        ticket.loadStock(ticketStock(QStringLiteral("00700"), 7));
        if (c.typeMeanwhile) ticket.numWidget()->setLText(QStringLiteral("300"));
        gate->set_value();
        // The answer has arrived once the watcher is done with it.
        const QString expected = QString::fromLatin1(c.shown);
        EXPECT_TRUE(waitUntil([&] { return ticket.numWidget()->getLText() == expected; }, 3000))
            << c.remembered << " shown " << ticket.numWidget()->getLText().toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(ticket.numWidget()->getLText(), expected);
    }
}

TEST(TicketSwitch, EachTicketKeepsTheStockAnswerOfItsOwnStock)
{
    auto a = std::make_unique<ModifyWidget>(28, tx(496), 0);
    auto b = std::make_unique<ModifyWidget>(29, tx(496), 0);
    Recorder ra, rb;
    ra.attach(*a);
    rb.attach(*b);
    auto answer = [](const QString& code, const QString&) {
        ServiceStockInfo info;
        info.valid = true;
        info.isMargin = code == QLatin1String("00700");
        info.impawnRatio = code == QLatin1String("00700") ? 0.6 : 0.1;
        return info;
    };
    a->stockInfoSource = answer;
    b->stockInfoSource = answer;
    a->loadStock(ticketStock(QStringLiteral("00700"), 7));
    ASSERT_TRUE(waitUntil([&] { return a->stockInfo().valid; }));
    b->loadStock(ticketStock(QStringLiteral("00005"), 7));
    ASSERT_TRUE(waitUntil([&] { return b->stockInfo().valid; }));
    EXPECT_TRUE(a->stockInfo().isMargin) << "another ticket's answer changed this ticket's loan flag";
    EXPECT_DOUBLE_EQ(a->stockInfo().impawnRatio, 0.6);
    EXPECT_FALSE(b->stockInfo().isMargin);

    // An answer for a stock the ticket no longer shows is dropped.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> open = gate->get_future().share();
    a->stockInfoSource = [open, answer](const QString& code, const QString& ex) {
        if (code == QLatin1String("00700")) open.wait();
        return answer(code, ex);
    };
    a->loadStock(ticketStock(QStringLiteral("00700"), 7));
    a->stockInfoSource = answer;
    a->loadStock(ticketStock(QStringLiteral("00005"), 7));
    gate->set_value();
    ASSERT_TRUE(waitUntil([&] { return a->stockInfo().valid; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(a->stockInfo().isMargin) << "the previous stock's answer was applied";
}

TEST(TicketSwitch, AccountDataIsClearedOnLogout)
{
    ModifyWidget ticket(28, tx(496), 0);
    Recorder recorder;
    recorder.attach(ticket);
    recorder.positions[QStringLiteral("00700")] = 800;
    ticket.loadStock(ticketStock(QStringLiteral("00700"), 7));
    ticket.refreshMaxSell();
    ASSERT_TRUE(ticket.positionKnown());
    ASSERT_EQ(ticket.position(), 800);
    ticket.setButtonsEnabledState(false, true);
    EXPECT_FALSE(ticket.positionKnown());
    EXPECT_EQ(ticket.position(), 0);
    EXPECT_EQ(ticket.lastOrder().volume, 0);
}

} // namespace

namespace {

TEST(TicketSwitch, PreMarketHoursOnlyFromAWellFormedText)
{
    const struct {
        const char* text;
        bool english;
        const char* hours;
    } cases[] = {
        {"Pre-market 04:00~09:30 ET", true, "04:00 and 09:30"},
        {"04:00~09:30", false, "04:00~09:30"},
        {"no hours today", true, ""},
        {"~", true, ""},
        {"a", false, ""},
        {"", true, ""},
        {"04:00~9", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TradeWidget::preMarketTime(QString::fromUtf8(c.text), c.english), QString::fromLatin1(c.hours)) << c.text;
}

} // namespace
