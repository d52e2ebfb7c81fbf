// The trading page's tables with a blank filler column, under the shipped skins: the filler takes
// only the room the real columns leave, so a table whose columns fit never scrolls sideways and a
// narrow one scrolls exactly to its last real column; the real columns keep their widths.

#include "EntrustTestSupport.h"

#include "AppHistoryWidget.h"
#include "AppPositionsWidget.h"

#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/PRadioButton.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace entrusttest;

// The positions table's width on the trading page of a 1920 × 1080 window.
constexpr int kWideTable = 1562;
constexpr int kNarrowTable = 700;

struct Subject {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<CustomTable*(QWidget*)> table;
    std::function<int(QWidget*)> filler; // the blank column's logical index
    bool fitsWide;                        // the default widths fit the wide table
    std::function<void(QWidget*)> shown = [](QWidget*) {}; // brings the table into view
};

const Subject kSubjects[] = {
    {"positions", [] { return std::unique_ptr<QWidget>(new AppPositionsWidget); },
     [](QWidget* w) { return static_cast<AppPositionsWidget*>(w)->table(); },
     [](QWidget* w) { return static_cast<AppPositionsWidget*>(w)->tableColumnOf(10); }, true},
    {"today's orders", [] { return std::unique_ptr<QWidget>(new AppEntrustWidget); },
     [](QWidget* w) { return static_cast<AppEntrustWidget*>(w)->entrustTable(); },
     [](QWidget* w) { return static_cast<AppEntrustWidget*>(w)->entrustColumn(AppEntrustWidget::KeyStretch); }, false},
    {"condition orders", [] { return std::unique_ptr<QWidget>(new AppConditionWidget); },
     [](QWidget* w) { return static_cast<AppConditionWidget*>(w)->table(); },
     [](QWidget* w) { return static_cast<AppConditionWidget*>(w)->column(AppConditionWidget::ColStretch); }, false},
    {"history orders", [] { return std::unique_ptr<QWidget>(new AppHistoryWidget); },
     [](QWidget* w) { return static_cast<AppHistoryWidget*>(w)->entrustTable(); },
     [](QWidget* w) {
         auto* page = static_cast<AppHistoryWidget*>(w);
         return page->entrustColumnOf(page->entrustTable()->columnCount() - 1);
     }, true},
    {"history deals", [] { return std::unique_ptr<QWidget>(new AppHistoryWidget); },
     [](QWidget* w) { return static_cast<AppHistoryWidget*>(w)->overTable(); },
     [](QWidget* w) {
         auto* page = static_cast<AppHistoryWidget*>(w);
         return page->overColumnOf(page->overTable()->columnCount() - 1);
     }, true,
     [](QWidget* w) {
         QTest::mouseClick(static_cast<AppHistoryWidget*>(w)->typeRadio(1), Qt::LeftButton, {}, QPoint(3, 3));
     }},
};

void clearStoredLayouts()
{
    for (const char* key : {"AppPositionsWidget", "AppEntrustWidget", "AppEntrustWidgetTrade", "AppConditionWidget",
                            "AppHistoryEntrust", "AppHistoryOver"}) {
        setIni(QStringLiteral("HeaderOrder/") + QLatin1String(key), QVariant());
        setIni(QStringLiteral("HeaderWidth/") + QLatin1String(key), QVariant());
    }
}

// Widens or narrows the page until its table is `width` wide.
void tableWidth(QWidget* page, CustomTable* table, int width)
{
    for (int i = 0; i < 3 && table->width() != width; ++i) {
        page->resize(page->width() + width - table->width(), page->height());
        drain();
    }
    ASSERT_EQ(table->width(), width);
}

// The real columns' widths by logical index (the filler and hidden columns 0).
QVector<int> realWidths(const QHeaderView* header, int filler)
{
    QVector<int> widths(header->count());
    for (int c = 0; c < header->count(); ++c)
        if (c != filler && !header->isSectionHidden(c)) widths[c] = header->sectionSize(c);
    return widths;
}

// What the filler takes of the room left: all of it, or nothing where the header would widen
// it to its minimum section.
int fillOf(const QHeaderView* header, int room)
{
    return room >= header->minimumSectionSize() ? room : 0;
}

int sum(const QVector<int>& widths)
{
    int s = 0;
    for (int w : widths) s += w;
    return s;
}

// The right edge, in the viewport, of the visually last real column.
int lastRealRightEdge(const QHeaderView* header, int filler)
{
    for (int v = header->count() - 1; v >= 0; --v) {
        const int logical = header->logicalIndex(v);
        if (logical == filler || header->isSectionHidden(logical)) continue;
        return header->sectionViewportPosition(logical) + header->sectionSize(logical);
    }
    return -1;
}

class BlankFillerColumn : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        userIni();
        clearStoredLayouts();
        if (std::string(GetParam()) == "light") Initialize::loadLightSkin();
        else Initialize::INITIALIZE(0);
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        clearStoredLayouts();
        drain();
    }
};

TEST_P(BlankFillerColumn, FitsWhatTheRealColumnsLeaveAndNeverScrollsToBlankSpace)
{
    for (const Subject& s : kSubjects) {
        SCOPED_TRACE(s.name);
        std::unique_ptr<QWidget> page = s.make();
        CustomTable* table = s.table(page.get());
        QHeaderView* header = table->horizontalHeader();
        const int filler = s.filler(page.get());
        const QVector<int> defaults = realWidths(header, filler);
        page->resize(1700, 600);
        page->show();
        s.shown(page.get());
        drain();
        ASSERT_TRUE(table->isVisible());
        QScrollBar* bar = table->horizontalScrollBar();

        // As wide as on a 1920 × 1080 window: columns that fit leave the filler the rest.
        tableWidth(page.get(), table, kWideTable);
        const int view = table->viewport()->width();
        EXPECT_EQ(realWidths(header, filler), defaults);
        if (s.fitsWide) {
            ASSERT_LE(sum(defaults), view) << "the default widths fit the wide table";
            EXPECT_EQ(bar->maximum(), 0) << "columns " << sum(defaults) << " and a filler of "
                                         << header->sectionSize(filler) << " in a view of " << view;
            EXPECT_EQ(header->sectionSize(filler), fillOf(header, view - sum(defaults)));
        } else {
            EXPECT_GT(sum(defaults), view);
        }

        // Narrow: the filler goes to nothing and the scroll ends at the last real column.
        tableWidth(page.get(), table, kNarrowTable);
        EXPECT_EQ(realWidths(header, filler), defaults) << "the real columns keep their widths";
        EXPECT_EQ(header->sectionSize(filler), 0);
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(bar->maximum());
        drain();
        EXPECT_EQ(lastRealRightEdge(header, filler), table->viewport()->width());

        // Wide again: back to the left edge, with the filler filling.
        tableWidth(page.get(), table, kWideTable);
        if (s.fitsWide) {
            EXPECT_EQ(bar->maximum(), 0);
            EXPECT_EQ(header->sectionSize(filler), fillOf(header, view - sum(defaults)));
        }
    }
}

// A column the user widens takes the filler's room first; past it the table scrolls, to its last
// real column, and the user's width stays as it was dragged. A filler the user moved into the
// middle still fills, and no real column stretches in its place.
TEST_P(BlankFillerColumn, FollowsTheUsersWidthsAndAMovedFiller)
{
    setIni(QStringLiteral("HeaderOrder/AppPositionsWidget"), QStringLiteral("0/1/2/10/3/4/5/6/7/8/9/"));
    AppPositionsWidget page;
    CustomTable* table = page.table();
    QHeaderView* header = table->horizontalHeader();
    const int filler = page.tableColumnOf(10);
    ASSERT_EQ(header->visualIndex(filler), 3);
    const QVector<int> defaults = realWidths(header, filler);
    page.resize(1700, 600);
    page.show();
    drain();
    tableWidth(&page, table, 1700);
    const int view = table->viewport()->width();
    const int spare = header->sectionSize(filler);
    ASSERT_GT(spare, 90);
    EXPECT_EQ(realWidths(header, filler), defaults) << "the moved filler fills, the last column does not stretch";
    EXPECT_EQ(sum(defaults) + spare, view);
    EXPECT_EQ(lastRealRightEdge(header, filler), view);

    const int name = page.tableColumnOf(1);
    const int nameWidth = header->sectionSize(name);
    header->resizeSection(name, nameWidth + spare - 90);
    drain();
    EXPECT_EQ(header->sectionSize(filler), 90);
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    header->resizeSection(name, nameWidth + spare - 30);
    drain();
    EXPECT_EQ(header->sectionSize(filler), 0) << "less room than a section takes: none, and still no scroll";
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);

    header->resizeSection(name, nameWidth + spare + 200);
    drain();
    EXPECT_EQ(header->sectionSize(filler), 0);
    EXPECT_EQ(header->sectionSize(name), nameWidth + spare + 200);
    QScrollBar* bar = table->horizontalScrollBar();
    EXPECT_EQ(bar->maximum(), 200);
    bar->setValue(bar->maximum());
    drain();
    EXPECT_EQ(lastRealRightEdge(header, filler), table->viewport()->width());
}

INSTANTIATE_TEST_SUITE_P(Skins, BlankFillerColumn, ::testing::Values("dark", "light"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
