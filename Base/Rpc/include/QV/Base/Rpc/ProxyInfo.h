#pragma once

#include <QV/Base/Rpc/Export.h>

#include <string>

namespace QV {
namespace Base {
namespace Rpc {

// Proxy settings kept for callers that carry them around; connections connect directly.
// A plain value; any thread.
class QV_RPC_API ProxyInfo {
public:
    ProxyInfo();

    bool isEnabled() const;

    int kind;
    std::string host;
    int port;
    bool needAuth;
    std::string user;
    std::string password;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
