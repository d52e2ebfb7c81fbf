#pragma once

// A loopback trade agent of the synchronous protocol: the RPC server the synchronous agent
// adapter talks to. Answers "login" and the request commands, each with its wrapper under
// "ret", from its own book; tests make it misbehave in the ways below. Every request it
// received is recorded. start/stop: the owner's thread; the rest: any thread.

#include <QV/Testing/AgentBook.h>

#include <qvbson/bson.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <condition_variable>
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

class SyncTradeAgent {
public:
    enum class Fault {
        None,
        NoRet,         // an answer without "ret"
        RetNotDocument,// "ret" is an int32
        MissingHeader, // the wrapper lacks "m_rspHeader"
        HugeLen,       // a list body announcing 10^9 entries
        Silent,        // never answers
        Refuse,        // answers with m_errorID 5 (rows still sent)
        ErrorWithRequest, // an RPC error document that repeats the login's password
    };
    struct Message {
        std::string cmd;
        bson::BSONObj params;
    };

    SyncTradeAgent();
    ~SyncTradeAgent();
    SyncTradeAgent(const SyncTradeAgent&) = delete;
    SyncTradeAgent& operator=(const SyncTradeAgent&) = delete;

    bool start(int port = 0);
    void stop();
    int port() const { return m_port; }

    void setPassword(const std::string& password);
    void setFault(Fault fault);
    void setUnknown(const std::string& cmd, bool unknown);
    // Rows of one page of a paged query (when the request asks for none).
    void setPageSize(int rows);
    void dropLinks();
    int clients();

    AgentBook& book() { return m_book; }
    std::vector<Message> received();
    int count(const std::string& cmd);

private:
    bson::BSONObj onCommand(const std::string& cmd, const bson::BSONObj& params);

    boost::shared_ptr<Base::Rpc::RpcEngine> m_engine;
    boost::shared_ptr<Base::Rpc::RpcServer> m_server;
    int m_port = 0;
    AgentBook m_book;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::vector<Message> m_received;
    std::string m_password = "secret";
    Fault m_fault = Fault::None;
    int m_pageSize = 2;
    std::set<std::string> m_unknown;
};

} // namespace Testing
} // namespace QV
