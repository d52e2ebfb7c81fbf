#include "ButtonLine.h"
#include "MaxBuySellView.h"
#include "StockNumWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Runs a case in a locale and restores the previous one.
struct LocaleScope {
    explicit LocaleScope(const QLocale& locale) : previous(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous); }
    QLocale previous;
};

struct Entry {
    Entry()
    {
        widget = std::make_unique<StockNumWidget>();
        widget->resize(200, 30);
        widget->show();
        QApplication::setActiveWindow(widget.get());
        edit = widget->getPLineEdit();
        edit->setFocus();
    }
    std::unique_ptr<StockNumWidget> widget;
    QLineEdit* edit = nullptr;
};

TEST(StockNumWidget, GroupsWhileTypingInLocalesWithAndWithoutSeparators)
{
    const std::tuple<QLocale, const char*, const char*> cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "10,000", "1,000"},
        {QLocale(QLocale::German, QLocale::Germany), "10.000", "1.000"},
        {QLocale::c(), "10000", "1000"},
    };
    for (const auto& [locale, typed, after] : cases) {
        LocaleScope scope(locale);
        Entry e;
        QTest::keyClicks(e.edit, QStringLiteral("10000"));
        EXPECT_EQ(e.edit->text(), QString::fromLatin1(typed)) << locale.name().toStdString();
        EXPECT_EQ(e.edit->cursorPosition(), e.edit->text().size());
        EXPECT_EQ(e.widget->value(), 10000);
        QTest::keyClick(e.edit, Qt::Key_Backspace);
        EXPECT_EQ(e.edit->text(), QString::fromLatin1(after));
        EXPECT_EQ(e.widget->value(), 1000);
    }
}

// A fraction of a share stays as typed ("1.5" never turns into 15), so that the ticket can
// say orders take whole shares; it reads as no quantity.
TEST(StockNumWidget, RefusesSignsLettersAndLeadingZerosAndKeepsAFractionAsTyped)
{
    const std::pair<const char*, const char*> cases[] = {
        {"-5", "5"}, {"05", "0"}, {"12a3", "123"}, {"1.5", "1.5"}, {"0.5", "0.5"}, {"1234.25", "1,234.25"}, {"2.505", "2.50"}};
    LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const auto& [typed, shown] : cases) {
        Entry e;
        QTest::keyClicks(e.edit, QString::fromLatin1(typed));
        EXPECT_EQ(e.edit->text(), QString::fromLatin1(shown)) << typed;
        if (QString::fromLatin1(shown).contains(QLatin1Char('.'))) EXPECT_EQ(e.widget->value(), 0) << typed;
    }
}

// A number past the order's 32-bit field stays as typed, grouped, so that the ticket can say
// it is too large; as a value it reads as none.
TEST(StockNumWidget, QuantitiesBeyondTheOrderFieldStayAsTypedAndReadAsZero)
{
    LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const auto& [typed, shown] : {std::pair<const char*, const char*>{"2147483648", "2,147,483,648"},
                                       {"9999999999", "9,999,999,999"}, {"99999999999", "9,999,999,999"}}) {
        Entry e;
        QTest::keyClicks(e.edit, QString::fromLatin1(typed));
        EXPECT_EQ(e.edit->text(), QString::fromLatin1(shown)) << typed;
        EXPECT_EQ(e.widget->value(), 0) << typed;
    }
    EXPECT_EQ(StockNumWidget::readQuantity(QStringLiteral("2,147,483,647")), 2147483647);
    EXPECT_EQ(StockNumWidget::readQuantity(QStringLiteral("9999999999")), 0);
}

struct LotStep {
    int lot;
    const char* start;
    int key;
    const char* shown;
    int notices;
};

TEST(StockNumWidget, StepsByTheLot)
{
    LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    const LotStep cases[] = {
        {100, "", Qt::Key_Up, "100", 1},     {100, "250", Qt::Key_Up, "300", 1},  {100, "300", Qt::Key_Up, "400", 1},
        {100, "100", Qt::Key_Down, "0", 1},  {100, "150", Qt::Key_Down, "0", 1},  {100, "250", Qt::Key_Down, "100", 1},
        {100, "300", Qt::Key_Down, "200", 1}, {0, "300", Qt::Key_Up, "300", 0},   {0, "300", Qt::Key_Down, "300", 0},
        {1, "2147483647", Qt::Key_Up, "2,147,483,647", 0},
    };
    for (const LotStep& c : cases) {
        Entry e;
        e.widget->m_lotSize = c.lot;
        e.edit->setText(QString::fromLatin1(c.start));
        QSignalSpy notices(e.widget.get(), &StockNumWidget::sigNumChanged);
        QTest::keyClick(e.edit, Qt::Key(c.key));
        EXPECT_EQ(e.edit->text(), QString::fromLatin1(c.shown)) << c.lot << " " << c.start;
        EXPECT_EQ(notices.count(), c.notices) << c.lot << " " << c.start;
    }
}

TEST(StockNumWidget, EnterAndTabGoToTheOwner)
{
    Entry e;
    QSignalSpy enter(e.widget.get(), &StockNumWidget::sigEnter);
    QSignalSpy tab(e.widget.get(), &StockNumWidget::sigKeyTab);
    QTest::keyClick(e.edit, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);
    e.edit->setFocus();
    QTest::keyClick(e.edit, Qt::Key_Tab);
    EXPECT_EQ(tab.count(), 1);
    e.edit->clearFocus();
    QTest::keyClick(e.edit, Qt::Key_Tab);  // not focused: swallowed silently
    EXPECT_EQ(tab.count(), 1);
}

// A quantity entry laid out before it has a height says nothing on standard error (Qt's
// "Negative sizes" warning for its buttons and field).
TEST(StockNumWidget, LaysOutWithoutAHeightQuietly)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        warnings << text;
    });
    {
        StockNumWidget entry;
        entry.resize(200, 0);
        entry.show();
        QCoreApplication::processEvents();
        ButtonLine price(nullptr);
        price.resize(200, 0);
        price.setLockState(true, false);
        price.setLockState(false, true);
        price.resetState();
        price.show();
        QCoreApplication::processEvents();
        entry.resize(200, 30);
        QCoreApplication::processEvents();
        EXPECT_EQ(entry.getPLineEdit()->height(), 28) << "laid out once it has a height";
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.filter(QStringLiteral("Negative")).isEmpty()) << warnings.join(" | ").toStdString();
}

TEST(MaxBuySellView, ShowsGroupedOrThousandsAndOffersTheFullQuantity)
{
    LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    MaxBuySellView view(nullptr, false);
    view.resize(300, 60);
    view.show();
    auto buttons = view.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 4);
    const std::pair<qint64, const char*> buys[] = {{99999, "99,999"}, {100000, "100K"}, {1234567, "1,234K"}, {0, "0"}};
    for (const auto& [v, text] : buys) {
        view.setMaxBuy(v);
        EXPECT_EQ(buttons[0]->text(), QString::fromLatin1(text));
        // The whole figure is read in the tool tip, also where the button shows thousands.
        EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("%L1").arg(v));
    }
    view.setMarginBuy(122456);
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("122K"));
    EXPECT_EQ(buttons[2]->toolTip(), QStringLiteral("122,456"));
    view.setLoanSell(340000);
    EXPECT_EQ(buttons[3]->toolTip(), QStringLiteral("340,000"));
    QSignalSpy chosen(&view, &MaxBuySellView::SigTextNum);
    view.setMaxSell(-250000);
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("250,000"));
    buttons[1]->click();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("250000"));
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("250,000"));
    view.setAllText(QStringLiteral("--"));
    EXPECT_TRUE(buttons[1]->toolTip().isEmpty()) << "no figure beside \"--\"";
    buttons[1]->click();
    EXPECT_EQ(chosen.count(), 1);
    view.setMaxSell(5);
    buttons[1]->click();
    EXPECT_EQ(chosen.count(), 2);
}

TEST(MaxBuySellView, RowsFollowTheSideAndTheAccount)
{
    MaxBuySellView cash(nullptr, false);
    cash.show();
    auto cashButtons = cash.findChildren<QPushButton*>();
    cash.setLoanShown(true);
    cash.showBothRows();
    EXPECT_FALSE(cashButtons[2]->isVisible());
    EXPECT_FALSE(cashButtons[3]->isVisible());

    MaxBuySellView margin(nullptr, true);
    margin.resize(300, 80);
    margin.show();
    auto b = margin.findChildren<QPushButton*>();
    margin.setSellKind(1);
    margin.showBuyRows();
    EXPECT_FALSE(b[0]->isVisible());
    EXPECT_TRUE(b[1]->isVisible());
    EXPECT_FALSE(b[2]->isVisible());
    EXPECT_EQ(b[1]->y(), (margin.height() - b[0]->height()) / 2);
    margin.setSellKind(0);
    margin.setLoanShown(true);
    margin.showSellRows();
    EXPECT_FALSE(b[0]->isVisible());
    EXPECT_TRUE(b[1]->isVisible());
    EXPECT_TRUE(b[3]->isVisible());
}

} // namespace
