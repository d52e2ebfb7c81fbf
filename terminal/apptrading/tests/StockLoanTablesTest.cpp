#include "ArrowDelegate.h"
#include "LoanSearchLineEdit.h"
#include "LoanStockTableView.h"
#include "StockLoanTableModel.h"

#include <SarvikBLL/OmsTypeChange.h>
#include <SarvikBLL/Utility.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

ReceiveLoanStockInfo lendable(const QString& code, double rate, double change, const QString& changeText = QStringLiteral("1.00%"))
{
    ReceiveLoanStockInfo r;
    r.stock_info.code = code;
    r.stock_info.exchange = QStringLiteral("9");
    r.name = code + QStringLiteral(" Inc");
    r.margin_info.impawn_rate = rate;
    r.last_px = 12.5;
    r.rise_and_fall_value = change;
    r.rise_and_fall_rate = changeText;
    return r;
}

LoanStockOrder loanOrder(const QString& id, int status)
{
    LoanStockOrder o;
    o.exchange = 9;
    o.code = QStringLiteral("AAPL");
    o.name = QStringLiteral("Apple");
    o.orderId = id;
    o.volume = 300;
    o.tradedVolume = 100;
    o.orderTime = QDateTime(QDate(2026, 3, 4), QTime(9, 30, 5));
    o.status = status;
    return o;
}

QColor pixelAt(const QImage& image, const QPoint& p)
{
    return QColor(image.pixel(p));
}

// Whether some pixel of the rectangle is the colour at a coverage of at least a third.
bool paintedIn(const QImage& image, const QRect& rect, const QColor& colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor p = pixelAt(image, QPoint(x, y));
            const int pm = std::max({p.red(), p.green(), p.blue()});
            const int cm = std::max({colour.red(), colour.green(), colour.blue()});
            if (pm * 3 < cm) continue;
            const auto near = [&](int a, int b) { return std::abs(a * cm - b * pm) <= 30 * pm; };
            if (near(p.red(), colour.red()) && near(p.green(), colour.green()) && near(p.blue(), colour.blue())) return true;
        }
    return false;
}

} // namespace

TEST(StockLoanTableModel, LendableRowsAnswerTheirRoles)
{
    StockLoanTableModel model;
    model.setKind(1);
    model.setColumnCountValue(4);
    model.setCanLoanList({lendable(QStringLiteral("AAPL"), 0.5, 1.2), lendable(QStringLiteral("TSLA"), 0, -3),
                          lendable(QStringLiteral("MSFT"), 0.25, 0)});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 4);
    for (int column = 0; column < 4; ++column) {
        const QModelIndex i = model.index(0, column);
        EXPECT_EQ(i.data(257).toString(), QStringLiteral("AAPL Inc"));
        EXPECT_EQ(i.data(258).toString(), QStringLiteral("AAPL"));
        EXPECT_DOUBLE_EQ(i.data(259).toDouble(), 0.5);
        EXPECT_DOUBLE_EQ(i.data(260).toDouble(), 12.5);
        EXPECT_EQ(i.data(262).toString(), QStringLiteral("1.00%"));
        EXPECT_FALSE(i.data(Qt::DisplayRole).isValid());
    }
    EXPECT_EQ(model.index(0, 0).data(261).toInt(), 1);
    EXPECT_EQ(model.index(1, 0).data(261).toInt(), 2);
    EXPECT_EQ(model.index(2, 0).data(261).toInt(), 0);
    EXPECT_EQ(model.index(1, 0).data(256).value<ReceiveLoanStockInfo>().stock_info.code, QStringLiteral("TSLA"));
    EXPECT_FALSE(model.index(0, 0).data(263).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), 256).isValid());

    // Later pages are appended; a new search starts over.
    QList<ReceiveLoanStockInfo> page;
    for (int i = 0; i < 30; ++i) page << lendable(QStringLiteral("S%1").arg(i), 0.1, 0);
    model.setCanLoanList(page);
    model.appendCanLoanList(page);
    EXPECT_EQ(model.rowCount(), 60);
    model.setCanLoanList({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(0, 0).data(256).isValid());
}

TEST(StockLoanTableModel, LoanOrdersAnswerStatesAndOperations)
{
    StockLoanTableModel model;
    model.setKind(2);
    model.setColumnCountValue(4);
    QList<LoanStockOrder> orders;
    for (int status : {1, 3, 5, 9, 0}) orders << loanOrder(QString::number(status), status);
    model.setLoanOrders(orders);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.index(0, 2).data(258).toString(), QStringLiteral("2026-03-04 09:30:05"));
    EXPECT_EQ(model.index(0, 2).data(259).toInt(), 300);
    EXPECT_EQ(model.index(0, 2).data(260).toInt(), 100);
    for (int row = 0; row < orders.size(); ++row) {
        const auto state = static_cast<QV::OrderStatusType>(orders.at(row).status);
        EXPECT_EQ(model.index(row, 3).data(261).toString(), OmsTypeChange::omsLoanStateToString(state));
        EXPECT_EQ(model.index(row, 3).data(262).toString(), OmsTypeChange::omsLoanStateToOptString(state));
    }
    EXPECT_EQ(model.index(2, 3).data(262).toString(), QStringLiteral("--"));
    EXPECT_EQ(model.index(1, 0).data(256).value<LoanStockOrder>().orderId, QStringLiteral("3"));

    // Another kind shows nothing.
    model.setKind(3);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(StockLoanTableModel, HeaderTextsAndAlignment)
{
    StockLoanTableModel model;
    model.setSearchHeader({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    model.setOrderHeader({QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    model.setColumnCountValue(4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("b"));
    model.setKind(2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("x"));
    model.setKind(7);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("z"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    for (int s : {1, 2, 3})
        EXPECT_EQ(model.headerData(s, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(model.headerData(4, Qt::Horizontal, Qt::TextAlignmentRole).isValid());
}

class LoanStockViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setKind(1);
        model.setColumnCountValue(4);
        delegate = new ArrowDelegate(&view);
        delegate->setKind(1);
        view.setItemDelegate(delegate);
        view.setModel(&model);
        view.verticalHeader()->setDefaultSectionSize(40);
        view.resize(400, 260);
        for (int c = 0; c < 4; ++c) view.setColumnWidth(c, c == 0 ? 160 : 80);
    }

    QImage shot()
    {
        QImage image(view.viewport()->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        view.viewport()->render(&image);
        return image;
    }

    StockLoanTableModel model;
    LoanStockTableView view;
    ArrowDelegate* delegate = nullptr;
};

TEST_F(LoanStockViewTest, ChangeColumnTakesTheTrendColour)
{
    model.setCanLoanList({lendable(QStringLiteral("AAPL"), 0.5, 0, QStringLiteral("0.00%")),
                          lendable(QStringLiteral("TSLA"), 0.5, -2, QStringLiteral("-2.00%")),
                          lendable(QStringLiteral("MSFT"), 0.5, 3, QStringLiteral("+3.00%"))});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage image = shot();
    const int trend[] = {0, 2, 1}; // unchanged, falling, rising
    for (int row = 0; row < 3; ++row) {
        const QRect cell = view.visualRect(model.index(row, 3));
        const QColor expected = *Utility::getQcolor(trend[row]);
        EXPECT_TRUE(paintedIn(image, cell, expected)) << row;
        // Rise and fall never mix up (the neutral colour is too close to the glyph edges to tell).
        if (trend[row] != 0) {
            EXPECT_FALSE(paintedIn(image, cell, *Utility::getQcolor(3 - trend[row]))) << row;
        }
    }
}

TEST_F(LoanStockViewTest, HoverBandFollowsTheMouseAndStaysAfterLeaving)
{
    QList<ReceiveLoanStockInfo> rows;
    for (int i = 0; i < 4; ++i) rows << lendable(QStringLiteral("S%1").arg(i), 0.1, 0);
    model.setCanLoanList(rows);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QColor band(0x29, 0x2D, 0x37), selected(0x20, 0x33, 0x51);
    const auto rowBackground = [&](int row) {
        const QRect cell = view.visualRect(model.index(row, 2));
        return pixelAt(shot(), QPoint(cell.left() + 3, cell.top() + 3));
    };
    QTest::mouseMove(view.viewport(), view.visualRect(model.index(1, 1)).center());
    QMouseEvent move(QEvent::MouseMove, view.visualRect(model.index(1, 1)).center(), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(view.viewport(), &move);
    EXPECT_EQ(delegate->hoverRow, 1);
    EXPECT_EQ(rowBackground(1), band);
    EXPECT_NE(rowBackground(2), band);
    QMouseEvent next(QEvent::MouseMove, view.visualRect(model.index(2, 1)).center(), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(view.viewport(), &next);
    EXPECT_EQ(rowBackground(2), band);
    EXPECT_NE(rowBackground(1), band);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(rowBackground(2), band);
    view.selectRow(2);
    EXPECT_EQ(rowBackground(2), selected);
}

TEST_F(LoanStockViewTest, EnterChoosesAndTheKeyboardDoesNotMoveTheRow)
{
    QList<ReceiveLoanStockInfo> rows;
    for (int i = 0; i < 4; ++i) rows << lendable(QStringLiteral("S%1").arg(i), 0.1, 0);
    model.setCanLoanList(rows);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    view.setFocus();
    view.setCurrentIndex(model.index(1, 0));
    QSignalSpy enter(&view, &LoanStockTableView::sigInderEnter);
    QSignalSpy left(&view, &LoanStockTableView::sigListLeaved);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex().row(), 1);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(enter.count(), 1);
    EXPECT_EQ(enter.at(0).at(0).value<QModelIndex>().row(), 1);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&view, &out);
    EXPECT_EQ(left.count(), 1);
}

TEST(LoanSearchLineEdit, KeysAndFocus)
{
    LoanSearchLineEdit edit;
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy down(&edit, &LoanSearchLineEdit::sigSearchtFocus);
    QSignalSpy leaved(&edit, &LoanSearchLineEdit::sigLineLeaved);
    QTest::keyClicks(&edit, QStringLiteral("aap"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter);
    EXPECT_EQ(edit.text(), QStringLiteral("aap"));
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(down.count(), 1);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(leaved.count(), 1);
    EXPECT_EQ(edit.contextMenuPolicy(), Qt::NoContextMenu);
}
