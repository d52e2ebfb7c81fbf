// The adapter's log lines, read from the root logger.
#include "TapFixture.h"

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/object.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <memory>
#include <mutex>

namespace taplog {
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
    std::string first(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& l : lines) {
            if (l.compare(0, prefix.size(), prefix) == 0) return l;
        }
        return std::string();
    }

    std::mutex mutex;
    std::vector<std::string> lines;
};

IMPLEMENT_LOG4CXX_OBJECT(CaptureAppender)
} // namespace taplog

using namespace TapTest;

class TapLogTest : public TapAdapterTest {
protected:
    void SetUp() override
    {
        TapAdapterTest::SetUp();
        auto root = log4cxx::Logger::getRootLogger();
        root->setLevel(log4cxx::Level::getDebug());
        root->addAppender(capture);
    }
    void TearDown() override
    {
        TapAdapterTest::TearDown();
        log4cxx::Logger::getRootLogger()->removeAppender(capture);
    }
    std::shared_ptr<taplog::CaptureAppender> capture = std::make_shared<taplog::CaptureAppender>();
};

TEST_F(TapLogTest, AnswersAreLoggedInTheUniformLineAndNoLineHoldsThePassword)
{
    startReady();
    EXPECT_EQ(0u, capture->first("OnRspLogin, AdapterID=tap, errorCode=0, loginRspInfo=[UserNo=demo, UserType=10, ").find(
                      "OnRspLogin"));
    EXPECT_EQ(1, capture->count("TapTradeAPIVersion:"));

    // An empty answer: the null-record form with isLast.
    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 1));
    ASSERT_TRUE(recorder.take("qry position"));
    const std::string empty = capture->first("OnRspQryPosition, ");
    EXPECT_NE(std::string::npos, empty.find(", errorCode=0(TAPIERROR_SUCCEED.), isLast=Y, data=")) << empty;
    EXPECT_EQ(std::string::npos, empty.find("AccountNo=")) << empty;

    // A refused order: the form without isLast, with the error's text and the record.
    front.rejectNextOrder(60051);
    OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, "logref");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 2));
    ASSERT_TRUE(recorder.take("insert refused"));
    const std::string action = capture->first("OnRspOrderAction, ");
    EXPECT_NE(std::string::npos,
              action.find(", errorCode=60051(TAPIERROR_ORDERINSERT_NOTENOUGHFUND,下单资金不足.), data=ActionType=1, "
                          "OrderInfo=[AccountNo=A0001, ExchangeNo=SHFE, CommodityType=F, CommodityNo=cu, "))
        << action;
    ASSERT_TRUE(front.waitFor([&] { return capture->count("OnRtnOrder, raw=SessionID=") == 1; }));

    front.dropLinks(5);
    ASSERT_TRUE(recorder.take("disconnected 5"));
    EXPECT_EQ(1, capture->count("AdapterID: tap, OnDisconnect:5, TAPIERROR_DISCONNECT_BUF_FULL, 缓冲区满."));
    ASSERT_TRUE(recorder.take("login 0"));
    EXPECT_EQ(0, capture->count("secret"));
}
