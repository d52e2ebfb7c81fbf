#include "WebServicesFixture.h"

#include <SarvikBLL/AccountService.h>
#include <SarvikBLL/TradingManagerBLL.h>
#include <SarvikBLL/UserService.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A scripted order request: each call takes the next answer (the last one repeats), can be
// held until released, and is counted.
class ScriptedOrders {
public:
    TradingManagerBLL::EntrustFetch fetch()
    {
        return [this](EntrustAnswer& answer) {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_inside;
            m_maxInside = std::max(m_maxInside, m_inside);
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_hold && m_started < m_limit; });
            ++m_started;
            answer = m_answers.empty() ? EntrustAnswer() : m_answers.front();
            if (m_answers.size() > 1)
                m_answers.erase(m_answers.begin());
            --m_inside;
            ++m_calls;
            m_changed.notify_all();
        };
    }
    void push(const EntrustAnswer& a)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(a);
    }
    void hold(bool on)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = on;
        m_changed.notify_all();
    }
    // Only this many requests in all may start; later ones wait.
    void allow(int n)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_limit = n;
        m_changed.notify_all();
    }
    bool waitCalls(int n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_calls >= n; });
    }
    bool waitInside()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_inside > 0; });
    }
    int maxInside()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_maxInside;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<EntrustAnswer> m_answers;
    bool m_hold = false;
    int m_inside = 0;
    int m_maxInside = 0;
    int m_calls = 0;
    int m_started = 0;
    int m_limit = 1 << 30;
};

EntrustAnswer orders(int count, int code = 0)
{
    EntrustAnswer a;
    a.header.response_code = code;
    for (int i = 0; i < count; ++i)
        a.data.details.append(AppEntrustResponseData_Node());
    return a;
}

EntrustAnswer noAnswer()
{
    EntrustAnswer a;
    transportCode(a) = -1;
    return a;
}

// Waits for a condition that another thread makes true.
template <typename F>
bool eventually(F f)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!f()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(WebTradingManager, TimedRefreshKeepsTheLastGoodAnswerAndStopClears)
{
    ScriptedOrders script;
    script.push(orders(2));
    script.push(noAnswer());
    script.push(orders(3, 7001)); // a server's error is stored like any answer
    TradingManagerBLL manager(std::chrono::milliseconds(5), script.fetch());
    std::atomic<int> changed{0};
    manager.sigEntrustChanged.connect([&] { ++changed; });

    script.allow(2);
    manager.startServer(0);
    ASSERT_TRUE(script.waitCalls(2));
    // After the failed poll the two orders of the first answer are still there.
    ASSERT_TRUE(eventually([&] { return changed.load() == 1; }));
    EXPECT_EQ(manager.getEntrusts().data.details.size(), 2);
    EXPECT_EQ(manager.getEntrusts().header.response_code, 0);
    script.allow(3);
    ASSERT_TRUE(eventually([&] { return changed.load() == 2; }));
    EXPECT_EQ(manager.getEntrusts().header.response_code, 7001);
    EXPECT_EQ(manager.getEntrusts().data.details.size(), 3);
    script.allow(3); // no further polls while the signals below are counted

    std::vector<std::string> order;
    manager.sigFoundChanged.connect([&] { order.push_back("found"); });
    manager.sigPositionChanged.connect([&] { order.push_back("position"); });
    manager.sigEntrustChanged.connect([&] { order.push_back("entrust"); });
    manager.sigCleared.connect([&] { order.push_back("cleared"); });
    manager.stopServer(false);
    EXPECT_TRUE(order.empty());
    manager.stopServer(true);
    EXPECT_EQ(order, (std::vector<std::string>{"found", "position", "entrust", "cleared"}));
    EXPECT_EQ(manager.getEntrusts().header.response_code, -99999);
    EXPECT_TRUE(manager.getEntrusts().data.details.isEmpty());
    EXPECT_EQ(manager.getMaxSalableQuantity("AAPL", 9), qMakePair(qint64(0), 0.0));
    script.allow(1 << 30); // a poll that was already waiting ends before the manager does
}

TEST(WebTradingManager, OneRefreshAtATimeAndNoSignalWhileStopped)
{
    ScriptedOrders script;
    script.push(orders(4));
    TradingManagerBLL manager(std::chrono::milliseconds(5), script.fetch());
    std::atomic<int> changed{0};
    manager.sigEntrustChanged.connect([&] { ++changed; });

    script.hold(true);
    manager.freshServer();
    ASSERT_TRUE(script.waitInside());
    manager.freshServer(); // finds the first one running and returns
    manager.freshServer();
    script.hold(false);
    ASSERT_TRUE(script.waitCalls(1));
    ASSERT_TRUE(eventually([&] { return manager.getEntrusts().data.details.size() == 4; }));
    EXPECT_EQ(script.maxInside(), 1);
    EXPECT_EQ(changed.load(), 0);
}

TEST(WebTradingManager, EndsCleanlyWhilePolling)
{
    ScriptedOrders script;
    script.push(orders(1));
    auto manager = std::make_unique<TradingManagerBLL>(std::chrono::milliseconds(1), script.fetch());
    TradingManagerBLL* raw = manager.get();
    // A slot that reads the manager back, as the pages do, while it is being destroyed.
    manager->sigEntrustChanged.connect([raw] { raw->getEntrusts(); });
    manager->startServer(0);
    manager->freshServer();
    ASSERT_TRUE(script.waitCalls(3));
    manager.reset();
}

class WebTradingManagerLive : public WebServicesFixture {};

TEST_F(WebTradingManagerLive, RefreshesTodaysOrdersOfTheTradeAccount)
{
    ASSERT_EQ(UserService::Login(QStringLiteral("13800138000"), QStringLiteral("Demo1234"), QStringLiteral("+86"), 1), 0);
    QVector<QString> result(3);
    QString account = QStringLiteral("80012345"), password = QStringLiteral("135790"), code;
    AccountService::login(account, password, code, result);
    ASSERT_EQ(result[1], QStringLiteral("0"));
    TradingManagerBLL manager;
    manager.freshServer();
    ASSERT_TRUE(eventually([&] { return manager.getEntrusts().header.response_code == 0; }));
    EXPECT_EQ(manager.getEntrusts().data.details.size(), 4);
    EXPECT_EQ(server.received("/exchange/getDepute").size(), 1u);
}
