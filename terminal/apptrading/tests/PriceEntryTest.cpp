#include "ButtonLine.h"
#include "ChgPriceView.h"

#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

struct Ticket {
    explicit Ticket(int type, int market = 1)
    {
        line = std::make_unique<ButtonLine>(nullptr, type, market);
        line->resize(200, 30);
        line->show();
        QApplication::setActiveWindow(line.get());
        edit = line->getPLineEdit();
    }
    void wheel(int delta)
    {
        edit->setFocus();
        QWheelEvent event(QPointF(5, 5), edit->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit, &event);
    }
    std::unique_ptr<ButtonLine> line;
    QLineEdit* edit = nullptr;
};

struct KeyStep {
    int type;
    int market;
    bool option;
    double start;
    int key;
    const char* shown;
};

// The arrow keys step along the grid as the buttons do, decimals following the new price.
TEST(ButtonLine, ArrowKeysStepAlongTheGrid)
{
    const KeyStep cases[] = {
        {7, 1, false, 0.25, Qt::Key_Up, "0.255"},   {7, 1, false, 0.25, Qt::Key_Down, "0.249"},
        {7, 1, false, 10, Qt::Key_Up, "10.02"},     {7, 1, false, 10, Qt::Key_Down, "9.99"},
        {7, 1, false, 9995, Qt::Key_Up, "10000"},
        {7, 3, false, 0.5, Qt::Key_Down, "0.499"},  {7, 3, false, 0.5, Qt::Key_Up, "0.51"},
        {7, 2, false, 2000, Qt::Key_Up, "2001"},    {7, 2, false, 2000, Qt::Key_Down, "1999.5"},
        {7, 2, false, 1, Qt::Key_Down, "0.999"},    {9, 1, false, 1, Qt::Key_Down, "0.999"},
        {9, 1, false, 0.999, Qt::Key_Up, "1.00"},   {9, 3, true, 3, Qt::Key_Up, "3.1"},
        {9, 3, true, 3, Qt::Key_Down, "2.95"},      {5, 1, false, 0, Qt::Key_Down, "0.00"},
        {6, 1, false, 0.1, Qt::Key_Up, "0.11"},
    };
    for (const KeyStep& c : cases) {
        Ticket t(c.type, c.market);
        t.line->m_optionMode = c.option;
        t.line->setPrice(c.start);
        QTest::keyClick(t.edit, Qt::Key(c.key));
        EXPECT_EQ(t.edit->text(), QString::fromLatin1(c.shown)) << c.type << "/" << c.market << " " << c.start;
        // 10000 ends table A: no step leads on from it, and the ticket lets it go unasked.
        EXPECT_TRUE(t.line->isPriceOnGrid() || t.line->m_spread == 0) << c.shown;
    }
}

// Repeated steps never pile up floating error: 0.1 stepped twice by 0.01 up a 0.1 grid
// shows exactly the grid price.
TEST(ButtonLine, RepeatedStepsShowExactGridPrices)
{
    Ticket t(5);
    t.line->setPrice(0.1);
    for (int i = 0; i < 20; ++i) t.line->slotPlus();
    EXPECT_EQ(t.edit->text(), QStringLiteral("0.30"));
    for (int i = 0; i < 30; ++i) t.line->slotMinus();
    EXPECT_EQ(t.edit->text(), QStringLiteral("0.00"));
}

TEST(ButtonLine, WheelStepsAndTellsTheOwnerTheUserTookOver)
{
    Ticket t(7, 1);
    t.line->setPrice(10);
    QSignalSpy touched(t.line.get(), &ButtonLine::signoChangeprice);
    t.wheel(120);
    EXPECT_EQ(t.edit->text(), QStringLiteral("10.02"));
    t.wheel(60);  // less than one notch counts as down
    EXPECT_EQ(t.edit->text(), QStringLiteral("10.00"));
    EXPECT_EQ(touched.count(), 2);
    QTest::keyClick(t.edit, Qt::Key_Up);
    EXPECT_EQ(touched.count(), 2);  // the arrow keys are steps, not a takeover
    QTest::mousePress(t.line->findChildren<QPushButton*>().first(), Qt::LeftButton);
    EXPECT_EQ(touched.count(), 3);
}

struct Typed {
    const char* keys;
    const char* shown;
};

// Typing goes through the exchange's pattern: letters, a second point, a sign and digits
// beyond the decimals are refused; more than nine whole digits are refused.
TEST(ButtonLine, TypingIsLimitedToTheExchangePattern)
{
    const Typed cases[] = {
        {"12a.5", "12.5"}, {"1.2.3", "1.23"}, {"-5", "5"}, {"1.234", "1.23"},
        {"12345678901234567890", "123456789"}, {"abc", ""},
    };
    for (const Typed& c : cases) {
        Ticket t(5);
        t.line->setPrice(0);
        t.edit->clear();
        t.edit->setFocus();
        QTest::keyClicks(t.edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(t.edit->text(), QString::fromLatin1(c.shown)) << c.keys;
    }
}

TEST(ButtonLine, WithoutAnExchangeOnlyOneDigitIsAccepted)
{
    Ticket t(-1);
    t.edit->setFocus();
    QTest::keyClicks(t.edit, QStringLiteral("12"));
    EXPECT_EQ(t.edit->text(), QStringLiteral("1"));
}

TEST(ButtonLine, SmallUsPricesShowUpToTheirFirstDigit)
{
    Ticket t(9);
    t.line->m_smallPricePrecision = true;
    t.line->setPrice(0.00012);
    EXPECT_EQ(t.edit->text(), QStringLiteral("0.0001"));
    t.line->setPrice(0.5);
    EXPECT_EQ(t.edit->text(), QStringLiteral("0.500"));
}

TEST(ButtonLine, PercentModeStopsAtItsBoundsAndCompletesOnLeave)
{
    Ticket t(9);
    t.line->m_percentMode = true;
    t.line->setPriceString(QStringLiteral("100.00%"));
    t.line->slotPlus();
    EXPECT_EQ(t.edit->text(), QStringLiteral("100.00%"));
    t.line->setPriceString(QStringLiteral("0.00%"));
    t.line->slotMinus();
    EXPECT_EQ(t.edit->text(), QStringLiteral("0.00%"));
    t.line->setPriceString(QStringLiteral("0.50%"));
    t.line->slotMinus();
    EXPECT_EQ(t.edit->text(), QStringLiteral("0.49%"));

    const std::pair<const char*, const char*> leave[] = {{"5", "5.00%"}, {"5.5", "5.5%"}, {"5%", "5.00%"}, {"5.5%", "5.5%"}};
    for (const auto& [typed, shown] : leave) {
        t.edit->setText(QString::fromLatin1(typed));
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(t.line.get(), &event);
        EXPECT_EQ(t.edit->text(), QString::fromLatin1(shown)) << typed;
    }
}

TEST(ButtonLine, MarketPriceTextLocksTheEntryUntilReset)
{
    Ticket t(7, 1);
    const QString market = LTranslater::getTranstext(492);
    t.line->setPriceString(market);
    EXPECT_FALSE(t.edit->isEnabled());
    EXPECT_EQ(t.edit->text(), market);
    t.line->setPrice(10);
    EXPECT_FALSE(t.line->isOkEnabled());
    t.line->resetState();
    EXPECT_TRUE(t.line->isOkEnabled());
}

TEST(ButtonLine, SilentSetDoesNotNotify)
{
    Ticket t(7, 1);
    int changes = 0;
    QObject::connect(t.line.get(), &ButtonLine::sigDataChange, [&](double&, int) { ++changes; });
    t.line->setValueSilently(12.5);
    EXPECT_EQ(changes, 0);
    t.line->setPrice(13);
    EXPECT_EQ(changes, 1);
}

TEST(ButtonLine, PriceKindBoxCarriesTheFollowType)
{
    Ticket t(7, 1);
    QSignalSpy kinds(t.line.get(), &ButtonLine::sigBoxChanged);
    auto* box = t.line->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(2);
    box->setCurrentIndex(3);
    ASSERT_EQ(kinds.count(), 2);
    EXPECT_EQ(kinds.at(0).at(0).toInt(), 6);
    EXPECT_EQ(kinds.at(1).at(0).toInt(), 1);
}

TEST(ChgPriceView, StepsByTheSameRulesAndObeysTheOrderType)
{
    ChgPriceView view(nullptr, 7, 1);
    view.resize(160, 28);
    view.show();
    view.setPriceValue(0.25);
    QTest::keyClick(view.getPLineEdit(), Qt::Key_Up);
    EXPECT_EQ(view.getLText(), QStringLiteral("0.255"));
    EXPECT_TRUE(view.isPriceOnGrid());
    view.setEnabledByType(0);
    QTest::keyClick(view.getPLineEdit(), Qt::Key_Up);
    EXPECT_EQ(view.getLText(), QStringLiteral("0.255"));
    EXPECT_FALSE(view.getPLineEdit()->isEnabled());
    view.setEnabledByType(2);
    view.getPLineEdit()->setText(QStringLiteral("0.251"));
    EXPECT_FALSE(view.isPriceOnGrid());
}

} // namespace
