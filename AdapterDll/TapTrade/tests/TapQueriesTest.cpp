#include "TapFixture.h"

#include <atomic>
#include <cstring>

using namespace TapTest;
using QV::Testing::TapFront;

TEST_F(TapAdapterTest, QueriesAnswerRowByRowWithTheirRequestId)
{
    front.setAutoFill(true);
    startReady();
    OrderInsert a = order("cu1805", Direction::Buy, 2, 50000, "qa");
    OrderInsert b = order("IF1806", Direction::Sell, 1, 3500, "qb");
    ASSERT_EQ(0, adapter->reqOrderInsert(&a, 1));
    ASSERT_EQ(0, adapter->reqOrderInsert(&b, 1));
    ASSERT_TRUE(recorder.take("order TO000002 qb AllTraded"));
    recorder.clear();

    std::string line;
    ASSERT_EQ(0, adapter->reqQryTradingAccount(nullptr, 21));
    ASSERT_TRUE(recorder.take("qry fund", &line));
    EXPECT_EQ("qry fund req 21 error 0 [] last 950000 CNY", line);

    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 22));
    ASSERT_TRUE(recorder.take("qry position", &line));
    EXPECT_EQ("qry position req 22 error 0 [] more cu1805 2", line);
    ASSERT_TRUE(recorder.take("qry position", &line));
    EXPECT_EQ("qry position req 22 error 0 [] last IF1806 1", line);

    ASSERT_EQ(0, adapter->reqQryOrder(nullptr, 23));
    ASSERT_TRUE(recorder.take("qry order", &line));
    EXPECT_EQ("qry order req 23 error 0 [] more TO000001", line);
    ASSERT_TRUE(recorder.take("qry order", &line));
    EXPECT_EQ("qry order req 23 error 0 [] last TO000002", line);

    ASSERT_EQ(0, adapter->reqQryTrade(nullptr, 24));
    ASSERT_TRUE(recorder.take("qry trade", &line));
    EXPECT_EQ("qry trade req 24 error 0 [] more M000001 qa", line);
    ASSERT_TRUE(recorder.take("qry trade", &line));
    EXPECT_EQ("qry trade req 24 error 0 [] last M000002 qb", line);

    // Logged only: no signal, but sent.
    EXPECT_EQ(0, adapter->reqQryExchange(nullptr, 25));
    EXPECT_EQ(0, adapter->reqQryCurrency(nullptr, 26));
    EXPECT_EQ(0, adapter->reqQryInstrument(nullptr, 27));
    ASSERT_TRUE(front.waitFor([&] { return front.requests().size() >= 10; }));
}

TEST_F(TapAdapterTest, EmptyAndFailedQueriesAnswerOnceWithANullRecord)
{
    startReady();
    std::string line;
    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 31));
    ASSERT_TRUE(recorder.take("qry position", &line));
    EXPECT_EQ("qry position req 31 error 0 [] last null", line);

    front.failNextQuery(TapFront::Query::Order, 60131);
    ASSERT_EQ(0, adapter->reqQryOrder(nullptr, 32));
    ASSERT_TRUE(recorder.take("qry order", &line));
    EXPECT_EQ("qry order req 32 error 60131 [TAPIERROR_MOD_DEL_NO_ORDER,未找到本地委托.] last null", line);

    front.failNextQuery(TapFront::Query::Fund, 60001);
    ASSERT_EQ(0, adapter->reqQryTradingAccount(nullptr, 33));
    ASSERT_TRUE(recorder.take("qry fund", &line));
    EXPECT_EQ("qry fund req 33 error 60001 [TAPIERROR_ORDERINSERT_ACCOUNT,资金账号不存在.] last null", line);
    EXPECT_EQ(0, recorder.count("qry"));
}

TEST_F(TapAdapterTest, TwoQueriesOfOneKindAtOnceAreToldApart)
{
    front.setAutoFill(true);
    startReady();
    for (const char* code : {"cu1805", "al1807", "zn1809"}) {
        OrderInsert o = order(code, Direction::Buy, 1, 100, code);
        ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    }
    ASSERT_TRUE(recorder.take("order TO000003 zn1809 AllTraded"));
    recorder.clear();
    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 41));
    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 42));
    ASSERT_TRUE(front.waitFor([&] { return recorder.count("qry position") == 6; }));
    int first = 0, second = 0;
    for (const auto& l : recorder.lines()) {
        first += l.find("req 41 ") != std::string::npos;
        second += l.find("req 42 ") != std::string::npos;
    }
    EXPECT_EQ(3, first);
    EXPECT_EQ(3, second);
}

TEST_F(TapAdapterTest, PositionRowConvertsTheKitRecord)
{
    ITapTrade::TapAPIPositionInfo p{};
    std::strcpy(p.ExchangeNo, "CFFEX");
    p.CommodityType = 'O';
    std::strcpy(p.CommodityNo, "IO");
    std::strcpy(p.ContractNo, "2406C3500");
    p.MatchSide = 'S';
    p.PositionQty = 3;
    p.PositionPrice = 12.5;
    std::strcpy(p.CommodityCurrency, "RMB");
    front.addPosition(p);
    startReady();

    PositionStatics seen{};
    std::atomic<bool> done{false};
    adapter->sigQryPosition.connect([&](const PositionQryRsp* r, const RspInfo*, bool) {
        if (r) seen = r->m_positionStatics;
        done = true;
    });
    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 1));
    ASSERT_TRUE(recorder.take("qry position req 1 error 0 [] last IO2406C3500 3"));
    ASSERT_TRUE(front.waitFor([&] { return done.load(); }));
    EXPECT_EQ(Exchange::CFFEX, seen.m_instrumentKey.m_exchangeID);
    EXPECT_EQ(PositionDirection::Short, seen.m_direction);
    EXPECT_EQ(3, seen.m_canCloseVol);
    EXPECT_EQ(0, seen.m_oldPosition);
    EXPECT_EQ(12.5, seen.m_openPrice);
    EXPECT_EQ(Currency::CNY, seen.m_currency);
    EXPECT_EQ(InstrumentType::Options, seen.m_instrumentType);
}
