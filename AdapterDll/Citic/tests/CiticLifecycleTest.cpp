// Start, login, subscription, stop and join against the loopback service, in the three modes.
#include "CiticFixture.h"

#include <QV/sdk/citic/CITICs_HsT2Hlp.h>

#include "AdapterCITIC_Trade.h"
#include "CiticCodes.h"

#include <atomic>
#include <cstring>
#include <functional>

namespace CiticTest {

TEST_F(CiticAdapterTest, EachModeLogsInSubscribesAndStops)
{
    const struct {
        int mode;
        const char* subscription;
    } cases[] = {{1, "issue_type:12,acc_info:1100~880001,op_station:ST01"},
                 {2, "issue_type:33011,acc_info:1100~880001,op_station:ST01"},
                 {3, "issue_type:12,acc_info:1100~880001,op_station:ST01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        service.clearRequests();
        startReady(c.mode);
        const auto login = service.requests(331100);
        ASSERT_EQ(1u, login.size());
        EXPECT_EQ("input_content:1,op_entrust_way:3,account_content:880001,password:246810,op_station:ST01", login[0].text);
        const auto sub = service.requests(620001);
        ASSERT_EQ(1u, sub.size());
        EXPECT_EQ(c.subscription, sub[0].text);
        EXPECT_EQ(login[0].connection, sub[0].connection); // the receive handle logs in and subscribes
        EXPECT_TRUE(service.waitOpenConnections(3)); // two send handles and the receive handle
        EXPECT_EQ(0, adapter->stop());
        EXPECT_TRUE(recorder.take("disconnected 0"));
        EXPECT_FALSE(adapter->isOnline());
        EXPECT_EQ(0, adapter->join());
        EXPECT_TRUE(service.waitOpenConnections(0));
        adapter.reset();
        recorder.clear();
    }
}

TEST_F(CiticAdapterTest, FailedStartsOpenNothingAndRaiseNothing)
{
    const struct {
        const char* name;
        int mode;
        int sessions;
        std::string password;
        std::string config;
        std::function<void(CiticService&)> fault;
    } cases[] = {
        {"account type 0", 0, 2, "246810", "", nullptr},
        {"account type 4", 4, 2, "246810", "", nullptr},
        {"no session", 1, 0, "246810", "", nullptr},
        {"config missing", 1, 2, "246810", "/nonexistent/citic.cfg", nullptr},
        {"wrong password", 1, 2, "999999", "", nullptr},
        {"login refused", 1, 2, "246810", "", [](CiticService& s) { s.refuse(331100, -5, "系统维护中"); }},
        {"no user_token", 2, 2, "246810", "", [](CiticService& s) { s.dropColumn(331100, "user_token"); }},
        {"no branch_no", 3, 2, "246810", "", [](CiticService& s) { s.dropColumn(331100, "branch_no"); }},
        {"forged password", 1, 2, "246810,op_station:X", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault) c.fault(service);
        adapter = create(c.mode, c.sessions, c.password, c.config);
        ASSERT_TRUE(adapter);
        EXPECT_EQ(-1, adapter->start());
        EXPECT_FALSE(adapter->isOnline());
        // Every handle the failed start opened is closed again.
        EXPECT_TRUE(service.waitOpenConnections(0));
        // A second start neither leaks nor crashes; stop and join are safe.
        EXPECT_EQ(0, adapter->stop());
        EXPECT_EQ(0, adapter->join());
        EXPECT_EQ(0, recorder.count("login"));
        EXPECT_EQ(0, recorder.count("connected"));
        adapter.reset();
    }
}

TEST_F(CiticAdapterTest, RefusedOrHalfAnsweredSubscriptionStillStartsAndANotifiedErrorSubscribesAgain)
{
    for (int half = 0; half < 2; ++half) {
        SCOPED_TRACE(half);
        service.clearRequests();
        if (half)
            service.dropColumn(620001, "subscibe_result");
        else
            service.refuse(620001, -8, "订阅失败");
        adapter = create(1);
        static_cast<AdapterCITIC_Trade*>(adapter.get())->setResubscribeBackoff(1ms);
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(recorder.take("login 0"));
        // A half answer subscribed the link all the same; a refused one did not.
        EXPECT_EQ(half ? 1 : 0, service.subscribers());
        if (half) {
            // A notified error and an abnormal message each bring a new subscription.
            service.push({}, 12, 0, -3, "连接中断\n重连", false);
            ASSERT_TRUE(service.waitRequests(620001, 2));
            service.push({CiticService::OutRow{{{"batch_no", "x"}}, true}}, 12, 1);
            ASSERT_TRUE(service.waitRequests(620001, 3));
        }
        EXPECT_EQ(0, adapter->stop());
        adapter->join();
        adapter.reset();
    }
}

TEST_F(CiticAdapterTest, StartAndStopAHundredTimesLeaveNoThreadOrLink)
{
    adapter = create(1, 2);
    ASSERT_EQ(0, adapter->start());
    ASSERT_EQ(0, adapter->stop());
    const int threads = threadCount();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(0, adapter->start()) << i;
        ASSERT_TRUE(adapter->isOnline());
        ASSERT_EQ(0, adapter->stop()) << i;
        ASSERT_FALSE(adapter->isOnline());
        ASSERT_EQ(0, adapter->join());
    }
    EXPECT_TRUE(service.waitOpenConnections(0));
    // The service's link threads end once it has seen the links close.
    // (The count before may still hold a link thread of the first run that was ending.)
    for (int i = 0; i < 5000 && threadCount() > threads; ++i) ::usleep(1000);
    EXPECT_LE(threadCount(), threads);
    EXPECT_EQ(101, recorder.count("disconnected 0"));
    EXPECT_EQ(101, recorder.count("login 0"));
}

TEST_F(CiticAdapterTest, StopRunsEveryQueuedRequestAndRefusesLaterOnes)
{
    startReady(1, 1);
    service.setServiceTime(2ms);
    AccountQryReq q{};
    for (int i = 0; i < 10; ++i) ASSERT_EQ(0, adapter->reqQryTradingAccount(&q, 100 + i));
    EXPECT_EQ(0, adapter->stop());
    EXPECT_EQ(10, recorder.count("qry fund"));
    EXPECT_EQ(-1, adapter->reqQryTradingAccount(&q, 200));
    const auto lines = recorder.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("disconnected 0", lines.back()); // every answer came before stop returned
}

TEST_F(CiticAdapterTest, StopAndJoinFromTheAdaptersOwnThreadsAreRefused)
{
    adapter = create(1);
    std::atomic<int> fromIo{1}, joinFromIo{1};
    adapter->sigUserLogin.connect([&](const UserLoginRsp*, const RspInfo*) {
        fromIo = adapter->stop();
        joinFromIo = adapter->join();
        recorder.add("tried");
    });
    ASSERT_EQ(0, adapter->start());
    ASSERT_TRUE(recorder.take("tried"));
    EXPECT_EQ(-1, fromIo.load());
    EXPECT_EQ(-1, joinFromIo.load());
    EXPECT_TRUE(adapter->isOnline());
}

// The log body of an answer: user_token and passwords left out, error_info on one line.
TEST_F(CiticAdapterTest, MessageBodyMasksSecretsAndKeepsOneLine)
{
    HSHLPCFGHANDLE cfg = nullptr;
    ASSERT_EQ(0, CITICs_HsHlp_LoadConfig(&cfg, configFile.c_str()));
    HSHLPHANDLE h = nullptr;
    ASSERT_EQ(0, CITICs_HsHlp_Init(&h, cfg));
    service.setColumn(331100, "error_info", "line1\r\nline2");
    service.setColumn(331100, "new_password", "s3cret");
    ASSERT_EQ(0, CITICs_HsHlp_BizCallAndCommit(h, 331100, "input_content:1,account_content:880001,password:246810", 0, nullptr));
    const std::string body = CITIC::msgBody(h, nullptr, -1, CITICs_HsHlp_GetRowCount(h, nullptr), CITICs_HsHlp_GetColCount(h, nullptr));
    EXPECT_EQ(0u, body.find(" {'rowNum':1 ,'curRow':-1,'branch_no':'1100'"));
    EXPECT_NE(std::string::npos, body.find("'user_token':''"));
    EXPECT_NE(std::string::npos, body.find("'error_info':'line1  line2'"));
    EXPECT_NE(std::string::npos, body.find("'new_password':''"));
    EXPECT_NE(std::string::npos, body.find("'client_name':'测试客户'")); // GBK from the service, UTF-8 here
    EXPECT_EQ(std::string::npos, body.find("TK9F3A7C21"));
    EXPECT_EQ(std::string::npos, body.find("s3cret"));
    EXPECT_EQ(" {'rowNum':0 ,'curRow':-1}", CITIC::msgBody(h, nullptr, -1, 0, 0));
    // Over-long names and values are cut at their buffers, whole characters kept.
    service.setColumn(331100, std::string(100, 'n'), std::string(300, 'x') + std::string(200, 'y') + "测试测试");
    ASSERT_EQ(0, CITICs_HsHlp_BizCallAndCommit(h, 331100, "account_content:880001,password:246810", 0, nullptr));
    char name[64], value[512];
    const int last = CITICs_HsHlp_GetColCount(h, nullptr) - 1;
    ASSERT_EQ(0, CITICs_HsHlp_GetColName(h, last, name, nullptr));
    EXPECT_EQ(63u, std::strlen(name));
    ASSERT_EQ(0, CITICs_HsHlp_GetValueByIndex(h, last, value, nullptr));
    EXPECT_EQ(509u, std::strlen(value)); // 500 + three whole characters of three bytes
    CITICs_HsHlp_DisConnect(h);
    CITICs_HsHlp_Exit(h);
}

} // namespace CiticTest
