#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/Base/Adapter/SettlementAdapter.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Adapter/TradeAdapterEx.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace QV::Base::Adapter;

namespace {

struct Quote : QuoteAdapter {
    Quote() : QuoteAdapter(AdapterParams()) {}
    int start() override { return 0; }
    int stop() override { return 0; }
    void setStatus(int s) { m_status = s; }
    const std::map<InstrumentKey, Instrument>& instruments() const { return m_instruments; }
};

struct Trade : TradeAdapter {
    Trade() : TradeAdapter(AdapterParams()) {}
    int start() override { return 0; }
    int stop() override { return 0; }
    int join() override { return 0; }
};

struct TradeEx : TradeAdapterEx {
    TradeEx() : TradeAdapterEx(AdapterParams()) {}
    int start() override { return 0; }
    int stop() override { return 0; }
    int join() override { return 0; }
};

struct Settlement : SettlementAdapter {
    Settlement() : SettlementAdapter(AdapterParams()) {}
    int start() override { return 0; }
    int stop() override { return 0; }
};

} // namespace

TEST(AdapterBase, QuoteDefaultsAnswerNoThisFunction)
{
    Quote quote;
    InstrumentKey key{};
    EXPECT_EQ(-9999, quote.subscribeIndex(key));
    EXPECT_EQ(-9999, quote.unsubscribeL2OrderAndTrade());
    EXPECT_STREQ("NO_THIS_FUNCTION", toName(static_cast<ResultCode>(quote.subscribeMD(key))));
    EXPECT_EQ(ResultCode::NO_THIS_FUNCTION, toResultCode("NO_THIS_FUNCTION"));
    EXPECT_EQ(ResultCode::OK, toResultCode("no_this_function"));
    EXPECT_TRUE(quote.report().empty());

    std::map<InstrumentKey, Instrument> one{{key, Instrument{}}};
    quote.setInstruments(one);
    quote.setInstruments(quote.instruments());
    EXPECT_EQ(1u, quote.instruments().size());
    quote.setInstruments({});
    EXPECT_TRUE(quote.instruments().empty());

    for (int status : {0, 1, 3}) {
        quote.setStatus(status);
        EXPECT_FALSE(quote.isOnline());
    }
    quote.setStatus(2);
    EXPECT_TRUE(quote.isOnline());
}

TEST(AdapterBase, TradeDefaultsRefuseAndRaiseNothing)
{
    Trade trade;
    int raised = 0;
    trade.sigOrderInsert.connect([&](const OrderInsert*, const RspInfo*) { ++raised; });
    trade.sigQryOrder.connect([&](const OrderQryRsp*, const RspInfo*, bool) { ++raised; });
    OrderInsert order{};
    OrderQryReq query{};
    EXPECT_EQ(-1, trade.reqOrderInsert(&order, 1));
    EXPECT_EQ(-1, trade.reqQryOrder(&query, 2));
    EXPECT_EQ(-1, trade.reqQueryStockLoanPosition(nullptr, 3));
    EXPECT_EQ(0, raised);
}

TEST(AdapterBase, SynchronousDefaultsAnswerNotSupportAndTouchNothing)
{
    TradeEx ex;
    std::list<OrderQryRspEx> rows;
    bool last = false;
    OrderQryReqEx query{};
    RspInfo info = ex.reqQryOrder(&query, rows, last);
    EXPECT_EQ(-1, info.m_errorID);
    EXPECT_STREQ("not support", info.m_errorMsg);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(last);

    MaxBuyCountQryRsp answer{};
    answer.m_buyMaxCount = 42;
    EXPECT_EQ(-1, ex.reqQryMaxBuyCount(nullptr, answer).m_errorID);
    EXPECT_EQ(42, answer.m_buyMaxCount);

    Settlement settlement;
    CashInOutRsp cash{};
    info = settlement.reqCashInOut(nullptr, cash);
    EXPECT_EQ(-1, info.m_errorID);
    EXPECT_STREQ("not support", info.m_errorMsg);
}

TEST(TradeRecords, NamesOfTradeEnumerations)
{
    EXPECT_STREQ("NA", toName(OrderAttr::NA));
    EXPECT_STREQ("", toName(static_cast<OrderAttr>(12)));
    EXPECT_EQ(TradeSide::Equal, toTradeSide("Equal"));
    EXPECT_EQ(TradeSide::Equal, toTradeSide(nullptr));
    EXPECT_EQ(TradeSide::Equal, toTradeSide("NA"));
    EXPECT_EQ(TradeSide::Buy, toTradeSide("Buy"));
    EXPECT_STREQ("PendingCancel", toName(OrderStatus::PendingCancel));
    EXPECT_EQ(Direction::CollateralSell, toDirection("CollateralSell"));
    EXPECT_STREQ("SGD", toName(Currency::SGD));
}

TEST(SettlementRecords, TextFormsMaskPersonalData)
{
    CreateClientReq client{};
    std::strcpy(client.m_name, "Wang Xiaoming");
    std::strcpy(client.m_email, "wang@example.com");
    std::strcpy(client.m_phone, "13800138000");
    std::strcpy(client.m_clientACCID, "C100");
    const std::string text = toString(client);
    EXPECT_EQ(std::string::npos, text.find("Xiaoming"));
    EXPECT_EQ(std::string::npos, text.find("example"));
    EXPECT_EQ(std::string::npos, text.find("0013800"));
    EXPECT_NE(std::string::npos, text.find("m_clientACCID:C100"));
    EXPECT_NE(std::string::npos, text.find("m_phone:1*********0"));

    CashInOutReq cash{};
    std::memset(cash.m_bankAccID, '6', sizeof(cash.m_bankAccID)); // fills the array: no NUL
    EXPECT_NE(std::string::npos, toString(cash).find("m_bankAccID:6" + std::string(38, '*') + "6"));
    std::strcpy(cash.m_remark, "轉賬 to 陳先生");
    EXPECT_NE(std::string::npos, toString(cash).find("m_remark:轉*******生"));
    ProductInOutReq product{};
    std::strcpy(product.m_remark, "from Mr Chan");
    EXPECT_NE(std::string::npos, toString(product).find("m_remark:f**********n"));
    EXPECT_EQ("**", maskPersonal("ab"));
    EXPECT_EQ("", maskPersonal(nullptr));
}
