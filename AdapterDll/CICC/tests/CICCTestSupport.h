#pragma once
// The adapter against the loopback FIX gateway: settings, FIX texts for the handlers, and a
// recorder that turns every answer and report into a short line.
#include "AdapterCICC.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Testing/LineLog.h>
#include <QV/Testing/FixGateway.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace cicc_test {

using namespace QV::Base::Adapter;

// A temporary folder that goes with the test.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/qv_cicc_XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempDir() { if (!std::getenv("QV_KEEP")) std::system(("rm -rf " + m_path).c_str()); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline QV::Testing::FixGatewaySettings gatewaySettings()
{
    QV::Testing::FixGatewaySettings s;
    s.dictionary = QV_CICC_DICTIONARY;
    return s;
}

inline AdapterParams paramsFor(uint16_t port, const std::string& logDir)
{
    AdapterParams p;
    p.m_adapterID = "cicc";
    p.m_tradeAddrs = "address=tcp://127.0.0.1:" + std::to_string(port) +
                     ";senderCompID=QVTRADE;targetCompID=CICCGW;account=A1;logDir=" + logDir +
                     ";specPath=" + QV_CICC_DICTIONARY;
    return p;
}

inline CICCTiming fastTiming()
{
    CICCTiming t;
    t.reconnectSeconds = 1;
    t.queryTimeout = std::chrono::milliseconds(20000);
    return t;
}

// A whole FIX 4.2 message with its length and checksum, from the gateway to the adapter.
inline std::string fixText(const std::string& type, const std::vector<std::pair<int, std::string>>& fields)
{
    std::string body = "35=" + type + "\x01" + "49=CICCGW\x01" + "56=QVTRADE\x01" + "34=2\x01" +
                       "52=20240102-01:02:03\x01";
    for (const auto& f : fields) body += std::to_string(f.first) + "=" + f.second + "\x01";
    std::string text = "8=FIX.4.2\x01" + std::string("9=") + std::to_string(body.size()) + "\x01" + body;
    unsigned sum = 0;
    for (unsigned char c : text) sum += c;
    char tail[16];
    std::snprintf(tail, sizeof tail, "10=%03u\x01", sum % 256);
    return text + tail;
}

template <class R>
R zeroed()
{
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

class Recorder : public QV::Testing::LineLog {
public:
    void connect(TradeAdapter& a)
    {
        a.sigConnected.connect([this](const std::string&, const std::string&) { add("connected"); });
        a.sigDisconnected.connect([this](const std::string&, const std::string&, int) { add("disconnected"); });
        a.sigUserLogin.connect([this](const UserLoginRsp* r, const RspInfo* i) {
            add("login " + std::to_string(i->m_errorID) + " " + textOf(r->m_userID));
        });
        a.sigOrderCancel.connect([this](const OrderCancel* r, const RspInfo* i) {
            add("cancel " + textOf(r->m_orderLocalRef) + " " + std::to_string(i->m_errorID) + " " + i->m_errorMsg);
        });
        a.sigOrderRtn.connect([this](const OrderRtn* r) {
            add("order " + textOf(r->m_orderInsert.m_orderLocalRef) + " sys=" + textOf(r->m_orderInsert.m_orderSysRef) +
                " status=" + std::to_string(static_cast<int>(r->m_status)) +
                " traded=" + std::to_string(r->m_tradeVolume) + " remain=" + std::to_string(r->m_remainVolume));
        });
        a.sigTradeRtn.connect([this](const TradeRtn* r) {
            add("trade " + textOf(r->m_orderInsert.m_orderLocalRef) + " id=" + textOf(r->m_tradeID) +
                " qty=" + std::to_string(r->m_tradeVolume) + (r->m_tradeDay ? " dated" : ""));
        });
        a.sigQryPosition.connect([this](const PositionQryRsp* r, const RspInfo* i, bool last) {
            add("position req=" + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                (r ? textOf(r->m_positionStatics.m_instrumentKey.m_instrumentID) + " ex=" +
                         std::to_string(static_cast<int>(r->m_positionStatics.m_instrumentKey.m_exchangeID)) +
                         " dir=" + std::to_string(static_cast<int>(r->m_positionStatics.m_direction)) +
                         " pos=" + std::to_string(r->m_positionStatics.m_position)
                   : std::string("null")) +
                (last ? " last" : ""));
        });
        a.sigQryTradingAccount.connect([this](const AccountQryRsp* r, const RspInfo* i, bool last) {
            char money[96] = "null";
            if (r)
                std::snprintf(money, sizeof money, "ccy=%d avail=%g rights=%g",
                              static_cast<int>(r->m_accountInfo.m_currency), r->m_accountInfo.m_available,
                              r->m_accountInfo.m_dynamicRights);
            add("funds req=" + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " + money +
                (last ? " last" : ""));
        });
    }
};

} // namespace cicc_test
