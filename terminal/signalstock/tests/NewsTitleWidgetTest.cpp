// The news tab bar driven as a user does: tab clicks, the shrink button, and the warrant and
// option tabs coming and going as their panels report data.

#include "NewTitleWidget.h"
#include "NewsListView.h"
#include "NewsTitleListModel.h"
#include "NewsWidget.h"
#include "RelatedTurbine.h"
#include "UsOptionWidget.h"

#include <SarvikChartLib/CustomListView.h>
#include <SharedGlobals/LTranslater.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TitleBar {
    TitleBar()
    {
        bar.resize(900, 26);
        bar.show();
    }
    QStringList titles() const
    {
        QStringList out;
        for (const NewsModel& m : bar.model()->getList()) out << m.title;
        return out;
    }
    void clickTab(int row)
    {
        const QRect r = bar.tabList()->visualRect(bar.model()->index(row));
        QTest::mouseClick(bar.tabList()->viewport(), Qt::LeftButton, {}, r.center());
    }
    NewTitleWidget bar;
    QSignalSpy selected{&bar, &NewTitleWidget::selectNewsChanged};
    QSignalSpy showHide{&bar, &NewTitleWidget::sendShowOrHide};
};

const QString warrants() { return LTranslater::getTranstext(957); }
const QString options() { return LTranslater::getTranstext(991); }

TEST(NewsTitleBar, TabSetsAndWidths)
{
    TitleBar t;
    const QStringList newsTabs{LTranslater::getTranstext(346), LTranslater::getTranstext(347), LTranslater::getTranstext(348)};
    EXPECT_EQ(t.titles(), newsTabs);
    for (const QString& title : newsTabs) EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(t.bar.tabList()->width(), 327);
    // The option tab first, then the warrants: the warrant tab goes before it, the option tab
    // stays last, and repeated reports add nothing.
    const struct {
        const char* step;
        bool related;
        bool hide;
        QStringList expected;
    } steps[] = {
        {"options shown", false, false, newsTabs + QStringList{options()}},
        {"options again", false, false, newsTabs + QStringList{options()}},
        {"warrants shown", true, false, newsTabs + QStringList{warrants(), options()}},
        {"warrants again", true, false, newsTabs + QStringList{warrants(), options()}},
        {"options hidden", false, true, newsTabs + QStringList{warrants()}},
        {"options hidden again", false, true, newsTabs + QStringList{warrants()}},
        {"options back", false, false, newsTabs + QStringList{warrants(), options()}},
        {"warrants hidden", true, true, newsTabs + QStringList{options()}},
        {"warrants back", true, false, newsTabs + QStringList{warrants(), options()}},
    };
    for (const auto& s : steps) {
        if (s.related)
            t.bar.onRelatedHide(s.hide);
        else
            t.bar.onOptionHide(s.hide);
        EXPECT_EQ(t.titles(), s.expected) << s.step;
        EXPECT_EQ(t.bar.tabList()->width(), 109 * s.expected.size()) << s.step;
        EXPECT_EQ(t.bar.f10Button()->x(), t.bar.shrinkButton()->sizeHint().width() + t.bar.tabList()->width()) << s.step;
    }
    EXPECT_EQ(t.bar.tabList()->width(), 545);
    EXPECT_TRUE(t.selected.isEmpty()) << "nothing chosen yet, so nothing gets selected";
}

// In the chart column of the smallest window (about 230 pixels) the tabs share the bar: every
// tab and F10 lie inside it, side by side; with room to spare each tab has its full width.
TEST(NewsTitleBar, TabsShareANarrowBarAndF10StaysInIt)
{
    TitleBar t;
    for (const int width : {231, 300, 900}) {
        SCOPED_TRACE(width);
        t.bar.resize(width, 26);
        QCoreApplication::processEvents();
        t.bar.tabList()->doItemsLayout();
        const QRect bar = t.bar.rect();
        EXPECT_TRUE(bar.contains(t.bar.tabList()->geometry()));
        EXPECT_TRUE(bar.contains(t.bar.f10Button()->geometry())) << t.bar.f10Button()->geometry().right();
        EXPECT_FALSE(t.bar.tabList()->geometry().intersects(t.bar.f10Button()->geometry()));
        const QRect visible = t.bar.tabList()->viewport()->rect();
        for (int row = 0; row < t.bar.model()->rowCount(); ++row) {
            const QRect tab = t.bar.tabList()->visualRect(t.bar.model()->index(row));
            EXPECT_TRUE(tab.left() >= visible.left() && tab.right() <= visible.right())
                << row << ": " << tab.x() << "+" << tab.width() << " in " << visible.width();
            if (width == 900) EXPECT_EQ(tab.width(), NewTitleWidget::TabWidth - 1);
        }
    }
}

TEST(NewsTitleBar, ChoosingATabOpensTheAreaAndTheShrinkButtonClosesAndReopensIt)
{
    TitleBar t;
    // Before any tab: the button opens the area without selecting a tab.
    QTest::mouseClick(t.bar.shrinkButton(), Qt::LeftButton);
    EXPECT_TRUE(t.selected.isEmpty());
    ASSERT_EQ(t.showHide.count(), 1);
    EXPECT_TRUE(t.showHide.takeFirst().at(0).toBool());
    QTest::mouseClick(t.bar.shrinkButton(), Qt::LeftButton);
    EXPECT_FALSE(t.showHide.takeLast().at(0).toBool());

    t.clickTab(1);
    ASSERT_EQ(t.selected.count(), 1);
    const NewsModel chosen = t.selected.takeFirst().at(0).value<NewsModel>();
    EXPECT_EQ(chosen.channel.toStdString(), "51");
    EXPECT_EQ(chosen.kind, 1);
    EXPECT_TRUE(t.bar.shrinkButton()->isChecked());
    EXPECT_TRUE(t.showHide.takeLast().at(0).toBool());
    EXPECT_EQ(t.bar.getSelectItem().channel.toStdString(), "51");

    // Closing: the host hides the area and clears the selection, which reports once more.
    QTest::mouseClick(t.bar.shrinkButton(), Qt::LeftButton);
    EXPECT_FALSE(t.showHide.takeLast().at(0).toBool());
    t.bar.clearSelect();
    EXPECT_FALSE(t.bar.shrinkButton()->isChecked());
    EXPECT_FALSE(t.bar.tabList()->currentIndex().isValid());
    // Reopening selects the tab chosen last.
    t.selected.clear();
    QTest::mouseClick(t.bar.shrinkButton(), Qt::LeftButton);
    ASSERT_EQ(t.selected.count(), 1);
    EXPECT_EQ(t.selected.takeFirst().at(0).value<NewsModel>().channel.toStdString(), "51");
    EXPECT_TRUE(t.showHide.takeLast().at(0).toBool());
}

TEST(NewsTitleBar, NewPanelTabsBecomeTheChosenOneAndRemovingTheChosenFallsBackToTheFirstNewsTab)
{
    TitleBar t;
    // The lower area under the bar, wired as the chart page wires it.
    NewsWidget area;
    QObject::connect(&t.bar, &NewTitleWidget::selectNewsChanged, &area, &NewsWidget::setCheck);
    area.resize(900, 300);
    area.show();
    t.clickTab(0);
    t.selected.clear();
    t.bar.onRelatedHide(false);
    ASSERT_EQ(t.selected.count(), 1);
    EXPECT_EQ(t.selected.takeFirst().at(0).value<NewsModel>().kind, 4);
    t.bar.onOptionHide(false);
    ASSERT_EQ(t.selected.count(), 1);
    EXPECT_EQ(t.selected.takeFirst().at(0).value<NewsModel>().kind, 5);
    EXPECT_EQ(area.stack()->currentWidget(), area.getUsOptionWidget());
    // The next stock has no options: the area does not stay on the empty option panel, the
    // first news tab is chosen and shown.
    t.bar.onOptionHide(true);
    ASSERT_EQ(t.selected.count(), 1);
    EXPECT_EQ(t.selected.takeFirst().at(0).value<NewsModel>().channel.toStdString(), "50");
    EXPECT_EQ(t.bar.tabList()->currentIndex().row(), 0);
    EXPECT_EQ(area.stack()->currentWidget(), area.newsList());
    EXPECT_EQ(t.bar.getSelectItem().channel.toStdString(), "50");
    // The same with the warrants, chosen and then gone.
    t.clickTab(3);
    EXPECT_EQ(area.stack()->currentWidget(), area.relatedPanel());
    t.selected.clear();
    t.bar.onRelatedHide(true);
    ASSERT_EQ(t.selected.count(), 1);
    EXPECT_EQ(t.selected.takeFirst().at(0).value<NewsModel>().kind, 1);
    EXPECT_EQ(area.stack()->currentWidget(), area.newsList());
    EXPECT_EQ(t.titles().size(), 3);
    // With the area closed, the tab that goes is not selected, but reopening shows the news.
    t.bar.onRelatedHide(false);
    t.clickTab(3);
    QTest::mouseClick(t.bar.shrinkButton(), Qt::LeftButton);
    t.bar.clearSelect();
    t.selected.clear();
    t.bar.onRelatedHide(true);
    EXPECT_TRUE(t.selected.isEmpty());
    EXPECT_FALSE(t.bar.shrinkButton()->isChecked());
    QTest::mouseClick(t.bar.shrinkButton(), Qt::LeftButton);
    ASSERT_EQ(t.selected.count(), 1);
    EXPECT_EQ(t.selected.takeFirst().at(0).value<NewsModel>().channel.toStdString(), "50");
}

TEST(NewsTitleBar, ModelRoles)
{
    NewsTitleListModel m;
    m.updata({{QStringLiteral("A"), QStringLiteral("50"), 1}});
    const QModelIndex i = m.index(0);
    EXPECT_EQ(i.data(Qt::DisplayRole).toString().toStdString(), "A");
    EXPECT_EQ(i.data(Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(i.data(Qt::SizeHintRole).toSize(), QSize(108, 26));
    EXPECT_EQ(i.data(Qt::FontRole).value<QFont>().pixelSize(), 12);
    EXPECT_EQ(i.data(NewsTitleListModel::ModelRole).value<NewsModel>().channel.toStdString(), "50");
    EXPECT_FALSE(m.index(1).data().isValid());
    EXPECT_FALSE(i.data(Qt::ToolTipRole).isValid());
}

} // namespace
