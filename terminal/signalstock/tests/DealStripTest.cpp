// The order book's deal strip: its form per exchange and quote right, its legend, filling the
// height left over, and the screen scale.

#include "SignalStockFakes.h"

#include "DealWidgets.h"

#include <SarvikSignalStock/DealTableWidget.h>

#include <SarvikChartLib/Border.h>

#include <SharedGlobals/ScreensDpi.h>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DealStrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        centre = std::make_unique<PagedDealCentre>();
        for (int exchange : {5, 7, 8, 9})
            centre->setDeals(QStringLiteral("S%1").arg(exchange), exchange, 100);
    }
    void TearDown() override
    {
        drainEvents();
        centre.reset();
    }
    std::unique_ptr<PagedDealCentre> centre;
};

TEST_F(DealStrip, FormPerExchangeAndQuoteRight)
{
    struct Case {
        bool right;
        int exchange;
        bool visible;
        int rows;
        int tableHeight;  // -1: 25 rows of the table's pitch
        bool four;
        int legendLines;  // 0: empty tooltip
    } cases[] = {
        {false, 7, true, 4, 216, false, 11}, {true, 7, true, 50, -1, true, 11},  {false, 9, false, 0, 0, true, 0},
        {true, 9, true, 50, -1, true, 3},    {false, 8, true, 50, -1, true, 0},  {false, 5, true, 50, -1, true, 3},
        {true, 10, true, 50, -1, true, 3},   {false, 12, false, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        DealWidgets strip;
        strip.setFixedWidth(410);
        strip.show();
        const QString code = QStringLiteral("S%1").arg(c.exchange);
        strip.setStock(c.right, c.exchange, stockOf(code, c.exchange));
        DealTableWidget* table = strip.getDealTable();
        EXPECT_EQ(strip.isVisible(), c.visible) << c.exchange << c.right;
        // Subscribed in every form, the hidden one included.
        ASSERT_TRUE(waitUntil([&] { return table->getDataChannel() != nullptr; }));
        if (!c.visible) continue;
        const int h = c.tableHeight >= 0 ? c.tableHeight : 25 * table->getRowHeight();
        EXPECT_EQ(table->getRowCount(), c.rows) << c.exchange;
        EXPECT_EQ(table->height(), h);
        EXPECT_EQ(strip.height(), 30 + h);
        EXPECT_EQ(table->getIsfour(), c.four);
        const QString legend = strip.legend();
        EXPECT_EQ(legend.isEmpty() ? 0 : legend.count(QLatin1Char('\n')) + 1, c.legendLines) << c.exchange;
        // A double click opens the detail window only where the flag is set.
        QSignalSpy spy(&strip, &DealWidgets::doubleClicked);
        waitUntil([&] { return table->getDataChannel()->getType() == (c.exchange == 5 ? DEAL_TIMER : DEAL_TRANSACTION); });
        QTest::mouseDClick(table, Qt::LeftButton);
        EXPECT_EQ(spy.count(), c.four ? 1 : 0) << c.exchange;
    }
}

TEST_F(DealStrip, HiddenUsStripStillSubscribes)
{
    centre->setDeals(QStringLiteral("AAPL"), 9, 50);
    DealWidgets strip;
    strip.show();
    strip.setStock(false, 9, stockOf(QStringLiteral("AAPL"), 9));
    EXPECT_FALSE(strip.isVisible());
    ASSERT_TRUE(waitUntil([&] { return centre->count(Utility::convertKey(QStringLiteral("AAPL"), 9), SubTransaction) >= 0 &&
                                       strip.getDealTable()->getDataChannel() != nullptr; }));
    // The channel took the stock: its deal count arrives.
    ASSERT_TRUE(waitUntil([&] { return strip.getDealTable()->getDataChannel()->getTotalNum() == 50; }));
}

TEST_F(DealStrip, FillingTheHeightLeftOver)
{
    DealWidgets strip;
    strip.show();
    strip.setStock(true, 7, stockOf(QStringLiteral("S7"), 7));
    DealTableWidget* table = strip.getDealTable();
    const int pitch = table->getRowHeight();
    table->setFixedHeight(450);
    struct Case {
        int extra;
        int height;
    } cases[] = {{-100, 450}, {90, 540}, {-1000, 450}};
    for (const Case& c : cases) {
        table->setFixedHeight(450);
        EXPECT_TRUE(strip.reCountheight(c.extra));
        EXPECT_EQ(table->height(), c.height) << c.extra;
        EXPECT_EQ(table->getRowCount(), c.height / pitch * 2);
        EXPECT_EQ(strip.height(), 30 + c.height);
    }
    // Hong Kong without quote right keeps its four fixed rows.
    strip.setStock(false, 7, stockOf(QStringLiteral("S7"), 7));
    EXPECT_FALSE(strip.reCountheight(200));
    EXPECT_EQ(table->height(), 216);
}

TEST_F(DealStrip, ScreenScaleResizesTheTitleBar)
{
    ScreensDpi& dpi = ScreensDpi::getInstance();
    const int saved = dpi.getCurrentIndex();
    int index = -1;
    for (int i = 0; i < 8; ++i)
        if (std::abs(dpi.getRealRate(i) - 1.5) < 1e-9) index = i;
    if (index < 0) GTEST_SKIP() << "no 150 % step";
    DealWidgets strip;
    strip.show();
    strip.setStock(true, 7, stockOf(QStringLiteral("S7"), 7));
    dpi.setCurrentIndex(index);
    strip.reLoaddpi();
    EXPECT_EQ(strip.getTitleBar()->height(), 45);
    dpi.setCurrentIndex(saved);
}

} // namespace
