// The K-line page's small parts driven as a user would: the period selector, the indicator
// selector, the title strip and sub-chart, and the ex-rights chooser.
#include "KLineTitleStockRightWidget.h"
#include "TargetPannal.h"
#include "TargetTitle.h"
#include "TargetWidget.h"

#include <SarvikSignalStock/KStockTypeWidget.h>
#include <SarvikSignalStock/TargetTooltipModel.h>

#include <SarvikChartLib/CustomListView.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

namespace {

QPoint centreOf(const QRect& r)
{
    return r.center();
}

}  // namespace

TEST(KStockTypeWidget, ClicksSelectByButtonAndOnlyTheLeftButtonCounts)
{
    KStockTypeWidget w;
    QSignalSpy spy(&w, &KStockTypeWidget::sigTypeChanged);
    const auto& rects = w.buttonRects();
    ASSERT_EQ(rects.size(), 9u);
    EXPECT_EQ(w.width(), 9 * 49);
    EXPECT_LE(w.height(), 22);

    struct Case {
        const char* what;
        Qt::MouseButton button;
        QPoint at;
        int emitted;  // -1: nothing
        int selected;
    };
    const Case cases[] = {
        {"time-share again right after construction", Qt::LeftButton, centreOf(rects[0]), -1, 9},
        {"day", Qt::LeftButton, centreOf(rects[1]), 6, 6},
        {"day again", Qt::LeftButton, centreOf(rects[1]), -1, 6},
        {"right click on week", Qt::RightButton, centreOf(rects[2]), -1, 6},
        {"middle click on month", Qt::MiddleButton, centreOf(rects[3]), -1, 6},
        {"gap between week and month", Qt::LeftButton, QPoint(rects[2].right() + 3, 5), -1, 6},
        {"60 minutes", Qt::LeftButton, centreOf(rects[8]), 5, 5},
        {"time-share", Qt::LeftButton, centreOf(rects[0]), 9, 9},
    };
    for (const Case& c : cases) {
        spy.clear();
        QTest::mouseClick(&w, c.button, Qt::NoModifier, c.at);
        if (c.emitted < 0)
            EXPECT_EQ(spy.count(), 0) << c.what;
        else {
            ASSERT_EQ(spy.count(), 1) << c.what;
            EXPECT_EQ(spy.at(0).at(0).toInt(), c.emitted) << c.what;
        }
        EXPECT_EQ(w.getSelectedType().type, c.selected) << c.what;
    }
    // The placeholder chosen at construction carries no period; a real click does.
    EXPECT_EQ(w.getSelectedType().kLineType.code, QStringLiteral("tk"));
    EXPECT_EQ(w.getSelectedType().kLineType.sendType, 8);
}

TEST(KStockTypeWidget, PlaceholderHasEmptyTextsAndSetTypeIgnoresUnknownKinds)
{
    KStockTypeWidget w;
    EXPECT_TRUE(w.getSelectedType().name.isEmpty());
    EXPECT_TRUE(w.getSelectedType().kLineType.code.isEmpty());
    QSignalSpy spy(&w, &KStockTypeWidget::sigTypeChanged);
    w.setType(2);  // no entry has it
    w.setType(9);  // the placeholder's kind: nothing copied
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(w.getSelectedType().kLineType.code.isEmpty());
    w.setType(7);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(w.getSelectedType().kLineType.code, QStringLiteral("wk"));
    EXPECT_EQ(w.getSelectedType().kLineType.sendType, 2);
    EXPECT_EQ(w.getSelectedType().kLineType.stockType, 7);
}

TEST(TargetWidget, ClicksKeepAtMostOneEntryPerGroup)
{
    TargetWidget w;
    w.resize(400, 16);
    w.show();
    QSignalSpy spy(&w, &TargetWidget::sendCurrentTargetType);
    w.selectFirstTarget();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<targetModel>().name, QStringLiteral("MA"));
    CustomListView* view = w.listView();
    auto click = [&](int row) {
        const QRect r = view->visualRect(w.listModel()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    };
    auto names = [&] {
        QStringList out;
        for (const targetModel& m : w.selectedTargets()) out << m.name;
        return out.join(',');
    };
    struct Case {
        int row;
        int type, group;
        const char* selected;
    };
    const Case cases[] = {
        {3, 4, 2, "MA,KDJ"},   // KDJ
        {4, 5, 2, "MA,MACD"},  // MACD replaces KDJ, MA stays
        {4, 0, 2, "MA"},       // MACD again: nothing of group 2
        {1, 2, 1, "BOLL"},     // BOLL replaces MA
    };
    for (const Case& c : cases) {
        spy.clear();
        click(c.row);
        ASSERT_EQ(spy.count(), 1) << c.row;
        const targetModel m = spy.at(0).at(0).value<targetModel>();
        EXPECT_TRUE(m.name.isEmpty());
        EXPECT_EQ(m.type, c.type) << c.row;
        EXPECT_EQ(m.group, c.group) << c.row;
        EXPECT_EQ(names(), QString::fromLatin1(c.selected)) << c.row;
    }
    w.selectTarget({QString(), 42, 2});
    EXPECT_EQ(names(), QString());

    w.setTimeShareTargets();
    click(0);
    click(2);
    EXPECT_EQ(names(), QStringLiteral("MACD"));

    w.listModel()->setTargetList({});
    spy.clear();
    w.selectFirstTarget();
    EXPECT_EQ(spy.count(), 0);
}

TEST(TargetTitle, ShowsUpperCasedValuesAndLaysOutLeftOfTheButtons)
{
    TargetTitle t;
    t.resize(300, 20);
    t.hideCloseButton();
    EXPECT_EQ(t.buttonsWidth(), 0);
    TargetDataTooltipArg arg;
    arg.title = QStringLiteral("macd");
    arg.items = {{QStringLiteral("dif: 1.2"), Qt::red}, {QStringLiteral("dea: 0.8"), Qt::green}};
    t.setTooltip(arg);
    EXPECT_EQ(t.nameLabel()->text(), QStringLiteral("MACD"));
    TargetTooltipModel* m = t.valuesModel();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("DIF: 1.2"));
    EXPECT_EQ(m->data(m->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::green));
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::TextAlignmentRole).isValid());
    EXPECT_FALSE(m->data(QModelIndex(), Qt::DisplayRole).isValid());

    t.setTooltip(TargetDataTooltipArg());
    EXPECT_EQ(t.nameLabel()->width(), 0);
    EXPECT_EQ(t.valuesView()->x(), 14);
}

TEST(TargetPannal, TypeChangeEmptiesTheTitleAndCloseHidesBeforeAnnouncing)
{
    QSplitter splitter;
    auto* p = new TargetPannal(&splitter);
    QSignalSpy types(p, &TargetPannal::sendTargetEnumChanged);
    p->setTargetType(TargetTypeEnum(0));
    ASSERT_EQ(types.count(), 1);
    EXPECT_FALSE(p->titleLine()->settingButton()->isEnabled());
    p->setTargetType(TargetMACD);
    EXPECT_TRUE(p->titleLine()->settingButton()->isEnabled());

    splitter.show();
    p->show();
    bool hiddenWhenAnnounced = false;
    QObject::connect(p, &TargetPannal::sendClose, p, [&] { hiddenWhenAnnounced = p->isHidden(); });
    p->titleLine()->closeButton()->click();
    EXPECT_TRUE(hiddenWhenAnnounced);

    p->show();
    QSignalSpy clicks(p, &TargetPannal::sendMouseClick);
    QTest::mouseClick(p, Qt::RightButton);
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(p, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(KLineTitleStockRightWidget, OnlyTheThreeModesSelectARowAndTheSameRowEmitsNothing)
{
    KLineTitleStockRightWidget w;
    w.hideCloseButton();
    w.resize(400, 20);
    QSignalSpy spy(&w, &KLineTitleStockRightWidget::sigStockRightChanged);
    struct Case {
        int mode;
        int row;
        int emitted;  // -99: nothing
    };
    const Case cases[] = {
        {2, -1, -99}, {7, -1, -99}, {-5, -1, -99}, {0, 1, 0}, {0, 1, -99}, {1, 2, 1}, {-1, 0, -1}, {2, 0, -99},
    };
    for (const Case& c : cases) {
        spy.clear();
        w.slotStockRightChanged(c.mode);
        EXPECT_EQ(w.rightCombo()->currentIndex(), c.row) << c.mode;
        if (c.emitted == -99)
            EXPECT_EQ(spy.count(), 0) << c.mode;
        else {
            ASSERT_EQ(spy.count(), 1) << c.mode;
            EXPECT_EQ(spy.at(0).at(0).toInt(), c.emitted);
        }
    }
    QResizeEvent resize(w.size(), w.size());
    QCoreApplication::sendEvent(&w, &resize);
    EXPECT_EQ(w.rightCombo()->geometry().right() + 1, w.width());
}
