#pragma once

#include <QV/Base/Rpc/NetSocket.h>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <atomic>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {

// Small pieces the connections and clients share.
class NetUtil {
public:
    static constexpr const char* kLogger = "QV";

    static std::string endpointText(const boost::asio::ip::tcp::endpoint& ep)
    {
        return ep.address().to_string() + ":" + std::to_string(ep.port());
    }

    // The address text of one end of the socket, "0.0.0.0:0" (false, with the error) when
    // it cannot be read.
    static bool endpointOf(NetSocket* socket, bool remote, std::string& text, boost::system::error_code& ec)
    {
        try {
            if (!socket) throw boost::system::system_error(boost::asio::error::bad_descriptor);
            text = endpointText(remote ? socket->remote_endpoint() : socket->local_endpoint());
            return true;
        } catch (const boost::system::system_error& e) {
            text = "0.0.0.0:0";
            ec = e.code();
            return false;
        }
    }

    // Nagle's algorithm off when the socket is open; a failure is ignored.
    static void noDelay(NetSocket* socket)
    {
        if (!socket || !socket->socket().is_open()) return;
        boost::system::error_code ec;
        socket->socket().set_option(boost::asio::ip::tcp::no_delay(true), ec);
    }

    static void addTotal(std::atomic<double>& total, double n)
    {
        double seen = total.load();
        while (!total.compare_exchange_weak(seen, seen + n)) {
        }
    }
};

} // namespace Rpc
} // namespace Base
} // namespace QV
