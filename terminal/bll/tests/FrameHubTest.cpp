#include <SarvikBLL/BaseWidget.h>
#include <SarvikBLL/FrameContainerBase.h>
#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/GlobalRegister.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <thread>

namespace {

QStringList deliveries;

class Frame : public FrameContainerBase {
public:
    Frame(const QString& name, bool active, int resendDepth = 0) : FrameContainerBase(nullptr, active), m_name(name), m_resend(resendDepth)
    {
        m_model.moduleId = 3;
        m_model.title = name;
    }
    int received = 0;
    QThread* lastThread = nullptr;

protected:
    void CustomEvent(StockSearch e) override
    {
        ++received;
        lastThread = QThread::currentThread();
        deliveries << m_name + ":" + e.code;
        // A receiver that sends again must stop itself, or the deliveries never end.
        if (m_resend > 0) {
            --m_resend;
            StockSearch again = e;
            again.code += "'";
            baseSendMessage(again);
        }
    }
    void ReceiveSimpleMessage(const QVariant& v) override { deliveries << m_name + "=" + v.toString(); }

private:
    QString m_name;
    int m_resend;
};

class Panel : public BaseWidget {
public:
    explicit Panel(bool listen) : BaseWidget(nullptr, listen) {}
    int received = 0;

protected:
    void ReceiveStockMessage(StockSearch e) override
    {
        ++received;
        deliveries << "panel:" + e.code;
    }
};

StockSearch stock(const char* code)
{
    StockSearch s;
    s.kind = 0;
    s.code = code;
    s.exchange = 5;
    return s;
}

class FrameHubTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlobalRegister::TypeRegister();
        deliveries.clear();
    }
};

} // namespace

TEST_F(FrameHubTest, EveryFrameGetsEveryMessageInConnectionOrder)
{
    FrameManager::getInstance()->FrameManagerSendMessage(stock("none"));  // nobody listens yet
    Frame a("a", true);
    Frame b("b", false);
    Panel listening(true);
    Panel deaf(false);
    FrameManager::getInstance()->FrameManagerSendMessage(stock("600000"));
    FrameManager::getInstance()->FrameManagerSendMessage(QVariant(7));
    EXPECT_EQ(deliveries, QStringList({"a:600000", "b:600000", "panel:600000", "a=7", "b=7"}));
    EXPECT_EQ(deaf.received, 0);
    EXPECT_FALSE(b.getActivate());
    b.SetActivate(true);
    EXPECT_TRUE(b.getActivate());
    EXPECT_TRUE(listening.getActivate());
    EXPECT_EQ(listening.getGuid(), -1);
    EXPECT_EQ(a.getModel().moduleId, 3);
    EXPECT_EQ(a.getModel().title, "a");
    Frame empty("", false);
    EXPECT_TRUE(NavigationStruct().title.isEmpty());
}

TEST_F(FrameHubTest, DestroyedFramesReceiveNothing)
{
    Frame a("a", true);
    {
        Frame gone("gone", true);
        Panel goneToo(true);
    }
    FrameManager::getInstance()->FrameManagerSendMessage(stock("1"));
    EXPECT_EQ(deliveries, QStringList({"a:1"}));
}

TEST_F(FrameHubTest, ASendFromAReceiverNestsDeliveriesIncludingItself)
{
    Frame a("a", true, 1);
    Frame b("b", true);
    FrameManager::getInstance()->FrameManagerSendMessage(stock("x"));
    EXPECT_EQ(deliveries, QStringList({"a:x", "a:x'", "b:x'", "b:x"}));
}

TEST_F(FrameHubTest, MessagesFromWorkerThreadsArriveOnTheGuiThread)
{
    Frame a("a", true);
    constexpr int senders = 4;
    constexpr int each = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < senders; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < each; ++i) FrameManager::getInstance()->FrameManagerSendMessage(stock("w"));
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(a.received, 0);  // queued, not run on the senders' threads
    for (int spin = 0; spin < 1000 && a.received < senders * each; ++spin) QCoreApplication::processEvents();
    EXPECT_EQ(a.received, senders * each);
    EXPECT_EQ(a.lastThread, QCoreApplication::instance()->thread());
}
