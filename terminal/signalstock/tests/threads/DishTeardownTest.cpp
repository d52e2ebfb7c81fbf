// The order book and the news list closed while their channel's thread is inside a
// web request that does not answer, with more requests queued behind it: closing returns within its wait, the
// queued requests are never sent, and the channel ends on its own thread once the request in
// flight returns. Run under ThreadSanitizer, this shows any state the closing GUI thread
// shares with the channel's thread unguarded.

#include "SignalStockFakes.h"

#include "HeldStatus.h"

#include "FakeQuoteCentre.h"

#include "NewsController.h"
#include "NewsListView.h"

#include <SarvikSignalStock/DishWidget.h>

#include <SarvikBLL/DishChannel.h>
#include <SarvikCommon/ReceiveNewsData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>

#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

TEST(TeardownThreads, ClosingDuringAnUnansweredWebRequestReturnsAndSendsNoQueuedRequest)
{
    FakeQuoteCentre centre;
    for (const char* code : {"00700", "00005", "00941"}) centre.addInstrument(QString::fromLatin1(code), 7, 300, 3, 1);
    HeldStatus web;
    DishWebCalls calls;
    calls.status = [&web](const QString& code, const QString&, StockRelateInfo* r) {
        *r = StockRelateInfo();
        web.call(code);
    };
    calls.calendar = [](const QString&, const QString&, ResponseJsonTemplate<ReceiveNomalHeader, ReceiveTradeCalendar>&) {};
    calls.profile = [](StockProfile*, const QString&, const QString&) {};
    auto* channel = new DishChannel(&centre, calls);
    std::atomic<bool> channelGone{false};
    QObject::connect(channel, &QObject::destroyed, [&channelGone] { channelGone = true; });
    auto panel = std::make_unique<DishWidget>(true, nullptr, nullptr, channel, [](int, bool) { return true; }, &centre);
    QThread* thread = channel->thread();
    QPointer<QThread> threadObject(thread);
    panel->setCloseWait(200);
    panel->setActivate(true);
    panel->customStock(stockOf(QStringLiteral("00700"), 7));
    panel->show();
    ASSERT_TRUE(web.waitAsked(1));
    // The user goes on switching while the first answer is outstanding.
    panel->customStock(stockOf(QStringLiteral("00005"), 7));
    panel->customStock(stockOf(QStringLiteral("00941"), 7));

    const auto start = std::chrono::steady_clock::now();
    panel.reset();
    const auto closingMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(closingMs, 2000);
    ASSERT_FALSE(thread->isFinished()) << "the request was still held";

    web.release();
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return channelGone.load() && threadObject.isNull();
    }));
    EXPECT_EQ(web.codes(), QStringList{QStringLiteral("00700")});
    // Whatever the panel subscribed is removed; the answer that came after the close left nothing.
    std::string why;
    EXPECT_TRUE(centre.balanced(&why)) << why;
}

// The news list's status request of an option contract, held while the user opens more.
TEST(TeardownThreads, ClosingTheNewsListDuringAnUnansweredRequestReturnsAndSendsNoQueuedRequest)
{
    HeldStatus web;
    auto* controller = new NewsController(
        [](const QString&, const QString&, const QString&, ResponseListDataTemplate<ReceiveNewsData>&, int, int) {},
        [&web](const QString& code, const QString&, StockRelateInfo* out) {
            *out = StockRelateInfo();
            web.call(code);
        });
    std::atomic<bool> controllerGone{false};
    QObject::connect(controller, &QObject::destroyed, [&controllerGone] { controllerGone = true; });
    auto view = std::make_unique<NewsListView>(nullptr, controller);
    QPointer<QThread> threadObject(controller->thread());
    view->setCloseWait(200);
    view->show();
    for (const char* code : {"AAPL240621C00100000", "AAPL240621P00100000", "TSLA240621C00200000"}) {
        StockSearch option = stockOf(QString::fromLatin1(code), 9);
        option.instrumentType = 0x20000;
        view->setStock(option);
        if (web.codes().isEmpty()) ASSERT_TRUE(web.waitAsked(1));
    }

    const auto start = std::chrono::steady_clock::now();
    view.reset();
    const auto closingMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(closingMs, 2000);
    EXPECT_FALSE(controllerGone.load()) << "the request was still held";

    web.release();
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return controllerGone.load() && threadObject.isNull();
    }));
    EXPECT_EQ(web.codes(), QStringList{QStringLiteral("AAPL240621C00100000")});
}

} // namespace
