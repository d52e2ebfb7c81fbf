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

TEST_F(VozudLogTest, PasswordsOfTheAccountServicesNeverReachTheLog)
{
    adapter.reset(new AdapterVozud_Trade(paramsFor(server), fastTiming()));
    rec.connect(*adapter);
    rec.connectAccountServices(*adapter);
    ASSERT_EQ(0, adapter->start());
    ASSERT_EQ("login 0 login iVozud success C1001", rec.take("login"));
    auto change = zeroed<ChangePasswordReq>();
    setText(change.m_userID, "C1001");
    setText(change.m_passwordOld, "pw-1001");
    setText(change.m_passwordNew, "Fresh-Pass-31");
    ASSERT_EQ(0, adapter->reqChangePassword(&change, 1));
    ASSERT_EQ(0, rec.take("chgPwd 1 ").find("chgPwd 1 0"));
    auto set = change;
    setText(set.m_passwordNew, "Set-Pass-42");
    ASSERT_EQ(0, adapter->reqSetPassword(&set, 2));
    ASSERT_EQ(0, rec.take("setPwd 2 ").find("setPwd 2 0"));
    auto a = zeroed<AuthenticateReq>();
    setText(a.m_accountID, "C1001");
    setText(a.m_password, "Set-Pass-42");
    ASSERT_EQ(0, adapter->reqAuthenticate(&a, 3));
    ASSERT_EQ(0, rec.take("auth 3 ").find("auth 3 0"));
    auto out = zeroed<FundTransferReq>();
    setText(out.m_accountID, "C1001");
    setText(out.m_password, "Cash-Pass-53");
    out.m_dir = TransferDirection::Out;
    out.m_amount = 10;
    out.m_currency = Currency::HKD;
    out.m_bankID = 1;
    ASSERT_EQ(0, adapter->reqFundTransfer(&out, 4));
    ASSERT_EQ(0, rec.take("transfer 4 ").find("transfer 4 0"));
    for (const char* secret : {"pw-1001", "Fresh-Pass-31", "Set-Pass-42", "Cash-Pass-53"})
        EXPECT_EQ(0, capture->count(secret)) << secret;
    EXPECT_GE(capture->count("--Vozud--will send"), 4);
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
