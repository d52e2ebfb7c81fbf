// The order modify window: the submit button names the change, the confirmed change goes to
// the table exactly as typed, and the user's own price is never overwritten by last prices.

#include "ModifyWidget.h"

#include "ButtonLine.h"
#include "MiniStockSellOrBuyWidget.h"
#include "StockNumWidget.h"
#include "TicketTestSupport.h"

#include <SarvikBLL/LocalMemoryCache.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

using namespace tickettest;

struct ModifyFixture {
    ModifyFixture(int number = 28)
    {
        // The window is opened from the tables of a logged-in account.
        LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
        window = new ModifyWidget(number, tx(496), 0);
        recorder.attach(*window);
        hk = ticketStock(QStringLiteral("00700"), 7);
        window->loadStock(hk);
    }
    ~ModifyFixture()
    {
        delete window;
        LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    }
    ModifyWidget* window;
    Recorder recorder;
    StockSearch hk;
};

TEST(ModifyWidget, SubmitButtonNamesTheChange)
{
    const struct {
        int direction, offset;
        QString text;
        const char* object;
    } cases[] = {
        {-1, 2, tx(562), "sellButton"},
        {-1, 1, tx(457) + "(" + tx(1012) + ")", "sellButton"},
        {1, 1, tx(563), "buyButton"},
        {1, 2, tx(457) + "(" + tx(1013) + ")", "buyButton"},
        {0, 0, tx(457) + "(" + tx(1013) + ")", "buyButton"},
    };
    for (const auto& c : cases) {
        ModifyFixture f;
        f.window->setOrderData(10.5, 10500, c.direction, c.offset, 1000, 0, QStringLiteral("O-1"), 2);
        EXPECT_EQ(f.window->submitButton()->text(), c.text) << c.direction << " " << c.offset;
        EXPECT_EQ(f.window->submitButton()->objectName(), QLatin1String(c.object));
        EXPECT_FALSE(f.window->submitButton()->isHidden());
        EXPECT_TRUE(f.window->buyButton()->isHidden());
        EXPECT_TRUE(f.window->sellButton()->isHidden());
    }
}

// The account locked while the change's confirmation was open: its OK hands nothing on.
TEST(ModifyWidget, ALockDuringTheConfirmationHandsNoChangeOn)
{
    ModifyFixture f;
    f.window->setOrderData(10.5, 10500, 1, 1, 1000, 0, QStringLiteral("O-8"), 3);
    QSignalSpy changes(f.window, &ModifyWidget::sigChangeOrder);
    f.recorder.duringConfirm = [] { LocalMemoryCache::getInstance()->setAccountLoginStatus(false); };
    f.window->priceLine()->setPrice(10.52);
    f.window->onSubmit();
    EXPECT_EQ(f.recorder.confirmations.size(), 1);
    EXPECT_EQ(changes.count(), 0);
}

TEST(ModifyWidget, ConfirmedChangeCarriesTheTypedQuantityAndPrice)
{
    ModifyFixture f;
    f.window->setStockName(tx(71));
    f.window->setOrderData(10.5, 10500, 1, 1, 1000, 200, QStringLiteral("O-7"), 3);
    QSignalSpy changes(f.window, &ModifyWidget::sigChangeOrder);
    f.window->numWidget()->setLText(QStringLiteral("1,200"));
    f.window->priceLine()->setPrice(10.52);
    f.window->onSubmit();
    ASSERT_EQ(changes.count(), 1) << f.recorder.notices.join(" | ").toStdString();
    EXPECT_EQ(changes.at(0).at(0).toInt(), 1200);
    EXPECT_DOUBLE_EQ(changes.at(0).at(1).toDouble(), 10.52);
    EXPECT_EQ(changes.at(0).at(2).toInt(), 3);
    EXPECT_EQ(changes.at(0).at(3).toString(), QStringLiteral("O-7"));
    // What the user confirmed is what the table receives.
    ASSERT_EQ(f.recorder.confirmations.size(), 1);
    EXPECT_EQ(f.recorder.confirmations.at(0).at(3), QStringLiteral("1,200"));
    EXPECT_EQ(f.recorder.confirmations.at(0).at(4), QStringLiteral("10.52"));
}

TEST(ModifyWidget, RefusesChangesItCannotSend)
{
    const struct {
        const char* quantity;
        double price;
        QString refusal;
    } cases[] = {
        {"1,050", 10.5, tx(9650).arg(100)}, // not a whole lot
        {"200", 10.5, tx(9654).arg(200)},  // not above the 200 already filled
        {"0", 10.5, QString()},           // focus back to the quantity, nothing sent
        {"3000000000", 10.5, tx(9651)},   // past what one order carries: said so
    };
    for (const auto& c : cases) {
        ModifyFixture f;
        f.window->setOrderData(10.5, 10500, 1, 1, 1000, 200, QStringLiteral("O-8"), 3);
        QSignalSpy changes(f.window, &ModifyWidget::sigChangeOrder);
        f.window->numWidget()->setLText(QString::fromLatin1(c.quantity));
        f.window->priceLine()->setLText(QString::number(c.price, 'f', 3));
        f.window->onSubmit();
        EXPECT_EQ(changes.count(), 0) << c.quantity;
        EXPECT_TRUE(f.recorder.confirmations.isEmpty()) << c.quantity;
        if (!c.refusal.isEmpty()) {
            ASSERT_EQ(f.recorder.notices.size(), 1) << c.quantity;
            EXPECT_TRUE(f.recorder.notices.at(0).contains(c.refusal)) << f.recorder.notices.at(0).toStdString();
        } else {
            EXPECT_TRUE(f.recorder.notices.isEmpty()) << c.quantity;
        }
    }
}

// A Hong Kong odd-lot order (a whole-position sale) keeps its quantity through a price change;
// a new quantity is still held to whole lots, and a price off the step is asked about.
TEST(ModifyWidget, AnOddLotOrderKeepsItsQuantityThroughAPriceChange)
{
    ModifyFixture f;
    f.window->setOrderData(10.5, 3675, -1, 2, 350, 0, QStringLiteral("O-3"), 2);
    QSignalSpy changes(f.window, &ModifyWidget::sigChangeOrder);
    f.window->priceLine()->setPrice(10.52);
    f.window->onSubmit();
    ASSERT_EQ(changes.count(), 1) << f.recorder.notices.join(" | ").toStdString();
    EXPECT_EQ(changes.at(0).at(0).toInt(), 350);
    EXPECT_DOUBLE_EQ(changes.at(0).at(1).toDouble(), 10.52);
    f.window->numWidget()->setLText(QStringLiteral("330"));
    f.window->onSubmit();
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(f.recorder.notices.size(), 1);
    EXPECT_TRUE(f.recorder.notices.at(0).contains(tx(9650).arg(100)));

    f.window->numWidget()->setLText(QStringLiteral("350"));
    f.window->priceLine()->setLText(QStringLiteral("10.510"));
    f.recorder.questionAnswer = true;
    f.window->onSubmit();
    ASSERT_EQ(f.recorder.questions.size(), 1);
    EXPECT_TRUE(f.recorder.questions.at(0).contains(QStringLiteral("(00700.HK)")));
    ASSERT_EQ(changes.count(), 2);
    EXPECT_DOUBLE_EQ(changes.at(1).at(1).toDouble(), 10.51);
}

TEST(ModifyWidget, OwnPriceIsNeverFollowed)
{
    ModifyFixture f;
    f.window->setOrderData(10.5, 10500, 1, 1, 1000, 0, QStringLiteral("O-9"), 2);
    ASSERT_EQ(f.window->priceLine()->boxIndex(), 0);
    f.window->LastPriceChanged(11.0);
    f.window->LastPriceChanged(11.2);
    EXPECT_EQ(f.window->priceLine()->getLText(), QStringLiteral("10.50"));
}

// The window of a US option order is filled before the option's service answer arrives: the
// order's price is shown, and a confirmed change sends it, at the option's decimals, never
// rounded by the rules of no market.
// A condition order's change window offers its trigger and its validity, filled with the
// order's own, and the change carries the trigger the trader typed.
TEST(ModifyWidget, AStopOrderCanHaveItsTriggerMoved)
{
    for (const auto& c : {std::make_pair(1, 973), std::make_pair(5, 461)}) {
        SCOPED_TRACE(c.second);
        ModifyWidget* window = new ModifyWidget(27, tx(c.second), c.first);
        std::unique_ptr<ModifyWidget> owner(window);
        Recorder recorder;
        recorder.attach(*window);
        window->loadStock(ticketStock(QStringLiteral("00700"), 7));
        window->setOrderData(9.8, 0, -1, 2, 100, 0, QStringLiteral("C7"), 0);
        window->setPriceView(QStringLiteral("2027-04-20 16:00:00"), 9.5);
        window->show();
        ButtonLine* trigger = window->ladder()->triggerEdit();
        EXPECT_TRUE(trigger->isVisible()) << "no trigger to move";
        EXPECT_TRUE(window->ladder()->validityCombo()->isVisible());
        EXPECT_DOUBLE_EQ(trigger->getLText().toDouble(), 9.5);
        EXPECT_EQ(window->ladder()->validityCombo()->currentText(), QStringLiteral("04-20"));
        if (c.first == 1) EXPECT_EQ(window->ladder()->side(), 1) << "a sell stop shown on the buy side";
        trigger->setLText(QStringLiteral("9.20"));
        EXPECT_EQ(window->ladder()->conditionTexts().first, QStringLiteral("9.20"));
    }
}

TEST(ModifyWidget, OptionOrderKeepsItsPriceBeforeTheOptionsAnswerArrives)
{
    ModifyWidget* window = new ModifyWidget(28, tx(496), 0);
    std::unique_ptr<ModifyWidget> owner(window);
    Recorder recorder;
    recorder.attach(*window);
    StockSearch option = ticketStock(QStringLiteral("AAPL@C150"), 10, 1, 2);
    option.instrumentType = 0x20000;
    option.priceTick = 0;
    window->loadStock(option);
    window->setOrderData(3.45, 345, 1, 1, 10, 0, QStringLiteral("O-10"), 2);
    EXPECT_EQ(window->priceLine()->getLText(), QStringLiteral("3.45"));
    // Once the answer came and laid out the option's rules, the price is still the order's.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return window->priceLine()->m_optionMode; }));
    EXPECT_EQ(window->priceLine()->getLText(), QStringLiteral("3.45"));
    QSignalSpy changes(window, &ModifyWidget::sigChangeOrder);
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    window->onSubmit();
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    ASSERT_EQ(changes.count(), 1) << recorder.notices.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(changes.at(0).at(1).toDouble(), 3.45);
}

} // namespace
