#include <SarvikChartLib/CoverWidget.h>
#include <SarvikChartLib/CustomListView.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/TableHeaderOrder.h>

#include "MouseUtil.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <SharedGlobals/ScreensDpi.h>

using namespace ChartLibTest;

namespace {


class CustomTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.setHeader({"Code", "Name", "Price"});
        table.setRowCount(4);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) table.setItem(r, c, new QTableWidgetItem(QString("r%1c%2").arg(r).arg(c)));
        table.resize(400, 200);
        table.show();
        QApplication::setActiveWindow(&table);
    }
    QColor background(int row) { return table.item(row, 1)->background().color(); }
    void enter(int row, int column) { emit table.cellEntered(row, column); }
    CustomTable table;
};

} // namespace

TEST_F(CustomTableTest, KeysBecomeSignalsButAutoRepeatsPass)
{
    QSignalSpy del(&table, &CustomTable::SigKeyDelete);
    QSignalSpy enterKey(&table, &CustomTable::SigKeyEnter);
    QSignalSpy esc(&table, &CustomTable::SigKeyESC);
    QSignalSpy left(&table, &CustomTable::sigKeyLeft);
    QSignalSpy right(&table, &CustomTable::sigKeyRight);
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_Delete);
    QTest::keyEvent(QTest::Press, &table, Qt::Key_Delete, Qt::NoModifier, -1);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&table, &repeat);
    EXPECT_EQ(del.count(), 2);
    QTest::keyClick(&table, Qt::Key_Return);
    QTest::keyClick(&table, Qt::Key_Enter);
    QTest::keyClick(&table, Qt::Key_Escape);
    QTest::keyClick(&table, Qt::Key_Left);
    QTest::keyClick(&table, Qt::Key_Right);
    EXPECT_EQ(enterKey.count(), 2);
    EXPECT_EQ(esc.count(), 1);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(right.count(), 1);
}

TEST_F(CustomTableTest, UpAndDownMoveOnlyWithFocus)
{
    table.setCurrentCell(1, 0);
    table.setFocus();
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(table.getCurrentRow(), 2);
    table.clearFocus();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&table, &up);
    EXPECT_EQ(table.getCurrentRow(), 2);
}

TEST_F(CustomTableTest, HoverBandColoursAndRestores)
{
    const QColor hoverC(37, 58, 84), restoreC(29, 31, 36), leftC(30, 35, 45);
    enter(0, 0);
    EXPECT_EQ(background(0), hoverC);
    enter(0, 2); // same row: restored, then coloured again
    EXPECT_EQ(background(0), hoverC);
    enter(1, 1);
    EXPECT_EQ(background(0), restoreC);
    EXPECT_EQ(background(1), hoverC);

    table.selectRow(2);
    enter(2, 1); // a selected row is not coloured
    EXPECT_EQ(background(1), restoreC);
    EXPECT_NE(background(2), hoverC);

    enter(3, 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&table, &leave);
    EXPECT_EQ(background(3), leftC);
    EXPECT_EQ(background(1), restoreC);
}

TEST_F(CustomTableTest, SelectionQueriesAndRightPress)
{
    table.setCurrentItem(nullptr);
    EXPECT_EQ(table.getCurrentRow(), -1);
    EXPECT_EQ(table.getSelectedItem(1), nullptr);
    table.setSelectedItems(table.item(2, 0));
    EXPECT_EQ(table.getCurrentRow(), 2);
    EXPECT_EQ(table.getSelectedItem(1)->text(), "r2c1");
    const auto rows = table.getSelectedItems(2);
    ASSERT_EQ(rows.size(), 1); // three cells of one row are one entry
    EXPECT_EQ(rows.first()->text(), "r2c2");

    const QPoint row0 = table.visualItemRect(table.item(0, 1)).center();
    QTest::mousePress(table.viewport(), Qt::RightButton, {}, row0);
    EXPECT_EQ(table.getCurrentRow(), 2);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, row0);
    EXPECT_EQ(table.getCurrentRow(), 0);

    table.removeCurrentRow();
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.getCurrentRow(), -1);
}

TEST_F(CustomTableTest, HeaderClickRecordsTheColumnForTheHost)
{
    QSignalSpy spy(&table, &CustomTable::sigTableSort);
    EXPECT_EQ(table.getSortCoulunm(), -1);
    QHeaderView* header = table.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(table.getSortCoulunm(), 2);
    EXPECT_EQ(table.item(0, 0)->text(), "r0c0"); // the table does not sort itself
    EXPECT_EQ(header->objectName(), "NewTardeHeader");
    EXPECT_EQ(header->height(), ScreensDpi::getInstance().getFontsize() + 18);
}

namespace {
// A list model that refills itself by a reset, as the pages' list models do.
class RowsModel : public QAbstractListModel {
public:
    void setRows(int n)
    {
        beginResetModel();
        rows = n;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QString("row %1").arg(index.row())) : QVariant();
    }
    int rows = 0;
};
} // namespace

TEST(CustomListViewTest, GrowsToItsRowsUpToTheMaximum)
{
    RowsModel model;
    CustomListView view;
    view.setModel(&model);
    view.setMaxRow(5);
    model.setRows(3);
    const int row = view.sizeHintForRow(0);
    ASSERT_GT(row, 0);
    // The rows fill the view inside the frame.
    const int frame = 2 * view.frameWidth();
    EXPECT_EQ(view.height(), 3 * row + frame);
    model.setRows(8);
    EXPECT_EQ(view.height(), 5 * row + frame);
    model.setRows(0);
    EXPECT_EQ(view.height(), 0);

    CustomListView fixed;
    fixed.setFixedHeight(77);
    fixed.setModel(&model);
    fixed.setMaxRow(0);
    model.setRows(4);
    EXPECT_EQ(fixed.height(), 77);
}

TEST(CoverWidgetTest, EscapeCloses)
{
    CoverWidget cover;
    cover.show();
    EXPECT_DOUBLE_EQ(cover.windowOpacity(), 0.4);
    QTest::keyClick(&cover, Qt::Key_Escape);
    EXPECT_FALSE(cover.isVisible());
}

TEST(TableHeaderOrderTest, LoadingFromStoredText)
{
    const QStringList defaults = {"A", "B", "C"};
    struct Case {
        QString stored;
        QStringList headers;
        QString signalled; // empty: no signal
    };
    const Case cases[] = {
        {"", {"A", "B", "C"}, ""},
        {"2/0/1/", {"C", "A", "B"}, ""},
        {"1/0/", {"A", "B", "C"}, "0/1/2/"},
        {"///", {"A", "B", "C"}, "0/1/2/"},
        {"0/7/1/", {"A", "", "B"}, ""},
    };
    for (const Case& c : cases) {
        TableHeaderOrder order;
        QSignalSpy spy(&order, &TableHeaderOrder::sigHeaderOrder);
        EXPECT_EQ(order.getOrderHeader(defaults, c.stored), c.headers) << c.stored.toStdString();
        if (c.signalled.isEmpty()) {
            EXPECT_EQ(spy.count(), 0) << c.stored.toStdString();
        } else {
            ASSERT_EQ(spy.count(), 1) << c.stored.toStdString();
            EXPECT_EQ(spy.first().first().toString(), c.signalled);
        }
    }
}

TEST(TableHeaderOrderTest, ColumnLookups)
{
    TableHeaderOrder order;
    order.getOrderHeader({"A", "B", "C"}, "2/0/1/");
    EXPECT_EQ(order.getLogicalColumn(2), 0);
    EXPECT_EQ(order.getLogicalColumn(0), 1);
    EXPECT_EQ(order.getLogicalByVisual(0), 2);
    EXPECT_EQ(order.getLogicalByVisual(3), -1);
    EXPECT_EQ(order.getLogicalByVisual(-1), -1);

    TableHeaderOrder gap;
    gap.getOrderHeader({"A", "B", "C"}, "0/7/1/");
    EXPECT_EQ(gap.getLogicalColumn(7), 1);
    EXPECT_EQ(gap.getLogicalColumn(2), 2); // not named: its own number
}

TEST(TableHeaderOrderTest, DraggingAColumnInATableWritesTheNewOrder)
{
    QTableWidget table;
    TableHeaderOrder order;
    const QStringList headers = order.getOrderHeader({"A", "B", "C"}, QString());
    table.setColumnCount(headers.size());
    table.setHorizontalHeaderLabels(headers);
    QObject::connect(table.horizontalHeader(), &QHeaderView::sectionMoved, &order, &TableHeaderOrder::slotHeaderMoved);
    QSignalSpy spy(&order, &TableHeaderOrder::sigHeaderOrder);
    table.horizontalHeader()->moveSection(2, 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().toString(), "2/0/1/");
    EXPECT_EQ(order.getVisualColumn(2), 0);
    EXPECT_EQ(order.getLogicalColumn(2), 2);

    TableHeaderOrder twins;
    twins.getOrderHeader({"X", "X"}, QString());
    twins.slotHeaderMoved(1, 1, 0); // the field with the smaller number moves
    EXPECT_EQ(twins.getOrderIndexs(), "0/1/");
    twins.slotHeaderMoved(0, 0, 1);
    EXPECT_EQ(twins.getOrderIndexs(), "1/0/");
}
