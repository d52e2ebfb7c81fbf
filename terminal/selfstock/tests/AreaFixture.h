#pragma once

#include "SelfStockTestSupport.h"

#include <QSignalSpy>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

class OptionStocksAreaTestAccess {
public:
    static void moveCurrentTo(OptionStocksArea& a, int row) { a.moveCurrentTo(row); }
    static void setCurrentItem(OptionStocksArea& a, OptionStockNodeItem* row) { a.setCurrentItem(row); }
    static void resort(OptionStocksArea& a) { a.resort(); }
    static void showMenuEntries(OptionStocksArea& a) { a.prepareMenu(); }
};

namespace selfstock_test {

// The codes a signal with (QString&, int&) arguments carried, which QSignalSpy cannot take.
struct StockRecorder {
    QStringList codes;
    template <typename Sender, typename Signal>
    void listen(Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, [this](QString& code, int& exchange) {
            codes << OptionStocksArea::makeKey(code, exchange);
        });
    }
    int count() const { return codes.size(); }
    QString last() const { return codes.isEmpty() ? QString() : codes.last(); }
};

// A move of the pointer with the left button held, sent straight to the widget.
inline void dragMove(QWidget* w, const QPoint& pos)
{
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A rows area over a market of stocks in the search index, 330 x 300 with 52-pixel rows.
class AreaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installIndex(market(600)); }

    void SetUp() override
    {
        area.setRowHeight(52);
        area.setColumnWidths({{0, 5}, {1, 150}, {2, 100}, {3, 75}});
        area.resizeArea(330, 300);
    }

    // The i-th stock of the market, as the search index has it.
    static StockSearch nth(int i)
    {
        const auto records = market(i + 1);
        const auto& r = records[i];
        return stock(QString::fromStdString(r.code()), r.exchange());
    }
    static QString keyOf(const StockSearch& s) { return OptionStocksArea::makeKey(s.code, s.exchange); }
    QList<StockSearch> fill(int n)
    {
        QList<StockSearch> list;
        for (int i = 0; i < n; ++i) list << nth(i);
        area.initData(list);
        area.setVisibleRange(0);
        return list;
    }
    static QStringList keys(const QList<StockSearch>& list)
    {
        QStringList out;
        for (const StockSearch& s : list) out << keyOf(s);
        return out;
    }
    void expectSound()
    {
        const QString fault = area.checkInvariant();
        EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        EXPECT_EQ(area.height(), qMax(300, area.rowCount() * 52));
    }

    OptionStocksArea area;
};

} // namespace selfstock_test
