// The order book closed with nothing in flight: the channel's thread ends within the wait and
// the channel, deleted on that thread, has removed what it subscribed before the panel is gone.

#include "SignalStockFakes.h"

#include "FakeQuoteCentre.h"

#include <SarvikSignalStock/DishWidget.h>

#include <SarvikBLL/DishChannel.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ResponseJsonTemplate.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

TEST(DishClose, ClosingAnIdlePanelEndsItsChannelBeforeReturning)
{
    FakeQuoteCentre centre;
    centre.addInstrument(QStringLiteral("00700"), 7, 300, 3, 1);
    DishWebCalls calls;
    calls.status = [](const QString&, const QString&, StockRelateInfo* r) { *r = StockRelateInfo(); };
    calls.calendar = [](const QString&, const QString&, ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>&) {};
    calls.profile = [](StockProfile*, const QString&, const QString&) {};
    auto* channel = new DishChannel(&centre, calls);
    std::atomic<bool> channelGone{false};
    QObject::connect(channel, &QObject::destroyed, [&channelGone] { channelGone = true; });
    auto panel = std::make_unique<DishWidget>(true, nullptr, nullptr, channel, [](int, bool) { return true; }, &centre);
    panel->setActivate(true);
    panel->customStock(stockOf(QStringLiteral("00700"), 7));
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers(); }));
    panel.reset();
    EXPECT_TRUE(channelGone.load());
    std::string why;
    EXPECT_GT(centre.totalAdds(), 0);
    EXPECT_TRUE(centre.balanced(&why)) << why;
}

} // namespace
