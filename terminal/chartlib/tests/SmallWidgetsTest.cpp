#include <SarvikChartLib/AppSprit.h>
#include <SarvikChartLib/ChangePriceWidget.h>
#include <SarvikChartLib/ComboBoxMouseLeftButtonDownFilter.h>
#include <SarvikChartLib/LineBtnWidget.h>
#include <SarvikChartLib/MyProgressBar.h>
#include <SarvikChartLib/NoFocusDelegate.h>
#include <SarvikChartLib/OptionMenu.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SarvikChartLib/PasswordLineEdit.h>
#include <SarvikChartLib/ShieldContextMenueFliter.h>
#include <SarvikChartLib/ShieldKeyFilter.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>

#include "MouseUtil.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTableWidget>
#include <QPainter>
#include <SharedGlobals/LTranslater.h>

using namespace ChartLibTest;

namespace {

class StepEntry : public LineBtnWidget {
public:
    using LineBtnWidget::m_addBtn;
    using LineBtnWidget::m_subBtn;
    using LineBtnWidget::m_unitBox;
    using LineBtnWidget::setWidgetState;
};

class PriceEntry : public ChangePriceWidget {
public:
    using ChangePriceWidget::m_addBtn;
    using ChangePriceWidget::m_subBtn;
};

class PaintCounter : public QObject {
public:
    int paints = 0;
protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

} // namespace

TEST(LineBtnWidgetTest, PartsAreSizedFromTheHeight)
{
    StepEntry w;
    w.setFixedSize(102, 26);
    w.show();
    EXPECT_EQ(w.m_addBtn->size(), QSize(24, 24));
    EXPECT_EQ(w.m_subBtn->size(), QSize(24, 24));
    EXPECT_EQ(w.m_unitBox->width(), 0);
    EXPECT_EQ(w.getPLineEdit()->size(), QSize(54, 24));

    w.setWidgetState(true, true);
    EXPECT_EQ(w.getPLineEdit()->size(), QSize(100, 24));
    w.setWidgetState(false, false);
    EXPECT_EQ(w.getPLineEdit()->size(), QSize(102 - 3 * 24, 24));
    EXPECT_EQ(w.m_unitBox->size(), QSize(24, 24));
    w.setFixedSize(202, 26); // a resize keeps the stored choice
    EXPECT_EQ(w.getPLineEdit()->width(), 202 - 3 * 24);

    w.setLText("12.5");
    EXPECT_EQ(w.getLText(), "12.5");
}

TEST(ChangePriceWidgetTest, ButtonsAppearAtTheFirstResize)
{
    PriceEntry w;
    EXPECT_EQ(w.m_addBtn->width(), 0);
    EXPECT_EQ(w.m_subBtn->width(), 0);
    w.setFixedSize(120, 30);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.m_subBtn->size(), QSize(28, 28));
    EXPECT_EQ(w.m_addBtn->size(), QSize(28, 28));
    EXPECT_EQ(w.getPLineEdit()->size(), QSize(36, 28));
    EXPECT_LT(w.m_subBtn->x(), w.getPLineEdit()->x());
    EXPECT_GT(w.m_addBtn->x(), w.getPLineEdit()->x());
    EXPECT_EQ(w.getPLineEdit()->objectName(), "cnumEdit");
}

TEST(ComboBoxPressFilterTest, AnnouncesLeftPressesWithoutSwallowingThem)
{
    QComboBox box;
    box.addItems({"A", "B"});
    box.show();
    ComboBoxMouseLeftButtonDownFilter filter;
    box.installEventFilter(&filter);
    QSignalSpy spy(&filter, &ComboBoxMouseLeftButtonDownFilter::mouseLeftButtongDown);
    QTest::mousePress(&box, Qt::RightButton);
    QTest::mouseRelease(&box, Qt::RightButton);
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(box.view()->isVisible()); // the press still opened the list
    box.hidePopup();
}

TEST(MyProgressBarTest, RepaintsOnlyWhenTheWholePercentChanges)
{
    MyProgressBar bar;
    bar.resize(100, 30);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.setMaximum(1000);
    QApplication::processEvents();
    PaintCounter counter;
    bar.installEventFilter(&counter);
    bar.setValue(100);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(bar.wholePercent(), 10);
    counter.paints = 0;
    for (int v : {105, 109}) { // still 10 %: neither the bar nor the marker repaints
        bar.setValue(v);
        QApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(bar.innerBar()->value(), 100);
    bar.setValue(110);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
}

TEST(MyProgressBarTest, MarkerStaysInsideAndAppearsAboveOnePercent)
{
    MyProgressBar bar;
    bar.resize(100, 30);
    bar.setMaximum(100);
    struct Case {
        int value;
        int markX;
    };
    for (const Case& c : {Case{100, 91}, Case{3, 9}, Case{50, 50}}) {
        bar.setValue(c.value);
        bar.checkInfoPath();
        EXPECT_EQ(bar.checkInfoPath().boundingRect().center().x(), c.markX) << c.value;
    }
    // At 1 % nothing is painted, at 2 % the marker and its text are.
    for (int v : {1, 2}) {
        bar.setValue(v);
        QImage img(bar.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        bar.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        bool marker = false;
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 26; ++y)
                if (QColor(img.pixel(x, y)).blue() > 200 && QColor(img.pixel(x, y)).red() < 120) marker = true;
        EXPECT_EQ(marker, v == 2) << v;
    }
}

TEST(MyProgressBarTest, CountsBeyondTwoGibibytes)
{
    MyProgressBar bar;
    bar.resize(200, 30);
    const qint64 total = 6LL * 1024 * 1024 * 1024;
    bar.setMaximum(total);
    bar.setValue(total / 2);
    EXPECT_EQ(bar.wholePercent(), 50);
    EXPECT_EQ(bar.innerBar()->value() * 2, bar.innerBar()->maximum());
    bar.setValue(total);
    EXPECT_EQ(bar.wholePercent(), 100);

    bar.setMaximum(qint64(0)); // size not yet known: no division by zero
    bar.setValue(qint64(10));
    EXPECT_EQ(bar.wholePercent(), 0);
}

TEST(PasswordLineEditTest, TakesTwentyCharactersAndRefusesClipboardKeys)
{
    PasswordLineEdit edit;
    edit.show();
    edit.setFocus();
    QTest::keyClicks(&edit, "123456789012345678901");
    EXPECT_EQ(edit.text(), "12345678901234567890");
    QApplication::clipboard()->setText("pasted");
    edit.clear();
    QTest::keySequence(&edit, QKeySequence::Paste);
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(edit.placeholderText(), LTranslater::getTranstext(16));
}

TEST(PasswordLineEditTest, TextNeverLeavesThroughAccessibilityOrToolTip)
{
    PasswordLineEdit edit;
    edit.show();
    edit.setText("s3cret-pw");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&edit);
    ASSERT_NE(iface, nullptr);
    EXPECT_FALSE(iface->text(QAccessible::Value).contains("s3cret"));
    EXPECT_FALSE(iface->text(QAccessible::Name).contains("s3cret"));
    if (QAccessibleTextInterface* text = iface->textInterface()) {
        EXPECT_FALSE(text->text(0, text->characterCount()).contains("s3cret"));
    }
    EXPECT_FALSE(edit.toolTip().contains("s3cret"));
    EXPECT_TRUE(edit.inputMethodHints() & Qt::ImhSensitiveData);
}

TEST(PRadioButtonTest, TextModeLookFollowsHoverAndChecked)
{
    PRadioButton b(Qt::red, "Limit", nullptr, 14, false);
    b.show();
    QSignalSpy spy(&b, &PRadioButton::SigClicked);
    const QColor normal("#B3B7BE"), active("#3B84EF");
    EXPECT_EQ(b.textColor(), normal);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(&b, &enter);
    EXPECT_EQ(b.textColor(), active);
    QApplication::sendEvent(&b, &leave);
    EXPECT_EQ(b.textColor(), normal);

    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(b.IsClicked()); // the owner checks it
    b.SetClicked(true);
    QApplication::sendEvent(&b, &enter);
    QApplication::sendEvent(&b, &leave);
    EXPECT_EQ(b.textColor(), active);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    b.ClearState();
    EXPECT_EQ(b.textColor(), normal);
}

TEST(OptionMenuTest, RightReleaseDoesNotTriggerAnItem)
{
    OptionMenu menu;
    QAction* action = menu.addAction("Cancel order");
    QSignalSpy spy(action, &QAction::triggered);
    menu.popup(QPoint(100, 100));
    const QPoint at = menu.actionGeometry(action).center();
    menu.setActiveAction(action);
    QTest::mousePress(&menu, Qt::RightButton, {}, at);
    QTest::mouseRelease(&menu, Qt::RightButton, {}, at);
    EXPECT_EQ(spy.count(), 0);
    QTest::mousePress(&menu, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&menu, Qt::LeftButton, {}, at);
    EXPECT_EQ(spy.count(), 1);
}

TEST(NoFocusDelegateTest, ItemColourSurvivesSelectionAndNoFocusFrame)
{
    NoFocusDelegate delegate;
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 60, 20);
    opt.state = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Enabled;
    opt.palette.setColor(QPalette::Highlight, Qt::darkBlue);
    opt.palette.setColor(QPalette::HighlightedText, Qt::white);
    QTableWidget table(1, 1);
    auto* item = new QTableWidgetItem("8.88");
    item->setForeground(QColor(255, 61, 61));
    table.setItem(0, 0, item);
    QImage img(60, 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        opt.widget = &table;
        delegate.paint(&p, opt, table.model()->index(0, 0));
    }
    int red = 0, white = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 20; ++y) {
            const QColor c(img.pixel(x, y));
            if (c.red() > 200 && c.green() < 120) ++red;
            if (c.red() > 230 && c.green() > 230 && c.blue() > 230) ++white;
        }
    EXPECT_GT(red, 5);
    EXPECT_EQ(white, 0);
}

TEST(FiltersTest, ShieldFiltersSwallowOnlyTheirEvents)
{
    QLineEdit edit;
    ShieldKeyFilter esc(Qt::Key_Escape);
    ShieldContextMenueFliter menu;
    edit.installEventFilter(&esc);
    edit.installEventFilter(&menu);
    edit.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_TRUE(esc.eventFilter(&edit, &escape));
    EXPECT_FALSE(esc.eventFilter(&edit, &a));
    QContextMenuEvent ctx(QContextMenuEvent::Mouse, QPoint(2, 2));
    EXPECT_TRUE(menu.eventFilter(&edit, &ctx));
    QApplication::sendEvent(&edit, &a);
    EXPECT_EQ(edit.text(), "a");
}

TEST(FiltersTest, FocusFilterKeepsExternalInputWhileFocusMovesBetweenFields)
{
    auto* app = qobject_cast<AppSprit*>(qApp);
    ASSERT_NE(app, nullptr);
    QWidget page;
    auto* first = new QLineEdit(&page);
    auto* second = new QLineEdit(&page);
    ShieldSpritKeyFilter filter;
    first->installEventFilter(&filter);
    second->installEventFilter(&filter);
    QSignalSpy spy(&filter, &ShieldSpritKeyFilter::SigFocus);
    page.show();
    QApplication::setActiveWindow(&page);
    first->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(app->externalInput);
    second->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(app->externalInput);
    EXPECT_EQ(spy.count(), 1);
    second->clearFocus();
    QApplication::processEvents();
    EXPECT_FALSE(app->externalInput);
}
