#pragma once

#include <QV/Base/Rpc/NetSocket.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>

namespace QV {
namespace Base {
namespace Rpc {

// NetSocket over one asio stream socket type; connecting and the socket itself are left to
// the concrete class. Same thread rules as NetSocket.
template <class Socket>
class TSocket : public NetSocket {
public:
    boost::system::error_code cancel(boost::system::error_code& ec) override
    {
        m_socket->cancel(ec);
        return ec;
    }

    boost::system::error_code close(boost::system::error_code& ec) override
    {
        m_socket->close(ec);
        return ec;
    }

    boost::system::error_code shutdown(boost::asio::socket_base::shutdown_type what,
                                       boost::system::error_code& ec) override
    {
        m_socket->shutdown(what, ec);
        return ec;
    }

    void async_read_some(void* buffer, std::size_t n, IoHandler handler) override
    {
        m_socket->async_read_some(boost::asio::buffer(buffer, n), handler);
    }

    void async_write(const void* data, std::size_t n, IoHandler handler) override
    {
        boost::asio::async_write(*m_socket, boost::asio::buffer(data, n), handler);
    }

    // Blocking write straight on the descriptor: the I/O thread may have a read pending on the
    // socket, and asio's own blocking write would touch the socket's state beside it. The
    // descriptor may be in non-blocking mode for that read, so a full buffer is waited out here.
    std::size_t write(const void* data, std::size_t n) override
    {
        const char* bytes = static_cast<const char*>(data);
        std::size_t done = 0;
        while (done < n) {
            const ssize_t sent = ::send(m_socket->native_handle(), bytes + done, n - done, MSG_NOSIGNAL);
            if (sent >= 0) {
                done += static_cast<std::size_t>(sent);
                continue;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd wait{m_socket->native_handle(), POLLOUT, 0};
                if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
            }
            throw boost::system::system_error(boost::system::error_code(errno, boost::system::system_category()),
                                              "write");
        }
        return done;
    }

    std::size_t try_write_some(const void* data, std::size_t n, boost::system::error_code& ec) override
    {
        for (;;) {
            const ssize_t done = ::send(m_socket->native_handle(), data, n, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (done >= 0) {
                ec.clear();
                return static_cast<std::size_t>(done);
            }
            if (errno == EINTR) continue;
            ec = boost::system::error_code(errno, boost::system::system_category());
            return 0;
        }
    }
    boost::asio::ip::tcp::endpoint local_endpoint() override
    {
        boost::system::error_code ec;
        auto ep = m_socket->local_endpoint(ec);
        if (ec) throw boost::system::system_error(ec, "local_endpoint");
        return ep;
    }

    boost::asio::ip::tcp::endpoint remote_endpoint() override
    {
        boost::system::error_code ec;
        auto ep = m_socket->remote_endpoint(ec);
        if (ec) throw boost::system::system_error(ec, "remote_endpoint");
        return ep;
    }

    int intValue() override { return m_intValue; }
    void setIntValue(int value) override { m_intValue = value; }

protected:
    explicit TSocket(boost::shared_ptr<Socket> socket)
        : m_socket(std::move(socket))
    {
    }

    boost::shared_ptr<Socket> m_socket;
    int m_intValue = 0;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
