// The order book switching to instruments outside the plain case: an option opened directly
// (its chain is its underlying's) and an instrument the market data centre does not hold.

#include "SignalStockFakes.h"

#include "DishLevel.h"
#include "DishSummaryPanel.h"
#include "DishTitlePanel.h"
#include "MentStockWidget.h"
#include "MentTableView.h"
#include "UsOptionWidget.h"

#include <SarvikSignalStock/DishWidget.h>

#include <SarvikBLL/DishChannel.h>
#include <SarvikBLL/DishDispData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class DishSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        centre.addInstrument(QStringLiteral("00700"), 7, 300, 3, 1);
        centre.addInstrument(QStringLiteral("AAPL"), 9, 100, 2, 1);
    }
    std::unique_ptr<DishWidget> makePanel(UsOptionWidget* chain)
    {
        DishWebCalls web;
        // The web status marks codes with "@" as options of an underlying that has a chain.
        web.status = [](const QString& code, const QString&, StockRelateInfo* r) {
            *r = StockRelateInfo();
            r->isOption = UsOptionWidget::underlyingOf(code).isEmpty() ? 0 : 1;
            r->supportOption = 1;
        };
        web.calendar = [](const QString&, const QString&, ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>&) {};
        web.profile = [](StockProfile*, const QString&, const QString&) {};
        channel = new DishChannel(&centre, web);
        auto p = std::make_unique<DishWidget>(true, chain, nullptr, channel, [](int, bool) { return true; }, &centre);
        p->resize(p->width(), 900);
        return p;
    }
    static StockSearch instrument(const QString& code, int exchange, int type)
    {
        StockSearch s = stockOf(code, exchange, QStringLiteral("N") + code);
        s.instrumentType = type;
        return s;
    }
    NoRememberedLevels levels;
    FakeQuoteCentre centre;
    DishChannel* channel = nullptr;
};

TEST_F(DishSwitch, AnOptionOpenedDirectlyAsksForItsUnderlyingsChain)
{
    // Both ways an option is named: with "@", and the listed symbol the chain's rows carry.
    for (const QString& code : {QStringLiteral("AAPL@C150"), QStringLiteral("AAPL270115C00165000")}) {
        SCOPED_TRACE(code.toStdString());
        UsOptionWidget chain;
        QSignalSpy asked(&chain, &UsOptionWidget::sigAppData);
        auto panel = makePanel(&chain);
        panel->setActivate(true);
        const StockSearch option = instrument(code, 10, 0x20000);
        // As the page hands the stock to both.
        chain.setStock(option);
        panel->customStock(option);
        panel->show();
        ASSERT_TRUE(waitUntil([&] { return asked.size() > 0; }, 5000));
        EXPECT_EQ(asked[0][0].toString(), QStringLiteral("AAPL"));
    }
}

TEST_F(DishSwitch, AnInstrumentTheCentreDoesNotHoldDropsThePreviousTitleAndBook)
{
    auto panel = makePanel(nullptr);
    panel->setActivate(true);
    panel->customStock(instrument(QStringLiteral("00700"), 7, 1));
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers() && panel->levelsPanel()->shownLevels() == 10; }));
    DishDispData d;
    d.priceText = QStringLiteral("301.200");
    for (int i = 0; i < 10; ++i) {
        DishPriceLevel l;
        l.level = i + 1;
        l.price = 301.2;
        l.priceText = QStringLiteral("301.200");
        d.book.bidLevels.append(l);
        d.book.askLevels.append(l);
    }
    emit channel->sigSnapChed(d);
    emit channel->sigbs10Ched(300.0, d);
    ASSERT_TRUE(waitUntil([&] { return panel->summaryPanel()->title()->lastText() == QStringLiteral("301.200"); }));

    // A Hong Kong code the instrument files do not list: its own title, without a price.
    panel->customStock(instrument(QStringLiteral("08888"), 7, 1));
    EXPECT_TRUE(waitUntil([&] {
        return panel->acceptsAnswers() && panel->summaryPanel()->title()->lastText() == QStringLiteral("--");
    }, 5000)) << panel->summaryPanel()->title()->lastText().toStdString();
    for (const DishLevel::Row& r : panel->levelsPanel()->bids()) EXPECT_NE(r.priceText, QStringLiteral("301.200"));
}

// The constituent table is part of the order book: a change of screen scale resizes it too.
TEST_F(DishSwitch, ANewScreenScaleRescalesTheConstituentTable)
{
    auto panel = makePanel(nullptr);
    MentTableView* view = panel->constituentsPanel()->tableView();
    ScreensDpi& dpi = ScreensDpi::getInstance();
    const int before = dpi.getCurrentIndex();
    dpi.setCurrentIndex(2);
    panel->reLoaddpi();
    const double rate = dpi.getRealRate();
    EXPECT_EQ(view->columnWidth(1), int(120 * rate));
    EXPECT_EQ(view->columnWidth(2), int(70 * rate));
    dpi.setCurrentIndex(before);
    panel->reLoaddpi();
    EXPECT_EQ(view->columnWidth(1), int(120 * dpi.getRealRate()));
}

} // namespace
