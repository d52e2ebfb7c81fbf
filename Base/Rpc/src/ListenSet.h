#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {

// The listen addresses of a TCP server and their accept cycles: one strand, acceptor,
// accept timer and listen timer per address; a failed bind or listen is retried, a failed
// accept paused, each after the retry delay (30 s). Shared by the framed and the raw
// server, which differ in their log lines and in the socket options of a retry.
class ListenSet : public boost::enable_shared_from_this<ListenSet> {
public:
    enum class Style { Framed, Raw };

    // What an accept goes into: the connection (type-erased) and its TCP socket.
    struct Target {
        boost::shared_ptr<void> holder;
        boost::asio::ip::tcp::socket* socket = nullptr;
    };
    using CreateFn = std::function<Target()>;
    using AcceptedFn = std::function<void(const boost::shared_ptr<void>&)>;

    ListenSet(boost::asio::io_context& io, Style style);
    // One listen address, or those of an address text; the first bind attempts are made.
    static boost::shared_ptr<ListenSet> create(boost::asio::io_context& io, Style style, const std::string& host,
                                               int port);
    static boost::shared_ptr<ListenSet> create(boost::asio::io_context& io, Style style, const std::string& text);

    // Starts accepting for a server: connections come from its create member, accepted
    // ones go to its accepted member; the server is held weakly.
    template <class Server, class Connection>
    void startFor(const boost::shared_ptr<Server>& server, boost::shared_ptr<Connection> (Server::*create)(),
                  void (Server::*accepted)(boost::shared_ptr<Connection>))
    {
        boost::weak_ptr<Server> weak = server;
        start(
            [weak, create]() {
                Target target;
                auto self = weak.lock();
                if (!self) return target;
                auto connection = ((*self).*create)();
                if (!connection) return target;
                connection->setNetManager(self);
                target.holder = connection;
                target.socket = &connection->getSocket();
                return target;
            },
            [weak, accepted](const boost::shared_ptr<void>& holder) {
                if (auto self = weak.lock()) ((*self).*accepted)(boost::static_pointer_cast<Connection>(holder));
            });
    }

    // Construction helpers: the server's address list, then the first bind attempts.
    void add(const std::string& host, int port);
    void addFromText(const std::string& text);
    void bindAll();

    void start(CreateFn create, AcceptedFn accepted);
    void stop();

    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }
    int size() const { return static_cast<int>(m_entries.size()); }
    const std::string& host(int index) const { return m_entries[index].host; }
    // The bound port (useful when 0 was asked for), or -1 while not listening.
    int boundPort(int index);
    bool isListening(int index);

private:
    struct Entry {
        std::string host;
        unsigned short port = 0;
        boost::shared_ptr<boost::asio::io_context::strand> strand;
        boost::shared_ptr<boost::asio::ip::tcp::acceptor> acceptor;
        boost::shared_ptr<boost::asio::steady_timer> acceptTimer;
        boost::shared_ptr<boost::asio::steady_timer> listenTimer;
    };

    bool bindAttempt(int index, bool retry);
    void armListenTimer(int index);
    void onListenTimer(const boost::system::error_code& ec, int index);
    void startAccept(int index);
    void handleAccept(const boost::system::error_code& ec, const boost::shared_ptr<void>& holder, int index);
    void onAcceptTimer(const boost::system::error_code& ec, int index);

    boost::asio::io_context& m_io;
    const Style m_style;
    std::vector<Entry> m_entries;
    // Guards the acceptors: stop closes them from the owner's thread.
    std::mutex m_mutex;
    std::atomic<bool> m_stopped;
    std::chrono::milliseconds m_retryDelay;
    CreateFn m_create;
    AcceptedFn m_accepted;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
