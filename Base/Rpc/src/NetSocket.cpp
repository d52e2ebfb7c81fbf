#include <QV/Base/Rpc/NetSocket.h>

#include <boost/asio/error.hpp>

#include <QV/Base/Rpc/NormalSocket.h>

#include <boost/make_shared.hpp>

namespace QV {
namespace Base {
namespace Rpc {

NetSocket::NetSocket() = default;
NetSocket::NetSocket(const NetSocket&) = default;
NetSocket::~NetSocket() = default;

std::size_t NetSocket::try_write_some(const void*, std::size_t, boost::system::error_code& ec)
{
    ec = boost::asio::error::would_block;
    return 0;
}

boost::shared_ptr<NetSocket> NetSocket::createNormalSocket(boost::shared_ptr<Strand> strand)
{
    return boost::make_shared<NormalSocket>(strand);
}

} // namespace Rpc
} // namespace Base
} // namespace QV
