#include "RecordTestUtil.h"

#include <SarvikCommon/AppCancelConditionRequestData.h>
#include <SarvikCommon/AppCancelOrderRequestData.h>
#include <SarvikCommon/AppConditionRequestData.h>
#include <SarvikCommon/AppEntrustRequestData.h>
#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/AppHistoryOverRequestData.h>
#include <SarvikCommon/AppHistoryOverResponseData.h>
#include <SarvikCommon/AppTradePinRequestData.h>
#include <SarvikCommon/AppTradePinResponseData.h>
#include <SarvikCommon/FirstSetTradePwd.h>
#include <SarvikCommon/ReceTradePassword.h>
#include <SarvikCommon/ReceiveACountVerfyData.h>
#include <SarvikCommon/ReceiveConditionData.h>
#include <SarvikCommon/ReceiveUserMoneyInfo.h>
#include <SarvikCommon/RecieveAppTradingLogingData.h>
#include <SarvikCommon/ReceviceAcountLoginData.h>
#include <SarvikCommon/RespExchangeState.h>
#include <SarvikCommon/ReveiveOmsErrorMessage.h>
#include <SarvikCommon/SearchTradePwd.h>
#include <SarvikCommon/SendACountVerfyData.h>
#include <SarvikCommon/SendAcountLoginData.h>
#include <SarvikCommon/SendAppTradingAlterPasswordData.h>
#include <SarvikCommon/SendAppTradingLogingData.h>
#include <SarvikCommon/SendBindInfo.h>
#include <SarvikCommon/SendUsCondition.h>

namespace {

const char* kEmptyLogin = R"({"password":"","account":"","type":"","trade_adapter":""})";

AppTradingLogingData sampleLogin()
{
    AppTradingLogingData login;
    login.password = "cGFzcw==";
    login.account = "880012";
    login.type = "0";
    login.trade_adapter = "Vozud1";
    return login;
}

const char* kSampleLogin = R"({"password":"cGFzcw==","account":"880012","type":"0","trade_adapter":"Vozud1"})";

std::string json(const std::string& head, const char* login)
{
    return head + R"("login":)" + login + "}";
}

const char* kOrderAnswer = R"({
  "details": [
    {"exchange": "HKEX", "code": "00700", "name": "Tencent", "matchqty": 100, "orderqty": 3000000000,
     "cancelqty": 0, "orderprice": 385.2, "matchamt": 38520.0, "orderstatus": "Filled", "orderstatusval": "8",
     "order_seq": "A1", "dir": 1, "errormsg": "", "ordertime": "09:31:02", "type": "0", "type_text": "Limit",
     "avg_trade_price": "385.200", "orderdatetime": "2024/05/28 09:31", "orderdatetime_new": "2024-05-28 09:31:02",
     "bj_date_time": "2024/05/28 09:31:02",
     "stock_info": {"stock_id": 700, "exchange": "HKEX", "code": "00700", "name": "Tencent", "is_suspend": "0",
                    "type": "stock", "is_warning": "0", "financ": 3, "last_time": 0, "is_new_stock": "1",
                    "issue_price": 12.5}},
    {"code": "AAPL", "orderqty": 10.5, "stock_info": "none"}
  ],
  "total_buy_amt": 1200.5,
  "total_sale_amt": 300
})";

} // namespace

TEST(TradingRequests, QueriesWriteTheirDefaultsAndLogin)
{
    EXPECT_WRITES(AppEntrustRequestData(), json(R"({"order_type":0,"min_order_seq":"","query_num":999999,
        "strdate":0,"max_order_seq":"","enddate":0,"type":"",)", kEmptyLogin).c_str());

    AppHistoryOverRequestData deals;
    deals.strdate = 20240501;
    deals.enddate = 20240528;
    deals.type = "1";
    deals.login = sampleLogin();
    EXPECT_WRITES(deals, json(R"({"min_order_seq":"","max_order_seq":"","query_num":99999,"strdate":20240501,
        "enddate":20240528,"type":"1","is_return":0,"order_seq":"",)", kSampleLogin).c_str());

    AppConditionRequestData condition;
    condition.query_num = 50;
    condition.condition_order_seq = "C9";
    EXPECT_WRITES(condition, json(R"({"strdate":0,"enddate":0,"type":"","query_num":50,"condition_order_seq":"C9",
        "poststr":"",)", kEmptyLogin).c_str());
}

TEST(TradingRequests, CancellationsWriteOrderOrConditionNumbers)
{
    AppCancelOrderRequestData_Node a, b;
    a.order_seq = "A1";
    a.condition_order_seq = "C1";
    b.order_seq = "B2";
    b.condition_order_seq = "C2";

    AppCancelOrderRequestData cancel;
    cancel.order_type = 1;
    cancel.login = sampleLogin();
    EXPECT_WRITES(cancel, json(R"({"order_type":1,"seqs":[],)", kSampleLogin).c_str());
    cancel.seqs = {a, b};
    EXPECT_WRITES(cancel, json(R"({"order_type":1,"seqs":[{"order_seq":"A1"},{"order_seq":"B2"}],)", kSampleLogin)
                              .c_str());

    AppCancelConditionRequestData condition;
    condition.order_type = 1;
    condition.seqs = {a, b};
    EXPECT_WRITES(condition, json(R"({"seqs":[{"condition_order_seq":"C1"},{"condition_order_seq":"C2"}],)",
                                  kEmptyLogin).c_str());

    QJsonObject single;
    AppCancelOrderRequestData_Node().objectToJsonCondition(single);
    EXPECT_EQ(jsonText(single), R"({"condition_order_seq":""})");
}

TEST(TradingAnswers, OrderAnswerReadsNodesTotalsAndLargeQuantities)
{
    const auto answer = readRecord<AppEntrustResponseData>(kOrderAnswer);
    ASSERT_EQ(answer.details.size(), 2);
    EXPECT_EQ(answer.total_buy_amt, 1200.5);
    EXPECT_EQ(answer.total_sale_amt, 300.0);

    const AppEntrustResponseData_Node& first = answer.details[0];
    EXPECT_EQ(first.code, "00700");
    EXPECT_EQ(first.matchqty, 100);
    EXPECT_EQ(first.orderqty, 3000000000LL); // beyond 32 bits, not 0
    EXPECT_EQ(first.orderprice, 385.2);
    EXPECT_EQ(first.dir, 1);
    EXPECT_EQ(first.avg_trade_price, "385.200");
    EXPECT_EQ(first.stock_info.stock_id, 700);
    EXPECT_EQ(first.stock_info.financ, 3);
    EXPECT_EQ(first.stock_info.last_time, 0);    // a 0 is not taken
    EXPECT_EQ(first.stock_info.is_new_stock, 0); // nor is a string
    EXPECT_EQ(first.stock_info.issue_price, 12.5);

    const AppEntrustResponseData_Node& second = answer.details[1];
    EXPECT_EQ(second.orderqty, 0); // 10.5 is no whole quantity
    EXPECT_TRUE(second.stock_info.code.isEmpty());

    EXPECT_EQ(readRecord<AppEntrustResponseData>(R"({"total_buy_amt":"1"})").total_buy_amt, 0.0);
}

TEST(TradingAnswers, OrderAnswerAppendsAndCopyDataReplaces)
{
    AppEntrustResponseData record;
    record.jsonToObject(jsonObject(R"({"details":[{"code":"X"}]})"));
    record.jsonToObject(jsonObject(kOrderAnswer));
    ASSERT_EQ(record.details.size(), 3);
    EXPECT_EQ(record.details[0].code, "X");

    AppEntrustResponseData five;
    for (int i = 0; i < 5; ++i)
        five.details.append(AppEntrustResponseData_Node());
    const auto source = readRecord<AppEntrustResponseData>(kOrderAnswer);
    five.copyData(source);
    ASSERT_EQ(five.details.size(), 2);
    EXPECT_EQ(five.details[0].orderqty, 3000000000LL);
    EXPECT_EQ(five.details[1].code, "AAPL");
    EXPECT_EQ(five.total_buy_amt, 1200.5);
}

TEST(TradingAnswers, DealAnswerReadsNodes)
{
    const auto deals = readRecord<AppHistoryOverResponseData>(R"({"details":[{"exchange":"NASDAQ","code":"AAPL",
        "name":"Apple","match_qty":4000000000,"match_price":190.25,"matchamt":761000000000.0,"order_seq":"A1",
        "depute_seq":"D1","dir":2,"matchtype":"0","tdate":20240528,"match_time":93102,"exchange_date":"2024/05/28",
        "exchange_time":"09:31:02","exchange_date_time_new":"2024-05-28 09:31:02","bj_date_time":"x",
        "stock_info":{"stock_id":1,"code":"AAPL","issue_price":0,"last_time":20240528}}]})");
    ASSERT_EQ(deals.details.size(), 1);
    const AppHistoryOverResponseData_Node& deal = deals.details[0];
    EXPECT_EQ(deal.match_qty, 4000000000LL);
    EXPECT_EQ(deal.match_price, 190.25);
    EXPECT_EQ(deal.tdate, 20240528);
    EXPECT_EQ(deal.stock_info.last_time, 20240528);
    EXPECT_EQ(deal.stock_info.issue_price, 0.0);
}

TEST(TradingAnswers, AssetsAndPositions)
{
    const auto money = readRecord<ReceiveUserMoneyInfo>(R"({
        "assets": [{"currency": "HKD", "total_assets": 1000, "usable": 250.5, "stock_rate": "75%",
                    "ex_rate": 0.92, "ex_rate_string": "0.92", "advisable_funds": 10}],
        "positions": [{"name": "Tencent", "code": "00700", "exchange": "HKEX", "last_price": 385.2,
                       "cost_price": 300, "stkavl": 3000000000, "stkbuy": 100.5, "stksale": "100", "stkqty": 500,
                       "pre_close_px": 380,
                       "stock_info": {"stock_id": 700, "code": "00700", "s_is_warning": "1", "eps": 1.25,
                                      "is_st": "0", "max52_px": 420.0}},
                      {"code": "AAPL"}]})");
    ASSERT_EQ(money.assets.size(), 1);
    EXPECT_EQ(money.assets[0].currency, "HKD");
    EXPECT_EQ(money.assets[0].total_assets, 1000.0);
    EXPECT_EQ(money.assets[0].stock_rate, "75%");
    ASSERT_EQ(money.positions.size(), 2);
    const ReceivePositions_Positions& p = money.positions[0];
    EXPECT_EQ(p.stkavl, 3000000000LL);
    EXPECT_EQ(p.stkbuy, 0);
    EXPECT_EQ(p.stksale, 0);
    EXPECT_EQ(p.stkqty, 500);
    EXPECT_EQ(p.stock_info.s_is_warning, "1");
    EXPECT_EQ(p.stock_info.eps, 1.25);
    EXPECT_EQ(p.stock_info.is_st, "0");
    EXPECT_TRUE(money.positions[1].stock_info.code.isEmpty());

    const auto noPositions = readRecord<ReceiveUserMoneyInfo>(R"({"assets":[],"positions":{"code":"x"}})");
    EXPECT_TRUE(noPositions.positions.isEmpty());
}

TEST(AccountRecords, LoginAndPasswordRequests)
{
    EXPECT_WRITES(SendAcountLoginData(), R"({"login":{"password":"","account":"","trade_adapter":"","type":""},
        "verify_code":"","client_id":""})");

    SendAppTradingLogingData authorize;
    authorize.random = 5000000000LL;
    authorize.verify_code = "1234";
    authorize.login = sampleLogin();
    EXPECT_WRITES(authorize, json(R"({"random":5000000000,"dynamic":"","verify_code":"1234",)", kSampleLogin).c_str());

    SendAppTradingAlterPasswordData alter;
    alter.old_password = "b2xk";
    alter.password_type = "1";
    alter.login = sampleLogin();
    EXPECT_WRITES(alter, json(R"({"old_password":"b2xk","new_password":"","password_type":"1","verify_code":"",)",
                              kSampleLogin).c_str());

    EXPECT_WRITES(AppTradePinRequestData(), json("{", kEmptyLogin).c_str());
    SearchTradePwd search;
    search.phone = "13800000000";
    EXPECT_WRITES(search, R"({"phone":"13800000000"})");
    FirstSetTradePwd first;
    first.phone_number = "13800000000";
    first.trans_pwd = "cHdk";
    EXPECT_WRITES(first, R"({"phone_number":"13800000000","trans_pwd":"cHdk"})");
}

TEST(AccountRecords, LoginAnswersTakeOnlyTexts)
{
    const auto account = readRecord<ReceviceAcountLoginData>(R"({"type":1,"account":"880012"})");
    EXPECT_TRUE(account.type.isEmpty());
    EXPECT_EQ(account.account, "880012");

    EXPECT_TRUE(readRecord<RecieveAppTradingLogingData>(R"({"funds_info":"x"})").funds_info.type.isEmpty());
    const auto funds = readRecord<RecieveAppTradingLogingData>(R"({"funds_info":{"type":"2"}})");
    EXPECT_EQ(funds.funds_info.type, "2");
    EXPECT_TRUE(funds.funds_info.phone_number.isEmpty());

    EXPECT_EQ(readRecord<AppTradePinResponseData>(R"({"verify_code":"data:image/png;base64,AAAA"})").verify_code,
              "data:image/png;base64,AAAA");
}

TEST(AccountRecords, TradePasswordStateNeverTakesAFailedCallForSet)
{
    const auto notSet = readRecord<ReceTradePassword>(R"({"status":"5"})");
    EXPECT_EQ(notSet.status, "5");
    EXPECT_EQ(notSet.passwordState(0), ReceTradePassword::PasswordNotSet);
    EXPECT_EQ(readRecord<ReceTradePassword>(R"({"status":"1"})").passwordState(0), ReceTradePassword::PasswordSet);

    const auto numeric = readRecord<ReceTradePassword>(R"({"status":5})");
    EXPECT_TRUE(numeric.status.isEmpty());
    // The failed call: an unread header (-99999) or an error code.
    EXPECT_EQ(ReceTradePassword().passwordState(-99999), ReceTradePassword::PasswordUnknown);
    EXPECT_EQ(notSet.passwordState(1001), ReceTradePassword::PasswordUnknown);
}

TEST(AccountRecords, BindingAndConditionRequests)
{
    EXPECT_WRITES(SendBindInfo(), json(R"({"phone_number":"","verify_code":"","type":"",)", kEmptyLogin).c_str());
    SendACountVerfyData verify;
    verify.phone_number = "13800000000";
    verify.phone_area = "86";
    EXPECT_WRITES(verify, R"({"phone_number":"13800000000","phone_area":"86"})");
    EXPECT_WRITES(SendUsCondition(), R"({"is_condition":1})");
}

TEST(AccountRecords, ConditionKindsMarketStateAndErrorTexts)
{
    const auto kinds = readRecord<ReceiveConditionData>(R"({"trade_types":[
        {"key":"1","value":"Stop","description":"stop order","condition_key":"Stop",
         "condition_trigger_ratio":"0.05","depute_trigger_ratio":"abc"},
        [], 7,
        {"condition_key":"StopLimit","condition_trigger_ratio":0.05}]})");
    ASSERT_EQ(kinds.trade_types.size(), 3);
    EXPECT_EQ(kinds.trade_types[0].condition_trigger_ratio, 0.05);
    EXPECT_EQ(kinds.trade_types[0].depute_trigger_ratio, 0.0);
    EXPECT_TRUE(kinds.trade_types[1].condition_key.isEmpty());
    EXPECT_EQ(kinds.trade_types[2].condition_trigger_ratio, 0.0);

    const auto state = readRecord<RespExchangeState>(R"({"A":{"time":"09:30","timeStatus":"3","info":"open"},
        "HK":{"timeStatus":3,"info":"lunch"},"US":"closed"})");
    EXPECT_EQ(state.A.timeStatus, 3);
    EXPECT_EQ(state.A.info, "open");
    EXPECT_EQ(state.HK.timeStatus, 0);
    EXPECT_EQ(state.HK.info, "lunch");
    EXPECT_TRUE(state.US.info.isEmpty());

    ReveiveOmsErrorMessage errors;
    errors.jsonToObject(jsonObject(R"({"item":[{"keyName":"E1","valueName":"Rejected"}]})"));
    errors.jsonToObject(jsonObject(R"({"item":[{"keyName":"E2","valueName":"No funds"}]})"));
    ASSERT_EQ(errors.item.size(), 2);
    EXPECT_EQ(errors.item[1].valueName, "No funds");

    EXPECT_EQ(readRecord<ReceiveACountVerfyData>(R"({"msg":"sent"})").msg, "sent");
}
