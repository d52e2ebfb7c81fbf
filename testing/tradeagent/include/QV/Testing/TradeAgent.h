#pragma once

// A loopback trade agent: the RPC server the agent adapter's client mode talks to. It
// answers "LogIn" and the seven request posts and pushes the answers from its book; tests
// make it misbehave in the ways listed below. Every request it received is recorded.
// start/stop: the owner's thread; the rest: any thread.

#include <QV/Testing/AgentBook.h>

#include <qvbson/bson.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace QV {
namespace Base::Rpc {
class RpcEngine;
class RpcServer;
class NetConnection;
} // namespace Base::Rpc

namespace Testing {

class TradeAgent {
public:
    enum class Login { Accept, Refuse, RetAsDouble, NoRet, NeverAnswer, Unknown };
    enum class PushFault {
        None,
        MissingKey,      // answers without "pRspInfo", rows without "bIsLast"
        WrongType,       // "pRspInfo" as a string, "bIsLast" as an int32
        PRspInsteadOfRtn,// reports under "pRsp"
        UnknownName,     // every push under a name outside the table
    };
    struct Message {
        std::string cmd;
        bson::BSONObj params;
    };

    TradeAgent();
    ~TradeAgent();
    TradeAgent(const TradeAgent&) = delete;
    TradeAgent& operator=(const TradeAgent&) = delete;

    // 0: an ephemeral port.
    bool start(int port = 0);
    void stop();
    int port() const { return m_port; }

    void setCredentials(const std::string& broker, const std::string& account, const std::string& password);
    void setLogin(Login mode);
    void setPushFault(PushFault fault);
    // Takes requests but neither answers nor pushes.
    void setSilent(bool silent);
    // Commands answered as unknown.
    void setUnknown(const std::string& cmd, bool unknown);
    // Closes every client connection.
    void dropLinks();
    // One push of the given name and parameters to every client.
    void push(const std::string& name, const bson::BSONObj& params);

    AgentBook& book() { return m_book; }
    std::vector<Message> received();
    int count(const std::string& cmd);
    bool waitFor(const std::string& cmd, int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    int clients();

private:
    bson::BSONObj onCommand(const std::string& cmd, const bson::BSONObj& params,
                            const boost::shared_ptr<Base::Rpc::NetConnection>& conn);
    void pushTo(const boost::shared_ptr<Base::Rpc::NetConnection>& conn, const std::string& name, const bson::BSONObj& params);
    template <class Row>
    void rows(const boost::shared_ptr<Base::Rpc::NetConnection>& conn, const char* name, const std::vector<Row>& rows,
              int requestId);
    void answer(const boost::shared_ptr<Base::Rpc::NetConnection>& conn, const char* name, const bson::BSONObj& rsp,
                int requestId, int errorId, const std::string& message);

    boost::shared_ptr<Base::Rpc::RpcEngine> m_engine;
    boost::shared_ptr<Base::Rpc::RpcServer> m_server;
    int m_port = 0;
    AgentBook m_book;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Message> m_received;
    std::string m_broker = "9999", m_account = "A0001", m_password = "secret";
    Login m_login = Login::Accept;
    PushFault m_fault = PushFault::None;
    bool m_silent = false;
    std::set<std::string> m_unknown;
};

} // namespace Testing
} // namespace QV
