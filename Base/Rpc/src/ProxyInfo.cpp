#include <QV/Base/Rpc/ProxyInfo.h>

namespace QV {
namespace Base {
namespace Rpc {

ProxyInfo::ProxyInfo()
    : kind(0)
    , port(0)
    , needAuth(false)
{
}

bool ProxyInfo::isEnabled() const
{
    return kind != 0;
}

} // namespace Rpc
} // namespace Base
} // namespace QV
