#include "HttpConnectionManager.h"

#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Holds the end of its thread in the thread's own storage teardown until the test has
// looked, so a release that waits for that teardown is seen as late, not by chance.
struct HeldThreadEnd {
    QSemaphore* go = nullptr;
    ~HeldThreadEnd()
    {
        if (go) go->tryAcquire(1, 10000);
    }
};

class ConnectionUser : public QThread {
public:
    explicit ConnectionUser(QSemaphore* go) : m_go(go) {}
    // Read after wait(), whose hand-over happens inside Qt where the thread checker cannot see it.
    std::atomic<std::size_t> heldInRun{0};

protected:
    void run() override
    {
        HttpConnectionManager& manager = HttpConnectionManager::instance();
        const std::size_t before = manager.connectionCount();
        manager.getConnection("127.0.0.1", "1");
        manager.getConnection("localhost", "2");
        manager.getConnection("127.0.0.1", "1");  // the same one again
        heldInRun = manager.connectionCount() - before;
        // Made after the manager's own per-thread record, so torn down before it.
        static thread_local HeldThreadEnd held;
        held.go = m_go;
    }

private:
    QSemaphore* m_go;
};

TEST(HttpConnectionManagerTest, QThreadConnectionsAreReleasedBeforeWaitReturnsOnEveryRun)
{
    HttpConnectionManager& manager = HttpConnectionManager::instance();
    const std::size_t before = manager.connectionCount();
    // Outlives the test: the last run's thread is still inside its teardown, acquiring it,
    // when the test returns.
    static QSemaphore go;
    ConnectionUser user(&go);
    for (int run = 0; run < 2; ++run) {
        user.start();
        ASSERT_TRUE(user.wait(30000));
        EXPECT_EQ(user.heldInRun.load(), 2u) << "run " << run;
        EXPECT_EQ(manager.connectionCount(), before) << "run " << run;
        go.release();
    }
}

TEST(HttpConnectionManagerTest, PlainThreadConnectionsAreReleasedWhenItEnds)
{
    HttpConnectionManager& manager = HttpConnectionManager::instance();
    const std::size_t before = manager.connectionCount();
    std::size_t held = 0;
    std::thread worker([&] {
        manager.getConnection("127.0.0.1", "3");
        held = manager.connectionCount() - before;
    });
    worker.join();
    EXPECT_EQ(held, 1u);
    EXPECT_EQ(manager.connectionCount(), before);
}

} // namespace
