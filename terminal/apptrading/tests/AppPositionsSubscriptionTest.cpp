// The positions page's price subscription as the quote server sees it, over the business
// library's market data centre logged in to the in-process backend: the list held for the
// page follows the list's size and ends at logout.

#include "LoggedInCentre.h"

#include "AppPositionsWidget.h"

#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <QCoreApplication>

#include <set>
#include <string>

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
    // Mainland instruments the server pushes single snapshots of ("SESH:600000").
    std::set<std::string> mainlandSnapshots()
    {
        std::set<std::string> out;
        for (const auto& client : backend->quotes().held()) {
            const auto kind = client.find("4");
            if (kind == client.end()) continue;
            for (const std::string& key : kind->second)
                if (key.rfind("SESH:", 0) == 0 || key.rfind("SESZ:", 0) == 0) out.insert(key);
        }
        return out;
    }
    bool snapshotsBecome(const std::set<std::string>& keys)
    {
        return backend->quotes().waitFor([&] { return mainlandSnapshots() == keys; }, std::chrono::seconds(20));
    }
    // The first `hongKong` Hong Kong stocks and the mainland ones given (code, exchange).
    void answerWith(AppPositionsWidget& page, int hongKong, const QList<QPair<QString, int>>& mainland)
    {
        QList<TradePositionNodeData> list;
        for (int i = 0; i < hongKong; ++i) {
            TradePositionNodeData p;
            p.code = stocks[i];
            p.exchange = 7;
            p.volume = p.volumeInt = 100;
            list << p;
        }
        for (const auto& m : mainland) {
            TradePositionNodeData p;
            p.code = m.first;
            p.exchange = m.second;
            p.volume = p.volumeInt = 100;
            list << p;
        }
        page.setPositionSource([list] { return list; });
        QV::RspInfoField ok{};
        page.slotRespTradePosition(ok);
        page.waitSubscriptions();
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

// The mainland rows, whose list rows the quote client leaves out, hold their instruments' single
// snapshots while they are listed and pushed: a sold one lets its snapshot go, a list too long
// to push and the logout let them all go.
TEST_F(AppPositionsSubscription, MainlandRowsHoldTheirSnapshotsWhileListed)
{
    AppPositionsWidget page;
    const QPair<QString, int> pufa(QStringLiteral("600000"), 5), pingan(QStringLiteral("000001"), 6);
    answerWith(page, 3, {pufa, pingan});
    EXPECT_TRUE(snapshotsBecome({"SESH:600000", "SESZ:000001"}));
    answerWith(page, 3, {pingan}); // 600000 sold
    EXPECT_TRUE(snapshotsBecome({"SESZ:000001"}));
    answerWith(page, 50, {pingan}); // 51 rows: no pushes
    EXPECT_TRUE(snapshotsBecome({}));
    answerWith(page, 3, {pufa, pingan});
    ASSERT_TRUE(snapshotsBecome({"SESH:600000", "SESZ:000001"}));
    page.clearTableData(); // logout
    page.waitSubscriptions();
    EXPECT_TRUE(snapshotsBecome({})) << mainlandSnapshots().size();
}

} // namespace
