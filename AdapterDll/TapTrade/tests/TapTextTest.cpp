#include "TapErrorText.h"
#include "TapRawText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace QV::Base::Adapter;
using namespace ITapTrade;

namespace {

struct CharCase {
    char c;
    const char* text;
};
class CharTextTable : public ::testing::TestWithParam<CharCase> {};
TEST_P(CharTextTable, PrintableOrItsSignedCode) { EXPECT_EQ(GetParam().text, char_text(GetParam().c)); }
INSTANTIATE_TEST_SUITE_P(TapText, CharTextTable,
                         ::testing::Values(CharCase{'1', "1"}, CharCase{'!', "!"}, CharCase{'~', "~"}, CharCase{' ', "int(32)"},
                                           CharCase{'\0', "int(0)"}, CharCase{'\x7f', "int(127)"},
                                           CharCase{'\xb0', "int(-80)"}, CharCase{'\x80', "int(-128)"}));

struct DoubleCase {
    double value;
    const char* text;
};
class DoubleTextTable : public ::testing::TestWithParam<DoubleCase> {};
TEST_P(DoubleTextTable, SeventeenSignificantDigits)
{
    TapAPICurrencyInfo c{};
    c.TradeRate = GetParam().value;
    const std::string text = raw_text(c);
    const std::string expected = std::string("TradeRate=") + GetParam().text + ", ";
    EXPECT_NE(std::string::npos, text.find(expected)) << text;
}
INSTANTIATE_TEST_SUITE_P(TapText, DoubleTextTable,
                         ::testing::Values(DoubleCase{3500, "3500"}, DoubleCase{0.5, "0.5"},
                                           DoubleCase{0.1, "0.10000000000000001"}, DoubleCase{100.1, "100.09999999999999"},
                                           DoubleCase{1e17, "1e+17"}, DoubleCase{0.00001, "1.0000000000000001e-05"},
                                           DoubleCase{-2.5, "-2.5"},
                                           DoubleCase{std::numeric_limits<double>::infinity(), "inf"},
                                           DoubleCase{-std::numeric_limits<double>::infinity(), "-inf"},
                                           DoubleCase{std::numeric_limits<double>::quiet_NaN(), "nan"}));

TEST(TapText, ZeroedRecordGivesEveryPairInOrder)
{
    TapAPICurrencyInfo c{};
    EXPECT_EQ("CurrencyNo=, CurrencyGroupNo=, TradeRate=0, TradeRate2=0, FutureAlg=int(0), OptionAlg=int(0), ", raw_text(c));
    TapAPITradeLoginRspInfo login{};
    login.UserType = -1;
    EXPECT_EQ(0u, raw_text(login).find("UserNo=, UserType=-1, UserName=, "));
    TapAPIOrderInfoNotice notice{};
    notice.ErrorCode = 60001;
    EXPECT_EQ("SessionID=0, ErrorCode=60001, OrderInfo=[00000000], ", raw_text(notice));
}

TEST(TapText, OrderPointerNestsTheOrderOrTheNullForm)
{
    TapAPIOrderActionRsp rsp{};
    rsp.ActionType = '1';
    EXPECT_EQ("ActionType=1, OrderInfo=[00000000], ", raw_text(rsp));

    TapAPIOrderInfo order{};
    std::strcpy(order.OrderNo, "TO1");
    rsp.OrderInfo = &order;
    const std::string text = raw_text(rsp);
    const std::string nested = raw_text(order);
    EXPECT_EQ("ActionType=1, OrderInfo=[" + nested + "], ", text);
    EXPECT_EQ(0u, nested.find("AccountNo=, ExchangeNo=, CommodityType=int(0), "));
    EXPECT_NE(std::string::npos, nested.find(", OrderNo=TO1, ClientOrderNo=, "));
    EXPECT_EQ(", IsAddOne=int(0), ", nested.substr(nested.size() - 19));
}

TEST(TapText, FieldsThatFillTheirWidthAreWrittenUpToIt)
{
    TapAPIFillInfo fill;
    std::memset(&fill, 'x', sizeof fill); // no terminator anywhere
    fill.MatchPrice = 1;
    fill.FeeValue = 2;
    fill.ClosePrositionPrice = 3;
    fill.MatchQty = 4;
    const std::string text = raw_text(fill);
    EXPECT_EQ(0u, text.find("AccountNo=" + std::string(21, 'x') + ", ExchangeNo=" + std::string(11, 'x') + ", "));
    EXPECT_NE(std::string::npos, text.find("ClosePrositionPrice=3, "));
}

TEST(TapText, EveryRecordKindNamesItsFieldsAsTheKitDoes)
{
    struct Case {
        std::string text;
        const char* fragment;
    };
    const Case cases[] = {
        {raw_text(TapAPIFundData{}), "AccountIntialMargin=0, AccountMaintenanceMargin=0, UpperInitalMargin=0, "},
        {raw_text(TapAPIFundData{}), "LmePositionProfit=0, "},
        {raw_text(TapAPIPositionInfo{}), "PositionStreamId=0, "},
        {raw_text(TapAPIPositionInfo{}), "LMEPositionProfit=0, OptionMarketValue=0, IsHistory=int(0), "},
        {raw_text(TapAPITradeLoginRspInfo{}), "LastLoginProt=0, "},
        {raw_text(TapAPITradeContractInfo{}), "ContractNo1=, StrikePrice1=, CallOrPutFlag1=int(0), ContractNo2=, "},
        {raw_text(TapAPICommodityInfo{}), "CommodityDenominator=0, CmbDirect=int(0), "},
        {raw_text(TapAPIFillInfo{}), "IsManualFee=int(0), ClosePrositionPrice=0, "},
    };
    for (const Case& c : cases) EXPECT_NE(std::string::npos, c.text.find(c.fragment)) << c.fragment;
}

struct CodeCase {
    int code;
    const char* text;
};
class DisconnectTextTable : public ::testing::TestWithParam<CodeCase> {};
TEST_P(DisconnectTextTable, Text) { EXPECT_EQ(GetParam().text, disconnect_reason_text(GetParam().code)); }
INSTANTIATE_TEST_SUITE_P(
    TapText, DisconnectTextTable,
    ::testing::Values(CodeCase{0, "TAPIERROR_SUCCEED."}, CodeCase{1, "TAPIERROR_DISCONNECT_CLOSE_INIT, 主动断开."},
                      CodeCase{2, "TAPIERROR_DISCONNECT_CLOSE_PASS, 被动断开."}, CodeCase{3, "TAPIERROR_DISCONNECT_READ_ERROR, 读错误."},
                      CodeCase{4, "TAPIERROR_DISCONNECT_WRITE_ERROR, 写错误."}, CodeCase{5, "TAPIERROR_DISCONNECT_BUF_FULL, 缓冲区满."},
                      CodeCase{6, "TAPIERROR_DISCONNECT_IOCP_ERROR, 异步操作错误."},
                      CodeCase{7, "TAPIERROR_DISCONNECT_PARSE_ERROR, 解析数据错误."},
                      CodeCase{8, "TAPIERROR_DISCONNECT_CONNECT_TIMEOUT, 连接超时."},
                      CodeCase{9, "TAPIERROR_DISCONNECT_INIT_ERROR, 初始化失败."},
                      CodeCase{10, "TAPIERROR_DISCONNECT_HAS_CONNECTED, 已经连接."},
                      CodeCase{11, "TAPIERROR_DISCONNECT_HAS_EXIT, 工作线程已结束."},
                      CodeCase{12, "TAPIERROR_DISCONNECT_TRY_LATER, 操作正在进行，请稍后重试."}, CodeCase{13, "Unknown_code"},
                      CodeCase{-1, "Unknown_code"}, CodeCase{60001, "Unknown_code"}));

class ErrorTextTable : public ::testing::TestWithParam<CodeCase> {};
TEST_P(ErrorTextTable, Text) { EXPECT_EQ(GetParam().text, tap_error_text(GetParam().code)); }
INSTANTIATE_TEST_SUITE_P(
    TapText, ErrorTextTable,
    ::testing::Values(CodeCase{0, "TAPIERROR_SUCCEED."}, CodeCase{60001, "TAPIERROR_ORDERINSERT_ACCOUNT,资金账号不存在."},
                      CodeCase{60002, "TAPIERROR_ORDERINSERT_ACCOUNT_STATE,资金账号状态不正确."},
                      CodeCase{60011, "TAPIERROR_ORDERINSERT_CONTRACT,下单无效的合约."},
                      CodeCase{60012, "TAPIERROR_ORDERINSERT_LME_NOTREADY,LME未准备就绪."},
                      CodeCase{60028, "TAPIERROR_ORDER_CLOSE_DAYS,只可平仓提前天数限制只可平仓."},
                      CodeCase{60031, "TAPIERROR_ORDERINSERT_POSITIONMAX,持仓量超过最大限制."},
                      CodeCase{60032, "TAPIERROR_ORDERINSERT_ONCEMAX,下单超过单笔最大量."},
                      CodeCase{60041, "TAPIERROR_UPPERCHANNEL_NOT_LOGIN,未登录网关."},
                      CodeCase{60051, "TAPIERROR_ORDERINSERT_NOTENOUGHFUND,下单资金不足."},
                      CodeCase{60057, "TAPIERROR_ORDERINSERT_GROUP_OPENRATIO,独立币种组超过开仓比例限制."},
                      CodeCase{60061, "TAPIERROR_ORDERDELETE_NOT_SYSNO,撤单无此系统号."},
                      CodeCase{60062, "TAPIERROR_ORDERDELETE_NOT_STATE,此状态不允许撤单."},
                      CodeCase{60071, "TAPIERROR_ORDERMODIFY_NOT_STATE,此状态不允许改单."},
                      CodeCase{60122, "TAPIERROR_CLOSE_ORDER,委托平仓持仓不足."},
                      CodeCase{60131, "TAPIERROR_MOD_DEL_NO_ORDER,未找到本地委托."},
                      CodeCase{60132, "TAPIERROR_MOD_DEL_GATEWAY_DISCON,与网关断开连接."},
                      CodeCase{60163, "TAPIERROR_ORDERREMOVE_ERROR,订单不可删，存在对应成交."}, CodeCase{1, "Unknown_code"},
                      CodeCase{12, "Unknown_code"}, CodeCase{60000, "Unknown_code"}, CodeCase{60003, "Unknown_code"},
                      CodeCase{60177, "Unknown_code"}, CodeCase{-1, "Unknown_code"}));

TEST(TapText, EveryListedErrorCodeHasItsNamedTextAndFitsTheMessage)
{
    const std::pair<int, const char*> named[] = {
        {60001, "ORDERINSERT_ACCOUNT"}, {60002, "ORDERINSERT_ACCOUNT_STATE"}, {60011, "ORDERINSERT_CONTRACT"},
        {60012, "ORDERINSERT_LME_NOTREADY"}, {60021, "ORDER_NOTRADE_ACCOUNT"}, {60022, "ORDER_NOTRADE_COM_GROUP"},
        {60023, "ORDER_NOTRADE_ACC_CONTRACT"}, {60024, "ORDER_NOTRADE_SYSTEM"}, {60025, "ORDER_CLOSE_ACCOUNT"},
        {60026, "ORDER_CLOSE_ACC_CONTRACT"}, {60027, "ORDER_CLOSE_SYSTEM"}, {60028, "ORDER_CLOSE_DAYS"},
        {60029, "ORDER_NOTRADE_RISK"}, {60030, "ORDER_CLOSE_RISK"}, {60031, "ORDERINSERT_POSITIONMAX"},
        {60032, "ORDERINSERT_ONCEMAX"}, {60033, "ORDERINSERT_TRADEROUTE"}, {60041, "UPPERCHANNEL_NOT_LOGIN"},
        {60051, "ORDERINSERT_NOTENOUGHFUND"}, {60052, "ORDERINSERT_FEE"}, {60053, "ORDERINSERT_MARGIN"},
        {60054, "ORDERINSERT_BASENOFUND"}, {60055, "ORDERINSERT_MARGINAMOUNT"}, {60056, "ORDERINSERT_OPENRATIO"},
        {60057, "ORDERINSERT_GROUP_OPENRATIO"}, {60058, "ORDERINSERT_RISKARRAY"}, {60061, "ORDERDELETE_NOT_SYSNO"},
        {60062, "ORDERDELETE_NOT_STATE"}, {60063, "ORDERDELETE_NO_INPUT"}, {60071, "ORDERMODIFY_NOT_STATE"},
        {60072, "ORDERMODIFY_BACK_INPUT"}, {60073, "ORDERMODIFY_RISK_ORDER"}, {60074, "ORDERMODIFY_ERROR_QTY"},
        {60081, "ORDERINPUT_CANNOTMOVE"}, {60091, "ORDERINPUT_REPEAT"}, {60101, "CONTRACT_QUOTE"},
        {60111, "UPPER_ONCEMAX"}, {60112, "UPPER_POSITIONMAX"}, {60121, "ORDERINSERT_CLOSEMODE"},
        {60122, "CLOSE_ORDER"}, {60123, "CLOSE_MATCH"}, {60131, "MOD_DEL_NO_ORDER"}, {60132, "MOD_DEL_GATEWAY_DISCON"},
        {60141, "MATCHINPUT_REPEAT"}, {60142, "MATCHINPUT_NO_ORDER"}, {60143, "MATCHINPUT_NO_CONTRACT"},
        {60144, "MATCHINPUT_PARM_ERROR"}, {60145, "MATCHINPUT_OSTATE_ERROR"}, {60151, "MATCHREMOVE_NO_MATCH"},
        {60152, "MATCHREMOVE_STATE_ERROR"}, {60161, "ORDERINPUT_STATE_ERROR"}, {60162, "ORDERINPUT_MOD_ERROR"},
        {60163, "ORDERREMOVE_ERROR"}, {60164, "ORDERINPUT_MOD_STATE_ERROR"}, {60165, "ORDEREXCHANGE_STATE_ERROR"},
        {60171, "ORDERMARKET_DELETE_NOTFOUND"}, {60172, "ORDERMARKET_DEL_ACCOUNT_NE"},
        {60173, "ORDERMARKET_DEL_COMMODITY_NE"}, {60174, "ORDERMARKET_DEL_CONTRACT_NE"},
        {60175, "ORDERMARKET_DEL_SIDE_EQ"}, {60176, "ORDERMARKET_DEL_SIDE_ERROR"}};
    std::size_t longest = 0;
    int longestCode = 0;
    for (const auto& n : named) {
        const std::string text = tap_error_text(n.first);
        const std::string head = std::string("TAPIERROR_") + n.second + ",";
        EXPECT_EQ(0u, text.find(head)) << n.first << " " << text;
        EXPECT_NE(',', text[head.size()]) << text;  // no blank after the comma: the description follows
        EXPECT_NE(' ', text[head.size()]) << text;
        EXPECT_EQ('.', text.back()) << text;
        if (text.size() > longest) {
            longest = text.size();
            longestCode = n.first;
        }
    }
    EXPECT_EQ(61u, sizeof named / sizeof named[0]);
    EXPECT_EQ(78u, longest);
    EXPECT_EQ(60057, longestCode);
}

} // namespace
