#include <QV/Testing/BridgeAgent.h>

#include <QV/Agent/RecordPackage.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/TcpClient.h>

#include <boost/make_shared.hpp>

#include <cstring>

namespace QV::Testing {

using namespace Base::Adapter;

class BridgeAgent::Client : public Base::Rpc::TcpClient {
public:
    Client(BridgeAgent* owner, boost::asio::io_context& io, const std::string& host, int port)
        : Base::Rpc::TcpClient(io, host, port), m_owner(owner)
    {
    }
    BridgeAgent* m_owner;

protected:
    void onConnected(boost::shared_ptr<Base::Rpc::NetConnection> connection) override
    {
        Base::Rpc::TcpClient::onConnected(connection);
        m_owner->notify();
    }
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<Base::Rpc::NetConnection>) override
    {
        m_owner->onPackage(static_cast<const char*>(body), len);
    }
};

BridgeAgent::BridgeAgent(std::shared_ptr<AgentBook> book) : m_book(book ? book : std::make_shared<AgentBook>()) {}

BridgeAgent::~BridgeAgent() { stop(); }

void BridgeAgent::start(const std::string& host, int port, std::chrono::milliseconds retry)
{
    m_engine = boost::make_shared<Base::Rpc::RpcEngine>();
    m_engine->init(1, 0);
    m_client = boost::make_shared<Client>(this, m_engine->netIO(), host, port);
    m_client->setReconnectDelay(retry);
    m_client->start();
}

void BridgeAgent::stop()
{
    if (m_client) m_client->stop();
    if (m_engine) m_engine->uninit();
    m_client.reset();
    m_engine.reset();
}

bool BridgeAgent::connected() { return m_client && m_client->isConnected(); }

void BridgeAgent::notify()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_connects;
    m_changed.notify_all();
}

bool BridgeAgent::waitConnects(int n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_connects >= n; });
}

bool BridgeAgent::waitConnected(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return connected(); });
}

void BridgeAgent::setCredentials(const std::string& broker, const std::string& account, const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_broker = broker;
    m_account = account;
    m_password = password;
}

void BridgeAgent::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
}

bool BridgeAgent::sendRaw(const std::vector<char>& body)
{
    return m_client && m_client->sendPackage(body.data(), static_cast<int>(body.size())) == 0;
}

std::vector<BridgeAgent::Package> BridgeAgent::received()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int BridgeAgent::count(int32_t type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& p : m_received) n += p.type == type;
    return n;
}

bool BridgeAgent::waitFor(int32_t type, int n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        int seen = 0;
        for (const auto& p : m_received) seen += p.type == type;
        return seen >= n;
    });
}

std::vector<char> BridgeAgent::package(int32_t type, int32_t length, std::size_t size)
{
    std::vector<char> out(size < 8 ? 8 : size, 0);
    writeLE32(out.data(), type);
    writeLE32(out.data() + 4, length);
    out.resize(size);
    return out;
}

namespace {
template <class R>
std::vector<char> encoded(AgentRecord kind, const R& record)
{
    const AgentRecordDesc& desc = agentRecordDesc(kind);
    std::vector<char> out(agentWireSize(desc));
    encodeAgentRecord(desc, &record, out.data());
    return out;
}

std::vector<char> answerBytes(int32_t type, const std::vector<char>& record, int requestId, int errorId,
                              const std::string& message, int last)
{
    const AgentPackageLayout* layout = agentAnswerLayout(type);
    std::vector<char> out(layout->size, 0);
    writeLE32(out.data(), type);
    writeLE32(out.data() + 4, static_cast<int32_t>(layout->size));
    std::memcpy(out.data() + kAgentPackageHead, record.data(), record.size());
    if (layout->rspInfo) {
        RspInfo info{};
        info.m_requestID = requestId;
        info.m_errorID = errorId;
        setText(info.m_errorMsg, message);
        encodeAgentRecord(agentRecordDesc(AgentRecord::RspInfo), &info, out.data() + layout->rspInfoOffset);
    }
    if (layout->isLast) out[layout->isLastOffset] = static_cast<char>(last);
    return out;
}
} // namespace

void BridgeAgent::onPackage(const char* body, std::size_t len)
{
    if (len < kAgentPackageHead) return;
    const int32_t type = readLE32(body);
    bool silent;
    std::string broker, password;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back({type, std::vector<char>(body, body + len)});
        m_changed.notify_all();
        silent = m_silent;
        broker = m_broker;
        password = m_password;
    }
    const AgentPackageLayout* layout = agentRequestLayout(type);
    if (silent || !layout || readLE32(body + 4) != static_cast<int32_t>(len) || len < layout->size) return;
    const char* rec = body + kAgentPackageHead;
    const int requestId = layout->requestId ? readLE32(rec + agentWireSize(agentRecordDesc(layout->record))) : 0;
    auto send = [this](const std::vector<char>& bytes) { sendRaw(bytes); };
    switch (type) {
    case PKG_LOGIN: {
        UserLoginReq req{};
        decodeAgentRecord(agentRecordDesc(AgentRecord::UserLoginReq), rec, &req);
        const bool ok = textOf(req.m_brokerID) == broker && textOf(req.m_password) == password;
        UserLoginRsp rsp{};
        rsp.m_tradingDay = 20240105;
        setText(rsp.m_brokerID, broker);
        setText(rsp.m_systemName, "loopback bridge agent");
        setText(rsp.m_userID, textOf(req.m_accountID));
        send(answerBytes(PKG_RSP_LOGIN, encoded(AgentRecord::UserLoginRsp, rsp), 0, ok ? 0 : 1,
                         ok ? "" : "wrong broker or password", 0));
        break;
    }
    case PKG_ORDER_INSERT: {
        OrderInsert order{};
        decodeAgentRecord(agentRecordDesc(AgentRecord::OrderInsert), rec, &order);
        const AgentBook::Outcome out = m_book->insert(order);
        send(answerBytes(PKG_ORDER_INSERT, encoded(AgentRecord::OrderInsert, order), 0, out.errorId, out.errorMsg, 0));
        for (const auto& o : out.orders) {
            std::vector<char> bytes = answerBytes(PKG_RTN_ORDER, encoded(AgentRecord::OrderRtn, o), 0, 0, "", 0);
            send(bytes);
        }
        for (const auto& t : out.trades) send(answerBytes(PKG_RTN_TRADE, encoded(AgentRecord::TradeRtn, t), 0, 0, "", 0));
        break;
    }
    case PKG_ORDER_CANCEL: {
        OrderCancel cancel{};
        decodeAgentRecord(agentRecordDesc(AgentRecord::OrderCancel), rec, &cancel);
        const AgentBook::Outcome out = m_book->cancel(cancel);
        send(answerBytes(PKG_ORDER_CANCEL, encoded(AgentRecord::OrderCancel, cancel), 0, out.errorId, out.errorMsg, 0));
        for (const auto& o : out.orders) send(answerBytes(PKG_RTN_ORDER, encoded(AgentRecord::OrderRtn, o), 0, 0, "", 0));
        break;
    }
    default: {
        auto rows = [&](int32_t answer, AgentRecord kind, const auto& list) {
            using Row = typename std::decay_t<decltype(list)>::value_type;
            if (list.empty()) {
                const Row empty{};
                send(answerBytes(answer, encoded(kind, empty), requestId, -999, "no rows", 1));
                return;
            }
            for (std::size_t i = 0; i < list.size(); ++i)
                send(answerBytes(answer, encoded(kind, list[i]), requestId, 0, "", i + 1 == list.size() ? 1 : 0));
        };
        if (type == PKG_QRY_ORDER) rows(PKG_RSP_QRY_ORDER, AgentRecord::OrderQryRsp, m_book->orders());
        if (type == PKG_QRY_TRADE) rows(PKG_RSP_QRY_TRADE, AgentRecord::TradeQryRsp, m_book->trades());
        if (type == PKG_QRY_POSITION) rows(PKG_RSP_QRY_POSITION, AgentRecord::PositionQryRsp, m_book->positions());
        if (type == PKG_QRY_POSITION_DETAILS)
            rows(PKG_RSP_QRY_POSITION_DETAILS, AgentRecord::PositionDetailsQryRsp, m_book->details());
        if (type == PKG_QRY_TRADING_ACCOUNT)
            rows(PKG_RSP_QRY_TRADING_ACCOUNT, AgentRecord::AccountQryRsp, std::vector<AccountQryRsp>{m_book->account()});
        break;
    }
    }
}

} // namespace QV::Testing
