// The option chain panel and its rows offscreen: geometry, scroll coupling, selection, the
// expiry default, building the chain from answers good and bad, live quotes, shading and the
// subscription of the rows on view.

#include "OptionChainFixture.h"

#include "TableHeader.h"

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>

#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void wheel(QWidget* w, int delta)
{
    QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

void drag(QScrollBar* bar, int value)
{
    bar->setSliderDown(true);
    bar->setSliderPosition(value);
    bar->setSliderDown(false);
}

TEST(OptionChainGeometry, SidesShareTheWidthAroundTheStrikeColumn)
{
    OptionPanel p(1000);
    p.load(chainOf(QStringLiteral("AAPL"), 40));
    UsOptionWidget& w = *p.panel;
    EXPECT_EQ(w.getCallArea()->width(), 456);
    EXPECT_EQ(w.getPutArea()->width(), 456);
    EXPECT_EQ(w.getLeftHeaderArea()->width(), 456);
    EXPECT_EQ(w.getStrikeArea()->width(), 87);
    EXPECT_EQ(w.getStrikeHeader()->width(), 88);
    EXPECT_EQ(w.getLeftHeader()->width(), 1056);
    EXPECT_EQ(w.getCallRows()->height(), 40 * w.getRowHeight());
    EXPECT_EQ(w.getExpiryCombo()->geometry(), QRect(456 - 15, -1, 118, w.getRowHeight() + 2));
    // Call titles run from the greeks to the last price; the put side mirrors them.
    EXPECT_EQ(w.getLeftHeader()->getSections().first()->title, QStringLiteral("Delta"));
    EXPECT_EQ(w.getLeftHeader()->getSections().last()->title, LTranslater::getTranstext(373));
    EXPECT_EQ(w.getRightHeader()->getSections().first()->title, LTranslater::getTranstext(373));
    EXPECT_EQ(w.getStrikeHeader()->getSections().first()->title, LTranslater::getTranstext(123));
}

TEST(OptionChainGeometry, PowerNoticeWithoutTheUsOptionRight)
{
    ASSERT_FALSE(SystemSingleton::getInstance()->getStockOptionPower(10));
    UsOptionWidget w;
    EXPECT_EQ(w.getPowerLabel()->text(), LTranslater::getTranstext(992));
}

TEST(OptionChainScrolling, HorizontalBarsMoveAsMirrors)
{
    OptionPanel p(1000);
    p.load(chainOf(QStringLiteral("AAPL"), 40));
    UsOptionWidget& w = *p.panel;
    QScrollBar* call = w.getCallArea()->horizontalScrollBar();
    QScrollBar* put = w.getPutArea()->horizontalScrollBar();
    ASSERT_GT(call->maximum(), 0);
    EXPECT_EQ(call->value(), call->maximum()) << "the call side opens next to the strikes";
    drag(call, 0);
    EXPECT_EQ(put->value(), put->maximum());
    EXPECT_EQ(w.getLeftHeaderArea()->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(w.getRightHeaderArea()->horizontalScrollBar()->value(), call->maximum());
    drag(put, 0);
    EXPECT_EQ(call->value(), call->maximum());
    EXPECT_EQ(w.getLeftHeaderArea()->horizontalScrollBar()->value(), call->maximum());
}

TEST(OptionChainScrolling, VerticalBarDrivesAllColumnsOnlyOnceBuilt)
{
    OptionPanel p(1000);
    UsOptionWidget& w = *p.panel;
    // Nothing built: the put column's bar moves alone and starts no timer.
    w.getPutArea()->verticalScrollBar()->setValue(5);
    EXPECT_EQ(w.getCallArea()->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(w.getRefreshTimer()->isActive());
    p.load(chainOf(QStringLiteral("AAPL"), 60));
    const int rh = w.getRowHeight();
    w.getPutArea()->verticalScrollBar()->setValue(7 * rh);
    EXPECT_EQ(w.getCallArea()->verticalScrollBar()->value(), 7 * rh);
    EXPECT_EQ(w.getStrikeArea()->verticalScrollBar()->value(), 7 * rh);
    EXPECT_EQ(w.getFirstShowRow(), 7);
    EXPECT_TRUE(w.getRefreshTimer()->isActive());
}

TEST(OptionChainScrolling, WheelStepsRoundHalvesUp)
{
    OptionPanel p(1000);
    p.load(chainOf(QStringLiteral("AAPL"), 60));
    UsOptionWidget& w = *p.panel;
    QScrollBar* bar = w.getPutArea()->verticalScrollBar();
    const int rh = w.getRowHeight();
    struct Case {
        int delta;
        int rowsUp;
    } cases[] = {{120, 1}, {60, 1}, {-60, 0}, {-120, -1}, {240, 2}, {-180, -1}};
    for (const Case& c : cases) {
        bar->setValue(20 * rh);
        wheel(&w, c.delta);
        EXPECT_EQ(bar->value(), (20 - c.rowsUp) * rh) << c.delta;
    }
}

TEST(OptionChainScrolling, ShowingPutsTheMoneyRowFiveBelowTheTop)
{
    for (const auto& [price, expectedTop] : std::vector<std::pair<double, int>>{{103.5, 0}, {130.5, 25}}) {
        OptionPanel p(1000);
        p.panel->setLastPrice(price);
        p.load(chainOf(QStringLiteral("AAPL"), 60));
        p.panel->hide();
        p.panel->getPutArea()->verticalScrollBar()->setValue(0);
        p.panel->show();
        EXPECT_EQ(p.panel->getPutArea()->verticalScrollBar()->value(), expectedTop * p.panel->getRowHeight()) << price;
    }
}

TEST(OptionChainSelection, ClicksMoveTheMarksAcrossColumns)
{
    OptionPanel p(1000);
    p.load(chainOf(QStringLiteral("AAPL"), 10));
    QTest::mouseClick(p.call(2), Qt::LeftButton);
    EXPECT_TRUE(p.call(2)->isSelected());
    EXPECT_TRUE(p.strike(2)->isSelected());
    EXPECT_EQ(p.panel->getOptionSide(), -1);
    QTest::mouseClick(p.put(4), Qt::LeftButton);
    EXPECT_FALSE(p.call(2)->isSelected());
    EXPECT_TRUE(p.put(4)->isSelected());
    EXPECT_FALSE(p.strike(2)->isSelected());
    EXPECT_TRUE(p.strike(4)->isSelected());
    EXPECT_EQ(p.panel->getOptionSide(), 1);
    QTest::mouseClick(p.strike(6), Qt::LeftButton);
    EXPECT_TRUE(p.strike(6)->isSelected());
    EXPECT_TRUE(p.put(6)->isSelected());
    EXPECT_FALSE(p.put(4)->isSelected());
    EXPECT_FALSE(p.call(6)->isSelected());
    // A release on a selected row emits nothing.
    QSignalSpy changed(p.panel->getPutRows(), &EmOptionWidget::sigChangeClicked);
    QTest::mouseClick(p.put(6), Qt::LeftButton);
    EXPECT_EQ(changed.count(), 0);
}

TEST(OptionChainSelection, SelectedSideBelongsToItsPanel)
{
    OptionPanel a(1000), b(1000);
    a.load(chainOf(QStringLiteral("AAPL"), 10));
    b.load(chainOf(QStringLiteral("AAPL"), 10));
    QTest::mouseClick(a.put(3), Qt::LeftButton);
    QTest::mouseClick(b.strike(5), Qt::LeftButton);
    EXPECT_EQ(a.panel->getOptionSide(), 1);
    EXPECT_EQ(b.panel->getOptionSide(), -1);
    EXPECT_TRUE(b.call(5)->isSelected()) << "the second panel keeps its own call side";
    EXPECT_FALSE(b.put(5)->isSelected());
}

TEST(OptionChainSelection, DoubleClicksOpenKnownOptionsOnly)
{
    OptionPanel p(1000);
    p.load(chainOf(QStringLiteral("AAPL"), 10));
    QSignalSpy opened(p.panel.get(), &UsOptionWidget::sigDMclicked);
    QTest::mouseDClick(p.call(3), Qt::LeftButton);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.last().at(0).value<StockSearch>().code, optionCodeOf(QStringLiteral("AAPL"), true, 103));
    QTest::mouseClick(p.put(5), Qt::LeftButton);
    QTest::mouseDClick(p.strike(5), Qt::LeftButton);
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.last().at(0).value<StockSearch>().code, optionCodeOf(QStringLiteral("AAPL"), false, 105));
    // A row whose code the search cache does not know.
    Market::Quote::InstrumentKey unknown = Utility::convertKey(QStringLiteral("NOSUCHOPTION"), 10);
    p.call(4)->setRowData(p.call(4)->cells(), unknown, 104);
    QTest::mouseDClick(p.call(4), Qt::LeftButton);
    EXPECT_EQ(opened.count(), 2);
}

TEST(OptionChainSelection, RebuildClearsTheSelectedIndex)
{
    OptionPanel p(1000);
    p.load(chainOf(QStringLiteral("AAPL"), 10));
    QTest::mouseClick(p.call(2), Qt::LeftButton);
    ASSERT_EQ(p.panel->getCallRows()->getSelectedIndex(), 2);
    p.panel->clearChain();
    p.load(chainOf(QStringLiteral("AAPL"), 10));
    EXPECT_EQ(p.panel->getCallRows()->getSelectedIndex(), -1);
    EXPECT_EQ(p.panel->getStrikeRows()->getSelectedIndex(), -1);
    EXPECT_FALSE(p.call(2)->isSelected());
}

// The default expiry: the first date more than six days ahead counted in days; texts that are
// no date are listed but never chosen.
TEST(OptionChainExpiry, DefaultAcrossMonthAndYearEnds)
{
    struct Case {
        QDate today;
        QStringList dates;
        QString expected;
    } cases[] = {
        {QDate(2024, 5, 28), {"2024/05/31", "2024/06/21"}, "2024/06/21"},
        {QDate(2024, 5, 28), {"2024/05/30"}, "2024/05/30"},
        {QDate(2024, 5, 28), {"2024/06/03", "2024/06/04", "2024/06/21"}, "2024/06/04"},
        {QDate(2024, 12, 30), {"2025/01/03", "2025/01/17"}, "2025/01/17"},
        {QDate(2024, 2, 26), {"2024/03/01", "2024/03/04"}, "2024/03/04"},
        {QDate(2024, 5, 28), {"soon", "2024/06/21"}, "2024/06/21"},
        {QDate(2024, 5, 28), {"20240621", "2024/05/30"}, "2024/05/30"},
        {QDate(2024, 5, 28), {"9999/99/99", "2024/07/19"}, "2024/07/19"},
    };
    for (const Case& c : cases) {
        SystemSingleton::getInstance()->saveOptionDate(QStringLiteral("AAPL"), c.dates);
        UsOptionWidget w;
        w.setTodaySource([d = c.today] { return d; });
        w.setStock(stockOf(QStringLiteral("AAPL"), 9));
        w.loadExpiryDates();
        EXPECT_EQ(w.getExpiryCombo()->count(), c.dates.size());
        EXPECT_EQ(w.getExpiryCombo()->currentText(), c.expected) << c.dates.join(',').toStdString();
    }
    SystemSingleton::getInstance()->saveOptionDate(QStringLiteral("AAPL"), {});
}

TEST(OptionChainExpiry, ChoiceIgnoredUntilTheFirstChainThenRequestsAndDropsTheEarlierAnswer)
{
    SystemSingleton::getInstance()->saveOptionDate(QStringLiteral("AAPL"), {"2024/06/21", "2024/07/19"});
    OptionPanel p(1000);
    p.panel->setTodaySource([] { return QDate(2024, 5, 28); });
    p.panel->slotSupport(1, 0, QStringLiteral("AAPL"));
    ASSERT_EQ(p.requests->count(), 1);
    EXPECT_EQ(p.requests->last().at(1).toString(), QStringLiteral("2024/06/21"));
    p.panel->getExpiryCombo()->setCurrentText(QStringLiteral("2024/07/19"));
    EXPECT_EQ(p.requests->count(), 1) << "no chain built yet";
    p.panel->slotOptionAnswer(QStringLiteral("AAPL"), QStringLiteral("2024/06/21"), chainOf("AAPL", 20).calls,
                              chainOf("AAPL", 20).puts);
    ASSERT_EQ(p.panel->getRowCount(), 20);
    // Now a choice clears the chain and asks for it; the June answer still under way is dropped.
    p.panel->slotSupport(1, 0, QStringLiteral("AAPL"));  // shown chain: no new request
    p.panel->getExpiryCombo()->setCurrentText(QStringLiteral("2024/06/21"));
    p.panel->getExpiryCombo()->setCurrentText(QStringLiteral("2024/07/19"));
    EXPECT_EQ(p.requests->last().at(1).toString(), QStringLiteral("2024/07/19"));
    const Chain june = chainOf(QStringLiteral("AAPL"), 30, 100, 1, "2024/06/21");
    const Chain july = chainOf(QStringLiteral("AAPL"), 25, 100, 1, "2024/07/19");
    p.panel->slotOptionAnswer(QStringLiteral("AAPL"), QStringLiteral("2024/06/21"), june.calls, june.puts);
    EXPECT_EQ(p.panel->getRowCount(), 0) << "the earlier expiry's answer was dropped";
    // The record-reading form drops it too.
    p.panel->slotOptionData(june.calls, june.puts);
    EXPECT_EQ(p.panel->getRowCount(), 0);
    p.panel->slotOptionData(july.calls, july.puts);
    EXPECT_EQ(p.panel->getRowCount(), 25);
    // An answer for another underlying after a stock change is dropped as well.
    p.panel->setStock(stockOf(QStringLiteral("MSFT"), 9));
    p.panel->slotSupport(1, 0, QStringLiteral("MSFT"));
    p.panel->slotOptionAnswer(QStringLiteral("AAPL"), QStringLiteral("2024/07/19"), july.calls, july.puts);
    EXPECT_EQ(p.panel->getRowCount(), 0);
    SystemSingleton::getInstance()->saveOptionDate(QStringLiteral("AAPL"), {});
}

TEST(OptionChainData, StockChangesAndSupportFlags)
{
    OptionPanel p(1000);
    p.load(chainOf(QStringLiteral("AAPL"), 10));
    const int asked = p.requests->count();
    p.panel->setStock(stockOf(QStringLiteral("AAPL"), 9));
    p.panel->setStock(stockOf(QStringLiteral("AAPL@240621C100"), 10));
    EXPECT_EQ(p.panel->getRowCount(), 10) << "the same underlying changes nothing";
    p.panel->slotSupport(1, 0, QStringLiteral("MSFT"));
    p.panel->slotSupport(1, 0, QStringLiteral("AAPL"));
    EXPECT_EQ(p.requests->count(), asked) << "another code, or a chain shown";
    // A Hong Kong stock closes the chain and hides the panel.
    QSignalSpy hides(p.panel.get(), &UsOptionWidget::sigIshide);
    p.panel->setStock(stockOf(QStringLiteral("00700"), 7));
    EXPECT_EQ(p.panel->getRowCount(), 0);
    ASSERT_EQ(hides.count(), 1);
    EXPECT_TRUE(hides.last().at(0).toBool());
    EXPECT_FALSE(p.panel->isVisible());
    // A stock that is itself an option asks for nothing.
    p.panel->setStock(stockOf(QStringLiteral("MSFT"), 9));
    p.panel->slotSupport(0, 1, QStringLiteral("MSFT"));
    EXPECT_EQ(p.requests->count(), asked);
    // Back to AAPL: the same chain is asked for again (the news area must serve the repeat).
    p.panel->setStock(stockOf(QStringLiteral("AAPL"), 9));
    p.panel->slotSupport(1, 0, QStringLiteral("AAPL"));
    EXPECT_EQ(p.requests->count(), asked + 1);
    EXPECT_EQ(p.requests->last().at(0).toString(), QStringLiteral("AAPL"));
}

TEST(OptionChainData, EmptyAnswerClosesAShownChainOnly)
{
    OptionPanel p(1000);
    QSignalSpy hides(p.panel.get(), &UsOptionWidget::sigIshide);
    p.panel->slotSupport(1, 0, QStringLiteral("AAPL"));
    hides.clear();
    p.panel->slotOptionAnswer(QStringLiteral("AAPL"), QString(), {}, {});
    EXPECT_EQ(hides.count(), 0);
    EXPECT_TRUE(p.panel->isVisible());
    p.load(chainOf(QStringLiteral("AAPL"), 10));
    p.panel->clearChain();
    p.panel->slotSupport(1, 0, QStringLiteral("AAPL"));
    p.load(chainOf(QStringLiteral("AAPL"), 10));
    ASSERT_EQ(p.panel->getRowCount(), 10);
    // An expiry choice clears the shown chain first, so its empty answer leaves the panel up.
    hides.clear();
    p.panel->getExpiryCombo()->addItem(QStringLiteral("2099/01/01"));
    p.panel->getExpiryCombo()->setCurrentText(QStringLiteral("2099/01/01"));
    p.panel->slotOptionAnswer(QStringLiteral("AAPL"), QStringLiteral("2099/01/01"), {}, {});
    EXPECT_EQ(p.panel->getRowCount(), 0);
    EXPECT_TRUE(p.panel->isVisible());
    EXPECT_EQ(hides.count(), 0);
}

TEST(OptionChainData, MoneyRowIsTheFirstIntervalHoldingThePrice)
{
    struct Case {
        std::vector<double> strikes;
        double price;
        int atm;
    } cases[] = {{{5, 10, 20, 30}, 20, 1}, {{10, 20, 30}, 20, 1}, {{10, 20, 30}, 15, 0}, {{30, 10, 20}, 25, 1}};
    for (const Case& c : cases) {
        OptionPanel p(1000);
        p.panel->setLastPrice(c.price);
        Chain chain;
        for (double s : c.strikes) {
            chain.calls.append(optionOf(QStringLiteral("AAPL"), true, s));
            chain.puts.append(optionOf(QStringLiteral("AAPL"), false, s));
        }
        p.load(chain);
        EXPECT_EQ(p.panel->getAtmRow(), c.atm) << c.price;
    }
}

// Calls and puts are paired by strike: a missing put shows "--" on its side and every later
// put stays against its own strike, whatever order or length the lists have.
TEST(OptionChainData, PairsCallsAndPutsByStrike)
{
    const QString u = QStringLiteral("AAPL");
    struct Case {
        const char* name;
        std::function<Chain()> make;
        int rows;
    } cases[] = {
        {"missing put",
         [&] {
             Chain c = chainOf(u, 10);
             c.puts.removeAt(3);
             return c;
         },
         10},
        {"empty put record in its place",
         [&] {
             Chain c = chainOf(u, 10);
             c.puts[3] = OptionMarket();
             return c;
         },
         10},
        {"puts in falling order",
         [&] {
             Chain c = chainOf(u, 10);
             std::reverse(c.puts.begin(), c.puts.end());
             return c;
         },
         10},
        {"put list longer",
         [&] {
             Chain c = chainOf(u, 10);
             c.puts.append(optionOf(u, false, 110));
             c.puts.append(optionOf(u, false, 111));
             return c;
         },
         12},
        {"calls shuffled and repeated",
         [&] {
             Chain c = chainOf(u, 10);
             std::swap(c.calls[0], c.calls[7]);
             c.calls.append(c.calls[2]);
             c.puts.append(c.puts[5]);
             return c;
         },
         10},
    };
    for (const Case& c : cases) {
        OptionPanel p(1000);
        p.load(c.make());
        ASSERT_EQ(p.panel->getRowCount(), c.rows) << c.name;
        for (int i = 0; i < c.rows; ++i) {
            const double strike = 100 + i;
            EXPECT_EQ(p.strike(i)->text(), QString::number(strike, 'f', 1)) << c.name << " row " << i;
            const QString callCode = p.call(i)->optionCode();
            const QString putCode = p.put(i)->optionCode();
            if (!callCode.isEmpty()) {
                EXPECT_EQ(callCode, optionCodeOf(u, true, strike)) << c.name << i;
            }
            if (!putCode.isEmpty()) {
                EXPECT_EQ(putCode, optionCodeOf(u, false, strike)) << c.name << i;
            }
            if (putCode.isEmpty()) {
                EXPECT_EQ(p.put(i)->cells().size(), 12);
                for (const paintStruct& cell : p.put(i)->cells()) EXPECT_EQ(cell.text, QStringLiteral("--"));
            }
            if (callCode.isEmpty()) {
                EXPECT_EQ(p.call(i)->cells().first().text, QStringLiteral("--"));
            }
        }
    }
}

TEST(OptionChainData, BadRecordsAndSizes)
{
    const QString u = QStringLiteral("AAPL");
    {
        OptionPanel p(1000);
        p.load(chainOf(u, 2000, 1, 0.5));
        EXPECT_EQ(p.panel->getRowCount(), 2000);
        EXPECT_EQ(p.panel->getCallRows()->getRows().size(), 2000);
    }
    {
        OptionPanel p(1000);
        p.load(Chain());
        EXPECT_EQ(p.panel->getRowCount(), 0);
    }
    {
        OptionPanel p(1000);
        Chain c = chainOf(u, 4);
        c.calls[0].last_px = std::numeric_limits<double>::quiet_NaN();
        c.calls[0].rise_and_fall_value = std::numeric_limits<double>::quiet_NaN();
        c.calls[1].last_px = -3.25;
        c.calls[2].us_opt_symbol_info.strike = std::numeric_limits<double>::quiet_NaN();
        // 31 characters: the longest code a key holds.
        c.puts[3].us_opt_symbol_info.code = QString(31, QLatin1Char('Q'));
        p.load(c);
        ASSERT_EQ(p.panel->getRowCount(), 4) << "the record without a strike leaves its put alone on that row";
        EXPECT_EQ(p.call(0)->cells()[11].text, QStringLiteral("--"));
        EXPECT_EQ(p.call(0)->cells()[9].text, QStringLiteral("--"));
        EXPECT_EQ(p.call(1)->cells()[11].text, QStringLiteral("-3.250"));
        EXPECT_TRUE(p.call(2)->optionCode().isEmpty());
        EXPECT_EQ(p.put(3)->optionCode(), QString(31, QLatin1Char('Q')));
    }
}

TEST(OptionChainRows, InTheMoneyShadeFollowsThePrice)
{
    OptionPanel p(1000);
    p.load(chainOf(QStringLiteral("AAPL"), 10));  // strikes 100 to 109
    p.panel->setLastPrice(105);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(p.call(i)->isInTheMoney(), 100 + i < 105) << i;
        EXPECT_EQ(p.put(i)->isInTheMoney(), 100 + i > 105) << i;
    }
    EXPECT_FALSE(p.call(5)->isInTheMoney());
    EXPECT_FALSE(p.put(5)->isInTheMoney());
    p.panel->setLastPrice(101);
    EXPECT_FALSE(p.call(3)->isInTheMoney()) << "a row that left the money loses its shade";
    EXPECT_TRUE(p.put(3)->isInTheMoney());
}

TEST(OptionChainRows, StrikeRowShowsOneDecimalCentred)
{
    OptionPanel p(1000);
    p.load(chainOf(QStringLiteral("AAPL"), 3, 105));
    EXPECT_EQ(p.strike(0)->text(), QStringLiteral("105.0"));
    EXPECT_TRUE(p.strike(0)->isStrikeRow());
}

TEST(OptionChainQuotes, LaterQuoteForARowWinsAndFlashFades)
{
    OptionPanel p(1000, 12);
    p.load(chainOf(QStringLiteral("AAPL"), 40));
    UsOptionWidget& w = *p.panel;
    w.getPutArea()->verticalScrollBar()->setValue(0);
    w.setFirstShowRow(0);
    w.countShowRows();
    const QString c2 = optionCodeOf(QStringLiteral("AAPL"), true, 102);
    const QString p2 = optionCodeOf(QStringLiteral("AAPL"), false, 102);
    w.slotOptionQuote({quoteOf(c2, QStringLiteral("1.100")), quoteOf(p2, QStringLiteral("2.200"), 2, 2),
                       quoteOf(c2, QStringLiteral("1.300"))});
    EXPECT_EQ(p.call(2)->cells()[11].text, QStringLiteral("1.300")) << "the later quote is shown";
    EXPECT_EQ(p.call(2)->cells()[6].text, QStringLiteral("77"));
    EXPECT_EQ(p.call(2)->cells()[7].text, QStringLiteral("1.40"));
    EXPECT_EQ(p.call(2)->cells()[11].flash, 1);
    EXPECT_EQ(p.put(2)->cells()[0].text, QStringLiteral("2.200"));
    EXPECT_EQ(p.put(2)->cells()[3].text, QStringLiteral("1.60"));
    EXPECT_EQ(p.put(2)->cells()[0].flash, 2);
    ASSERT_TRUE(waitUntil([&] { return p.call(2)->cells()[11].flash == 0 && p.put(2)->cells()[0].flash == 0; }));
    // Outside the shown rows, unknown codes, empty lists: nothing changes.
    const QString far = optionCodeOf(QStringLiteral("AAPL"), true, 139);
    w.slotOptionQuote({quoteOf(far, QStringLiteral("9.9")), quoteOf(QStringLiteral("ZZZ"), QStringLiteral("9.9"))});
    w.slotOptionQuote({});
    EXPECT_NE(p.call(39)->cells()[11].text, QStringLiteral("9.9"));
    // Hidden, or another tab: quotes are not applied.
    w.setCheck(1);
    w.slotOptionQuote({quoteOf(c2, QStringLiteral("5.000"))});
    EXPECT_EQ(p.call(2)->cells()[11].text, QStringLiteral("1.300"));
}

TEST(OptionChainSubscription, ShownRowCounts)
{
    UsOptionWidget w;
    const int rh = w.getRowHeight();
    struct Case {
        int height, first, rows, shown;
    } cases[] = {{10 * rh, 0, 40, 9}, {10 * rh, 35, 40, 5}, {10 * rh, 45, 40, 0}, {10 * rh + 2, 0, 40, 9},
                 {10 * rh + 3, 0, 40, 10}, {10 * rh, 0, 0, 0}};
    for (const Case& c : cases) {
        OptionPanel p(1000, 1);
        if (c.rows) p.load(chainOf(QStringLiteral("AAPL"), c.rows));
        p.panel->resize(1000, c.height);
        p.panel->setFirstShowRow(c.first);
        p.panel->countShowRows();
        EXPECT_EQ(p.panel->getShowRowCount(), c.shown) << c.height << " " << c.first;
    }
}

// The rows subscribed are the rows on view once scrolling has settled, calls first; none
// after the chain is cleared or hidden; the same list again after showing.
TEST(OptionChainSubscription, SubscribesTheRowsOnViewAfterScrollingSettles)
{
    OptionPanel p(1000, 10);
    p.load(chainOf(QStringLiteral("AAPL"), 40));
    UsOptionWidget& w = *p.panel;
    const auto expect = [&](int first, int n) {
        std::vector<QString> codes;
        for (int i = first; i < first + n; ++i) codes.push_back(optionCodeOf(QStringLiteral("AAPL"), true, 100 + i));
        for (int i = first; i < first + n; ++i) codes.push_back(optionCodeOf(QStringLiteral("AAPL"), false, 100 + i));
        return codes;
    };
    ASSERT_FALSE(p.subs->isEmpty());
    EXPECT_EQ(w.getShowRowCount(), 9);
    EXPECT_EQ(p.lastSubscribed(), expect(w.getFirstShowRow(), 9));
    // Scrolling in steps sends nothing until it stops; then one list.
    p.subs->clear();
    for (int r = 1; r <= 12; ++r) w.getPutArea()->verticalScrollBar()->setValue(r * w.getRowHeight());
    EXPECT_TRUE(p.subs->isEmpty());
    w.slotScrollTimer();
    EXPECT_TRUE(p.subs->isEmpty()) << "the first tick only notes the row";
    ASSERT_TRUE(waitUntil([&] { return !p.subs->isEmpty(); }));
    EXPECT_FALSE(w.getRefreshTimer()->isActive());
    EXPECT_EQ(p.subs->count(), 1);
    EXPECT_EQ(p.lastSubscribed(), expect(12, 9));
    // Hiding ends the subscription; showing sends the same list again.
    p.unsubs->clear();
    w.hide();
    EXPECT_EQ(p.unsubs->count(), 1);
    p.subs->clear();
    w.show();
    ASSERT_EQ(p.subs->count(), 1);
    EXPECT_EQ(p.lastSubscribed(), expect(12, 9));
    // Clearing ends it too, and nothing is subscribed for an empty chain.
    p.unsubs->clear();
    p.subs->clear();
    w.clearChain();
    EXPECT_EQ(p.unsubs->count(), 1);
    w.countShowRows();
    w.updateShowRows();
    EXPECT_TRUE(p.subs->isEmpty());
}

TEST(OptionChainSubscription, MissingSidesAreNotSubscribed)
{
    OptionPanel p(1000, 10);
    Chain c = chainOf(QStringLiteral("AAPL"), 40);
    c.puts.removeAt(1);
    p.panel->getPutArea()->verticalScrollBar()->setValue(0);
    p.load(c);
    p.panel->getPutArea()->verticalScrollBar()->setValue(0);
    p.panel->setFirstShowRow(0);
    p.panel->countShowRows();
    p.panel->updateShowRows();
    EXPECT_EQ(p.lastSubscribed().size(), 17u);
}

} // namespace

namespace {

TEST(OptionChainGeometry, ScreenScaleResizesRowsAndColumns)
{
    ScreensDpi& dpi = ScreensDpi::getInstance();
    const int saved = dpi.getCurrentIndex();
    OptionPanel p(1000, 14);
    p.load(chainOf(QStringLiteral("AAPL"), 20));
    dpi.setCurrentIndex(saved + 1);
    if (dpi.getCurrentIndex() == saved) GTEST_SKIP() << "no larger step";
    p.panel->reLoaddpi();
    const int rh = dpi.getFontsize() + 16;
    EXPECT_EQ(p.panel->getRowHeight(), rh);
    EXPECT_EQ(p.panel->getCallRows()->height(), 20 * rh);
    EXPECT_EQ(p.call(3)->geometry(), QRect(0, 3 * rh, 1056, rh));
    EXPECT_EQ(p.strike(3)->geometry(), QRect(0, 3 * rh, 88, rh));
    EXPECT_EQ(p.panel->getPutArea()->verticalScrollBar()->singleStep(), rh);
    dpi.setCurrentIndex(saved);
}

} // namespace
