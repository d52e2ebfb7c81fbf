// The request service against the loopback gateway: states, answers without rows or codes,
// damaged answers and the receive time-out.
#include "UfxApi.h"
#include "UfxColumns.h"

#include <QV/Testing/UfxGateway.h>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>

#include <cstring>

using namespace QV::Base::Adapter;
using QV::Testing::UfxGateway;

namespace {

class UfxApiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gateway.start()); }
    std::string server() const { return "127.0.0.1:" + std::to_string(gateway.requestPort()); }
    boost::shared_ptr<_10001_in> login(const char* password = "ufxpass")
    {
        auto in = boost::make_shared<_10001_in>();
        std::memset(in.get(), 0, sizeof(_10001_in));
        std::strcpy(in->operator_no, "1001");
        std::strcpy(in->password, password);
        return in;
    }
    UfxGateway gateway;
};

TEST_F(UfxApiTest, StatesGuardEveryCall)
{
    UfxApi api;
    boost::shared_ptr<RwIF2UnPacker> answer;
    EXPECT_EQ("UFX API is not logged in.", api.HeartBeat_10000().ErrorMsg);
    EXPECT_EQ("UFX API is uninitialized.", api.CallService(10000, nullptr, answer).ErrorMsg);
    EXPECT_EQ(-1, api.UserLogin_10001(login()).ErrorCode);
    ASSERT_EQ(0, api.Connect(server()).ErrorCode);
    EXPECT_EQ(1, api.GetState());
    EXPECT_EQ("UFX API is not uninitialized.", api.Connect(server()).ErrorMsg);
    EXPECT_EQ(1001, api.UserLogin_10001(login("wrong")).ErrorCode);
    EXPECT_EQ(1, api.GetState());
    ASSERT_EQ(0, api.UserLogin_10001(login()).ErrorCode);
    EXPECT_EQ(2, api.GetState());
    EXPECT_EQ("UFX API is logged in.", api.UserLogin_10001(login()).ErrorMsg);
    EXPECT_EQ(0, api.HeartBeat_10000().ErrorCode);
    api.Disconnect();
    EXPECT_EQ(0, api.GetState());
    EXPECT_EQ(1u, gateway.requests(10002).size());
    EXPECT_EQ(0, T2Standin_LiveObjects());
}

TEST_F(UfxApiTest, LoginWithoutTokenFailsAndStaysConnected)
{
    UfxApi api;
    ASSERT_EQ(0, api.Connect(server()).ErrorCode);
    gateway.answerWithoutRow(10001);
    EXPECT_EQ(-1, api.UserLogin_10001(login()).ErrorCode);
    EXPECT_EQ(1, api.GetState());
}

TEST_F(UfxApiTest, AnswerFaultsAreFailures)
{
    UfxApi api;
    ASSERT_EQ(0, api.Connect(server()).ErrorCode);
    ASSERT_EQ(0, api.UserLogin_10001(login()).ErrorCode);

    gateway.answerCode1WithoutErrorCode(10000);
    CErrorInfo r = api.HeartBeat_10000();
    EXPECT_EQ(-1, r.ErrorCode);
    EXPECT_EQ("error without code,MsgDetail=[detail:error without code]", r.ErrorMsg);

    std::string cut = "T2P1\x02\x00\x00";
    gateway.answerRaw(10000, cut);
    EXPECT_LT(api.HeartBeat_10000().ErrorCode, 0);
    std::string overlong = "T2P1" + std::string("\x00\x00\x00\x00", 4) + "tail";
    gateway.answerRaw(10000, overlong);
    EXPECT_LT(api.HeartBeat_10000().ErrorCode, 0);

    // A short limit only where the time-out is the point: answered calls keep the default.
    gateway.neverAnswer(10000);
    api.setReceiveTimeoutMs(300);
    r = api.HeartBeat_10000();
    api.setReceiveTimeoutMs(30000);
    EXPECT_EQ(T2_ERR_TIMEOUT, r.ErrorCode);
    EXPECT_EQ("receive timed out", r.ErrorMsg);
    EXPECT_EQ(0, api.HeartBeat_10000().ErrorCode); // the link goes on

    // A frame that announces more than ever comes: the call ends at its limit, and the link,
    // out of step from then on, refuses what follows instead of waiting.
    gateway.answerWithALyingLength(10000);
    api.setReceiveTimeoutMs(300);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_LT(api.HeartBeat_10000().ErrorCode, 0);
    EXPECT_LT(api.HeartBeat_10000().ErrorCode, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
}

TEST_F(UfxApiTest, RiskRefusalCarriesTheRiskSummary)
{
    UfxApi api;
    ASSERT_EQ(0, api.Connect(server()).ErrorCode);
    ASSERT_EQ(0, api.UserLogin_10001(login()).ErrorCode);
    gateway.refuseNextOrder(3007, "funds short", "limit 5%");
    auto e = boost::make_shared<UfxEntrust>();
    std::memset(e.get(), 0, sizeof(UfxEntrust));
    std::strcpy(e->third_reff, "R");
    boost::shared_ptr<RwIF2UnPacker> answer;
    const CErrorInfo r = api.StockEntrust_91001(e, answer);
    EXPECT_EQ(3007, r.ErrorCode);
    EXPECT_EQ("funds short,risk_summary=[limit 5%]", r.ErrorMsg);
    ASSERT_TRUE(answer && answer->GetIF2UnPacker());
    const auto rows = UnpackRows<_91001_out>(answer->GetIF2UnPacker());
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(3007, rows[0]->entrust_fail_code);
    // The dump masks the token of the request the gateway recorded.
    EXPECT_EQ(std::string::npos, UfxApi::RowText(answer->GetIF2UnPacker()).find("TOKEN-"));
}

// The gateway refuses in full, and books nothing for, an entry a real gateway would refuse.
TEST_F(UfxApiTest, GatewayRefusesEntriesWithoutMarketDirectionOrAmount)
{
    UfxApi api;
    ASSERT_EQ(0, api.Connect(server()).ErrorCode);
    ASSERT_EQ(0, api.UserLogin_10001(login()).ErrorCode);
    const std::vector<PackField> whole{{"account_code", 'S', 32, 0, "A8001"}, {"asset_no", 'S', 16, 0, "S01"},
                                       {"market_no", 'S', 3, 0, "1"},          {"stock_code", 'S', 16, 0, "600000"},
                                       {"entrust_direction", 'S', 3, 0, "1"},  {"price_type", 'C', 1, 0, "0"},
                                       {"entrust_price", 'D', 11, 4, "10.5"},  {"entrust_amount", 'D', 16, 2, "100"},
                                       {"third_reff", 'S', 256, 0, "G1"}};
    auto without = [&](const std::string& name) {
        std::vector<PackField> f;
        for (const PackField& p : whole)
            if (p.name != name) f.push_back(p);
        return f;
    };
    auto with = [&](const std::string& name, const std::string& value) {
        std::vector<PackField> f = whole;
        for (PackField& p : f)
            if (p.name == name) p.value = value;
        return f;
    };
    const struct {
        std::vector<PackField> fields;
        const char* cause;
    } cases[] = {
        {without("market_no"), "market_no is missing"},
        {with("market_no", ""), "market_no is missing"},
        {with("market_no", "5"), "market_no is unknown"},
        {without("entrust_direction"), "entrust_direction is missing"},
        {without("entrust_amount"), "entrust_amount is missing"},
        {with("entrust_amount", "0"), "entrust_amount is not positive"},
        {with("entrust_amount", "-100"), "entrust_amount is not positive"},
    };
    for (const auto& c : cases) {
        boost::shared_ptr<RwIF2UnPacker> answer;
        const CErrorInfo r = api.CallFields(91001, c.fields, answer);
        EXPECT_EQ(4001, r.ErrorCode) << c.cause;
        EXPECT_EQ(0u, r.ErrorMsg.find(c.cause)) << r.ErrorMsg;
    }
    EXPECT_EQ(0, gateway.lastEntrustNo());
    boost::shared_ptr<RwIF2UnPacker> answer;
    EXPECT_EQ(0, api.CallFields(91001, whole, answer).ErrorCode);
    EXPECT_NE(0, gateway.lastEntrustNo());
}

} // namespace
