// AdapterVozud_Trade: construction, start and stop, connection, login and the table of
// requests awaiting their answers.
#include "VozudText.h"
#include "AdapterVozud_Trade.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>

#include <boost/asio/post.hpp>

#include <cstdlib>
#include <future>

namespace QV {
namespace Base {
namespace Adapter {

using vozud::kLog;
using vozud::splitTrimmed;
using vozud::digits;

namespace {


// "scheme://host:port" -> host.
std::string hostOf(const std::string& address)
{
    std::string rest = address;
    const auto slashes = rest.find("//");
    if (slashes != std::string::npos) rest = rest.substr(slashes + 2);
    return rest.substr(0, rest.rfind(':'));
}

bool isLoopback(const std::string& host)
{
    return host == "localhost" || host == "::1" || host == "[::1]" || host.compare(0, 4, "127.") == 0;
}
} // namespace

AdapterVozud_Trade::AdapterVozud_Trade(const AdapterParams& params, VozudTiming timing)
    : TradeAdapter(params), m_timing(std::move(timing))
{
    m_recvEngine.reset(new Rpc::RpcEngine);
    m_recvEngine->init(1, 1);
    m_appEngine.reset(new Rpc::RpcEngine);
    m_appEngine->init(0, std::max(0, params.m_sessionCount) + 1);
    m_appStrand = m_appEngine->createAppStrand();
    m_heartbeatInterval = params.m_syncTimeout >= 1 ? params.m_syncTimeout : 16;
    // The adapter's own enquiries (outstanding orders after a login) are for the account
    // the configuration names; without one they are not sent.
    m_clientAccCode = params.m_investorID;
    m_configured = parseAddresses();
    m_netEngine.reset(new Rpc::RpcEngine);
    m_netEngine->init(2, 1);
    if (m_configured) createClient();
    m_msgNum = (beijingNow() / 1000 % 1000000) * 10000;
}

AdapterVozud_Trade::~AdapterVozud_Trade()
{
    boost::shared_ptr<VozudClient> c;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        c.swap(m_VozudClient);
    }
    if (c) c->stop();
    // The client's threads first: after them nothing calls back into this object.
    m_netEngine->uninit();
    c.reset();
    m_recvEngine->uninit();
    m_appEngine->uninit();
}

bool AdapterVozud_Trade::parseAddresses()
{
    const std::vector<std::string> items = splitTrimmed(m_params.m_tradeAddrs, ';');
    if (items.size() != 5) return false;
    if (splitTrimmed(items[0], ':').size() != 3) {
        QV_LOG_ERROR(kLog, "IPAddr 1 error");
        return false;
    }
    if (splitTrimmed(items[1], ':').size() != 3) {
        QV_LOG_ERROR(kLog, "IPAddr 2 error");
        return false;
    }
    const std::vector<std::string> site = splitTrimmed(items[2], '=');
    const std::vector<std::string> station = splitTrimmed(items[3], '=');
    if (site.size() != 2 || station.size() != 2) return false;
    m_site = site[1];
    m_station = station[1];
    m_serverAddrs = items[0] + ";" + items[1] + ";";
    return true;
}

void AdapterVozud_Trade::createClient()
{
    boost::shared_ptr<VozudClient> c(new VozudClient(m_netEngine, m_serverAddrs, this));
    c->setReconnectDelay(m_timing.reconnectDelay);
    std::lock_guard<std::mutex> lock(m_clientMutex);
    m_VozudClient = c;
}

boost::shared_ptr<VozudClient> AdapterVozud_Trade::client() const
{
    std::lock_guard<std::mutex> lock(m_clientMutex);
    return m_VozudClient;
}

void AdapterVozud_Trade::setStatus(int status)
{
    m_vstatus = status;
    m_status = status; // the base's view (isOnline)
}

int64_t AdapterVozud_Trade::beijingNow() const
{
    return m_timing.beijingNow ? m_timing.beijingNow() : Common::UTC().toBeiJing2();
}

int AdapterVozud_Trade::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_configured) {
        QV_LOG_ERROR(kLog, "--Vozud--tradeAddrs must be two server addresses, site=, station= and one more item");
        return -1;
    }
    if (m_started) return 0; // started already: the client connects and reconnects by itself
    if (!client()) {
        QV_LOG_INFO(kLog, "m_VozudClient is NULL ,will create new m_VozudClient for start");
        createClient();
    }
    for (const std::string& address : splitTrimmed(m_serverAddrs, ';'))
        if (!isLoopback(hostOf(address))) {
            // The protocol carries the passwords in the clear; only a tunnel protects them.
            QV_LOG_WARN(kLog,
                        "--Vozud--server %s is not on this machine: the link carries passwords in the clear, run it "
                        "through a TLS tunnel or VPN",
                        address.c_str());
            break;
        }
    m_started = true;
    return client()->start();
}

int AdapterVozud_Trade::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_started = false;
    boost::shared_ptr<VozudClient> c;
    {
        std::lock_guard<std::mutex> guard(m_clientMutex);
        c.swap(m_VozudClient);
    }
    if (c) {
        c->stop();
        // The close runs on the connection's strand: once a task queued behind it has run,
        // no callback of this client is running or will run.
        auto done = std::make_shared<std::promise<void>>();
        boost::asio::post(*c->getStrand(), [done] { done->set_value(); });
        if (done->get_future().wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            QV_LOG_WARN(kLog, "--Vozud--the client did not close within 10 s");
    }
    setStatus(CLOSING);
    post([this] { sigDisconnected("", "", -1); });
    failAllPending("the adapter was stopped");
    QV_LOG_WARN(kLog, "--AdapterVozud_Trade::stop(),so set AdapterStatus::CLOSING");
    return 0;
}

int AdapterVozud_Trade::join()
{
    return -1;
}

int64_t AdapterVozud_Trade::nextMsgNum()
{
    std::lock_guard<std::mutex> lock(m_msgNumMutex);
    ++m_msgNum;
    // "1" is the keep-alive's: no answer may ever be taken for it.
    if (m_msgNum <= 1) m_msgNum = 2;
    return m_msgNum;
}

void AdapterVozud_Trade::onRspFrontConnected(const std::string& a, const std::string& b)
{
    post([this, a, b] { sigConnected(a, b); });
    QV_LOG_INFO(kLog, "--Vozud--TradeAdapter::onConnected()");
    if (m_vstatus == READY) return;
    setStatus(STARTING);
    Pending p;
    p.kind = Kind::Login;
    VozudFields fields{{"site", m_site},
                       {"station", m_station},
                       {"user", m_params.m_userID},
                       {"password", m_params.m_passwordT},
                       {"order_recovery", "N"}};
    QV_LOG_INFO(kLog, "--Vozud--will send login msg ,m_status is STARTING");
    sendRequest("login", fields, p);
}

void AdapterVozud_Trade::onRspFrontDisconnected(const std::string& a, const std::string& b, int)
{
    setStatus(CLOSING);
    post([this, a, b] { sigDisconnected(a, b, 0); });
    QV_LOG_INFO(kLog, "--Vozud--TradeAdapter::Disconnected()");
    failAllPending("the link to the Vozud server was lost");
}

void AdapterVozud_Trade::loginPackage(const Pending& p, const std::string& msgnum, const std::string& status,
                                      const std::string& error)
{
    auto info = rspInfo(p.requestId, 0, "");
    auto rsp = std::make_shared<UserLoginRsp>();
    std::memset(rsp.get(), 0, sizeof *rsp);
    if (status != "0") {
        QV_LOG_ERROR(kLog, "--Vozud--login Vozud fail");
        // A refusal names the login it answers by its message number.
        info->m_requestID = static_cast<int>(std::strtol(msgnum.c_str(), nullptr, 10));
        info->m_errorID = -1;
        setText(info->m_errorMsg, "login Vozud fail[" + error + "]");
        setStatus(STOPPED);
        post([this, rsp, info] { sigUserLogin(rsp.get(), info.get()); });
        return;
    }
    setText(info->m_errorMsg, "login iVozud success");
    setText(rsp->m_userID, m_params.m_userID);
    setText(rsp->m_accountID, m_params.m_investorID);
    setText(rsp->m_brokerID, m_params.m_brokerID);
    // A new login rebuilds the order table from the server's outstanding orders.
    m_osOrderLoaded = false;
    setStatus(READY);
    post([this, rsp, info] { sigUserLogin(rsp.get(), info.get()); });
    QV_LOG_INFO(kLog, "--Vozud--login success");
    if (auto c = client()) {
        if (m_timing.heartbeat.count() > 0) c->setHeartbeatInterval(m_timing.heartbeat);
        else c->setHeartbeatInterval(m_heartbeatInterval);
    }
    Pending ccy;
    ccy.kind = Kind::Currency;
    sendRequest("ccy_enq", {}, ccy);
}

int AdapterVozud_Trade::sendRequest(const char* type, const VozudFields& fields, Pending pending)
{
    const std::string msgnum = std::to_string(nextMsgNum());
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending[msgnum] = std::move(pending);
    }
    std::string text;
    VozudClient::buildMessage(type, msgnum, fields, text);
    if (sendData(text)) return 0;
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pending.erase(msgnum);
    return -1;
}

bool AdapterVozud_Trade::takePending(const std::string& msgnum, const std::function<bool(const Pending&)>& which,
                                     Pending& out)
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    const auto it = m_pending.find(msgnum);
    if (it == m_pending.end() || !which(it->second)) return false;
    out = std::move(it->second);
    m_pending.erase(it);
    return true;
}

std::string AdapterVozud_Trade::expectAnswer(int kind, int requestId, const std::string& key)
{
    Pending p;
    p.kind = static_cast<Kind>(std::min(std::max(kind, 0), static_cast<int>(Kind::IPOOrder)));
    p.requestId = requestId;
    p.key = key;
    p.insert = std::make_shared<OrderInsert>();
    std::memset(p.insert.get(), 0, sizeof(OrderInsert));
    setText(p.insert->m_orderLocalRef, key);
    p.update = std::make_shared<OrderUpdate>();
    std::memset(p.update.get(), 0, sizeof(OrderUpdate));
    p.cancel = std::make_shared<OrderCancel>();
    std::memset(p.cancel.get(), 0, sizeof(OrderCancel));
    const std::string msgnum = std::to_string(nextMsgNum());
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pending[msgnum] = std::move(p);
    return msgnum;
}

std::size_t AdapterVozud_Trade::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    return m_pending.size();
}

void AdapterVozud_Trade::failAllPending(const std::string& why)
{
    std::map<std::string, Pending> all;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        all.swap(m_pending);
    }
    for (const auto& p : all) failRequest(p.second, why);
}

void AdapterVozud_Trade::failRequest(const Pending& p, const std::string& why)
{
    switch (p.kind) {
    case Kind::Login: {
        auto info = rspInfo(p.requestId, -1, why);
        post([this, info] { sigUserLogin(nullptr, info.get()); });
        break;
    }
    case Kind::Currency:
    case Kind::OwnOsOrder: break;
    case Kind::Insert: {
        auto info = rspInfo(p.requestId, -1, why);
        auto r = p.insert;
        post([this, r, info] { sigOrderInsert(r.get(), info.get()); });
        break;
    }
    case Kind::Update: {
        auto info = rspInfo(p.requestId, -1, why);
        auto r = p.update;
        post([this, r, info] { sigOrderUpdate(r.get(), info.get()); });
        break;
    }
    case Kind::Cancel: {
        auto info = rspInfo(p.requestId, -1, why);
        auto r = p.cancel;
        post([this, r, info] { sigOrderCancel(r.get(), info.get()); });
        break;
    }
    case Kind::QryOrder: failList(sigQryOrder, p.requestId, why); break;
    case Kind::QryTrade:
    case Kind::QryTradeEnq: failList(sigQryTrade, p.requestId, why); break;
    case Kind::QryPosition: failList(sigQryPosition, p.requestId, why); break;
    case Kind::QryAccount: failList(sigQryTradingAccount, p.requestId, why); break;
    case Kind::TransferSerial: failList(sigQryTransferSerial, p.requestId, why); break;
    case Kind::TransferInstrument: failList(sigQryTransferInstrument, p.requestId, why); break;
    default: failAccountService(p.kind, p.requestId, why, &p); break;
    }
}

void AdapterVozud_Trade::post(std::function<void()> task)
{
    boost::asio::post(*m_appStrand, [task = std::move(task)] {
        try {
            task();
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kLog, "--Vozud--a receiver of an answer raised: %s", e.what());
        } catch (...) {
            QV_LOG_ERROR(kLog, "--Vozud--a receiver of an answer raised an unknown exception");
        }
    });
}

std::shared_ptr<RspInfo> AdapterVozud_Trade::rspInfo(int requestId, int errorId, const std::string& message)
{
    auto info = std::make_shared<RspInfo>();
    std::memset(info.get(), 0, sizeof *info);
    info->m_requestID = requestId;
    info->m_errorID = errorId;
    setText(info->m_errorMsg, message);
    return info;
}

VozudCurrencyTable AdapterVozud_Trade::currencies() const
{
    std::lock_guard<std::mutex> lock(m_currencyMutex);
    return m_currencies;
}

std::map<std::string, OrderVozud> AdapterVozud_Trade::orders() const
{
    std::lock_guard<std::mutex> lock(m_orderMutex);
    return m_orders;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
