#include "AppTableBaseWidget.h"
#include "GifButton.h"
#include "LineTip.h"
#include "MyCellWidget.h"
#include "OperateButtons.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMovie>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace tablebasetest {

QString t(int n) { return LTranslater::getTranstext(n); }

class Table : public AppTableBaseWidget {
public:
    void clearSelectState() override {}
    void clearTableData() override {}
};

// Counts the style's polish calls on one widget.
class CountingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void polish(QWidget* w) override
    {
        if (w == watched) ++polished;
        QProxyStyle::polish(w);
    }
    using QProxyStyle::polish;
    QWidget* watched = nullptr;
    int polished = 0;
};

TEST(TableBase, TradeLockAsksForLoginOnlyWhileLoggedOut)
{
    Table table;
    QSignalSpy spy(&table, &AppTableBaseWidget::sigUnLockTrade);
    LocalMemoryCache::getInstance()->setAccountLoginStatus(true);
    EXPECT_FALSE(table.checkTradeLock());
    EXPECT_EQ(spy.count(), 0);
    LocalMemoryCache::getInstance()->setAccountLoginStatus(false);
    EXPECT_TRUE(table.checkTradeLock());
    EXPECT_EQ(spy.count(), 1);
}

TEST(TableBase, CodeTextOmitsTheExchangeOnlyForOptions)
{
    EXPECT_EQ(AppTableBaseWidget::getCodeText(QStringLiteral("AAPL240119C00190000"), 9, 0x20000),
              QStringLiteral("AAPL240119C00190000"));
    for (int exchange : {5, 6, 7, 9, 10, 0, 99}) {
        const QString text = AppTableBaseWidget::getCodeText(QStringLiteral("00700"), exchange, 0);
        EXPECT_TRUE(text.startsWith(QStringLiteral("00700."))) << exchange;
    }
}

TEST(TableBase, ResultTextsByCode)
{
    OmsErrorMessage::loadData(QStringLiteral("0"), QStringLiteral("zero text"));
    OmsErrorMessage::loadData(QStringLiteral("3006"), QStringLiteral("refused text"));
    EXPECT_EQ(AppTableBaseWidget::resultText(0, QStringLiteral("mine")), QStringLiteral("zero text"));
    EXPECT_EQ(AppTableBaseWidget::resultText(3006, QStringLiteral("mine")), QStringLiteral("refused text"));
    EXPECT_EQ(AppTableBaseWidget::resultText(-1, QStringLiteral("mine")), QStringLiteral("mine"));

    const struct {
        int code, text;
    } cond[] = {{-1, 512}, {-2, 513}, {-3, 514}, {-4, 515}, {-5, 511}, {3, 511}, {0, 511}};
    for (const auto& c : cond) EXPECT_EQ(AppTableBaseWidget::condResultText(c.code), t(c.text)) << c.code;
}

TEST(TableBase, ToolTipsShowOutsideTextsAsTheyAre)
{
    const struct {
        const char* in;
        bool wrapped;
    } cases[] = {{"price out of range", false}, {"", false}, {"<b>bold</b>", true}, {"<a href='x'>go</a>", true},
                 {"a < b and c > d", true}};
    for (const auto& c : cases) {
        const QString in = QString::fromLatin1(c.in);
        const QString tip = AppTableBaseWidget::plainToolTip(in);
        if (!c.wrapped) {
            EXPECT_EQ(tip, in) << c.in;
            continue;
        }
        EXPECT_TRUE(tip.contains(in.toHtmlEscaped())) << c.in;
        QTextDocument doc;
        doc.setHtml(tip);
        EXPECT_EQ(doc.toPlainText().trimmed(), in) << c.in;
    }
}

TEST(TableBase, ConditionResultMinus99999ShowsNoDialog)
{
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = true;
            w->close();
        }
    });
    AppTableBaseWidget::showCondResultInfo(-99999, t(462), true, true);
    QApplication::processEvents();
    EXPECT_FALSE(shown);

    QTimer::singleShot(0, [&shown] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = true;
            w->close();
        }
    });
    AppTableBaseWidget::showCondResultInfo(-5, t(462), true, true);
    EXPECT_TRUE(shown);
}

TEST(TableBase, CellColourRepolishesOnlyOnARealChange)
{
    MyCellWidget cell(QStringLiteral("x"), nullptr);
    CountingStyle style;
    cell.setStyle(&style);
    style.watched = &cell;
    style.polished = 0;
    cell.setColorProperty(QStringLiteral("markRed"));
    EXPECT_EQ(style.polished, 1);
    EXPECT_EQ(cell.property("colorProperty").toString(), QStringLiteral("markRed"));
    cell.setColorProperty(QStringLiteral("markRed"));
    cell.setColorProperty(QString());
    EXPECT_EQ(style.polished, 1);
    EXPECT_EQ(cell.colorProperty(), QStringLiteral("markRed"));
    cell.setColorProperty(QStringLiteral("stateOver"));
    EXPECT_EQ(style.polished, 2);
    cell.setStyle(nullptr);
}

TEST(TableBase, CellShowsMarkupAsPlainTextAndPlacesItsMark)
{
    MyCellWidget cell(QStringLiteral("<b>Expired</b>"), nullptr);
    cell.show();
    EXPECT_EQ(cell.textFormat(), Qt::PlainText);
    EXPECT_EQ(cell.objectName(), QStringLiteral("entrustLabel"));
    cell.resize(200, 30);
    EXPECT_TRUE(cell.mark()->isHidden());
    cell.setShowTip(true);
    EXPECT_FALSE(cell.mark()->isHidden());
    const int w = cell.fontMetrics().horizontalAdvance(cell.text());
    EXPECT_EQ(cell.mark()->pos(), QPoint(200 - w - 20, (30 - 12) / 2));
    cell.resize(300, 41);
    EXPECT_EQ(cell.mark()->pos(), QPoint(300 - w - 20, (41 - 12) / 2));
    // Narrower than its text: the mark goes partly outside, unclamped.
    cell.resize(10, 20);
    EXPECT_LT(cell.mark()->x(), 0);
    cell.setShowTip(false);
    EXPECT_TRUE(cell.mark()->isHidden());
}

TEST(TableBase, RefreshButtonAnimatesForItsInterval)
{
    GifButton button(nullptr, QStringLiteral(":/Images/trade/loading.gif"));
    EXPECT_TRUE(button.movie()->isValid());
    EXPECT_GT(button.movie()->frameCount(), 1);
    button.setInterval(30);
    EXPECT_FALSE(button.isActive());
    button.start();
    EXPECT_TRUE(button.isActive());
    EXPECT_EQ(button.movie()->state(), QMovie::Running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button.isActive(); }, 5000));
    EXPECT_EQ(button.movie()->state(), QMovie::NotRunning);
}

TEST(TableBase, OperateButtonsForwardClicksAndEnableApart)
{
    OperateButtons buttons(nullptr, 4);
    EXPECT_EQ(buttons.row(), 4);
    EXPECT_EQ(buttons.changeButton()->objectName(), QStringLiteral("operateBtnChange"));
    EXPECT_EQ(buttons.revokeButton()->objectName(), QStringLiteral("operateBtnRevoke"));
    QSignalSpy change(&buttons, &OperateButtons::sigChangeClicked);
    QSignalSpy revoke(&buttons, &OperateButtons::sigRevokeClicked);
    buttons.show();
    buttons.resize(80, 24);
    EXPECT_EQ(buttons.changeButton()->size(), QSize(buttons.height() - 4, buttons.height() - 4));
    QTest::mouseClick(buttons.changeButton(), Qt::LeftButton);
    QTest::mouseClick(buttons.revokeButton(), Qt::LeftButton);
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(revoke.count(), 1);
    buttons.setChangeEnabled(false);
    EXPECT_FALSE(buttons.changeButton()->isEnabled());
    EXPECT_TRUE(buttons.revokeButton()->isEnabled());
    buttons.setButtonsEnabled(false);
    QTest::mouseClick(buttons.revokeButton(), Qt::LeftButton);
    EXPECT_EQ(revoke.count(), 1);
}

TEST(TableBase, LineTipCancelsByItselfAfterTheMouseLeft)
{
    QWidget owner;
    LineTip tip(&owner);
    tip.setHideInterval(20);
    tip.show();
    tip.resize(120, 35);
    EXPECT_EQ(tip.cancelButton()->geometry(), QRect(2, 7, 56, 26));
    EXPECT_EQ(tip.okButton()->geometry(), QRect(63, 7, 56, 26));
    QSignalSpy cancel(tip.cancelButton(), &QPushButton::clicked);
    tip.show();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tip, &leave);
    EXPECT_TRUE(tip.hideTimer().isActive());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&tip, &enter);
    EXPECT_FALSE(tip.hideTimer().isActive());
    QApplication::sendEvent(&tip, &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel.count() == 1; }, 5000));
    EXPECT_FALSE(tip.isVisible());
}

} // namespace tablebasetest
