#include "RecordTestUtil.h"

#include <SarvikCommon/RecSeStockProfile.h>
#include <SarvikCommon/ReceiveAreaInfoDataLs.h>
#include <SarvikCommon/ReceiveCanLoanStockList.h>
#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ReceiveLoanStockTip.h>
#include <SarvikCommon/ReceiveNewsData.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/ReceivePreTrade.h>
#include <SarvikCommon/ReceiveSoption.h>
#include <SarvikCommon/ReceiveSoptionDate.h>
#include <SarvikCommon/ReceiveStockBasicInfo.h>
#include <SarvikCommon/ReceiveStockInfoData.h>
#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ReceiveTimerListData.h>
#include <SarvikCommon/ReceiveTradeCalendar.h>
#include <SarvikCommon/ReceiveTransactionDataList.h>
#include <SarvikCommon/ReceiveTurbine.h>
#include <SarvikCommon/RequestBottomIndex.h>
#include <SarvikCommon/RequestEditOptionStockOrderList.h>
#include <SarvikCommon/ResSendExchangeRate.h>
#include <SarvikCommon/ResponseBottomIndex.h>
#include <SarvikCommon/SendCanLoanStockList.h>
#include <SarvikCommon/SendExchangeRate.h>
#include <SarvikCommon/SendKLineData.h>
#include <SarvikCommon/SendNewsData.h>
#include <SarvikCommon/SendOptionStockData.h>
#include <SarvikCommon/SendOptionStockUpdataData.h>
#include <SarvikCommon/SendSoption.h>
#include <SarvikCommon/SendStockBasicInfo.h>
#include <SarvikCommon/SendStockInfoData.h>
#include <SarvikCommon/SendStockProfile.h>
#include <SarvikCommon/SendStockSortData.h>
#include <SarvikCommon/SendTimerData.h>
#include <SarvikCommon/SendTransactionData.h>
#include <SarvikCommon/SendTurbine.h>

#include <QDate>

TEST(WatchList, RequestsWriteTheirKeys)
{
    EXPECT_WRITES(SendOptionStockData(), R"({"user_id":0,"type":"","area_code":"","refresh_type":1})");

    SendOptionStockUpdataData update;
    update.option_type = 1;
    update.code = "00700";
    update.exchange = "HKEX";
    EXPECT_WRITES(update, R"({"option_type":1,"code":"00700","exchange":"HKEX","stock_id":0})");

    RequestEditOptionStockOrderList order;
    EXPECT_WRITES(order, R"({"stock_info":[]})");
    RequestEditOptionStockOrderNode node;
    node.code = "AAPL";
    node.exchange = "NASDAQ";
    order.stock_info = {node};
    EXPECT_WRITES(order, R"({"stock_info":[{"code":"AAPL","exchange":"NASDAQ","stock_id":0}]})");
}

TEST(WatchList, RowReadsPricesVolumesAndFlags)
{
    const auto row = readRecord<ReceiveOptionStockData>(R"({
        "stock_info": {"stock_id": 700, "exchange": "HKEX", "code": "00700", "name": "Tencent", "short_name": "TC",
                       "is_suspend": 1, "is_st": "0", "stock_type": "stock", "time_info": "09:30", "time_status": 2,
                       "is_option": 2, "us_option_is_effective": true},
        "pre_close_px": 380.0, "rise_and_fall_rate": "+1.37%", "rise_and_fall_value": 5.2, "last_px": 385.2,
        "total_volume_trade": 3000000000, "total_value_trade": 1.2e9, "open_px": 381, "high_px": 386.4,
        "low_px": 379.8, "handic_buy_price": 385.0, "handic_buy_qty": 3000000000, "handic_sell_price": 385.2,
        "handic_sell_qty": 1200})");
    EXPECT_EQ(row.stock_info.code, "00700");
    EXPECT_TRUE(row.stock_info.is_suspend.isEmpty());
    EXPECT_TRUE(row.stock_info.is_option);
    EXPECT_FALSE(row.stock_info.us_option_is_effective);
    EXPECT_EQ(row.last_px, 385.2);
    EXPECT_EQ(row.total_volume_trade, 3000000000LL);
    EXPECT_EQ(row.handic_buy_qty, 3000000000LL); // 64-bit, not 0
    EXPECT_EQ(row.handic_sell_qty, 1200);

    const auto plain = readRecord<ReceiveOptionStockData>(R"({"stock_info":"x","is_option":1})");
    EXPECT_FALSE(plain.stock_info.is_option);
    EXPECT_TRUE(plain.stock_info.name.isEmpty());
}

TEST(SecuritiesLending, RequestAndRows)
{
    EXPECT_WRITES(SendCanLoanStockList(), R"({"code":"","type":"","market":"US","min_order_seq":"","query_num":30})");

    const auto list = readRecord<ReceiveCanLoanStockList>(R"({"response_data":[
        {"stock_info":{"exchange":"NASDAQ","code":"AAPL"},
         "margin_info":{"lombard_rate":"50%","impawn_rate":"60.5","min_locate_fee":"1.00","locate_fee":"0.5%"},
         "rise_and_fall_rate":"+1%","rise_and_fall_value":1.9,"pre_close_px":188.4,"last_px":190.3,"name":"x"},
        {"stock_info":{"code":"TSLA"},"pre_close_px":"170"}]})");
    ASSERT_EQ(list.response_data.size(), 2);
    const ReceiveLoanStockInfo& apple = list.response_data[0];
    EXPECT_EQ(apple.stock_info.code, "AAPL");
    EXPECT_EQ(apple.margin_info.impawn_rate, 60.5);
    EXPECT_EQ(apple.margin_info.locate_fee, "0.5%");
    EXPECT_EQ(apple.last_px, 190.3);
    EXPECT_TRUE(apple.name.isEmpty());
    const ReceiveLoanStockInfo& tesla = list.response_data[1];
    EXPECT_EQ(tesla.margin_info.min_locate_fee, "--");
    EXPECT_EQ(tesla.margin_info.locate_fee, "--");
    EXPECT_EQ(tesla.pre_close_px, 0.0);

    EXPECT_TRUE(readRecord<ReceiveCanLoanStockList>(R"({"response_data":{}})").response_data.isEmpty());
    EXPECT_EQ(readRecord<ReceiveLoanStockTip>(R"({"tips":"Lending fees accrue daily."})").tips,
              "Lending fees accrue daily.");
}

TEST(Charts, KLineRequestWritesSevenKeysAndComparesByInstrumentAndPeriod)
{
    SendKLineData request;
    request.code = "00700";
    request.exchange = "HKEX";
    request.ktype = "1k";
    request.kcount = 500;
    EXPECT_WRITES(request, R"({"code":"00700","exchange":"HKEX","ktype":"1k","strdate":"","enddate":"","kcount":500,
        "stock_right":0})");
    EXPECT_EQ(request.getCodeAndExchange(), "00700.HKEX");
    EXPECT_EQ(SendKLineData().getCodeAndExchange(), ".");

    SendKLineData other = request;
    other.kcount = 10;
    other.enddate = "2024/05/28";
    other.dateTime = QDateTime::currentDateTime();
    EXPECT_TRUE(request == other);
    other.stock_right = 1;
    EXPECT_FALSE(request == other);
}

TEST(Charts, KLineBarBuildsItsDateTimeAfterEveryRead)
{
    const auto bar = readRecord<ReceiveKLineData>(R"({"date_week":"Tue","date":"2024/05/28","time":"09:31",
        "rise_and_fall_rate":"+0.5%","pre_close_px":380,"open_px":12.345,"high_px":386.4,"low_px":379.8,
        "close_px":385.2,"total_volume_trade":12000000,"total_value_trade":4.6e9,"rise_and_fall_value":5.2})");
    // Prices are held as the nearest float, volume and turnover as doubles.
    EXPECT_EQ(bar.open_px, 12.345f);
    EXPECT_EQ(bar.close_px, 385.2f);
    EXPECT_EQ(bar.pre_close_px, 380.0f);
    EXPECT_EQ(bar.rise_and_fall_value, 5.2f);
    EXPECT_EQ(bar.total_value_trade, 4.6e9);
    EXPECT_EQ(bar.total_volume_trade, 12000000.0);
    EXPECT_EQ(bar.dateTime, QDateTime(QDate(2024, 5, 28), QTime(9, 31)));

    EXPECT_EQ(readRecord<ReceiveKLineData>(R"({"date":"2024/05/28","time":""})").dateTime,
              QDateTime(QDate(2024, 5, 28), QTime(0, 0)));
    const auto bad = readRecord<ReceiveKLineData>(R"({"date":"20240528","open_px":"1","close_px":2})");
    EXPECT_FALSE(bad.dateTime.isValid());
    EXPECT_EQ(bad.open_px, 0.0);
    EXPECT_EQ(bad.close_px, 2.0);

    ReceiveKLineData again;
    again.jsonToObject(jsonObject(R"({"date":"2024/05/28"})"));
    again.jsonToObject(jsonObject(R"({"time":"10:00"})"));
    EXPECT_EQ(again.dateTime, QDateTime(QDate(2024, 5, 28), QTime(10, 0)));
}

TEST(Charts, TimeSharePoints)
{
    SendTimerData request;
    request.code = "AAPL";
    request.exchange = "NASDAQ";
    EXPECT_WRITES(request, R"({"stock_id":0,"code":"AAPL","exchange":"NASDAQ"})");

    ReceiveTimerListData points;
    points.jsonToObject(jsonObject(R"({"time":[{"data_time_stamp":"20240528093100","curr_time":"09:31",
        "avg_pirce":190.1,"avg_px_for_chart":190.12,"total_volume_trade":1000,"total_value_trade":190000,
        "last_px":190.3,"last_volume_trade":10,"last_value_trade":1903}, {"avg_price":5,"total_value_trade":"x"}]})"));
    points.jsonToObject(jsonObject(R"({"time":{"last_px":1}})"));
    ASSERT_EQ(points.time.size(), 2);
    EXPECT_EQ(points.time[0].avg_px_for_chart, 190.12f);
    EXPECT_EQ(points.time[0].avg_pirce, 190.1f);
    EXPECT_EQ(points.time[0].last_px, 190.3f);
    EXPECT_EQ(points.time[0].last_value_trade, 1903.0);
    EXPECT_EQ(points.time[1].avg_pirce, 0.0);
    EXPECT_EQ(points.time[1].total_volume_trade, 0.0);
    EXPECT_EQ(points.time[1].total_value_trade, 0.0);
}

TEST(Deals, TicksAndCalendar)
{
    SendTransactionData request;
    request.code = "00700";
    request.exchange = "HKEX";
    request.order = 101;
    request.query_num = 20;
    request.transaction_pagetype = 1;
    EXPECT_WRITES(request, R"({"code":"00700","exchange":"HKEX","query_num":20,"order":101,"transaction_pagetype":1})");

    const auto ticks = readRecord<ReceiveTransactionDataList>(R"({"list":[
        {"order_qty":1500,"price":385.2,"time":"093102","tag":"B","date":"20240528","order":7.6},
        {"order_qty":3000000000,"order":"8"}, {"order_qty":10.5}]})");
    ASSERT_EQ(ticks.list.size(), 3);
    EXPECT_EQ(ticks.list[0].order_qty, 1500);
    EXPECT_EQ(ticks.list[0].price, 385.2);
    EXPECT_EQ(ticks.list[0].order, 8);
    EXPECT_EQ(ticks.list[1].order_qty, 3000000000LL);
    EXPECT_EQ(ticks.list[1].order, 0);
    EXPECT_EQ(ticks.list[2].order_qty, 0);

    const auto calendar = readRecord<ReceiveTradeCalendar>(R"({"response_data":[
        {"event_date_str":"2024/05/30","remote_event_date":"2024/05/28","notce_type":"dividend","contnt":"HKD 2.4",
         "ann_time":"pre-market"}, {"contnt":"results"}]})");
    ASSERT_EQ(calendar.response_data.size(), 2);
    EXPECT_EQ(calendar.response_data[0].notce_type, "dividend");
    EXPECT_EQ(calendar.response_data[1].contnt, "results");
    EXPECT_TRUE(readRecord<ReceiveTradeCalendar>(R"({"response_data":{"response_data":[]}})").response_data.isEmpty());
}

TEST(OptionChain, ChainReadsThreeLevels)
{
    SendSoption request;
    request.zheng_code = "AAPL";
    request.query_num = "500";
    request.enddate = "2024/06/21";
    EXPECT_WRITES(request, R"({"zheng_code":"AAPL","query_num":"500","enddate":"2024/06/21"})");

    const auto chain = readRecord<ReceiveSoption>(R"({"option_market_beans":[
        {"market":[
          {"last_px":5.1,"rise_and_fall_value":0.2,"total_volume_trade":3000000000,"rise_and_fall_rate":"+4%",
           "lclose":"4.9","premium":"2.1%","implied_volatility":"25%","delta":"0.5","gamma":"0.03","theta":"-0.1",
           "maturity_date":"2024/06/21",
           "us_opt_symbol_info":{"strike":190,"open_interest":1200,"lot_size":100,"code":"AAPL240621C190",
                                 "name":"AAPL 240621 C190","exchange":"OPRA","sub_type":"Call"}},
          {"premium":3,"total_volume_trade":1200.5,"us_opt_symbol_info":{"code":"AAPL240621P190"}}]},
        {"market":[{"us_opt_symbol_info":"x"}]}]})");
    ASSERT_EQ(chain.option_market_beans.size(), 2);
    ASSERT_EQ(chain.option_market_beans[0].market.size(), 2);
    const OptionMarket& call = chain.option_market_beans[0].market[0];
    EXPECT_EQ(call.total_volume_trade, 3000000000LL);
    EXPECT_EQ(call.us_opt_symbol_info.sub_type, "Call");
    EXPECT_EQ(call.us_opt_symbol_info.strike, 190.0);
    EXPECT_EQ(call.theta, "-0.1");
    const OptionMarket& put = chain.option_market_beans[0].market[1];
    EXPECT_EQ(put.premium, "--");
    EXPECT_EQ(put.delta, "--");
    EXPECT_EQ(put.total_volume_trade, 0);
    EXPECT_TRUE(put.us_opt_symbol_info.sub_type.isEmpty());
    EXPECT_TRUE(chain.option_market_beans[1].market[0].us_opt_symbol_info.code.isEmpty());
}

TEST(OptionChain, ExpiryIsChosenByCalendarDays)
{
    const auto dates = readRecord<ReceiveSoptionDate>(
        R"({"maturity_dates":["2024/06/28","2024/07/01","2024/07/05",5,"bad"]})");
    ASSERT_EQ(dates.maturity_dates.size(), 5);
    EXPECT_TRUE(dates.maturity_dates[3].isEmpty());

    // 2024/07/01 is 3 days after 2024/06/28 although its digits exceed by 73.
    EXPECT_EQ(dates.firstMaturityAfter(QDate(2024, 6, 28)), "2024/07/05");
    EXPECT_EQ(dates.firstMaturityAfter(QDate(2024, 6, 20)), "2024/06/28");
    EXPECT_EQ(dates.firstMaturityAfter(QDate(2024, 12, 1)), "");
}

TEST(Warrants, FixedRequestKeysAndWarrantRows)
{
    SendTurbine request;
    request.cert_type = 2;
    request.spare = 99;
    request.zheng_code = "00700";
    EXPECT_WRITES(request, R"({"cert_type":2,"zheng_code":"00700","query_num":10000,"max_order_seq":"0"})");

    const auto warrants = readRecord<ReceiveTurbine>(R"({"market":[
        {"stock_info":{"exchange":"HKEX","code":"12345","name":"TC CALL"},"is_delay":true,"last_px":0.25,
         "rise_and_fall_value":0.01,"total_volume_trade":3000000000,"warrant_character":2.0,"min_trade_size":5000,
         "issuer":"XX","maturity_date":"2024/12/30","premium":"12%","p_str_price":"400"},
        {"is_delay":1,"warrant_character":2.5,"stock_info":[]}]})");
    ASSERT_EQ(warrants.market.size(), 2);
    EXPECT_TRUE(warrants.market[0].is_delay);
    EXPECT_EQ(warrants.market[0].total_volume_trade, 3000000000LL);
    EXPECT_EQ(warrants.market[0].warrant_character, 2);
    EXPECT_EQ(warrants.market[0].stock_info.name, "TC CALL");
    EXPECT_FALSE(warrants.market[1].is_delay);
    EXPECT_EQ(warrants.market[1].warrant_character, 0);
    EXPECT_TRUE(warrants.market[1].premium.isEmpty());
    EXPECT_TRUE(readRecord<ReceiveTurbine>("{}").market.isEmpty());
}

TEST(BasicInfo, RequestAndNestedAnswer)
{
    SendStockBasicInfo request;
    request.exchange = "HKEX";
    request.force = 2;
    request.code = "00700";
    EXPECT_WRITES(request, R"({"exchange":"HKEX","force":2,"code":"00700"})");

    const auto info = readRecord<ReceiveStockBasicInfo>(R"({
        "finance_info":{"impawn_rate":"60"},
        "stock_info":{"sub_type":"ah","warrant_count":"12","cbbc_count":"3","tick_type":"penny_3","time_status":3.5,
                      "is_support_option":1,"is_option":0,"margin":1},
        "related_stock":{"stock_info":{"code":"600700"},"rise_and_fall_rate":"-1%","rise_and_fall_value":-0.2,
                         "last_px":20.1},
        "margin_info":{"lombard_rate":"50%","impawn_rate":60.5},
        "lombard_rate":"70%","rise_and_fall_rate":"+1.37%","last_px":12.5,"rise_and_fall_value":0.2,
        "pre_close_px":12.3,"close_px":12.4})");
    EXPECT_EQ(info.finance_info.impawn_rate, "60");
    EXPECT_EQ(info.stock_info.sub_type, "ah");
    EXPECT_EQ(info.stock_info.time_status, 0);
    EXPECT_EQ(info.stock_info.margin, 1);
    EXPECT_EQ(info.related_stock.stock_info.code, "600700");
    EXPECT_TRUE(info.related_stock.stock_info.exchange.isEmpty());
    EXPECT_EQ(info.related_stock.last_px, 20.1);
    EXPECT_EQ(info.margin_info.impawn_rate, 0.0);
    EXPECT_EQ(info.margin_info.min_locate_fee, "--");
    EXPECT_EQ(info.last_px, 12.5);
    EXPECT_EQ(info.last_px2, 12.5);
    EXPECT_EQ(info.pre_close_px, 12.3);

    const auto other = readRecord<ReceiveStockBasicInfo>(R"({"stock_info":"x","finance_info":{"impawn_rate":60}})");
    EXPECT_EQ(other.stock_info.time_status, 0);
    EXPECT_TRUE(other.finance_info.impawn_rate.isEmpty());
    EXPECT_EQ(other.last_px2, 0.0);
}

TEST(Profile, AnswerKeysFillTheProfileFields)
{
    SendStockProfile request;
    EXPECT_WRITES(request, R"({"exchange":"","code":""})");

    const auto empty = readRecord<RecSeStockProfile>("{}");
    EXPECT_EQ(empty.profile.pe, 0.0);
    EXPECT_EQ(empty.profile.theta, "-");

    const auto profile = readRecord<RecSeStockProfile>(R"({"open_px":381,"last_px":385.2,"pe":"12","delta":0.5,
        "theta":null,"total_volume_trade":3000000000,"sell_vol":12.5,"buy_vol":"7","decline":12,
        "turnover_rate":"0.21%","maturity_date":"2024/12/30","p_str_price":"400","cash_dividend_ps_ratio":"2%"})");
    EXPECT_EQ(profile.profile.open_px, 381.0);
    EXPECT_EQ(profile.profile.pe, 0.0);
    EXPECT_EQ(profile.profile.delta, "-");
    EXPECT_EQ(profile.profile.theta, "-");
    EXPECT_EQ(profile.profile.total_volume_trade, 3000000000LL);
    EXPECT_EQ(profile.profile.sell_vol, 0);
    EXPECT_EQ(profile.profile.buy_vol, 0);
    EXPECT_EQ(profile.profile.decline, 12);
    EXPECT_EQ(profile.profile.turnover_rate, "0.21%");
    EXPECT_EQ(profile.profile.p_str_price, "400");
    EXPECT_EQ(profile.profile.cash_dividend_ps_ratio, "2%");
}

TEST(AreasSortsIndices, RequestsAndLists)
{
    SendStockSortData sort;
    sort.exchange = "HKEX";
    sort.block_name = "HSI";
    sort.sort_field = "rise_and_fall_rate";
    sort.sort_order = "1";
    sort.query_num = 20;
    EXPECT_WRITES(sort, R"({"exchange":"HKEX","block_name":"HSI","sort_field":"rise_and_fall_rate","sort_order":"1",
        "start_num":0,"query_num":20})");
    RequestBottomIndex bottom;
    bottom.market = "ALL";
    EXPECT_WRITES(bottom, R"({"market":"ALL"})");

    const auto areas = readRecord<ReceiveAreaInfoDataLs>(R"({"area_info":[{"area_id":"1","area_name":"China",
        "area_name_us":"China","tax_name":"t","tax_name_us":"t","area_country_code":"86","seq":1,"mobile_length":11}]})");
    ASSERT_EQ(areas.area_info.size(), 1);
    EXPECT_EQ(areas.area_info[0].mobile_length, 11);
    EXPECT_TRUE(readRecord<ReceiveAreaInfoDataLs>(R"({"area_info":{}})").area_info.isEmpty());

    EXPECT_EQ(readRecord<ReceiveStockSort>(R"({"order":"3","code":"00700"})").order, 0);
    EXPECT_EQ(readRecord<ReceiveStockSort>(R"({"order":3})").order, 3);

    ResponseBottomIndex index;
    index.jsonToObject(jsonObject(R"({"item":[
        {"last_px":18000.5,"rise_and_fall_rate":"+1%","rise_and_fall_value":180,"is_delay":false,
         "stock_info":{"exchange":"HKEX","code":"HSI","name":"Hang Seng","time_info":"16:10","time_status":2.9}},
        [], 5]})"));
    index.jsonToObject(jsonObject(R"({"item":[{"is_delay":1,"stock_info":{"time_status":-1.5}}]})"));
    ASSERT_EQ(index.item.size(), 3);
    EXPECT_EQ(index.item[0].stock_info.time_status, 2);
    EXPECT_FALSE(index.item[0].is_delay);
    EXPECT_EQ(index.item[1].last_px, 0.0);
    EXPECT_FALSE(index.item[2].is_delay);
    EXPECT_EQ(index.item[2].stock_info.time_status, -1);
}

TEST(HotAndNews, RequestsAndAnswers)
{
    EXPECT_WRITES(SendExchangeRate(), R"({"roe_currency":["HKD.CNH"]})");
    QJsonObject twice;
    SendExchangeRate().objectToJson(twice);
    SendExchangeRate().objectToJson(twice);
    EXPECT_EQ(jsonText(twice), R"({"roe_currency":["HKD.CNH"]})");

    SendStockInfoData hot;
    hot.type = 1;
    hot.date = "2024/05/28";
    EXPECT_WRITES(hot, R"({"type":1,"date":"2024/05/28"})");
    SendNewsData news;
    news.channel = "50";
    news.amount = 1000;
    EXPECT_WRITES(news, R"({"code":"","exchange":"","channel":"50","amount":1000,"type":0})");

    EXPECT_EQ(readRecord<ReceivePreTrade>(R"({"hint_text":"Market opens at 09:30"})").hint_text,
              "Market opens at 09:30");
    EXPECT_EQ(readRecord<ReceiveStockInfoData>(R"({"stock_id":12.0,"type":"hot"})").stock_id, 12);
    EXPECT_EQ(readRecord<ReceiveStockInfoData>(R"({"stock_id":12.5})").stock_id, 0);
    const auto item = readRecord<ReceiveNewsData>(R"({"title":"Chips rally","details_url":"https://n/1",
        "news_time":1577836800000})");
    EXPECT_EQ(item.news_time, 1577836800000ULL);
    EXPECT_EQ(readRecord<ReceiveNewsData>(R"({"news_time":"1577836800000"})").news_time, 0u);
}

TEST(HotAndNews, FailedExchangeRateCallGivesNoRate)
{
    const auto answer = readRecord<ResSendExchangeRate>(R"({"HKD.CNH":0.9132})");
    double rate = -1;
    EXPECT_TRUE(answer.rate(0, rate));
    EXPECT_EQ(rate, 0.9132);

    rate = -1;
    EXPECT_FALSE(answer.rate(-99999, rate)); // unread header: the call failed
    EXPECT_FALSE(readRecord<ResSendExchangeRate>(R"({"HKD.CNH":"0.9"})").rate(0, rate));
    EXPECT_FALSE(readRecord<ResSendExchangeRate>(R"({"HKD":{"CNH":0.9}})").rate(0, rate));
    EXPECT_EQ(rate, -1); // left as it was
}
