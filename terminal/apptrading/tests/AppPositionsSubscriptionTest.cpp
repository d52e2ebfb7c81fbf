// The positions page's price subscription as the quote server sees it, over the business
// library's market data centre logged in to the in-process backend: the list held for the
// page follows the list's size and ends at logout.

#include "LoggedInCentre.h"

#include "AppPositionsWidget.h"

#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class AppPositionsSubscription : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startBackendAndLogIn("qv-apppositions", QV::Testing::Backend::Options{}, {3, "00700", false}));
        for (int i = 1; i < 10000 && stocks.size() < 60; ++i) {
            const QString code = QStringLiteral("%1").arg(i, 5, 10, QChar('0'));
            if (centre->getStock(code, 7) != nullptr) stocks << code;
        }
        ASSERT_EQ(stocks.size(), 60) << "the backend's Hong Kong instruments";
    }
    void TearDown() override
    {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        logOutAndStopBackend();
    }
    // Instruments the server holds in lists for this client.
    std::size_t heldInLists()
    {
        std::size_t n = 0;
        for (const auto& client : backend->quotes().held())
            for (const auto& kind : client)
                if (!kind.first.empty() && kind.first[0] == 'L') n += kind.second.size();
        return n;
    }
    void answer(AppPositionsWidget& page, int count)
    {
        QList<TradePositionNodeData> list;
        for (int i = 0; i < count; ++i) {
            TradePositionNodeData p;
            p.code = stocks[i];
            p.exchange = 7;
            p.volume = p.volumeInt = 100;
            list << p;
        }
        page.setPositionSource([list] { return list; });
        QV::RspInfoField ok{};
        page.slotRespTradePosition(ok);
        page.waitSubscriptions();
    }
    bool heldBecomes(std::size_t n)
    {
        return backend->quotes().waitFor([&] { return heldInLists() == n; }, std::chrono::seconds(20));
    }

    QStringList stocks;
};

TEST_F(AppPositionsSubscription, TheServerHoldsExactlyWhatThePageWants)
{
    AppPositionsWidget page;
    struct Step {
        int positions;
        std::size_t held;
    };
    const Step steps[] = {{50, 50}, {51, 0}, {20, 20}, {60, 0}};
    for (const Step& s : steps) {
        answer(page, s.positions);
        EXPECT_TRUE(heldBecomes(s.held)) << s.positions << " positions: held " << heldInLists();
    }
    page.clearTableData(); // logout with 60 listed
    page.waitSubscriptions();
    EXPECT_TRUE(heldBecomes(0));

    answer(page, 20);
    ASSERT_TRUE(heldBecomes(20));
    page.clearTableData(); // logout with a small list
    page.waitSubscriptions();
    EXPECT_TRUE(heldBecomes(0)) << heldInLists();
}

} // namespace
