#pragma once

// The CTP adapters made by the adapter factory from the plug-in, against the loopback fronts,
// with a recorder of everything they raise.

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/MktInfoAdapter.h>
#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/LineQueue.h>
#include <QV/Testing/CtpFront.h>
#include <QV/sdk/ctp/CtpWire.h>
#include <QV/sdk/ctp/StandIn.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace CtpTest {

using namespace QV::Base::Adapter;
using namespace std::chrono_literals;
using QV::Testing::CtpFront;

// Every signal as one line of text, in the order raised.
class Recorder : public QV::Testing::LineQueue {
public:
    void connect(Adapter& a)
    {
        a.sigConnected.connect([this](const std::string&, const std::string& address) { add("connected " + address); });
        a.sigDisconnected.connect(
            [this](const std::string&, const std::string&, int reason) { add("disconnected " + std::to_string(reason)); });
    }
    void connect(TradeAdapter& a)
    {
        connect(static_cast<Adapter&>(a));
        a.sigUserLogin.connect([this](const UserLoginRsp* r, const RspInfo* i) {
            add("login " + std::to_string(i->m_errorID) + " " + textOf(r->m_userID) + " front " +
                std::to_string(r->m_frontID) + " session " + std::to_string(r->m_sessionID) + " day " +
                std::to_string(r->m_tradingDay));
        });
        a.sigOrderInsert.connect([this](const OrderInsert* r, const RspInfo* i) {
            add("insert " + head(i) + " ref " + textOf(r->m_orderLocalRef));
        });
        a.sigOrderCancel.connect([this](const OrderCancel* r, const RspInfo* i) {
            add("cancel " + head(i) + " ref " + textOf(r->m_orderLocalRef));
        });
        a.sigOrderRtn.connect([this](const OrderRtn* r) {
            add("order " + textOf(r->m_orderInsert.m_orderLocalRef) + " " + toName(r->m_status) + " " +
                std::to_string(r->m_tradeVolume) + "/" + std::to_string(r->m_remainVolume) + " front " +
                std::to_string(r->m_orderInsert.m_frontID) + " session " + std::to_string(r->m_orderInsert.m_sessionID) +
                " offset " + toName(r->m_orderInsert.m_offsetFlag));
        });
        a.sigTradeRtn.connect([this](const TradeRtn* r) {
            add("trade " + textOf(r->m_orderInsert.m_orderLocalRef) + " " + std::to_string(r->m_tradeVolume) + " " +
                textOf(r->m_orderInsert.m_instrumentKey.m_instrumentID) + " offset " +
                toName(r->m_orderInsert.m_offsetFlag));
        });
        a.sigQryOrder.connect([this](const OrderQryRsp* r, const RspInfo* i, bool last) {
            add("qry order " + head(i) + (last ? " last " : " more ") +
                (r ? textOf(r->m_orderRtn.m_orderInsert.m_orderLocalRef) : "null"));
        });
        a.sigQryTrade.connect([this](const TradeQryRsp* r, const RspInfo* i, bool last) {
            add("qry trade " + head(i) + (last ? " last " : " more ") +
                (r ? textOf(r->m_tradeRtn.m_orderInsert.m_orderLocalRef) : "null"));
        });
        a.sigQryPosition.connect([this](const PositionQryRsp* r, const RspInfo* i, bool last) {
            add("qry position " + head(i) + (last ? " last " : " more ") +
                (r ? textOf(r->m_positionStatics.m_instrumentKey.m_instrumentID) + " " +
                         toName(r->m_positionStatics.m_direction) + " " + std::to_string(r->m_positionStatics.m_position)
                   : "null"));
        });
        a.sigQryTradingAccount.connect([this](const AccountQryRsp* r, const RspInfo* i, bool last) {
            add("qry account " + head(i) + (last ? " last " : " more ") +
                (r ? std::to_string(static_cast<long long>(r->m_accountInfo.m_available)) + " " +
                         toName(r->m_accountInfo.m_currency)
                   : "null"));
        });
    }
    void connect(QuoteAdapter& a)
    {
        connect(static_cast<Adapter&>(a));
        a.sigL1Tick.connect([this](const L1Tick* t) {
            add("tick " + std::to_string(static_cast<int>(t->m_instrumentKey.m_exchangeID)) + "." +
                textOf(t->m_instrumentKey.m_instrumentID) + " " + std::to_string(t->m_lastPrice) + " " +
                std::to_string(t->m_updateTime));
        });
        a.sigForQuote.connect([this](const ForQuote* q) {
            add("forquote " + std::to_string(static_cast<int>(q->m_instrumentKey.m_exchangeID)) + "." +
                textOf(q->m_instrumentKey.m_instrumentID) + " length " + std::to_string(q->m_length));
        });
    }

private:
    static std::string head(const RspInfo* i)
    {
        return "req " + std::to_string(i->m_requestID) + " error " + std::to_string(i->m_errorID);
    }
};

class CtpAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(front.start());
        ctpTraderStandInReconnectMs(20);
        ctpMdStandInReconnectMs(20);
        ctpTraderStandInClear();
        ctpMdStandInClear();
        setMktInfoTimeout(30000);
    }
    void TearDown() override
    {
        if (trade) trade->stop();
        if (quote) quote->stop();
        if (info) info->stop();
        trade.reset();
        quote.reset();
        info.reset();
        front.stop();
        EXPECT_EQ(0, ctpTraderStandInCounts().liveObjects);
        EXPECT_EQ(0, ctpMdStandInCounts().liveObjects);
        EXPECT_EQ(0, ctpTraderStandInCounts().contractViolations);
        EXPECT_EQ(0, ctpMdStandInCounts().contractViolations);
    }

    static void setMktInfoTimeout(int ms)
    {
        // The factory's later load of the plug-in finds this one.
        void* plugin = ::dlopen(QV_CTP_PLUGIN_DIR "/libQV_Adapter_CTP.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, plugin) << ::dlerror();
        auto set = reinterpret_cast<void (*)(int)>(::dlsym(plugin, "QV_CTP_setMktInfoTimeoutMs"));
        ASSERT_NE(nullptr, set);
        set(ms);
    }

    // Extra settings as key/value pairs override the defaults.
    void configure(const std::map<std::string, std::string>& extra = {})
    {
        std::map<std::string, std::string> items = {
            {"dll", "QV_Adapter_CTP.dll"},      {"tradeAddrs", front.tradeAddress()},
            {"quoteAddrs", front.mdAddress()},  {"mktInfoAddrs", front.tradeAddress()},
            {"brokerID", "9999"},               {"userID", "demo"},
            {"investorID", "demo"},             {"passwordQ", "secret"},
            {"passwordM", "secret"},            {"quoteExchanges", "SHFE,DCE,CZCE,CFFEX"},
            {"source", "CTPQ"}};
        for (const auto& e : extra) items[e.first] = e.second;
        std::string xml = "<configure><adapters><item key=\"trade\" value=\"ctp\"/><item key=\"pluginDir\" value=\"" +
                          std::string(QV_CTP_PLUGIN_DIR) + "\"/><ctp>";
        for (const auto& e : items) xml += "<item key=\"" + e.first + "\" value=\"" + e.second + "\"/>";
        xml += "</ctp></adapters></configure>";
        ASSERT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
    }

    void makeTrade(const std::map<std::string, std::string>& extra = {})
    {
        configure(extra);
        trade = factory.createTradeAdapter("ctp");
        ASSERT_TRUE(trade);
        recorder.connect(*trade);
    }
    void makeQuote(const std::map<std::string, std::string>& extra = {})
    {
        configure(extra);
        quote = factory.createQuoteAdapter("ctp");
        ASSERT_TRUE(quote);
        recorder.connect(*quote);
    }
    void makeInfo(const std::map<std::string, std::string>& extra = {})
    {
        configure(extra);
        info = factory.createMktInfoAdapter("ctp");
        ASSERT_TRUE(info);
    }

    // Started and logged in.
    void startTrade(const std::map<std::string, std::string>& extra = {})
    {
        makeTrade(extra);
        ASSERT_EQ(0, trade->start());
        ASSERT_TRUE(recorder.take("login 0")) << recorder.dump();
        ASSERT_TRUE(trade->isOnline());
    }

    static OrderInsert order(const std::string& code, Direction direction, int volume, double price,
                             const std::string& ref, OffsetFlag offset = OffsetFlag::Open,
                             OrderType type = OrderType::Limit)
    {
        OrderInsert o{};
        o.m_instrumentKey.m_exchangeID = Exchange::SHFE;
        setText(o.m_instrumentKey.m_instrumentID, code);
        o.m_direction = direction;
        o.m_volume = volume;
        o.m_price = price;
        o.m_orderType = type;
        o.m_offsetFlag = offset;
        o.m_hedgeFlag = HedgeFlag::Speculation;
        setText(o.m_orderLocalRef, ref);
        return o;
    }

    static InstrumentKey key(Exchange exchange, const std::string& code)
    {
        InstrumentKey k{};
        k.m_exchangeID = exchange;
        setText(k.m_instrumentID, code);
        return k;
    }

    std::size_t requestsOf(CtpFront::Side side, uint16_t type) const
    {
        std::size_t n = 0;
        for (const auto& r : front.requests()) n += r.side == side && r.type == type;
        return n;
    }

    CtpFront front;
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
    Recorder recorder;
    boost::shared_ptr<TradeAdapter> trade;
    boost::shared_ptr<QuoteAdapter> quote;
    boost::shared_ptr<MktInfoAdapter> info;
};

} // namespace CtpTest
