#include <QV/Base/Rpc/NormalSocket.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>

namespace QV {
namespace Base {
namespace Rpc {

using boost::asio::ip::tcp;

namespace {
// A numeric address only: names are never resolved here.
bool makeEndpoint(const std::string& host, int port, tcp::endpoint& ep, boost::system::error_code& ec)
{
    if (port < 0 || port > 65535) {
        ec = boost::asio::error::invalid_argument;
        return false;
    }
    std::string text = host;
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    const auto address = boost::asio::ip::make_address(text, ec);
    if (ec) return false;
    ep = tcp::endpoint(address, static_cast<unsigned short>(port));
    return true;
}

// A connect to a loopback port in the ephemeral range where nobody listens can be given that
// very port as its own and "succeed" connected to itself, and then holds the port the real
// peer wants to listen on. Such a link is a refusal.
void refuseSelfConnection(tcp::socket& socket, boost::system::error_code& ec)
{
    boost::system::error_code local, remote;
    const tcp::endpoint self = socket.local_endpoint(local);
    const tcp::endpoint peer = socket.remote_endpoint(remote);
    if (local || remote || self != peer) return;
    // Closed at once, so that the port does not linger in TIME_WAIT either.
    boost::system::error_code ignored;
    socket.set_option(boost::asio::socket_base::linger(true, 0), ignored);
    socket.close(ignored);
    ec = boost::asio::error::connection_refused;
}
} // namespace

NormalSocket::NormalSocket(const boost::shared_ptr<Strand>& strand)
    : TSocket<tcp::socket>(boost::make_shared<tcp::socket>(strand->context()))
{
}

NormalSocket::~NormalSocket()
{
    std::lock_guard<std::mutex> lock(m_ends->mutex);
    boost::system::error_code ec;
    m_socket->close(ec);
}

boost::system::error_code NormalSocket::close(boost::system::error_code& ec)
{
    std::lock_guard<std::mutex> lock(m_ends->mutex);
    ++m_ends->closes;
    m_socket->close(ec);
    return ec;
}

void NormalSocket::async_connect(const std::string& host, int port, ConnectHandler handler)
{
    tcp::endpoint ep;
    boost::system::error_code ec;
    if (!makeEndpoint(host, port, ep, ec)) {
        if (handler) handler(boost::asio::error::operation_aborted);
        return;
    }
    unsigned closes = 0;
    {
        std::lock_guard<std::mutex> lock(m_ends->mutex);
        if (m_socket->is_open()) {
            // A socket whose connect failed refuses another ("connection aborted"): an open one
            // without a peer starts again from a new descriptor.
            boost::system::error_code notConnected;
            m_socket->remote_endpoint(notConnected);
            if (notConnected) {
                ++m_ends->closes;
                m_socket->close(notConnected);
            }
        }
        if (!m_socket->is_open()) m_socket->open(ep.protocol(), ec);
        closes = m_ends->closes;
    }
    if (ec) {
        // Delivered through the I/O context like any connect result.
        boost::asio::post(m_socket->get_executor(), [handler, ec] {
            if (handler) handler(ec);
        });
        return;
    }
    m_socket->async_connect(ep, [handler, socket = m_socket, ends = m_ends, closes](boost::system::error_code result) {
        if (!result) {
            std::lock_guard<std::mutex> lock(ends->mutex);
            // Closed meanwhile: the connection has given this attempt up, and the socket may
            // already be its next attempt's.
            if (ends->closes != closes) result = boost::asio::error::operation_aborted;
            else {
                refuseSelfConnection(*socket, result);
                if (result) ++ends->closes; // refused: it closed the socket
            }
        }
        if (handler) handler(result);
    });
}

void NormalSocket::connect(const std::string& host, int port, boost::system::error_code& ec)
{
    ec.clear();
    tcp::endpoint ep;
    if (!makeEndpoint(host, port, ep, ec)) {
        ec = boost::asio::error::operation_aborted;
        return;
    }
    if (!m_socket->is_open()) {
        m_socket->open(ep.protocol(), ec);
        if (ec) return;
    }
    m_socket->connect(ep, ec);
    if (!ec) refuseSelfConnection(*m_socket, ec);
}

tcp::socket& NormalSocket::socket()
{
    return *m_socket;
}

} // namespace Rpc
} // namespace Base
} // namespace QV
