// What the adapter writes to the log: every message it sends and receives, never a
// password or a client's personal data.
#include "VozudTestSupport.h"

#include <QV/Testing/WaitUntil.h>

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/object.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <gtest/gtest.h>

namespace vozudlog {
using namespace log4cxx;

class CaptureAppender : public AppenderSkeleton {
public:
    DECLARE_LOG4CXX_OBJECT(CaptureAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(CaptureAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    void append(const spi::LoggingEventPtr& event, helpers::Pool&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(event->getRenderedMessage());
    }
    void close() override {}
    bool requiresLayout() const override { return false; }
    int count(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }

    std::mutex mutex;
    std::vector<std::string> lines;
};

IMPLEMENT_LOG4CXX_OBJECT(CaptureAppender)
} // namespace vozudlog

using namespace vozud_test;

class VozudLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto root = log4cxx::Logger::getRootLogger();
        root->setLevel(log4cxx::Level::getDebug());
        root->addAppender(capture);
        ASSERT_TRUE(server.start());
    }
    void TearDown() override
    {
        if (adapter) adapter->stop();
        adapter.reset();
        server.stop();
        log4cxx::Logger::getRootLogger()->removeAppender(capture);
    }
    std::shared_ptr<vozudlog::CaptureAppender> capture = std::make_shared<vozudlog::CaptureAppender>();
    QV::Testing::VozudServer server;
    boost::shared_ptr<AdapterVozud_Trade> adapter;
    Recorder rec;
};

TEST_F(VozudLogTest, MessagesAreLoggedWithTheirSecretsAndPersonalDataMasked)
{
    adapter.reset(new AdapterVozud_Trade(paramsFor(server), fastTiming()));
    rec.connect(*adapter);
    ASSERT_EQ(0, adapter->start());
    ASSERT_EQ("login 0 login iVozud success C1001", rec.take("login"));
    ASSERT_TRUE(server.waitFor("os_order", 2));
    TransferInstrumentReq q = zeroed<TransferInstrumentReq>();
    setText(q.m_accountID, "C1001");
    setText(q.m_password, "vz-Secret-77");
    ASSERT_EQ(0, adapter->reqQryTransferInstrument(&q, 5));
    rec.take("productIO 5");
    server.sendMessage("<message type=\"client_info_response\" msgnum=\"77\"><name>Chan Tai Man</name>"
                       "<id_code>A1234567</id_code><phone>91234567</phone></message>");
    server.sendMessage("<message type=\"response\" msgnum=\"78\"><status>0</status></message>");
    std::mutex m;
    std::condition_variable never; // the capture tells nobody: the wait looks every few ms
    ASSERT_TRUE(QV::Testing::waitUntil(m, never, [&] {
        return capture->count("orgType:response") >= 1 && capture->count("client_info_response") >= 1;
    }, std::chrono::seconds(10)));

    EXPECT_GE(capture->count("<password>***</password>"), 2); // the login and the product enquiry
    EXPECT_GE(capture->count("--Vozud--will send"), 4);
    EXPECT_GE(capture->count("<name>***</name>"), 1);
    for (const char* secret : {"vz-Secret-77", "Chan Tai Man", "A1234567", "91234567"})
        EXPECT_EQ(0, capture->count(secret)) << secret;
}

TEST_F(VozudLogTest, AServerOffThisMachineIsWarnedOfOnce)
{
    AdapterParams p = paramsFor(server);
    p.m_tradeAddrs = "tcp://192.0.2.10:9;" + server.address() + ";site=HK01;station=WS07;x";
    adapter.reset(new AdapterVozud_Trade(p, fastTiming()));
    ASSERT_EQ(0, adapter->start());
    EXPECT_EQ(1, capture->count("is not on this machine"));
    EXPECT_EQ(1, capture->count("TLS tunnel or VPN"));
}
