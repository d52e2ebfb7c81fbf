#include <QV/Base/Rpc/RpcTypes.h>

namespace QV {
namespace Base {
namespace Rpc {

BSONObj rpcErrorDocument(int errorNo, const std::string& errmsg)
{
    bson::BSONObjBuilder b;
    b.append("errno", errorNo).append("errmsg", errmsg);
    return b.obj();
}

BSONObj rpcErrorDocument(RpcErrorCode code)
{
    switch (code) {
    case RPC_ERROR_TIMEOUT: return rpcErrorDocument(code, "RPC_ERROE_TIMEOUT");
    case RPC_ERROR_NO_THIS_CMD: return rpcErrorDocument(code, "RPC_ERROR_NO_THIS_CMD");
    case RPC_ERROR_DISCONNECTED: return rpcErrorDocument(code, "RPC_ERROR_DISCONNECTED");
    case RPC_ERROR_UNKNOWN: break;
    }
    return rpcErrorDocument(RPC_ERROR_UNKNOWN, "RPC_ERROR_UNKNOWN");
}

BSONObj rpcNetErrorDocument(const std::string& message)
{
    bson::BSONObjBuilder b;
    b.append("error", message).appendBool("isNetError", true);
    return b.obj();
}

} // namespace Rpc
} // namespace Base
} // namespace QV
