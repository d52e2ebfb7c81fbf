#pragma once

#include <QV/Base/Rpc/Export.h>

#include <qvbson/bson.h>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {

class NetConnection;

using bson::BSONObj;

// Status of an RPC response; any value other than ANSWER_OK is a failure.
enum AnswerStatus : unsigned int { ANSWER_OK = 0, ANSWER_ERROR = 1 };

// A push from the peer: its "cmd" and "params".
using PushFunc = boost::function<void(const std::string& cmd, const BSONObj& params)>;

// Outcome of an asynchronous request; `first` is true for the first answer of the request.
using AsynCallback = boost::function<void(const BSONObj& result, const BSONObj& error, const bool& first)>;

// Serves one command: the request's params, its sequence number and the connection it came on.
// Returns the result, the empty document to answer later (or never), or raises a BSONObj.
using CmdHandler =
    boost::function<BSONObj(const BSONObj& params, std::int64_t seq, const boost::shared_ptr<NetConnection>& conn)>;
using CmdTable = std::map<std::string, CmdHandler>;

// Error documents of the RPC layer, {"errno": n, "errmsg": text}.
enum RpcErrorCode { RPC_ERROR_TIMEOUT = 1, RPC_ERROR_NO_THIS_CMD = 2, RPC_ERROR_DISCONNECTED = 3, RPC_ERROR_UNKNOWN = 9999 };

QV_RPC_API BSONObj rpcErrorDocument(int errorNo, const std::string& errmsg);
// The error document of one of the codes above, with the protocol's own text
// ("RPC_ERROE_TIMEOUT" is spelled as peers expect it).
QV_RPC_API BSONObj rpcErrorDocument(RpcErrorCode code);
// {"error": message, "isNetError": true}: a request ended by the loss of its connection.
QV_RPC_API BSONObj rpcNetErrorDocument(const std::string& message);

} // namespace Rpc
} // namespace Base
} // namespace QV
