// The frozen-column warrant table: the frozen part scrolls, sizes, selects and highlights in
// step with the table, and its double clicks are the table's.

#include "NewsTestSupport.h"

#include "RelatedDelagate.h"
#include "RelatedModel.h"
#include "RelatedTableView.h"

#include <SarvikChartLib/Initialize.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QApplication>

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A mouse move as the window system delivers it (the offscreen platform moves no cursor).
void moveOver(QWidget* w, const QPoint& at)
{
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

struct Table {
    Table()
    {
        QList<RTdata> rows;
        for (int i = 0; i < 200; ++i) rows.append(warrantRowOf(QString::number(10001 + i), 1));
        model.updata(rows);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.initView();
        view.resize(700, 300);
        view.show();
        frozen = view.frozenView();
    }
    QPoint frozenCell(int row, int column) const { return frozen->visualRect(model.index(row, column)).center(); }
    RelatedModel model;
    RelatedDelagate delegate;
    RelatedTableView view;
    QTableView* frozen = nullptr;
};

TEST(RelatedTable, FrozenPartCoversTheFirstThreeColumns)
{
    Table t;
    EXPECT_EQ(t.frozen->objectName().toStdString(), "RelatedTableview");
    EXPECT_EQ(t.view.horizontalHeader()->objectName().toStdString(), "RelatedHeaderview");
    for (int c = 0; c < 26; ++c) EXPECT_EQ(t.frozen->isColumnHidden(c), c >= 3) << c;
    const double rate = ScreensDpi::getInstance().getRealRate();
    EXPECT_EQ(t.view.columnWidth(1), int(rate * 120));
    EXPECT_EQ(t.view.columnWidth(2), int(rate * 80));
    EXPECT_EQ(t.frozen->width(), t.view.columnWidth(0) + t.view.columnWidth(1) + t.view.columnWidth(2));
    EXPECT_EQ(t.frozen->height(), t.view.horizontalHeader()->height() + t.view.viewport()->height());
    // Scrolling sideways moves the table but not the frozen part.
    t.view.horizontalScrollBar()->setValue(t.view.horizontalScrollBar()->maximum());
    EXPECT_GT(t.view.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(t.frozen->horizontalScrollBar()->value(), 0);
}

TEST(RelatedTable, BothViewsMoveSizeAndSelectTogether)
{
    Table t;
    t.view.verticalScrollBar()->setValue(40);
    EXPECT_EQ(t.frozen->verticalScrollBar()->value(), 40);
    t.frozen->verticalScrollBar()->setValue(12);
    EXPECT_EQ(t.view.verticalScrollBar()->value(), 12);
    t.view.verticalScrollBar()->setValue(0);
    t.view.setRowHeight(3, 50);
    EXPECT_EQ(t.frozen->rowHeight(3), 50);
    // A click in the frozen part selects the whole row in the table, and the reverse.
    QTest::mouseClick(t.frozen->viewport(), Qt::LeftButton, {}, t.frozenCell(2, 1));
    EXPECT_TRUE(t.view.selectionModel()->isRowSelected(2, QModelIndex()));
    const QPoint right = t.view.visualRect(t.model.index(5, 8)).center();
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, {}, right);
    EXPECT_TRUE(t.frozen->selectionModel()->isRowSelected(5, QModelIndex()));
    EXPECT_FALSE(t.view.selectionModel()->isRowSelected(2, QModelIndex())) << "one row at a time";
    // A double click in the frozen part is the table's.
    QSignalSpy doubled(&t.view, &QAbstractItemView::doubleClicked);
    QTest::mouseClick(t.frozen->viewport(), Qt::LeftButton, {}, t.frozenCell(4, 0));
    QTest::mouseDClick(t.frozen->viewport(), Qt::LeftButton, {}, t.frozenCell(4, 0));
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.first().at(0).value<QModelIndex>().row(), 4);
}

TEST(RelatedTable, HoverTracksTheRowUnderTheMouseInBothParts)
{
    Table t;
    // The very first move, over row 0 of the frozen part.
    moveOver(t.frozen->viewport(), t.frozenCell(0, 1));
    EXPECT_EQ(t.view.hoveredRow(), 0);
    EXPECT_EQ(t.model.getHoverRow(), 0);
    EXPECT_EQ(t.model.index(0, 20).data(Qt::BackgroundRole).value<QColor>(), QColor(37, 58, 84));
    moveOver(t.view.viewport(), t.view.visualRect(t.model.index(6, 10)).center());
    EXPECT_EQ(t.model.getHoverRow(), 6);
    moveOver(t.frozen->viewport(), t.frozenCell(3, 0));
    EXPECT_EQ(t.model.getHoverRow(), 3);
    // Leaving the frozen part clears the highlight.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(t.frozen->viewport(), &leave);
    EXPECT_EQ(t.model.getHoverRow(), -1);
    EXPECT_EQ(t.view.hoveredRow(), -1);
    EXPECT_FALSE(t.model.index(3, 20).data(Qt::BackgroundRole).isValid());
}

// In the terminal's skin every column title of the warrant table shows whole in its column, in
// both languages: the section's padding (4 px a side) and its border take their share.
TEST(RelatedTable, EveryColumnTitleFitsItsColumnInBothLanguages)
{
    Initialize::INITIALIZE(0);
    for (const char* file : {"English.ini", "Sim_chinese.ini"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/") + QString::fromLatin1(file)));
        Table t;
        QHeaderView* header = t.view.horizontalHeader();
        const QFontMetrics metrics(header->font());
        for (int c = 0; c < RelatedModel::ColumnCount; ++c) {
            const QString title = t.model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            EXPECT_LE(metrics.horizontalAdvance(title) + 9, header->sectionSize(c))
                << c << " " << title.toStdString();
        }
    }
    qApp->setStyleSheet(QString());
    LTranslater::lg = LTranslater::English;
    ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini")));
}

} // namespace
