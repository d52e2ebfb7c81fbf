#include <SarvikChartLib/BaseDialog.h>
#include <SarvikChartLib/BaseQWidget.h>
#include <SarvikChartLib/BaseWindow.h>
#include <SarvikChartLib/FramelessHelper.h>

#include "MouseUtil.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace ChartLibTest;

namespace {

class Window : public BaseWindow {
public:
    using BaseWindow::m_helper;
    using BaseWindow::m_maxBtn;
    using BaseWindow::m_titleLabel;
    using BaseWindow::m_logoLabel;
};

class SilentWindow : public BaseWindow {
public:
    void onClose() override { ++closes; }
    int closes = 0;
};

class Dialog : public BaseDialog {
public:
    using BaseDialog::m_iconLabel;
};

class Tool : public BaseQWidget {
public:
    Tool()
    {
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* content = new QWidget(this);
        content->setFixedHeight(160);
        m_vLayout->addWidget(content);
    }
    using BaseQWidget::m_dragging;
};

QString maxProperty(Window& w) { return w.m_maxBtn->property("maximizeProperty").toString(); }

} // namespace

TEST(BaseWindowTest, MaximiseButtonTogglesStatePropertyAndMouseSwitches)
{
    Window w;
    w.setGeometry(50, 60, 500, 400);
    EXPECT_EQ(maxProperty(w), "maximize");
    EXPECT_FALSE(w.m_helper->widgetResizable());
    w.show();
    EXPECT_EQ(maxProperty(w), "restore");
    EXPECT_TRUE(w.m_helper->widgetMovable());
    EXPECT_TRUE(w.m_helper->widgetResizable());
    EXPECT_EQ(w.m_helper->titleHeight(), 32u);

    QTest::mouseClick(w.m_maxBtn, Qt::LeftButton);
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(maxProperty(w), "maximize");
    EXPECT_FALSE(w.m_helper->widgetMovable());
    EXPECT_FALSE(w.m_helper->widgetResizable());

    QTest::mouseClick(w.m_maxBtn, Qt::LeftButton);
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(maxProperty(w), "restore");
    EXPECT_TRUE(w.m_helper->widgetResizable());
    EXPECT_EQ(w.geometry(), QRect(50, 60, 500, 400));
}

TEST(BaseWindowTest, FirstShowMaximisedSwitchesMovingOff)
{
    Window w;
    w.showMaximized();
    EXPECT_EQ(maxProperty(w), "maximize");
    EXPECT_FALSE(w.m_helper->widgetMovable());
}

TEST(BaseWindowTest, CloseButtonClosesThenEmitsOnce)
{
    Window w;
    w.show();
    bool visibleAtSignal = true;
    QObject::connect(&w, &BaseWindow::sendClose, [&] { visibleAtSignal = w.isVisible(); });
    QSignalSpy spy(&w, &BaseWindow::sendClose);
    QTest::mouseClick(w.findChild<QPushButton*>("closeBtn"), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(visibleAtSignal);

    SilentWindow s;
    s.show();
    QSignalSpy silent(&s, &BaseWindow::sendClose);
    QTest::mouseClick(s.findChild<QPushButton*>("closeBtn"), Qt::LeftButton);
    EXPECT_EQ(s.closes, 1);
    EXPECT_EQ(silent.count(), 0);
    EXPECT_TRUE(s.isVisible());
}

TEST(BaseWindowTest, HidingMinAndMaxWidensTheTitle)
{
    Window w;
    w.resize(600, 300);
    w.show();
    const int before = w.m_titleLabel->width();
    w.hideMinAndMax();
    QApplication::processEvents();
    w.m_titleLabel->parentWidget()->layout()->activate();
    EXPECT_GT(w.m_titleLabel->width(), before);
    EXPECT_TRUE(w.findChild<QPushButton*>("closeBtn")->isVisible());
    EXPECT_FALSE(w.findChild<QPushButton*>("minBtn")->isVisible());
}

TEST(BaseWindowTest, ANarrowWindowShowsItsWholeTitleInsteadOfTheLogo)
{
    struct Case {
        int width;
        bool logo;
    };
    for (const Case c : {Case{276, false}, Case{700, true}}) {
        Window w;
        w.setTitle(QStringLiteral("[MA] Parameter settings"));
        w.hideMinAndMax();
        w.setFixedSize(c.width, 196);
        w.show();
        QApplication::processEvents();
        w.m_titleLabel->parentWidget()->layout()->activate();
        EXPECT_EQ(w.m_logoLabel->isVisible(), c.logo) << c.width;
        const QRect title = w.m_titleLabel->geometry();
        EXPECT_GE(title.width(), w.m_titleLabel->fontMetrics().horizontalAdvance(w.m_titleLabel->text())) << c.width;
        if (c.logo) EXPECT_FALSE(title.intersects(w.m_logoLabel->geometry())) << c.width;
        EXPECT_LE(title.right(), w.findChild<QPushButton*>("closeBtn")->geometry().left()) << c.width;
    }
}

TEST(BaseDialogTest, FixedSizeAndTitleIcon)
{
    Dialog d;
    EXPECT_EQ(d.size(), QSize(700, 700));
    d.show();
    d.setTitleIcon(QString());
    EXPECT_FALSE(d.m_iconLabel->isVisible());
    d.setTitleIcon(QStringLiteral(":/Images/logo.png"));
    EXPECT_TRUE(d.m_iconLabel->isVisible());
    EXPECT_EQ(d.m_iconLabel->size(), QSize(23, 15));
    EXPECT_NE(d.findChild<QWidget*>("BorderBlue"), nullptr);
}

TEST(BaseQWidgetTest, OnlyALeftPressInTheTitleStripDrags)
{
    Tool t;
    t.setGeometry(200, 200, 300, 200);
    t.show();
    press(&t, {100, 150});
    EXPECT_FALSE(t.m_dragging);
    release(&t, {100, 150});
    press(&t, {100, 10}, Qt::RightButton);
    EXPECT_FALSE(t.m_dragging);
    press(&t, {100, 10});
    EXPECT_TRUE(t.m_dragging);
    moveHeld(&t, {130, 30});
    release(&t, {130, 30});
    EXPECT_EQ(t.pos(), QPoint(230, 220));
}
