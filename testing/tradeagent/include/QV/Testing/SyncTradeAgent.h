#pragma once

// A loopback trade agent of the synchronous protocol: the RPC server the synchronous agent
// adapter talks to. Answers "login" and the 28 request commands, each with its wrapper under
// "ret", from its own book (orders, fills, positions and funds of AgentBook; settlements,
// bank and fund transfers, IPOs and new stocks of its own); paged queries continue from the
// row number in "m_posiStr". Tests make it misbehave in the ways below. Every request it
// received is recorded. start/stop: the owner's thread; the rest: any thread.

#include <QV/Base/Adapter/SyncTradeRecords.h>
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
        LenAboveRows,  // a list body announcing one entry more than it holds
        NegativeLen,   // a list body with "len" -1 and no entries
        MissingKey,    // the fault key left out of the body, wherever it occurs
        MistypedKey,   // the fault key of another type (int32 <-> double, int64 -> int32, else int32)
        Silent,        // never answers
        Late,          // answers after the late delay
        DropLink,      // drops every link while the call waits and never answers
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
    void setFaultKey(const std::string& key);
    void setLateDelay(std::chrono::milliseconds delay);
    // Rows of one page of a paged query (when the request asks for none).
    void setPageSize(int rows);
    void dropLinks();
    int clients();

    AgentBook& book() { return m_book; }
    std::vector<Message> received();
    int count(const std::string& cmd);

private:
    bson::BSONObj onCommand(const std::string& cmd, const bson::BSONObj& params);
    // The normal answer {"ret": wrapper}; `refusal` non-zero answers the agent's refusal.
    bson::BSONObj answer(const std::string& cmd, const bson::BSONObj& params, int refusal, Fault fault);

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
    std::string m_faultKey;
    std::chrono::milliseconds m_lateDelay{3000};
    // The agent's own records besides the shared book.
    std::vector<Base::Adapter::BankTransferQryRsp> m_bankTransfers;
    std::vector<Base::Adapter::TransferSerialRspEx> m_fundTransfers;
    std::vector<Base::Adapter::IPOOrderQryRspEx> m_ipoOrders;
    int m_nextRef = 1;
};

} // namespace Testing
} // namespace QV
