// The order book closed with nothing in flight: the channel's thread ends within the wait and
// the channel, deleted on that thread, has removed what it subscribed before the panel is gone.
// The constituents panel closed during a server sort that does not answer returns within its
// wait and sends none of the sorts queued behind it.

#include "SignalStockFakes.h"

#include "HeldStatus.h"

#include "FakeQuoteCentre.h"

#include "MentStockChannel.h"
#include "MentStockWidget.h"
#include "MentTableView.h"

#include <SarvikSignalStock/DishWidget.h>

#include <SarvikBLL/DishChannel.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ResponseJsonTemplate.h>

#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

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
    // The subscription goes out from the channel's worker: closed after it, the close must end it.
    ASSERT_TRUE(waitUntil([&] { return panel->acceptsAnswers() && centre.totalAdds() > 0; }));
    panel.reset();
    EXPECT_TRUE(channelGone.load());
    std::string why;
    EXPECT_TRUE(centre.balanced(&why)) << why;
}

// The constituents panel's server sort, held the same way while the user clicks more titles.
TEST(DishClose, ClosingConstituentsDuringAnUnansweredSortReturnsAndSendsNoQueuedSort)
{
    HeldStatus web;
    auto panel = std::make_unique<MentStockWidget>(nullptr, [&web](const QVector<QString>& values) {
        web.call(values.value(2));
        return QStringList();
    });
    panel->setMemberLookup([](int exchange, const QString&) {
        QList<MentStock> list;
        for (int i = 0; i < 100; ++i) {
            MentStock m;
            m.code = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
            m.exchange = exchange;
            m.precision = 2;
            list.append(m);
        }
        return list;
    });
    panel->active = true;
    panel->resize(410, 660);
    panel->setCloseWait(200);
    panel->show();
    StockSearch index = stockOf(QStringLiteral("HSI"), 7);
    index.instrumentType = 4;
    panel->startRequest(index);
    ASSERT_TRUE(waitUntil([&] { return panel->mentChannel() && panel->mentChannel()->holdsRows(); }));
    MentStockChannel* channel = panel->mentChannel();
    std::atomic<bool> channelGone{false};
    QObject::connect(channel, &QObject::destroyed, [&channelGone] { channelGone = true; });
    QPointer<QThread> threadObject(channel->thread());
    panel->tableView()->slotSectionClicked(2);
    ASSERT_TRUE(web.waitAsked(1));
    panel->tableView()->slotSectionClicked(3);
    panel->tableView()->slotSectionClicked(2);

    const auto start = std::chrono::steady_clock::now();
    panel.reset();
    const auto closingMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(closingMs, 2000);
    EXPECT_FALSE(channelGone.load()) << "the sort was still held";

    web.release();
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return channelGone.load() && threadObject.isNull();
    }));
    EXPECT_EQ(web.codes().size(), 1) << web.codes().join(QLatin1Char(' ')).toStdString();
}

} // namespace
