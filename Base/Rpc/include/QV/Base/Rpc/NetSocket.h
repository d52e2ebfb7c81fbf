#pragma once

#include <QV/Base/Rpc/Export.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {

// The socket under every TCP connection, so that another transport can be put under the
// connections. Does no locking: the connections call it from their strand (completions)
// or under their send mutex (writes). Handlers are called on a thread of the I/O context.
class QV_RPC_API NetSocket {
public:
    using Strand = boost::asio::io_context::strand;
    using IoHandler = boost::function<void(const boost::system::error_code&, std::size_t)>;
    using ConnectHandler = boost::function<void(const boost::system::error_code&)>;

    NetSocket();
    NetSocket(const NetSocket&);
    NetSocket& operator=(const NetSocket&) = delete;

    // Outstanding operations complete with operation_aborted; bad_descriptor when not open.
    virtual boost::system::error_code cancel(boost::system::error_code& ec) = 0;
    virtual boost::system::error_code close(boost::system::error_code& ec) = 0;
    virtual boost::system::error_code shutdown(boost::asio::socket_base::shutdown_type what,
                                               boost::system::error_code& ec) = 0;
    // One read of 1 to n bytes; the handler is called once.
    virtual void async_read_some(void* buffer, std::size_t n, IoHandler handler) = 0;
    // Writes all n bytes; the handler is called once, after the last byte or the first error.
    virtual void async_write(const void* data, std::size_t n, IoHandler handler) = 0;
    // Numeric IPv4 or IPv6 address texts only; nothing is resolved. A text that is not an
    // address completes at once, in the calling thread, with operation_aborted.
    virtual void async_connect(const std::string& host, int port, ConnectHandler handler) = 0;
    // Blocking connect; every failure ends up in ec with its real cause.
    virtual void connect(const std::string& host, int port, boost::system::error_code& ec) = 0;
    // Blocking write of all n bytes; throws boost::system::system_error on failure.
    virtual std::size_t write(const void* data, std::size_t n) = 0;
    // One write that never blocks: the bytes the socket took at once, with would_block when
    // it took none. Sockets that cannot do it say would_block and are written from their
    // strand instead.
    virtual std::size_t try_write_some(const void* data, std::size_t n, boost::system::error_code& ec);
    // Throw boost::system::system_error when the endpoint cannot be read.
    virtual boost::asio::ip::tcp::endpoint local_endpoint() = 0;
    virtual boost::asio::ip::tcp::endpoint remote_endpoint() = 0;
    virtual boost::asio::ip::tcp::socket& socket() = 0;
    virtual int intValue() = 0;
    virtual void setIntValue(int value) = 0;
    virtual ~NetSocket();

    // A new, not yet opened plain TCP socket on the strand's I/O context.
    static boost::shared_ptr<NetSocket> createNormalSocket(boost::shared_ptr<Strand> strand);
};

} // namespace Rpc
} // namespace Base
} // namespace QV
