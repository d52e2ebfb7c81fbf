// The positions page against the in-process order server while order events come: a burst of
// reports asks for the funds once, a buy order's reports leave the positions as they are, and
// a fill asks for the funds and the positions again and the page shows the shares it brought.
#include "TicketTestSupport.h"

#include "AppPositionsWidget.h"

#include <QV/Testing/OmsServer.h>
#include <ordersystem/Comm/MessageId.h>

#include <SarvikBLL/OMSManager.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikChartLib/CustomTable.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace positionsrequery {

using QV::Testing::OmsServer;
using tickettest::waitUntil;

class PositionsRequery : public ::testing::Test {
protected:
    void SetUp() override
    {
        OMSManager* mgr = OMSManager::getInstance();
        mgr->stopOMS();
        OMSTradeChannel::getInstance()->clearCaches();
        // The refresh after order events waits for the test instead of its delay.
        mgr->setFundsRefresh(
            [this](std::chrono::milliseconds, std::function<void()> task) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_due.push_back(std::move(task));
            },
            std::chrono::milliseconds(OMSManager::kFundsRefreshDelayMs));
        server = std::make_unique<OmsServer>();
        server->addUser("A1001", "pw-a");
        tickettest::pointAtOrderServer(dir.path(), server->port(), QStringLiteral("A1001"));
        page = std::make_unique<AppPositionsWidget>();
        page->setSubscriber({[](const std::vector<Market::Quote::InstrumentKey>&) {}, [] {}});
        page->setSnapshotPrice([](const QString&, int) { return 0.0; });
        page->setQueryIntervals(0, 10000);
        page->resize(1200, 500);
        page->show();
        page->setTradeLogin(true);
        ASSERT_TRUE(tickettest::startAndLogIn(QStringLiteral("A1001"), QStringLiteral("pw-a")));
        // The login's funds answer brings the positions once.
        ASSERT_TRUE(waitUntil([&] { return page->queriesSent() == 1 && OMSTradeChannel::getInstance()->positionListAnswered(); }));
    }
    void TearDown() override
    {
        page.reset();
        OMSManager* mgr = OMSManager::getInstance();
        mgr->stopOMS();
        mgr->setFundsRefresh(nullptr, std::chrono::milliseconds(OMSManager::kFundsRefreshDelayMs));
        OMSTradeChannel::getInstance()->clearCaches();
        QCoreApplication::processEvents();
        server.reset();
    }

    size_t waiting()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_due.size();
    }
    size_t runDue()
    {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            now.swap(m_due);
        }
        for (auto& task : now) task();
        return now.size();
    }
    size_t asked(int32_t msg) const
    {
        size_t n = 0;
        for (const auto& p : server->received()) n += p.decoded && p.msgId == msg;
        return n;
    }
    static reqOrderdata buy(int volume, double price)
    {
        reqOrderdata o;
        std::strncpy(o.code, "00700", sizeof o.code - 1);
        o.exchange = QV::EXCHANGE_HKEX;
        o.volume = volume;
        o.price = price;
        o.orderType = QV::ORDER_TYPE_LIMIT;
        o.timeInForce = QV::TIF_DAY;
        o.side = QV::DIRECTION_BUY;
        o.openClose = 1;
        return o;
    }
    int shownShares(const QString& code)
    {
        for (const TradePositionNodeData& p : page->positionsCopy())
            if (p.code == code) return p.volumeInt;
        return -1;
    }

    QTemporaryDir dir;
    std::unique_ptr<OmsServer> server;
    std::unique_ptr<AppPositionsWidget> page;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_due;
};

TEST_F(PositionsRequery, ABurstAsksOnceAndOnlyAFillAsksForThePositions)
{
    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    QSignalSpy funds(channel, &OMSTradeChannel::sigAssetsUpdated);
    const size_t fundsAsked = asked(QV::MSG_REQ_QRY_ACCOUNT);
    const size_t positionsAsked = asked(QV::MSG_REQ_QRY_POSITION);
    EXPECT_EQ(shownShares(QStringLiteral("00700")), -1);

    // Ten buy orders: twenty answers and reports in a burst, one refresh of the funds.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(channel->reqOrderBuySell(buy(100 * (i + 1), 10.5)), 0);
    ASSERT_TRUE(waitUntil([&] { return channel->getEntrustList().size() == 10; }));
    EXPECT_EQ(waiting(), 1u);
    EXPECT_EQ(asked(QV::MSG_REQ_QRY_ACCOUNT), fundsAsked) << "nothing before the delay";
    EXPECT_EQ(runDue(), 1u);
    ASSERT_TRUE(waitUntil([&] { return funds.count() == 1; }));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(asked(QV::MSG_REQ_QRY_ACCOUNT), fundsAsked + 1);
    // Buy orders hold cash, not shares: the positions are not asked again.
    EXPECT_EQ(page->queriesSent(), 1);
    EXPECT_EQ(asked(QV::MSG_REQ_QRY_POSITION), positionsAsked);

    // A fill of 300 shares: the funds and then the positions are asked again, and it shows.
    QString id;
    for (const TradeEntrustNodeData& e : channel->getEntrustList())
        if (e.volume == 300) id = e.orderId;
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(server->fill(id.toStdString(), 300, 10.5));
    // The fill comes as a deal and as the order's report: both are in before the refresh runs,
    // or the later one rightly asks for one more refresh after it.
    const auto filled = [&] {
        for (const TradeEntrustNodeData& e : channel->getEntrustList())
            if (e.orderId == id) return e.tradedVolume == 300;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return channel->getTradeList().size() == 1 && filled() && waiting() == 1u; }));
    EXPECT_EQ(runDue(), 1u);
    ASSERT_TRUE(waitUntil([&] { return shownShares(QStringLiteral("00700")) == 300; }));
    EXPECT_EQ(asked(QV::MSG_REQ_QRY_ACCOUNT), fundsAsked + 2);
    EXPECT_EQ(asked(QV::MSG_REQ_QRY_POSITION), positionsAsked + 1);
    EXPECT_EQ(page->queriesSent(), 2);
    EXPECT_EQ(page->table()->rowCount(), 1);
    EXPECT_EQ(waiting(), 0u);
}

} // namespace positionsrequery
