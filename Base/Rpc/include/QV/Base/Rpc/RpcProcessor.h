#pragma once

#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/RpcTypes.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <shared_mutex>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {

class NetConnection;

// The command table of one end of an RPC connection and the dispatch that runs a request's
// handler and answers it. Dispatch runs on whatever thread the subclass chooses, many at
// once under the table's shared lock; table changes from any thread that is not running
// one of this table's handlers.
class QV_RPC_API RpcProcessor {
public:
    RpcProcessor();
    virtual ~RpcProcessor();
    RpcProcessor(const RpcProcessor&) = delete;
    RpcProcessor& operator=(const RpcProcessor&) = delete;

    void setCmdTable(const CmdTable& table);
    void addCmd(const std::string& name, const CmdHandler& handler);
    void removeCmd(const std::string& name);

    // Runs the handler named cmd and sends its response (type 3, compression 4) on conn:
    // the result when not empty, {"errno": 2, ...} for an unknown command, the raised
    // document when it holds "errno" and "errmsg", else {"errno": 9999, ...}. A null conn
    // runs the handler and sends nothing. Never raises.
    virtual void onCMD(const std::string& cmd, const BSONObj& params, std::int64_t seq,
                       boost::shared_ptr<NetConnection> conn);

protected:
    // Sends {"params": params, "status": status} as the response to seq; nothing for a null conn.
    static void sendAnswer(const boost::shared_ptr<NetConnection>& conn, std::int64_t seq,
                           AnswerStatus status, const BSONObj& params);

    mutable std::shared_mutex m_tableMutex;
    CmdTable m_cmdTable;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
