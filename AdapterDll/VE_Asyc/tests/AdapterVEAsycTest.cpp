#include <VESim/DbImpl.h>
#include <VESim/SqlTable.h>

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/TradeAdapterEx.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Base/Persistence/SqlDB.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace QV::Base::Adapter;
using namespace QV::AdapterDll::VESim;

namespace {

OrderInsertEx order(const char* code, Direction direction, int volume, double price, const char* account = "D2",
                    Exchange exchange = Exchange::SSE)
{
    OrderInsertEx o{};
    setText(o.m_userID, "demo");
    setText(o.m_accountID, account);
    o.m_instrumentKey.m_exchangeID = exchange;
    setText(o.m_instrumentKey.m_instrumentID, code);
    o.m_direction = direction;
    o.m_volume = volume;
    o.m_price = price;
    o.m_hedgeFlag = HedgeFlag::Speculation;
    o.m_orderType = OrderType::Limit;
    return o;
}

class AdapterVEAsycTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qv_veasyc_XXXXXX";
        folder = ::mkdtemp(pattern);
        ASSERT_EQ(0, ::chdir(folder.c_str()));
        ::mkdir("config", 0755);
        DbImpl db(DbImpl::Layout::VEAsyc);
        ASSERT_EQ(0, db.open("sqlite://file:///" + folder + "/config/AdapterVEAsyc.db"));
        ASSERT_EQ(0, db.createTables());
        AccountRow row{"demo", "D2", AccountInfo{}};
        row.info.m_available = row.info.m_balance = 100000.0;
        ASSERT_EQ(0, db.replaceAccountInfo(row));
        const std::string xml =
            "<configure><adapters><item key=\"trade\" value=\"Sim\"/><item key=\"pluginDir\" value=\"" +
            std::string(QV_VE_PLUGIN_DIR) +
            "\"/><Sim><item key=\"dll\" value=\"QV_Adapter_VE_Asyc.dll\"/><item key=\"userID\" value=\"demo\"/>"
            "<item key=\"investorID\" value=\"D2\"/>"
            "<item key=\"userProductInfo\" value=\"6:600*, 2:601*, 4:300*, 8:900*\"/></Sim></adapters></configure>";
        ASSERT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
    }
    void TearDown() override
    {
        ::chdir("/");
        std::system(("rm -rf " + folder).c_str());
    }

    boost::shared_ptr<TradeAdapterEx> create()
    {
        UserInfo user{};
        setText(user.m_userID, "demo");
        setText(user.m_accountID, "D2");
        setText(user.m_password, "pw");
        return factory.createTradeAdapterEx("Sim", user);
    }

    std::string folder;
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
};

} // namespace

TEST_F(AdapterVEAsycTest, OrdersAreCheckedFilledAndBookedInsideTheCall)
{
    auto sim = create();
    ASSERT_TRUE(sim);
    UserInfo wrong{};
    setText(wrong.m_userID, "demo");
    setText(wrong.m_accountID, "other");
    EXPECT_EQ(-1, sim->login(&wrong).m_errorID);
    UserInfo right{};
    setText(right.m_userID, "demo");
    setText(right.m_accountID, "D2");
    EXPECT_EQ(0, sim->login(&right).m_errorID);
    EXPECT_EQ(0, sim->start());
    EXPECT_EQ(-1, sim->join());

    OrderInsertEx buy = order("600000", Direction::Buy, 1000, 10.0);
    RspInfo info = sim->reqOrderInsert(&buy);
    ASSERT_EQ(0, info.m_errorID) << info.m_errorMsg;
    EXPECT_EQ("Demo_O_Sim0000000001", textOf(buy.m_orderSysRef));

    OrderInsertEx part = order("300001", Direction::Buy, 1000, 10.0, "D2", Exchange::SZSE);
    ASSERT_EQ(0, sim->reqOrderInsert(&part).m_errorID);
    OrderInsertEx queued = order("601000", Direction::Buy, 100, 20.0);
    ASSERT_EQ(0, sim->reqOrderInsert(&queued).m_errorID);

    struct Refusal {
        OrderInsertEx order;
        const char* message;
    } refusals[] = {
        {order("900001", Direction::Buy, 100, 1.0), "order insert failed"},
        {order("123456", Direction::Buy, 100, 1.0), "order insert failed"},
        {order("600000", Direction::Sell, 5000, 11.0), "cansell not enough"},
        {order("600001", Direction::Buy, 100000, 11.0), "available capital or margin capital not enough"},
        {order("600000", Direction::Buy, 100, 11.0, "someone else"), "account info error"},
        // Orders the books cannot take are refused, not reported as fills that book nothing.
        {order("600000", Direction::ETFPur, 100, 1.0), "the simulator cannot book ETFPur orders"},
        {order("600000", Direction::Buy, 100, 1.0, "D2", Exchange::HKEX), "the account does not trade on HKEX"},
        {order("600000", Direction::Buy, 100, 1.0, "D2", Exchange::SZSE), "600000 is not a SZSE code"},
    };
    for (Refusal& r : refusals) {
        info = sim->reqOrderInsert(&r.order);
        EXPECT_EQ(-1, info.m_errorID) << r.message;
        EXPECT_STREQ(r.message, info.m_errorMsg);
        EXPECT_EQ('\0', r.order.m_orderSysRef[0]);
    }

    // Funds: 10000 + 5000 (half of the part-traded order) spent, 5000 + 2000 frozen.
    std::list<AccountQryRspEx> funds;
    ASSERT_EQ(0, sim->reqQryTradingAccount(nullptr, funds).m_errorID);
    ASSERT_EQ(1u, funds.size());
    EXPECT_DOUBLE_EQ(100000.0 - 15000.0 - 7000.0, funds.front().m_available);
    EXPECT_DOUBLE_EQ(7000.0, funds.front().m_frozenMoney);

    OrderCancelEx cancel{};
    setText(cancel.m_orderSysID, textOf(queued.m_orderSysRef));
    EXPECT_EQ(0, sim->reqOrderCancel(&cancel).m_errorID);
    info = sim->reqOrderCancel(&cancel);
    EXPECT_EQ(-1, info.m_errorID);
    EXPECT_STREQ("未找到该报单", info.m_errorMsg);

    // The fills are in the positions the position query reads.
    PositionQryReqEx positionReq{};
    positionReq.m_queryFlag = 1;
    positionReq.m_rowCount = 10;
    std::list<PositionQryRspEx> positions;
    bool last = false;
    ASSERT_EQ(0, sim->reqQryPosition(&positionReq, positions, last).m_errorID);
    ASSERT_EQ(2u, positions.size());
    EXPECT_EQ(1000, positions.front().m_positionStatics.m_position);
    EXPECT_EQ(500, positions.back().m_positionStatics.m_position);

    OrderQryReqEx orderReq{};
    std::list<OrderQryRspEx> orders;
    ASSERT_EQ(0, sim->reqQryOrder(&orderReq, orders, last).m_errorID); // final orders of today
    EXPECT_EQ(2u, orders.size());
    orders.clear();
    setText(orderReq.m_orderSysRef, textOf(buy.m_orderSysRef));
    ASSERT_EQ(0, sim->reqQryOrder(&orderReq, orders, last).m_errorID);
    ASSERT_EQ(1u, orders.size());
    std::list<TradeQryRspEx> trades;
    TradeQryReqEx tradeReq{};
    ASSERT_EQ(0, sim->reqQryTrade(&tradeReq, trades, last).m_errorID);
    EXPECT_EQ(2u, trades.size());
    EXPECT_EQ("Demo_T_Sim0000000000", textOf(trades.front().m_tradeRtn.m_tradeID));

    // No row anywhere carries a password.
    auto db = QV::Base::Persistence::SqlDB::open("sqlite://file:///" + folder + "/config/AdapterVEAsyc.db");
    for (const char* table : {"AccountInfoEX", "PositionStaticsEX", "InterOrderRtnEX", "InterTradeRtnEX"}) {
        auto rs = db->query(std::string("select count(*) from ") + table + " where password != ''");
        ASSERT_TRUE(rs && rs->step() == 0);
        EXPECT_EQ(0, rs->getInt(0)) << table;
    }

    EXPECT_STREQ("not support", sim->reqOrderUpdate(nullptr).m_errorMsg);
    BankTransferRsp bank{};
    EXPECT_STREQ("No support", sim->reqBankTransfer(nullptr, bank).m_errorMsg);
}

TEST_F(AdapterVEAsycTest, RestartContinuesNumbersAndKeepsPositions)
{
    auto sim = create();
    ASSERT_TRUE(sim);
    OrderInsertEx buy = order("600000", Direction::Buy, 100, 10.0);
    ASSERT_EQ(0, sim->reqOrderInsert(&buy).m_errorID);
    sim.reset();

    sim = create();
    ASSERT_TRUE(sim);
    OrderInsertEx again = order("600000", Direction::Buy, 100, 12.0);
    ASSERT_EQ(0, sim->reqOrderInsert(&again).m_errorID);
    EXPECT_EQ("Demo_O_Sim0000000002", textOf(again.m_orderSysRef));

    PositionQryReqEx positionReq{};
    positionReq.m_queryFlag = 1;
    positionReq.m_rowCount = 10;
    std::list<PositionQryRspEx> positions;
    bool last = false;
    ASSERT_EQ(0, sim->reqQryPosition(&positionReq, positions, last).m_errorID);
    ASSERT_EQ(1u, positions.size());
    EXPECT_EQ(200, positions.front().m_positionStatics.m_position);
    EXPECT_DOUBLE_EQ(11.0, positions.front().m_positionStatics.m_openPrice);

    // With queryFlag 0 the position query finds nothing.
    positionReq.m_queryFlag = 0;
    RspInfo info = sim->reqQryPosition(&positionReq, positions, last);
    EXPECT_STREQ("数据库中未发现满足条件的持仓", info.m_errorMsg);
}

TEST_F(AdapterVEAsycTest, DayRollEndsYesterdaysWorkingOrderAsCancelled)
{
    {
        DbImpl db(DbImpl::Layout::VEAsyc);
        ASSERT_EQ(0, db.open("sqlite://file:///" + folder + "/config/AdapterVEAsyc.db"));
        AccountRow account{"demo", "D2", AccountInfo{}};
        account.info.m_tradingDay = 20000103;
        account.info.m_available = account.info.m_balance = 98000.0;
        account.info.m_frozenMoney = 2000.0;
        ASSERT_EQ(0, db.replaceAccountInfo(account));
        OrderRow row;
        row.interExchangeID = static_cast<int32_t>(Exchange::SSE);
        row.interOrderSysRef = "Demo_O_Sim0000000007";
        row.userID = "demo";
        row.accountID = "D2";
        row.rtn.m_orderInsert = order("601000", Direction::Buy, 100, 20.0);
        row.rtn.m_orderInsert.m_tradingDay = 20000103;
        setText(row.rtn.m_orderInsert.m_orderSysRef, row.interOrderSysRef);
        row.rtn.m_status = OrderStatus::NoTradeQueueing;
        row.rtn.m_remainVolume = 100;
        ASSERT_EQ(0, db.replaceInterOrderRtn(row));
    }
    auto sim = create();
    ASSERT_TRUE(sim);
    OrderQryReqEx orderReq{};
    orderReq.m_queryFlag = 0; // final orders
    orderReq.m_qryRange.m_startDay = orderReq.m_qryRange.m_endDay = 20000103;
    std::list<OrderQryRspEx> orders;
    bool last = false;
    ASSERT_EQ(0, sim->reqQryOrder(&orderReq, orders, last).m_errorID);
    ASSERT_EQ(1u, orders.size());
    EXPECT_EQ(OrderStatus::Canceled, orders.front().m_orderRtn.m_status);
    std::list<AccountQryRspEx> funds;
    ASSERT_EQ(0, sim->reqQryTradingAccount(nullptr, funds).m_errorID);
    ASSERT_EQ(1u, funds.size());
    EXPECT_DOUBLE_EQ(100000.0, funds.front().m_available);
    EXPECT_DOUBLE_EQ(0.0, funds.front().m_frozenMoney);
    OrderCancelEx cancel{};
    setText(cancel.m_orderSysID, "Demo_O_Sim0000000007");
    EXPECT_STREQ("未找到该报单", sim->reqOrderCancel(&cancel).m_errorMsg);
}
