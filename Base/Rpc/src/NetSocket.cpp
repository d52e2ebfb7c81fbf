#include <QV/Base/Rpc/NetSocket.h>

#include <QV/Base/Rpc/NormalSocket.h>

#include <boost/make_shared.hpp>

namespace QV {
namespace Base {
namespace Rpc {

NetSocket::NetSocket() = default;
NetSocket::NetSocket(const NetSocket&) = default;
NetSocket::~NetSocket() = default;

boost::shared_ptr<NetSocket> NetSocket::createNormalSocket(boost::shared_ptr<Strand> strand)
{
    return boost::make_shared<NormalSocket>(strand);
}

} // namespace Rpc
} // namespace Base
} // namespace QV
