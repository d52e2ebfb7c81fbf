#pragma once

// The CQG adapter made by the adapter factory from its plug-in, over the control's stand-in,
// with a recorder of everything it raises.

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/LineQueue.h>
#include <QV/sdk/cqg/CQGStandIn.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace CqgTest {

using namespace QV::Base::Adapter;
using namespace std::chrono_literals;

class Recorder : public QV::Testing::LineQueue {
public:
    void connect(TradeAdapter& a)
    {
        a.sigConnected.connect([this](const std::string&, const std::string&) { add("connected"); });
        a.sigDisconnected.connect([this](const std::string&, const std::string&, int) { add("disconnected"); });
        a.sigUserLogin.connect([this](const UserLoginRsp* r, const RspInfo* i) {
            add("login " + std::to_string(i->m_errorID) + " " + textOf(r->m_userID) + " [" + textOf(i->m_errorMsg) + "]");
        });
        a.sigUserLogout.connect([this](const UserLogoutRsp*, const RspInfo* i) {
            add("logout " + std::to_string(i->m_errorID) + " [" + textOf(i->m_errorMsg) + "]");
        });
        a.sigOrderInsert.connect([this](const OrderInsert* r, const RspInfo* i) {
            add("insert " + head(i) + " ref " + textOf(r->m_orderLocalRef));
        });
        a.sigOrderCancel.connect([this](const OrderCancel* r, const RspInfo* i) {
            add("cancel " + head(i) + " ref " + textOf(r->m_orderLocalRef));
        });
        a.sigOrderRtn.connect([this](const OrderRtn* r) {
            add("order " + textOf(r->m_orderInsert.m_orderLocalRef) + " " + toName(r->m_status) + " " +
                std::to_string(r->m_tradeVolume) + "/" + std::to_string(r->m_remainVolume) + " " +
                textOf(r->m_orderInsert.m_instrumentKey.m_instrumentID) + " " + textOf(r->m_orderInsert.m_userID) +
                " day " + std::to_string(r->m_orderInsert.m_tradingDay));
        });
        a.sigTradeRtn.connect([this](const TradeRtn* r) {
            add("trade " + textOf(r->m_orderInsert.m_orderLocalRef) + " " + textOf(r->m_tradeID) + " " +
                std::to_string(r->m_tradeVolume));
        });
        a.sigQryOrder.connect([this](const OrderQryRsp* r, const RspInfo* i, bool last) {
            add("qry order " + head(i) + (last ? " last " : " more ") +
                (r ? textOf(r->m_orderRtn.m_orderInsert.m_orderSysRef) : "null"));
        });
        a.sigQryTrade.connect([this](const TradeQryRsp* r, const RspInfo* i, bool last) {
            add("qry trade " + head(i) + (last ? " last " : " more ") + (r ? textOf(r->m_tradeRtn.m_tradeID) : "null"));
        });
        a.sigQryPosition.connect([this](const PositionQryRsp* r, const RspInfo* i, bool last) {
            add("qry position " + head(i) + (last ? " last " : " more ") +
                (r ? textOf(r->m_positionStatics.m_instrumentKey.m_instrumentID) + " " +
                         toName(r->m_positionStatics.m_direction) + " " +
                         std::to_string(r->m_positionStatics.m_position) + " " + toName(r->m_positionStatics.m_currency)
                   : "null"));
        });
        a.sigQryTradingAccount.connect([this](const AccountQryRsp* r, const RspInfo* i, bool last) {
            add("qry account " + head(i) + (last ? " last " : " more ") +
                (r ? textOf(r->m_accountInfo.m_accountID) + " " +
                         std::to_string(static_cast<long long>(r->m_accountInfo.m_balance))
                   : "null"));
        });
    }

private:
    static std::string head(const RspInfo* i)
    {
        return "req " + std::to_string(i->m_requestID) + " error " + std::to_string(i->m_errorID) + " [" +
               textOf(i->m_errorMsg) + "]";
    }
};

class CqgAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CQGStandIn::reset();
        CQGStandIn::addAccount(101, "demo", {{"EUR", 5, 4}, {"USD", 1000, 900}});
        CQGStandIn::addAccount(102, "other", {{"USD", 7, 7}});
        CQGStandIn::addPosition(101, {"F.US.ZUCH19", 1, 3, 6.5, 1, 2, 0});
        CQGStandIn::addPosition(101, {"F.US.CNZ18", 2, 1, 12, 0, 0, 0});
        CQGStandIn::addPosition(102, {"F.US.GCEM19", 1, 9, 1300, 0, 0, 0});
        live = CQGStandIn::liveObjects();
    }
    void TearDown() override
    {
        if (adapter) adapter->stop();
        adapter.reset();
        EXPECT_EQ(live, CQGStandIn::liveObjects());
        EXPECT_EQ(0, CQGStandIn::violations());
    }

    void make(const std::string& user = "demo")
    {
        const std::string xml = "<configure><adapters><item key=\"trade\" value=\"cqg\"/><item key=\"pluginDir\" value=\"" +
                                std::string(QV_CQG_PLUGIN_DIR) +
                                "\"/><cqg><item key=\"dll\" value=\"QV_Adapter_CQG.dll\"/><item key=\"userID\" value=\"" +
                                user + "\"/></cqg></adapters></configure>";
        ASSERT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
        adapter = factory.createTradeAdapter("cqg");
        ASSERT_TRUE(adapter);
        recorder.connect(*adapter);
    }
    void startReady()
    {
        make();
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(recorder.take("login 0 102 [CQG Login Success]")) << recorder.dump();
    }

    static OrderInsert order(const std::string& code, Direction direction, int volume, double price,
                             const std::string& ref, OrderType type = OrderType::Limit)
    {
        OrderInsert o{};
        o.m_instrumentKey.m_exchangeID = Exchange::SGX;
        setText(o.m_instrumentKey.m_instrumentID, code);
        o.m_direction = direction;
        o.m_volume = volume;
        o.m_price = price;
        o.m_orderType = type;
        setText(o.m_orderLocalRef, ref);
        return o;
    }

    int live = 0;
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
    Recorder recorder;
    boost::shared_ptr<TradeAdapter> adapter;
};

} // namespace CqgTest
