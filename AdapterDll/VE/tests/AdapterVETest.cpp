#include <VESim/DbImpl.h>
#include <VESim/SqlTable.h>

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Common/XmlConfig.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;
using namespace QV::AdapterDll::VESim;

namespace {

// What an adapter raised, in order, as short lines.
class Recorder {
public:
    void connect(TradeAdapter& t)
    {
        t.sigUserLogin.connect([this](const UserLoginRsp* r, const RspInfo*) { add("login " + textOf(r->m_systemName)); });
        t.sigOrderInsert.connect([this](const OrderInsert*, const RspInfo* i) {
            add("refused " + std::to_string(i->m_errorID) + " " + textOf(i->m_errorMsg));
        });
        t.sigOrderCancel.connect([this](const OrderCancel*, const RspInfo* i) { add("cancel refused " + textOf(i->m_errorMsg)); });
        t.sigOrderRtn.connect([this](const OrderRtn* r) {
            lastRef = textOf(r->m_orderInsert.m_orderSysRef);
            add("order " + std::to_string(static_cast<int>(r->m_status)) + " " + std::to_string(r->m_tradeVolume));
        });
        t.sigTradeRtn.connect([this](const TradeRtn* r) {
            add("trade " + std::to_string(r->m_tradeVolume) + " @ " + std::to_string(r->m_tradePrice));
        });
        t.sigQryOrder.connect([this](const OrderQryRsp* r, const RspInfo*, bool last) {
            add(r ? "order row " + textOf(r->m_orderRtn.m_orderInsert.m_orderSysRef) : std::string("order none"), last);
        });
        t.sigQryTrade.connect([this](const TradeQryRsp* r, const RspInfo* i, bool last) {
            add(r ? "trade row " + std::to_string(r->m_tradeRtn.m_tradeVolume)
                  : "trade none, error " + (i ? std::to_string(i->m_errorID) : std::string("missing")),
                last);
        });
        t.sigQryPosition.connect([this](const PositionQryRsp* r, const RspInfo*, bool last) {
            add(r ? "position " + textOf(r->m_positionStatics.m_instrumentKey.m_instrumentID) + " " +
                        std::to_string(r->m_positionStatics.m_position)
                  : std::string("position none"),
                last);
        });
        t.sigQryTradingAccount.connect([this](const AccountQryRsp* r, const RspInfo* i, bool last) {
            add(r ? "available " + std::to_string(static_cast<long long>(r->m_accountInfo.m_available))
                  : "account " + textOf(i->m_errorMsg),
                last);
        });
    }

    // Waits until `count` lines have come; the lines so far.
    std::vector<std::string> waitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_lines.size() >= count; });
        return m_lines;
    }
    std::vector<std::string> take(std::size_t count)
    {
        std::vector<std::string> lines = waitFor(count);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
        return lines;
    }
    std::string lastRef;

private:
    void add(const std::string& line, bool last = false)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line + (last ? " (last)" : ""));
        }
        m_cv.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_lines;
};

OrderInsert order(const char* code, Direction direction, int volume, double price, OrderType type = OrderType::Limit,
                  Exchange exchange = Exchange::SSE)
{
    OrderInsert o{};
    o.m_instrumentKey.m_exchangeID = exchange;
    setText(o.m_instrumentKey.m_instrumentID, code);
    o.m_direction = direction;
    o.m_volume = volume;
    o.m_price = price;
    o.m_hedgeFlag = HedgeFlag::Speculation;
    o.m_orderType = type;
    return o;
}

class AdapterVETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qv_ve_XXXXXX";
        folder = ::mkdtemp(pattern);
        ASSERT_EQ(0, ::chdir(folder.c_str()));
        ::mkdir("config", 0755);
        DbImpl db(DbImpl::Layout::VE);
        ASSERT_EQ(0, db.open("sqlite://file:///" + folder + "/config/AdapterVE.db"));
        ASSERT_EQ(0, db.createTables());
        AccountRow row{"demo", "D1", AccountInfo{}};
        row.info.m_available = row.info.m_balance = 100000.0;
        ASSERT_EQ(0, db.replaceAccountInfo(row));
        std::ofstream("config/prices.dat") << "600519,1700\n";
        const std::string xml =
            "<configure><adapters><item key=\"trade\" value=\"ve\"/><item key=\"pluginDir\" value=\"" +
            std::string(QV_VE_PLUGIN_DIR) +
            "\"/><ve><item key=\"dll\" value=\"QV_Adapter_VE.dll\"/><item key=\"type\" value=\"Stock\"/>"
            "<item key=\"userID\" value=\"demo\"/><item key=\"investorID\" value=\"D1\"/>"
            "<item key=\"userProductInfo\" value=\"6:600*|IF*, 2:601*, 8:900*\"/></ve></adapters></configure>";
        ASSERT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
    }
    void TearDown() override
    {
        ::chdir("/");
        std::system(("rm -rf " + folder).c_str());
    }

    boost::shared_ptr<TradeAdapter> create(Recorder& recorder)
    {
        auto adapter = factory.createTradeAdapter("ve");
        if (adapter) recorder.connect(*adapter);
        return adapter;
    }

    std::string folder;
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
};

} // namespace

TEST_F(AdapterVETest, TradesThroughTheFactoryAndRestartsWithStateIntact)
{
    Recorder rec;
    auto ve = create(rec);
    ASSERT_TRUE(ve);
    EXPECT_EQ(0, ve->start());
    EXPECT_EQ(-1, ve->start());
    EXPECT_EQ(std::vector<std::string>{"login VE_Trade"}, rec.take(1));

    OrderInsert buy = order("600000", Direction::Buy, 1000, 10.0);
    ASSERT_EQ(0, ve->reqOrderInsert(&buy, 1));
    EXPECT_EQ((std::vector<std::string>{"order 6 1000", "trade 1000 @ 10.000000"}), rec.take(2));

    OrderInsert queued = order("601000", Direction::Buy, 100, 20.0);
    ASSERT_EQ(0, ve->reqOrderInsert(&queued, 2));
    EXPECT_EQ(std::vector<std::string>{"order 2 0"}, rec.take(1));
    const std::string workingRef = rec.lastRef;

    OrderInsert tooMuch = order("600000", Direction::Sell, 5000, 11.0);
    ASSERT_EQ(0, ve->reqOrderInsert(&tooMuch, 3));
    EXPECT_EQ(std::vector<std::string>{"refused -2 cansell not enough"}, rec.take(1));
    OrderInsert rejected = order("900001", Direction::Buy, 100, 1.0);
    ASSERT_EQ(0, ve->reqOrderInsert(&rejected, 4));
    EXPECT_EQ(std::vector<std::string>{"refused -1 ErrorOrder"}, rec.take(1));
    OrderInsert noRule = order("123456", Direction::Buy, 100, 1.0);
    EXPECT_EQ(-1, ve->reqOrderInsert(&noRule, 5));
    EXPECT_EQ(-1, ve->reqOrderInsert(nullptr, 6));

    OrderCancel unknown{};
    setText(unknown.m_orderSysID, "Demo_O_ve0000000999");
    ASSERT_EQ(0, ve->reqOrderCancel(&unknown, 7));
    EXPECT_EQ(std::vector<std::string>{"cancel refused OrderCancel Failed"}, rec.take(1));

    AccountQryReq accountReq{};
    ASSERT_EQ(0, ve->reqQryTradingAccount(&accountReq, 8));
    EXPECT_EQ(std::vector<std::string>{"available 88000 (last)"}, rec.take(1));
    PositionQryReq positionReq{};
    ASSERT_EQ(0, ve->reqQryPosition(&positionReq, 9));
    EXPECT_EQ(std::vector<std::string>{"position 600000 1000 (last)"}, rec.take(1));

    // A new adapter on the same database sees the same account, positions and working order.
    ve->stop();
    ve.reset();
    Recorder again;
    ve = create(again);
    ASSERT_TRUE(ve);
    ASSERT_EQ(0, ve->reqQryTradingAccount(&accountReq, 10));
    EXPECT_EQ(std::vector<std::string>{"available 88000 (last)"}, again.take(1));
    OrderQryReq orderReq{};
    ASSERT_EQ(0, ve->reqQryOrder(&orderReq, 11));
    EXPECT_EQ((std::vector<std::string>{"order row Demo_O_ve0000000002", "order row Demo_O_ve0000000003 (last)"}),
              again.take(2));
    OrderCancel cancel{};
    setText(cancel.m_orderSysID, workingRef);
    ASSERT_EQ(0, ve->reqOrderCancel(&cancel, 12));
    EXPECT_EQ(std::vector<std::string>{"order 7 0"}, again.take(1));
    ASSERT_EQ(0, ve->reqQryTradingAccount(&accountReq, 13));
    EXPECT_EQ(std::vector<std::string>{"available 90000 (last)"}, again.take(1));

    // Numbers continue after the stored ones; a market order fills at the configured price.
    OrderInsert market = order("600519", Direction::Buy, 10, 0.0, OrderType::Market);
    ASSERT_EQ(0, ve->reqOrderInsert(&market, 14));
    EXPECT_EQ((std::vector<std::string>{"order 6 10", "trade 10 @ 1700.000000"}), again.take(2));
    EXPECT_EQ("Demo_O_ve0000000004", again.lastRef);
}

TEST_F(AdapterVETest, QueriesWithoutRowsAnswerOnceEmpty)
{
    Recorder rec;
    auto ve = create(rec);
    ASSERT_TRUE(ve);
    TradeQryReq tradeReq{};
    ASSERT_EQ(0, ve->reqQryTrade(&tradeReq, 1));
    EXPECT_EQ(std::vector<std::string>{"trade none, error 0 (last)"}, rec.take(1));
    EXPECT_EQ(0, ve->join());
}

TEST_F(AdapterVETest, BadMultiplierFileRefusesTheAdapter)
{
    std::ofstream("config/multiple.dat") << "IF,three hundred\n";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(factory.createTradeAdapter("ve"));
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find("IF,three hundred"));
}

TEST_F(AdapterVETest, OrdersTheSimulatorCannotBookAreRefusedWithTheReason)
{
    Recorder rec;
    auto ve = create(rec);
    ASSERT_TRUE(ve);
    struct Case {
        OrderInsert order;
        const char* answer;
    } cases[] = {
        {order("600000", Direction::ETFPur, 100, 10.0), "refused -1 the simulator cannot book ETFPur orders"},
        {order("600000", Direction::Buy, 100, 10.0, OrderType::Limit, Exchange::HKEX),
         "refused -1 the account does not trade on HKEX"},
        {order("600000", Direction::Buy, 100, 10.0, OrderType::Limit, Exchange::SZSE),
         "refused -1 600000 is not a SZSE code"},
        // A stock account: the queries would never list a futures fill.
        {order("IF2401", Direction::Buy, 1, 3000.0, OrderType::Limit, Exchange::CFFEX),
         "refused -1 the account does not trade on CFFEX"},
    };
    int id = 0;
    for (Case& c : cases) {
        c.order.m_offsetFlag = OffsetFlag::Open;
        ASSERT_EQ(0, ve->reqOrderInsert(&c.order, ++id));
        EXPECT_EQ(std::vector<std::string>{c.answer}, rec.take(1));
    }
    AccountQryReq accountReq{};
    ASSERT_EQ(0, ve->reqQryTradingAccount(&accountReq, ++id));
    EXPECT_EQ(std::vector<std::string>{"available 100000 (last)"}, rec.take(1));
    TradeQryReq tradeReq{};
    ASSERT_EQ(0, ve->reqQryTrade(&tradeReq, ++id));
    EXPECT_EQ(std::vector<std::string>{"trade none, error 0 (last)"}, rec.take(1));
}

TEST_F(AdapterVETest, DayRollEndsYesterdaysWorkingOrderWithAReportAfterLogin)
{
    {
        DbImpl db(DbImpl::Layout::VE);
        ASSERT_EQ(0, db.open("sqlite://file:///" + folder + "/config/AdapterVE.db"));
        AccountRow account{"demo", "D1", AccountInfo{}};
        account.info.m_tradingDay = 20000103;
        account.info.m_available = account.info.m_balance = 98000.0;
        account.info.m_frozenMoney = 2000.0;
        ASSERT_EQ(0, db.replaceAccountInfo(account));
        OrderRow row;
        row.interExchangeID = static_cast<int32_t>(Exchange::SSE);
        row.interOrderSysRef = "Demo_O_ve0000000007";
        row.userID = "demo";
        row.accountID = "D1";
        row.rtn.m_orderInsert = order("601000", Direction::Buy, 100, 20.0);
        row.rtn.m_orderInsert.m_tradingDay = 20000103;
        setText(row.rtn.m_orderInsert.m_orderSysRef, row.interOrderSysRef);
        row.rtn.m_status = OrderStatus::NoTradeQueueing;
        row.rtn.m_remainVolume = 100;
        ASSERT_EQ(0, db.replaceInterOrderRtn(row));
    }
    Recorder rec;
    auto ve = create(rec);
    ASSERT_TRUE(ve);
    ASSERT_EQ(0, ve->start());
    EXPECT_EQ((std::vector<std::string>{"login VE_Trade", "order 7 0"}), rec.take(2));
    EXPECT_EQ("Demo_O_ve0000000007", rec.lastRef);
    AccountQryReq accountReq{};
    ASSERT_EQ(0, ve->reqQryTradingAccount(&accountReq, 1));
    EXPECT_EQ(std::vector<std::string>{"available 100000 (last)"}, rec.take(1));
    OrderCancel cancel{};
    setText(cancel.m_orderSysID, "Demo_O_ve0000000007");
    ASSERT_EQ(0, ve->reqOrderCancel(&cancel, 2));
    EXPECT_EQ(std::vector<std::string>{"cancel refused OrderCancel Failed"}, rec.take(1));
}
