#include "ButtonLine.h"
#include "TestPictures.h"
#include "TextRecorder.h"
#include "MiniStockSellOrBuyWidget.h"
#include "SellOrBuyWidget.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/TradingDishChannel.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

StockSearch stock(const QString& code, int exchange, int precision = 2)
{
    StockSearch s;
    s.kind = StockSearch::KindInstrument;
    s.code = code;
    s.exchange = exchange;
    s.precision = precision;
    s.tickRule = 1;
    return s;
}

SimulationTradeSellBuyStruct book(double base)
{
    SimulationTradeSellBuyStruct b;
    for (int i = 0; i < 5; ++i) {
        SimulationTradeSellBuyStruct::Row a;
        a.price.value = base + 0.01 * (i + 1);
        a.price.text = QString::number(a.price.value, 'f', 2);
        a.volume.value = 100 * (i + 1);
        a.volume.text = QString::number(a.volume.value);
        SimulationTradeSellBuyStruct::Row d = a;
        d.price.value = base - 0.01 * i;
        d.price.text = QString::number(d.price.value, 'f', 2);
        d.volume.value = a.volume.value + 50; // a side's volume told from the other's
        d.volume.text = QString::number(d.volume.value);
        b.sell.append(a);
        b.buy.append(d);
    }
    return b;
}

SimulationTradeLastPrice last(const QString& price)
{
    SimulationTradeLastPrice l;
    l.price = price;
    l.change = QStringLiteral("+0.10");
    l.color = 1;
    return l;
}

void setRatios(double stop, double stopLimit, double spread, double ratio)
{
    QMap<QString, ReceiveConditionData_data> map;
    const std::pair<const char*, double> rows[] = {
        {"Stop", stop}, {"StopLimit", stopLimit}, {"TrailingStopSpread", spread}, {"TrailingStopRatio", ratio}};
    for (const auto& [key, r] : rows) {
        ReceiveConditionData_data d;
        d.key = QString::fromLatin1(key);
        d.condition_trigger_ratio = r;
        map.insert(d.key, d);
    }
    SystemSingleton::getInstance()->setUsConditonmap(map);
}

struct MiniTicket : ::testing::Test {
    void SetUp() override
    {
        ticket.resize(160, 320);
        ticket.show();
        ticket.ladder()->updateRects();
    }
    void switchTo(const StockSearch& s) { ticket.setStock(s.code, s.exchange, &s, true); }
    void push(const StockSearch& s, double base)
    {
        emit ticket.channel()->sigTick(book(base), Utility::convertKey(s.code, s.exchange));
    }
    MiniStockSellOrBuyWidget ticket;
    StockSearch tencent = stock(QStringLiteral("00700"), 7);
    StockSearch apple = stock(QStringLiteral("AAPL"), 9);
};

TEST_F(MiniTicket, AClickRightAfterASwitchOffersNothingOfThePreviousStock)
{
    switchTo(tencent);
    push(tencent, 300);
    switchTo(apple);
    push(tencent, 300);  // a late book of the previous stock
    QSignalSpy prices(&ticket, &MiniStockSellOrBuyWidget::sigPriceChanged);
    SellOrBuyWidget* ladder = ticket.ladder();
    QTest::mouseClick(ladder, Qt::LeftButton, Qt::NoModifier, ladder->askLevel(0).priceCell.center());
    EXPECT_EQ(prices.count(), 0);
    push(apple, 190);
    QTest::mouseClick(ladder, Qt::LeftButton, Qt::NoModifier, ladder->askLevel(0).priceCell.center());
    ASSERT_EQ(prices.count(), 1);
    EXPECT_DOUBLE_EQ(prices.at(0).at(0).toDouble(), 190.01);
}

TEST_F(MiniTicket, LastPricesOfAnotherStockAreIgnored)
{
    switchTo(tencent);
    QSignalSpy follow(&ticket, &MiniStockSellOrBuyWidget::sigFollowPrice);
    ticket.slotLastTick(last(QStringLiteral("190.5")), Utility::convertKey(apple.code, apple.exchange), 2);
    EXPECT_EQ(ticket.lastPriceText(), QStringLiteral("--"));
    ticket.slotLastTick(last(QStringLiteral("--")), Utility::convertKey(tencent.code, tencent.exchange), 2);
    EXPECT_EQ(follow.count(), 0);  // "--" is no price to follow
    ticket.slotLastTick(last(QStringLiteral("301.2")), Utility::convertKey(tencent.code, tencent.exchange), 2);
    ASSERT_EQ(follow.count(), 1);
    EXPECT_DOUBLE_EQ(follow.at(0).at(0).toDouble(), 301.2);
}

TEST_F(MiniTicket, ConditionDefaultsFollowTheKindAndSide)
{
    setRatios(0.05, 0.02, 0.01, 0.03);
    switchTo(apple);
    ticket.slotLastTick(last(QStringLiteral("10")), Utility::convertKey(apple.code, apple.exchange), 2);
    QSignalSpy stopLimit(&ticket, &MiniStockSellOrBuyWidget::sigStopLimit);
    ticket.setOrderKind(17, true);
    EXPECT_EQ(ticket.triggerEdit()->getLText(), QStringLiteral("10.20"));
    ASSERT_EQ(stopLimit.count(), 1);
    EXPECT_DOUBLE_EQ(stopLimit.at(0).at(0).toDouble(), 10.2);
    EXPECT_TRUE(stopLimit.at(0).at(1).toBool());

    const struct {
        int kind;
        const char* buy;
    } kinds[] = {{15, "10.00"}, {16, "10.50"}, {18, "0.100"}};
    for (const auto& k : kinds) {
        ticket.setOrderKind(k.kind, true);
        EXPECT_EQ(ticket.triggerEdit()->getLText(), QString::fromLatin1(k.buy)) << k.kind;
    }
}

TEST_F(MiniTicket, WithoutAPriceTheTriggerStaysEmpty)
{
    setRatios(0.05, 0.02, 0.01, 0.03);
    switchTo(apple);
    for (int kind : {15, 16, 17, 18}) {
        ticket.triggerEdit()->clearLine();
        ticket.setOrderKind(kind, true);
        EXPECT_TRUE(ticket.triggerEdit()->getLText().isEmpty()) << kind;
    }
}

TEST_F(MiniTicket, UserEditsAreNotOverwrittenByNewPrices)
{
    setRatios(0.05, 0.02, 0.01, 0.03);
    switchTo(apple);
    ticket.setOrderKind(16, true);
    QTest::keyClick(ticket.triggerEdit()->getPLineEdit(), Qt::Key_5);
    const QString typed = ticket.triggerEdit()->getLText();
    ticket.slotLastTick(last(QStringLiteral("10")), Utility::convertKey(apple.code, apple.exchange), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticket.triggerEdit()->getLText(), typed);
}

TEST_F(MiniTicket, GoodTillDatesAroundTheDayBoundaries)
{
    const auto previousTz = LTranslater::tz;
    LTranslater::tz = LTranslater::China;
    const struct {
        const char* name;
        StockSearch* stock;
        QDateTime now;
        int offset;
        int count;
        QDate first;
    } cases[] = {
        {"HK after the close", &tencent, QDateTime(QDate(2026, 3, 10), QTime(16, 30)), 12, 6, QDate(2026, 3, 11)},
        {"HK before the close", &tencent, QDateTime(QDate(2026, 3, 10), QTime(15, 59)), 12, 7, QDate(2026, 3, 10)},
        {"US at 03:00 Beijing", &apple, QDateTime(QDate(2026, 3, 10), QTime(3, 0)), 12, 7, QDate(2026, 3, 9)},
        {"US at 04:30 Beijing, summer", &apple, QDateTime(QDate(2026, 3, 10), QTime(4, 30)), 12, 6, QDate(2026, 3, 10)},
        {"US at 04:30 Beijing, winter", &apple, QDateTime(QDate(2026, 3, 10), QTime(4, 30)), 13, 7, QDate(2026, 3, 9)},
    };
    // The same from a terminal set to New York time: the Hong Kong day is counted from the
    // local hour plus the offset.
    const std::remove_reference_t<decltype(cases[0])> newYork[] = {
        {"HK at 03:00 New York", &tencent, QDateTime(QDate(2026, 3, 10), QTime(3, 0)), 12, 7, QDate(2026, 3, 10)},
        {"HK at 05:00 New York", &tencent, QDateTime(QDate(2026, 3, 10), QTime(5, 0)), 12, 6, QDate(2026, 3, 11)},
        {"HK at 13:00 New York", &tencent, QDateTime(QDate(2026, 3, 10), QTime(13, 0)), 12, 6, QDate(2026, 3, 12)},
        {"US before its close", &apple, QDateTime(QDate(2026, 3, 10), QTime(15, 59)), 12, 7, QDate(2026, 3, 10)},
        {"US after its close", &apple, QDateTime(QDate(2026, 3, 10), QTime(16, 30)), 12, 6, QDate(2026, 3, 11)},
    };
    for (const auto& c : cases) {
        const QDateTime at = c.now;
        ticket.now = [at] { return at; };
        const int offset = c.offset;
        ticket.usHourOffset = [offset] { return offset; };
        ticket.forceReload = true;
        switchTo(*c.stock);
        ticket.fillValidityDates(true);
        ASSERT_EQ(ticket.validityDates().size(), c.count) << c.name;
        EXPECT_EQ(ticket.validityDates().first(), c.first) << c.name;
        EXPECT_EQ(ticket.validityCombo()->count(), c.count) << c.name;
        EXPECT_EQ(ticket.validityCombo()->itemText(c.count - 1), LTranslater::getTranstext(275)) << c.name;
    }
    LTranslater::tz = LTranslater::UnitedStates;
    for (const auto& c : newYork) {
        const QDateTime at = c.now;
        ticket.now = [at] { return at; };
        const int offset = c.offset;
        ticket.usHourOffset = [offset] { return offset; };
        ticket.forceReload = true;
        switchTo(*c.stock);
        ticket.fillValidityDates(true);
        ASSERT_EQ(ticket.validityDates().size(), c.count) << c.name;
        EXPECT_EQ(ticket.validityDates().first(), c.first) << c.name;
    }
    LTranslater::tz = previousTz;
}

TEST_F(MiniTicket, Screenshots)
{
    setRatios(0.05, 0.02, 0.01, 0.03);
    switchTo(tencent);
    push(tencent, 300);
    ticket.slotLastTick(last(QStringLiteral("300.00")), Utility::convertKey(tencent.code, tencent.exchange), 2);
    push(tencent, 300.2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ticket.grab().save(apptradingtest::picturePath(QStringLiteral("apptrading-ladder.png"))));
    // Each level shows the last book's price in its price cell and its volume in its volume
    // cell, nothing else there; the asks stand above the bids, each side's best next to the other.
    const SimulationTradeSellBuyStruct shown = ::book(300.2);
    const apptradingtest::TextRecorder drawn = apptradingtest::TextRecorder::of(&ticket);
    SellOrBuyWidget* ladder = ticket.ladder();
    const auto onTicket = [&](const QRect& cell) { return QRect(ladder->mapTo(&ticket, cell.topLeft()), cell.size()); };
    for (int i = 0; i < 5; ++i) {
        for (bool bid : {false, true}) {
            const LadderLevel level = bid ? ladder->bidLevel(i) : ladder->askLevel(i);
            const SimulationTradeSellBuyStruct::Row& row = bid ? shown.buy.at(i) : shown.sell.at(i);
            const std::string at = (bid ? "bid " : "ask ") + std::to_string(i);
            EXPECT_EQ(apptradingtest::shown(apptradingtest::textsWithin(drawn, onTicket(level.priceCell))), row.price.text.toStdString()) << at;
            EXPECT_EQ(apptradingtest::shown(apptradingtest::textsWithin(drawn, onTicket(level.volumeCell))), row.volume.text.toStdString()) << at;
        }
        if (i > 0) {
            EXPECT_LT(ladder->askLevel(i).priceCell.bottom(), ladder->askLevel(i - 1).priceCell.top()) << i;
            EXPECT_GT(ladder->bidLevel(i).priceCell.top(), ladder->bidLevel(i - 1).priceCell.bottom()) << i;
        }
    }
    EXPECT_LT(ladder->askLevel(0).priceCell.bottom(), ladder->bidLevel(0).priceCell.top());
    switchTo(apple);
    ticket.slotLastTick(last(QStringLiteral("10")), Utility::convertKey(apple.code, apple.exchange), 2);
    // Each condition kind's trigger, from the last price 10 and the kind's ratio, stands in the
    // trigger's field, alone there; its step buttons beside it.
    const struct {
        int kind;
        const char* trigger;
    } kinds[] = {{15, "10.00"}, {16, "10.50"}, {17, "10.20"}, {18, "0.100"}};
    for (const auto& k : kinds) {
        ticket.setOrderKind(k.kind, true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ticket.grab().save(apptradingtest::picturePath(QStringLiteral("apptrading-condition-%1.png").arg(k.kind))));
        ButtonLine* trigger = ticket.triggerEdit();
        ASSERT_TRUE(trigger->isVisible()) << k.kind;
        const apptradingtest::TextRecorder shot = apptradingtest::TextRecorder::of(&ticket);
        EXPECT_EQ(apptradingtest::shown(apptradingtest::textsWithin(shot, trigger->getPLineEdit(), &ticket)), std::string(k.trigger))
            << k.kind << ": " << shot.texts().join(QStringLiteral(" | ")).toStdString();
        int steps = 0;
        for (QPushButton* b : trigger->findChildren<QPushButton*>()) steps += b->isVisible() && !b->size().isEmpty();
        EXPECT_EQ(steps, 2) << k.kind;
    }
}

} // namespace
