// AdapteriAsia_Trade: construction, start and stop, the channels' callbacks and the login.
#include "AdapteriAsia_Trade.h"

#include "iAsiaAPI.h"
#include "iAsiaCodes.h"
#include "iAsiaPUSH.h"

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/post.hpp>

#include <future>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

// "tcp://host:port" into host and port, as the configuration writes it.
void readAddress(const std::string& piece, std::string& host, int& port)
{
    std::vector<std::string> parts;
    if (splitString(piece, ":", parts) > 2) {
        host = parts[1].size() > 2 ? parts[1].substr(2) : std::string();
        port = iAsiaCodes::integer(parts[2]);
    }
}

bool isLoopback(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.compare(0, 4, "127.") == 0;
}
} // namespace

AdapteriAsia_Trade::AdapteriAsia_Trade(const AdapterParams& params, iAsiaTiming timing)
    : TradeAdapter(params), m_timing(timing)
{
    m_status = Initial;
    m_engine.reset(new Rpc::RpcEngine);
    m_engine->init(2, 2);
    m_strand = m_engine->createAppStrand();
    std::vector<std::string> pieces;
    if (splitString(params.m_tradeAddrs, ";", pieces) == 3) {
        readAddress(pieces[0], m_apiHost, m_apiPort);
        readAddress(pieces[1], m_pushHost, m_pushPort);
        m_extraID = pieces[2];
    }
    m_lineTag = params.m_operWay;
    m_passwordKey = iAsiaCodes::passwordKey(params.m_operWay);
    m_table = params.m_reserved.empty() ? std::string(iAsiaCodes::kDefaultTable) : params.m_reserved;
}

AdapteriAsia_Trade::~AdapteriAsia_Trade()
{
    stop();
    // The engine's threads end before the members they use go.
    m_engine->uninit();
}

void AdapteriAsia_Trade::setState(int status)
{
    m_state = status;
    m_status = status == READY ? Online : status == STARTING ? Connected : Initial;
}

int AdapteriAsia_Trade::start()
{
    std::lock_guard<std::mutex> lock(m_lifeMutex);
    if (m_state.load() != STOPPED) return 0;
    if (m_apiHost.empty() || m_pushHost.empty() || m_apiPort <= 0 || m_pushPort <= 0) {
        QV_LOG_ERROR(kIAsiaLog, "iAsia tradeAddrs must be tcp://host:port;tcp://host:port;extraID, got [%s]",
                     m_params.m_tradeAddrs.c_str());
        return -1;
    }
    if (!iAsiaCodes::validTable(m_table)) {
        QV_LOG_ERROR(kIAsiaLog, "iAsia reserved must be the 64 distinct printable characters of the password table");
        return -1;
    }
    if (!isLoopback(m_apiHost) || !isLoopback(m_pushHost))
        QV_LOG_WARN(kIAsiaLog, "iAsia broker %s is not on this machine: the protocol carries passwords in the clear, run "
                          "it through a TLS tunnel or VPN",
                    (isLoopback(m_apiHost) ? m_pushHost : m_apiHost).c_str());
    const unsigned run = ++m_runs;
    boost::shared_ptr<iAsiaPUSH> push(new iAsiaPUSH(m_engine->netIO(), m_pushHost, m_pushPort, this, run));
    boost::shared_ptr<iAsiaAPI> api(new iAsiaAPI(m_engine->netIO(), m_apiHost, m_apiPort, this, run));
    for (iAsiaChannel* c : {static_cast<iAsiaChannel*>(push.get()), static_cast<iAsiaChannel*>(api.get())}) {
        c->setReconnectDelay(m_timing.reconnectDelay);
        c->setHeartbeat(m_timing.heartbeat);
    }
    {
        std::lock_guard<std::mutex> guard(m_channelMutex);
        m_api = api;
        m_push = push;
    }
    m_run = run;
    setState(STARTING);
    push->start();
    api->start();
    return 0;
}

int AdapteriAsia_Trade::stop()
{
    std::lock_guard<std::mutex> lock(m_lifeMutex);
    if (m_state.load() == STOPPED) return 0;
    setState(CLOSING);
    m_run = 0;
    boost::shared_ptr<iAsiaAPI> api;
    boost::shared_ptr<iAsiaPUSH> push;
    {
        std::lock_guard<std::mutex> guard(m_channelMutex);
        api.swap(m_api);
        push.swap(m_push);
    }
    // After these no callback of the run is running or will run.
    if (push) push->shutdown();
    if (api) api->shutdown();
    failQueries("the adapter was stopped", true);
    // Tasks already queued on the strand see the run has ended; one that is raising a signal
    // now finishes before stop returns (unless stop is called from such a signal).
    if (!m_strand->running_in_this_thread()) {
        auto done = std::make_shared<std::promise<void>>();
        boost::asio::post(*m_strand, [done] { done->set_value(); });
        if (done->get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            QV_LOG_WARN(kIAsiaLog, "iAsia adapter: the answer strand did not drain within 30 s");
    }
    setState(STOPPED);
    QV_LOG_INFO(kIAsiaLog, "iAsia adapter stopped");
    return 0;
}

int AdapteriAsia_Trade::join()
{
    if (m_state.load() != READY) return -1;
    // The engine runs until the adapter goes; a join would block the host for good.
    return 0;
}

std::size_t AdapteriAsia_Trade::bookSize() const
{
    std::lock_guard<std::mutex> lock(m_orderMutex);
    return m_orders.size();
}

std::size_t AdapteriAsia_Trade::openQueries() const
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    return m_queries.size();
}

void AdapteriAsia_Trade::post(unsigned run, std::function<void()> task)
{
    boost::asio::post(*m_strand, [this, run, task = std::move(task)] {
        if (!current(run)) return;
        try {
            task();
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kIAsiaLog, "iAsia adapter: a task raised: %s", e.what());
        }
    });
}

void AdapteriAsia_Trade::postFinal(std::function<void()> task)
{
    boost::asio::post(*m_strand, [task = std::move(task)] {
        try {
            task();
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kIAsiaLog, "iAsia adapter: a task raised: %s", e.what());
        }
    });
}

boost::shared_ptr<iAsiaAPI> AdapteriAsia_Trade::api() const
{
    std::lock_guard<std::mutex> lock(m_channelMutex);
    return m_api;
}

std::shared_ptr<RspInfo> AdapteriAsia_Trade::info(int requestId, int errorId, const std::string& message) const
{
    auto i = std::make_shared<RspInfo>();
    iAsiaReaders::zero(*i);
    i->m_requestID = requestId;
    i->m_errorID = errorId;
    setText(i->m_errorMsg, message);
    return i;
}

std::string AdapteriAsia_Trade::passwordField() const
{
    return iAsiaCodes::scramblePassword(m_params.m_passwordT, m_passwordKey, m_table);
}

bool AdapteriAsia_Trade::sendRequest(const std::vector<std::string>& fields, int passwordIndex)
{
    if (Common::Log::isDebugEnabled("")) {
        std::vector<std::string> shown = fields;
        if (passwordIndex >= 0 && passwordIndex < static_cast<int>(shown.size())) shown[passwordIndex].clear();
        std::string text = iAsiaChannel::joinLine(shown);
        text.resize(text.size() - 2);
        QV_LOG_DEBUG(kIAsiaLog, "--- %s", text.c_str());
    }
    const auto c = api();
    return c && c->sendLine(fields);
}

void AdapteriAsia_Trade::apiConnected(unsigned run, const std::string& local, const std::string& peer)
{
    if (!current(run)) return;
    setState(STARTING);
    post(run, [this, local, peer] { sigConnected(local, peer); });
}

void AdapteriAsia_Trade::channelDisconnected(unsigned run, const std::string& local, const std::string& peer,
                                             const boost::system::error_code&)
{
    if (!current(run)) return;
    setState(CLOSING);
    post(run, [this, local, peer] { sigDisconnected(local, peer, 0); });
    failQueries("the link to the iAsia broker was lost", false);
}

void AdapteriAsia_Trade::sendSignOn(unsigned run, iAsiaChannel& channel)
{
    if (!current(run)) return;
    channel.sendLine({"SignOn", m_params.m_brokerID, m_params.m_passwordM});
}

void AdapteriAsia_Trade::loginRefused(const std::string& user, const std::string& message)
{
    auto rsp = std::make_shared<UserLoginRsp>();
    iAsiaReaders::zero(*rsp);
    setText(rsp->m_userID, user);
    auto i = info(0, -1, message);
    post(m_run.load(), [this, rsp, i] { sigUserLogin(rsp.get(), i.get()); });
}

void AdapteriAsia_Trade::apiLine(unsigned run, iAsiaChannel& channel, const std::vector<std::string>& f,
                                 const std::string& line)
{
    if (!current(run)) return;
    if (f[0] == "-1") return;
    QV_LOG_DEBUG(kIAsiaLog, "iAsiaAPI+++ [%s]recv:%s", m_params.m_userID.c_str(), line.c_str());
    if (f.size() < 3) return;
    if (f[0] == "SignOn") {
        QV_LOG_INFO(kIAsiaLog, "onPackage SignOn");
        if (f[2] == "Y") {
            QV_LOG_INFO(kIAsiaLog, "SignOn   Y");
            QV_LOG_DEBUG(kIAsiaLog, "--- %sA\t1\tLogin\t1\t%s\t\t1\t%s", m_lineTag.c_str(), m_params.m_userID.c_str(),
                         m_extraID.c_str());
            channel.sendLine({m_lineTag + "A", "1", "Login", "1", m_params.m_userID, m_params.m_passwordT, "1",
                              m_extraID});
        } else {
            QV_LOG_INFO(kIAsiaLog, "SignOn   N");
            loginRefused(f[1], "SignOn fail");
        }
        return;
    }
    if (f[0] == m_lineTag + "A") {
        if (f[2] == "Y") {
            channel.sendLine({m_lineTag, "1", "Connect Start", "1"});
        } else {
            QV_LOG_WARN(kIAsiaLog, "iAsia login refused with code %s", f[2].c_str());
            loginRefused(f[1], iAsiaCodes::loginErrorText(f[2]));
        }
        return;
    }
    if (f[0] != m_lineTag) return;
    if (f[2] == "All Load") {
        if (m_state.load() == READY) return;
        setState(READY);
        QV_LOG_INFO(kIAsiaLog, "All Load,AdapterStatus is  READY");
        auto rsp = std::make_shared<UserLoginRsp>();
        iAsiaReaders::zero(*rsp);
        setText(rsp->m_brokerID, m_params.m_userID);
        setText(rsp->m_userID, m_params.m_userID);
        setText(rsp->m_accountID, m_params.m_userID);
        auto i = info(0, 0, "iAisa login success");
        post(run, [this, rsp, i] { sigUserLogin(rsp.get(), i.get()); });
        return;
    }
    auto copy = std::make_shared<std::vector<std::string>>(f);
    post(run, [this, copy] { handleAnswer(*copy); });
}

void AdapteriAsia_Trade::pushLine(unsigned run, const std::vector<std::string>& f, const std::string& line)
{
    if (!current(run)) return;
    if (f[0] == "-1" && f.size() > 1 && f[1].size() > 4 && f[1].compare(0, 5, "Heart") == 0) return;
    if (f.size() >= 3 && f[2] == "Load Order") {
        if (f.size() >= 28) {
            if (f[5] != m_params.m_userID) {
                QV_LOG_WARN(kIAsiaLog, "Receive a unknow ID info %s", f[5].c_str());
            } else {
                auto copy = std::make_shared<std::vector<std::string>>(f);
                post(run, [this, copy] { handlePush(*copy); });
            }
        }
    } else if (f.size() >= 3 && f[0] == "SignOn") {
        if (f[2] == "Y") QV_LOG_INFO(kIAsiaLog, "iAsiaPUSH %s SignOn OK", m_params.m_userID.c_str());
        else QV_LOG_WARN(kIAsiaLog, "iAsiaPUSH %s SignOn Failed", m_params.m_userID.c_str());
    }
    QV_LOG_DEBUG(kIAsiaLog, "iAsiaPUSH+++ [%s]recv:%s", m_params.m_userID.c_str(), line.c_str());
}

void AdapteriAsia_Trade::handleAnswer(const std::vector<std::string>& f)
{
    if (f.size() < 3) return;
    const std::string& k = f[2];
    if (k == "New" || k == "Reject New") answerNew(f);
    else if (k == "Sys Msg") answerSysMsg(f);
    else if (k == "NewCurr") answerFunds(f, false);
    else if (k == "Money") answerFunds(f, true);
    else if (k == "Stock Start") answerRows(f, Positions, 0);
    else if (k == "Stock") answerRows(f, Positions, 1);
    else if (k == "Stock End") answerRows(f, Positions, 2);
    else if (k == "Load Order Start") answerRows(f, Orders, 0);
    else if (k == "Load Order") answerRows(f, Orders, 1);
    else if (k == "Load Order End") answerRows(f, Orders, 2);
    else if (k == "Load Details Start") answerRows(f, Trades, 0);
    else if (k == "Load Details") answerRows(f, Trades, 1);
    else if (k == "Load Details End") answerRows(f, Trades, 2);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
