#pragma once

// The CITIC adapter made by the adapter factory from its plug-in, against the loopback CITIC
// service, with a recorder of everything it raises.

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/CiticService.h>
#include <QV/Testing/LineQueue.h>

#include <cstring>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace CiticTest {

using namespace QV::Base::Adapter;
using namespace std::chrono_literals;
using QV::Testing::CiticService;

// Every signal as one line of text, in the order raised.
class Recorder : public QV::Testing::LineQueue {
public:
    void connect(TradeAdapter& a)
    {
        a.sigConnected.connect([this](const std::string&, const std::string&) { add("connected"); });
        a.sigDisconnected.connect([this](const std::string&, const std::string&, int reason) {
            add("disconnected " + std::to_string(reason));
        });
        a.sigUserLogin.connect([this](const UserLoginRsp* r, const RspInfo* i) {
            add("login " + std::to_string(i->m_errorID) + " " + textOf(r->m_userID) + " " + textOf(r->m_accountID));
        });
        a.sigOrderInsert.connect([this](const OrderInsert* r, const RspInfo* i) {
            add("insert refused " + head(i) + " " + textOf(r->m_orderLocalRef));
        });
        a.sigOrderCancel.connect([this](const OrderCancel* r, const RspInfo* i) {
            add("cancel " + head(i) + " " + textOf(r->m_orderLocalRef));
        });
        a.sigOrderRtn.connect([this](const OrderRtn* r) {
            add("order " + textOf(r->m_orderInsert.m_orderLocalRef) + " " + textOf(r->m_orderInsert.m_orderSysRef) + " " +
                std::to_string(static_cast<int>(r->m_status)) + " " + std::to_string(r->m_tradeVolume) + "/" +
                std::to_string(r->m_remainVolume));
        });
        a.sigTradeRtn.connect([this](const TradeRtn* r) {
            char price[32];
            std::snprintf(price, sizeof price, "%.2f", r->m_tradePrice);
            add("trade " + textOf(r->m_orderInsert.m_orderLocalRef) + " " + textOf(r->m_tradeID) + " " +
                std::to_string(r->m_tradeVolume) + "@" + price + " " + textOf(r->m_orderInsert.m_instrumentKey.m_instrumentID));
        });
        a.sigQryOrder.connect([this](const OrderQryRsp* r, const RspInfo* i, bool last) {
            add("qry order " + head(i) + " " + (last ? "last " : "more ") +
                (r ? textOf(r->m_orderRtn.m_orderInsert.m_orderSysRef) + " " + textOf(r->m_posiStr) : "null"));
        });
        a.sigQryTrade.connect([this](const TradeQryRsp* r, const RspInfo* i, bool last) {
            add("qry trade " + head(i) + " " + (last ? "last " : "more ") +
                (r ? textOf(r->m_tradeRtn.m_tradeID) + " " + std::to_string(r->m_tradeRtn.m_tradeVolume) : "null"));
        });
        a.sigQryPosition.connect([this](const PositionQryRsp* r, const RspInfo* i, bool last) {
            add("qry position " + head(i) + " " + (last ? "last " : "more ") +
                (r ? textOf(r->m_positionStatics.m_instrumentKey.m_instrumentID) + " " +
                         std::to_string(r->m_positionStatics.m_position)
                   : "null"));
        });
        a.sigQryPositionDetails.connect([this](const PositionDetailsQryRsp* r, const RspInfo* i, bool last) {
            add("qry detail " + head(i) + " " + (last ? "last " : "more ") +
                (r ? textOf(r->m_positionDetail.m_tradeID) + " " + std::to_string(r->m_positionDetail.m_position) : "null"));
        });
        a.sigQryTradingAccount.connect([this](const AccountQryRsp* r, const RspInfo* i, bool last) {
            add("qry fund " + head(i) + " " + (last ? "last " : "more ") +
                (r ? std::to_string(static_cast<long long>(r->m_accountInfo.m_available)) : "null"));
        });
    }

private:
    static std::string head(const RspInfo* i)
    {
        return "req " + std::to_string(i->m_requestID) + " error " + std::to_string(i->m_errorID) + " [" +
               textOf(i->m_errorMsg) + "]";
    }
};

// The number of threads of this process.
inline int threadCount()
{
    int n = 0;
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buf[2048];
    const std::size_t got = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[got] = '\0';
    const char* p = std::strrchr(buf, ')');
    // Fields after the name: state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt
    // cmajflt utime stime cutime cstime priority nice num_threads.
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %d", &n) != 1)
        return -1;
    return n;
}

class CiticAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        char pattern[] = "/tmp/qv_citic_cfg_XXXXXX";
        const int fd = ::mkstemp(pattern);
        ASSERT_GE(fd, 0);
        ::close(fd);
        configFile = pattern;
        ASSERT_TRUE(service.writeConfig(configFile));
    }
    void TearDown() override
    {
        if (adapter) {
            adapter->stop();
            adapter->join();
        }
        adapter.reset();
        service.stop();
        std::remove(configFile.c_str());
    }

    boost::shared_ptr<TradeAdapter> create(int mode, int sessions = 2, const std::string& password = "246810",
                                           const std::string& config = std::string())
    {
        const std::string xml =
            "<configure><adapters><item key=\"trade\" value=\"citic\"/><item key=\"pluginDir\" value=\"" +
            std::string(QV_CITIC_PLUGIN_DIR) +
            "\"/><citic><item key=\"dll\" value=\"QV_Adapter_Citic.dll\"/>"
            "<item key=\"userID\" value=\"880001\"/><item key=\"passwordT\" value=\"" + password +
            "\"/><item key=\"accountType\" value=\"" + std::to_string(mode) +
            "\"/><item key=\"sessionCount\" value=\"" + std::to_string(sessions) +
            "\"/><item key=\"externalFile1\" value=\"" + (config.empty() ? configFile : config) +
            "\"/><item key=\"externalFile2\" value=\"ST01\"/></citic></adapters></configure>";
        EXPECT_EQ(0, this->config.loadText(xml));
        factory.loadConfig(this->config);
        auto made = factory.createTradeAdapter("citic");
        if (made) recorder.connect(*made);
        return made;
    }

    // Started, logged in and subscribed.
    void startReady(int mode, int sessions = 2)
    {
        adapter = create(mode, sessions);
        ASSERT_TRUE(adapter);
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(recorder.take("connected"));
        ASSERT_TRUE(recorder.take("login 0 880001 880001"));
        ASSERT_TRUE(adapter->isOnline());
        ASSERT_TRUE(service.waitSubscribers(1));
    }

    static OrderInsert order(const std::string& code, Exchange exchange, Direction direction, int volume, double price,
                             const std::string& ref)
    {
        OrderInsert o{};
        o.m_instrumentKey.m_exchangeID = exchange;
        setText(o.m_instrumentKey.m_instrumentID, code);
        o.m_direction = direction;
        o.m_volume = volume;
        o.m_price = price;
        setText(o.m_orderLocalRef, ref);
        return o;
    }

    // Places an order and waits for its insert answer; its entrust number.
    std::string place(const OrderInsert& o)
    {
        EXPECT_EQ(0, adapter->reqOrderInsert(&o, 1));
        std::string line;
        EXPECT_TRUE(recorder.take("order " + textOf(o.m_orderLocalRef) + " ", &line)) << textOf(o.m_orderLocalRef);
        const std::string no = service.entrustNoOf(textOf(o.m_orderLocalRef));
        // A pushed confirmation may come before the insert answer: wait until the answer's
        // entrust number is in the record (every report after that carries it).
        if (line.find(" " + no + " ") == std::string::npos) {
            EXPECT_TRUE(recorder.waitCount("order " + textOf(o.m_orderLocalRef) + " " + no + " ", 1));
        }
        return no;
    }

    CiticService service;
    std::string configFile;
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
    Recorder recorder;
    boost::shared_ptr<TradeAdapter> adapter;
};

} // namespace CiticTest
