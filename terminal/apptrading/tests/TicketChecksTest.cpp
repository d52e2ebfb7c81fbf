// The ticket's price grid and popups as a trader meets them: the Hong Kong spread tables step
// alike in the ticket, the change window and the order table's in-row editor; the price
// entry's OK / cancel popup reports both buttons and its time-out; the presets popup opens
// under its button on the screen; the US pre-market hint survives the ticket that asked.

#include "EntrustTestSupport.h"
#include "TicketTestSupport.h"

#include "ButtonLine.h"
#include "ChgPriceView.h"
#include "LineTip.h"
#include "MiniStockSellOrBuyWidget.h"
#include "ModifyWidget.h"
#include "MoreTradePanel.h"
#include "StockNumWidget.h"
#include "StorageWidget.h"
#include "TradePswDialog.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/LableButton.h>
#include <SarvikChartLib/MessageDialog.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <future>
#include <memory>

namespace ticketcheckstest {

using namespace tickettest;

// The stock search knows one Hong Kong stock, on the given spread table.
void searchKnows(const QString& code, int tickClass)
{
    using Info = Market::QuoteDef::QuoteInstrumentInfo;
    Info hk;
    hk.setInt(Info::ExchangeAt, Market::Quote::HKEX);
    hk.setText(Info::CodeAt, Info::codeRoom, code.toStdString());
    hk.setText(Info::NameAt, Info::nameRoom, "HSBC");
    hk.setInt(Info::InstrumentTypeAt, 1);
    hk.setInt(Info::TradingUnitAt, 400);
    hk.setInt(Info::TickRuleAt, tickClass);
    hk.setInt(Info::PrecisionAt, 3);
    StockSearchCache::getInstance()->Initialize(std::vector<Info>{hk});
}

QPushButton* stepButton(QWidget* entry, const char* text)
{
    for (QPushButton* b : entry->findChildren<QPushButton*>())
        if (b->text() == QLatin1String(text)) return b;
    return nullptr;
}

struct GridCase {
    int tickClass; // 1 table A, 2 table B
    double start;
    double up;
    double down;
};

// Both neighbours of every band bound of the two Hong Kong tables, and a price inside a band.
const GridCase kGridCases[] = {
    {1, 0.25, 0.255, 0.249},  {1, 0.5, 0.51, 0.495},    {1, 10, 10.02, 9.99},     {1, 11.48, 11.5, 11.46},
    {1, 20, 20.05, 19.98},    {1, 100, 100.1, 99.95},   {1, 200, 200.2, 199.9},   {1, 500, 500.5, 499.8},
    {1, 1000, 1001, 999.5},   {1, 2000, 2002, 1999},    {1, 5000, 5005, 4998},    {1, 9995, 10000, 9990},
    {2, 1, 1.002, 0.999},     {2, 5, 5.005, 4.998},     {2, 10, 10.01, 9.995},    {2, 11.49, 11.5, 11.48},
    {2, 20, 20.02, 19.99},    {2, 100, 100.05, 99.98},  {2, 200, 200.1, 199.95},  {2, 500, 500.2, 499.9},
    {2, 1000, 1000.5, 999.8}, {2, 2000, 2001, 1999.5},
};

TEST(HongKongTickGrid, BandEdgesStepAlikeInTheTicketTheChangeWindowAndTheRowEditor)
{
    entrusttest::userIni();
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    const QString code = QStringLiteral("00005");
    for (const GridCase& c : kGridCases) {
        SCOPED_TRACE(testing::Message() << "class " << c.tickClass << " at " << c.start);
        searchKnows(code, c.tickClass);
        const StockSearch stock = StockSearchCache::getInstance()->quickGet(code, 7);
        ASSERT_EQ(stock.tickRule, c.tickClass);

        // The extra order window and the change window take the table from the stock record.
        MoreTradePanel ticket(2, QStringLiteral("w"), QString(), nullptr);
        Recorder ticketRecorder;
        ticketRecorder.attach(ticket);
        ticket.loadStock(stock);
        ModifyWidget change(28, tx(496), 0);
        Recorder changeRecorder;
        changeRecorder.attach(change);
        change.loadStock(stock);
        change.setOrderData(c.start, c.start * 400, 1, 1, 400, 0, QStringLiteral("O-1"), 2);
        for (ButtonLine* line : {ticket.priceLine(), change.priceLine()}) {
            line->setPrice(c.start);
            QTest::keyClick(line->getPLineEdit(), Qt::Key_Up);
            EXPECT_DOUBLE_EQ(line->getLText().toDouble(), c.up) << line->getLText().toStdString();
            line->setPrice(c.start);
            QTest::keyClick(line->getPLineEdit(), Qt::Key_Down);
            EXPECT_DOUBLE_EQ(line->getLText().toDouble(), c.down) << line->getLText().toStdString();
        }

        // The order table's row of an order of that stock.
        TradeEntrustNodeData order = entrusttest::order(QStringLiteral("1"), 2);
        order.code = code;
        order.price = c.start;
        OMSTradeChannelProbe::setOrders({order});
        AppEntrustWidget page;
        page.setPromptHook([](const AppEntrustWidget::Prompt&) { return 0; });
        page.setNoticeHook([](int, const QString&, const QString&) {});
        page.resize(1400, 700);
        page.show();
        page.setTradeLogin(true);
        emit OMSTradeChannel::getInstance()->sigRespEntrustList(QV::RspInfoField{});
        entrusttest::drain();
        ChgPriceView* editor = page.editorAt(0);
        ASSERT_NE(editor, nullptr);
        editor->setValueSilently(c.start);
        QTest::mouseClick(stepButton(editor, "+"), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(editor->getLText().toDouble(), c.up) << "row editor " << editor->getLText().toStdString();
        editor->setValueSilently(c.start);
        QTest::mouseClick(stepButton(editor, "-"), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(editor->getLText().toDouble(), c.down) << "row editor " << editor->getLText().toStdString();
        OMSTradeChannelProbe::setOrders({});
    }
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    StockSearchCache::getInstance()->Initialize(std::vector<Market::QuoteDef::QuoteInstrumentInfo>{});
}

TEST(HongKongTickGrid, TheTicketShowsTheStepOfItsStocksTable)
{
    const struct {
        int tickClass;
        double price;
        const char* step;
    } cases[] = {{1, 11.48, "0.02"}, {2, 11.49, "0.01"}, {1, 0.3, "0.005"}, {2, 0.3, "0.001"}, {1, 10000, "--"}};
    for (const auto& c : cases) {
        MoreTradePanel ticket(2, QStringLiteral("w"), QString(), nullptr);
        Recorder recorder;
        recorder.attach(ticket);
        StockSearch s = ticketStock(QStringLiteral("00005"), 7);
        s.tickRule = c.tickClass;
        ticket.loadStock(s);
        ticket.priceLine()->setPrice(c.price);
        EXPECT_EQ(ticket.spreadText(), QLatin1String(c.step)) << c.tickClass << " " << c.price;
    }
}

// One US stock, one step: the ticket, the condition window (no price typed yet) and the change
// window of a condition order (a market price) all show the tick rule's step at the stock's
// price, and a typed price under a dollar takes that band's step in each entry that has one.
TEST(PriceStep, OneStockShowsOneStepInTheTicketTheConditionWindowAndTheChangeWindow)
{
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    StockSearch us = ticketStock(QStringLiteral("AAPL"), Market::Quote::NASDAQ, 1, 3);
    us.currency = 3;
    MoreTradePanel ticket(2, QStringLiteral("w"), QString(), nullptr);
    MoreTradePanel condition(3, tx(519), QString(), nullptr);
    ModifyWidget change(27, tx(973), 1);
    Recorder recorders[3];
    recorders[0].attach(ticket);
    recorders[1].attach(condition);
    recorders[2].attach(change);
    ticket.loadStock(us);
    condition.loadStock(us);
    change.loadStock(us);
    change.setOrderData(0, 0, 1, 0, 100, 0, QStringLiteral("c1"), 0);
    TradeWidget* windows[] = {&ticket, &condition, &change};
    // The last price reaches each window as its ladder shows it.
    SimulationTradeLastPrice last;
    last.price = QStringLiteral("162.76");
    last.change = QStringLiteral("-1.36%");
    for (TradeWidget* w : windows) w->ladder()->slotLastTick(last, Utility::convertKey(us.code, us.exchange), 2);
    ASSERT_EQ(change.priceLine()->getLText(), tx(492)) << "a market price";
    for (TradeWidget* w : windows) EXPECT_EQ(w->spreadText().toStdString(), "0.01") << w->priceLine()->getLText().toStdString();
    for (TradeWidget* w : {static_cast<TradeWidget*>(&ticket), static_cast<TradeWidget*>(&condition)}) {
        w->priceLine()->setPrice(0.5);
        EXPECT_EQ(w->spreadText().toStdString(), "0.001");
        w->priceLine()->setPrice(162.76);
        EXPECT_EQ(w->spreadText().toStdString(), "0.01");
    }
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
}

// The popup under the price entry: its first button is OK, its second cancel; once the mouse
// has left the entry, its timer hides it and reports a cancel.
TEST(ButtonLine, TipButtonsAndItsTimeOutReportToTheOwner)
{
    ButtonLine line(nullptr, 7, 1);
    line.resize(180, 28);
    line.show();
    LineTip* tip = line.lineTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(tip->size(), QSize(180, 35));
    QSignalSpy ok(&line, qOverload<bool>(&ButtonLine::sigBtnOkClicked));
    QSignalSpy cancel(&line, qOverload<bool>(&ButtonLine::sigBtnCancelClicked));
    tip->show();
    QTest::mouseClick(tip->okButton(), Qt::LeftButton);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(cancel.count(), 0);
    QTest::mouseClick(tip->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancel.count(), 1);

    tip->setHideInterval(20);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&line, &leave);
    EXPECT_TRUE(tip->hideTimer().isActive());
    // Back over the entry, the popup stays.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&line, &enter);
    EXPECT_FALSE(tip->hideTimer().isActive());
    QApplication::sendEvent(&line, &leave);
    EXPECT_TRUE(waitUntil([&] { return !tip->isVisible(); }, 3000));
    EXPECT_EQ(cancel.count(), 2);
    EXPECT_EQ(ok.count(), 1);
}

TEST(TicketPresets, ThePopupOpensOnTheScreenUnderItsButton)
{
    MoreTradePanel ticket(2, QStringLiteral("w"), QString(), nullptr);
    Recorder recorder;
    recorder.attach(ticket);
    ticket.loadStock(ticketStock(QStringLiteral("00700"), 7));
    ticket.show();
    ticket.move(400, 300);
    QCoreApplication::processEvents();
    ticket.showPresets();
    StorageWidget* popup = ticket.storageWidget();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_TRUE(popup->isWindow());
    const QPoint expected = ticket.mapToGlobal(
        QPoint(ticket.numWidget()->geometry().right() - popup->width(), ticket.presetButton()->geometry().top() + 30));
    EXPECT_EQ(popup->pos(), expected);
    popup->hide();
}

StockSearch usStock()
{
    StockSearch s = ticketStock(QStringLiteral("AAPL"), 9, 1, 2);
    s.currency = 3;
    return s;
}

// The pre-market hours are asked once per process; a ticket that closes before the answer
// leaves it to the next ticket that offers US kinds.
TEST(TicketPreMarket, TheHintOutlivesTheTicketThatAskedForIt)
{
    TradeWidget::forgetPreMarketText();
    const auto saved = TradeWidget::preMarketSource;
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> open = release->get_future().share();
    int asked = 0;
    TradeWidget::preMarketSource = [open, &asked] {
        ++asked;
        open.wait();
        return QStringLiteral("美股盘前 04:00~09:30");
    };
    {
        MoreTradePanel first(2, QStringLiteral("w"), QString(), nullptr);
        Recorder recorder;
        recorder.attach(first);
        first.loadStock(usStock());
    }
    release->set_value();
    MoreTradePanel second(3, QStringLiteral("w"), QString(), nullptr);
    Recorder recorder;
    recorder.attach(second);
    second.loadStock(usStock());
    EXPECT_TRUE(waitUntil([] { return !TradeWidget::s_usPreMarketText.isEmpty(); }, 5000));
    EXPECT_EQ(TradeWidget::s_usPreMarketText, QStringLiteral("美股盘前 04:00~09:30"));
    EXPECT_EQ(asked, 1);
    TradeWidget::preMarketSource = saved;
    TradeWidget::forgetPreMarketText();
}

// The ticket's own questions (an identical order while the first is unanswered, a price off the
// step) and the password dialog's reset question, answered in their real box: each answer comes
// back, and the box, which lives on the asker's stack, is not freed by its own closing.
TEST(TicketQuestions, EachQuestionsBoxGivesItsAnswerBack)
{
    MoreTradePanel ticket(2, QStringLiteral("w"), QString(), nullptr);
    auto* password = new TradePswDialog(nullptr);
    password->setAttribute(Qt::WA_DeleteOnClose, false);
    const std::unique_ptr<TradePswDialog> owned(password);
    struct Case {
        const char* name;
        std::function<bool()> ask;
    };
    const Case cases[] = {
        {"repeat order", [&] { return ticket.askRepeatOrder(QStringLiteral("repeat?")); }},
        {"price step", [&] { return ticket.askPriceStep(QStringLiteral("off the step?")); }},
        {"password reset", [&] { return password->askReset(QStringLiteral("title"), QStringLiteral("reset?")); }},
    };
    for (const Case& c : cases) {
        for (const char* button : {"systemBtn", "cancelButton"}) {
            // Presses the button in whichever box is up, until the question returns.
            int presses = 0;
            QTimer presser;
            presser.setInterval(10);
            QObject::connect(&presser, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* box = qobject_cast<MessageDialog*>(w);
                    if (!box || !box->isVisible()) continue;
                    for (QPushButton* b : box->findChildren<QPushButton*>())
                        if (b->objectName() == QLatin1String(button) && !b->isHidden()) {
                            ++presses;
                            b->click();
                            return;
                        }
                }
            });
            presser.start();
            const bool yes = c.ask();
            presser.stop();
            EXPECT_GE(presses, 1) << c.name << " " << button;
            EXPECT_EQ(yes, QLatin1String(button) == QLatin1String("systemBtn")) << c.name << " " << button;
        }
    }
}

} // namespace ticketcheckstest
