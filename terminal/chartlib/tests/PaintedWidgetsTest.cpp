#include <SarvikChartLib/BaseRadioHead.h>
#include <SarvikChartLib/CustomToggle.h>
#include <SarvikChartLib/CutormCombox.h>
#include <SarvikChartLib/ExplorerWidget.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

namespace {

int advance(int pixelSize, const QString& text)
{
    QFont f;
    f.setPixelSize(pixelSize);
    return QFontMetrics(f).horizontalAdvance(text);
}

int lineHeight(int pixelSize)
{
    QFont f;
    f.setPixelSize(pixelSize);
    return QFontMetrics(f).height();
}

} // namespace

TEST(BaseRadioHeadTest, LayoutCheckedTextAndClicks)
{
    BaseRadioHead head(14, nullptr);
    QSignalSpy spy(&head, &BaseRadioHead::Sigchecked);
    head.SetHeadLabels({{"A", "BB"}}, false);
    const int a = advance(14, "A") + 20, bb = advance(14, "BB") + 20;
    EXPECT_EQ(head.size(), QSize(a + 10 + bb + 10, lineHeight(14) + 4));
    EXPECT_EQ(head.GetHeight(), lineHeight(14) + 4);
    EXPECT_EQ(head.checkedText(), "A");
    EXPECT_EQ(spy.count(), 0);
    head.show();

    const QPoint onBB(a + 10 + bb / 2, head.height() / 2);
    QTest::mouseClick(&head, Qt::LeftButton, {}, onBB);
    QTest::mouseClick(&head, Qt::LeftButton, {}, onBB);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().toString(), "BB");
    EXPECT_EQ(head.SearchIndex(), 1);

    head.GetSetting(0);
    EXPECT_EQ(head.checkedText(), "BB");
    QTest::mouseClick(&head, Qt::LeftButton, {}, QPoint(a / 2, head.height() / 2));
    head.GetSetting(1);
    EXPECT_EQ(head.checkedText(), "BB");
    EXPECT_EQ(spy.count(), 2);

    head.ReSetSize(20);
    EXPECT_EQ(head.width(), advance(20, "A") + 20 + 10 + advance(20, "BB") + 20 + 10);
    EXPECT_EQ(head.checkedText(), "BB");
}

TEST(CustomToggleTest, ClickFlipsTextAndSizeAndSignalsOnlyAfterASizeChange)
{
    CustomToggle toggle;
    QSignalSpy spy(&toggle, &CustomToggle::resizeChanged);
    toggle.setText("abc", "abcdef");
    QFont f;
    f.setPixelSize(14);
    const QFontMetrics fm(f);
    EXPECT_EQ(toggle.width(), fm.horizontalAdvance("abc") + 4);
    EXPECT_EQ(toggle.height(), fm.height() + 6);
    toggle.grab();
    EXPECT_EQ(spy.count(), 1);

    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(toggle.width(), fm.horizontalAdvance("abcdef") + 4);
    toggle.grab();
    EXPECT_EQ(spy.count(), 2);

    // Repaints without a size change (hover) raise nothing: a host that lays itself out on the
    // signal would otherwise repaint for ever.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&toggle, &enter);
    toggle.grab();
    toggle.grab();
    EXPECT_EQ(spy.count(), 2);

    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(toggle.width(), fm.horizontalAdvance("abc") + 4);
    QTest::mouseClick(&toggle, Qt::RightButton);
    EXPECT_FALSE(toggle.isToggled());
}

TEST(CutormComboxTest, ReturnOnTheBoxAndInsideItsList)
{
    CutormCombox box;
    box.addItems({"Day", "IOC", "FOK"});
    box.show();
    QSignalSpy enter(&box, &CutormCombox::sigEnter);
    QSignalSpy viewEnter(&box, &CutormCombox::SigViewEnter);
    EXPECT_FALSE(box.GetShowHide());
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);
    box.showPopup();
    EXPECT_TRUE(box.GetShowHide());
    QTest::keyClick(box.view(), Qt::Key_Enter);
    EXPECT_EQ(viewEnter.count(), 1);
    box.hidePopup();
    EXPECT_FALSE(box.GetShowHide());
}

TEST(ExplorerWidgetTest, BandsFollowTextWidthsAndClicksFlipState)
{
    ExplorerWidget strip(nullptr, 26);
    QSignalSpy spy(&strip, &ExplorerWidget::sigHeaderChanged);
    strip.setHeader({"Volume", "MACD indicator"});
    const int t0 = advance(12, "Volume"), t1 = advance(12, "MACD indicator");
    ASSERT_EQ(strip.headers().size(), 2);
    EXPECT_EQ(strip.headers()[0].band, QRect(QPoint(0, 0), QPoint(25, t0 - 1)));
    EXPECT_EQ(strip.headers()[1].band, QRect(QPoint(0, t0 + 14), QPoint(25, t0 + 14 + t1 - 1)));
    EXPECT_EQ(strip.height(), t0 + 14 + t1 + 14);
    EXPECT_EQ(strip.width(), 26);
    EXPECT_FALSE(strip.getState(-1));
    EXPECT_FALSE(strip.getState(2));
    strip.show();

    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(10, t0 + 14 + 2));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(strip.getState(0));
    EXPECT_FALSE(strip.getState(1));
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(10, t0 + 5)); // in the gap
    EXPECT_EQ(spy.count(), 1);
}
