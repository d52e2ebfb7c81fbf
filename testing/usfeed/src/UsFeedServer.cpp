#include <QV/Testing/UsFeedServer.h>

#include <QV/Testing/WaitUntil.h>

#include <boost/asio.hpp>

#include <condition_variable>
#include <cstdio>
#include <list>
#include <mutex>
#include <thread>

namespace QV {
namespace Testing {

using boost::asio::ip::tcp;

struct UsFeedServer::State {
    boost::asio::io_context io;
    tcp::acceptor acceptor{io};
    std::thread thread;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::list<std::shared_ptr<tcp::socket>> clients;
    int accepted = 0;
    int heartbeats = 0;

    void accept()
    {
        auto socket = std::make_shared<tcp::socket>(io);
        acceptor.async_accept(*socket, [this, socket](const boost::system::error_code& ec) {
            if (ec) return;
            {
                std::lock_guard<std::mutex> lock(mutex);
                clients.push_back(socket);
                ++accepted;
                changed.notify_all();
            }
            read(socket, std::make_shared<std::vector<char>>(4096), std::make_shared<std::string>());
            accept();
        });
    }

    void read(std::shared_ptr<tcp::socket> socket, std::shared_ptr<std::vector<char>> buffer,
              std::shared_ptr<std::string> pending)
    {
        socket->async_read_some(boost::asio::buffer(*buffer), [this, socket, buffer, pending](
                                                                  const boost::system::error_code& ec, std::size_t n) {
            if (ec) {
                std::lock_guard<std::mutex> lock(mutex);
                clients.remove(socket);
                changed.notify_all();
                return;
            }
            pending->append(buffer->data(), n);
            int beats = 0;
            while (pending->size() >= 3) {
                const std::size_t total = static_cast<unsigned char>((*pending)[0]) |
                                          (static_cast<std::size_t>(static_cast<unsigned char>((*pending)[1])) << 8);
                if (total < 3 || pending->size() < total) break;
                if ((*pending)[2] == 9) ++beats;
                pending->erase(0, total);
            }
            if (beats) {
                std::lock_guard<std::mutex> lock(mutex);
                heartbeats += beats;
                changed.notify_all();
            }
            read(socket, buffer, pending);
        });
    }
};

UsFeedServer::UsFeedServer(int port) : m_state(std::make_shared<State>())
{
    tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    m_state->acceptor.open(endpoint.protocol());
    m_state->acceptor.set_option(tcp::acceptor::reuse_address(true));
    boost::system::error_code ec;
    m_state->acceptor.bind(endpoint, ec);
    if (!ec) m_state->acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
    if (!ec) m_state->accept();
    State* s = m_state.get();
    m_state->thread = std::thread([s] { s->io.run(); });
}

UsFeedServer::~UsFeedServer()
{
    boost::asio::post(m_state->io, [s = m_state.get()] {
        boost::system::error_code ec;
        s->acceptor.close(ec);
        std::lock_guard<std::mutex> lock(s->mutex);
        for (auto& c : s->clients) c->close(ec);
        s->clients.clear();
    });
    m_state->io.stop();
    if (m_state->thread.joinable()) m_state->thread.join();
}

int UsFeedServer::port() const
{
    boost::system::error_code ec;
    const auto e = m_state->acceptor.local_endpoint(ec);
    return ec ? 0 : e.port();
}

std::string UsFeedServer::address() const { return "tcp://127.0.0.1:" + std::to_string(port()); }

std::string UsFeedServer::frame(int type, const std::string& body)
{
    const std::size_t total = body.size() + 3;
    std::string f;
    f += static_cast<char>(total & 0xff);
    f += static_cast<char>((total >> 8) & 0xff);
    f += static_cast<char>(type);
    return f + body;
}

std::string UsFeedServer::body(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string b = "{";
    for (std::size_t i = 0; i < fields.size(); ++i)
        b += (i ? "," : "") + std::string("\"") + fields[i].first + "\":\"" + fields[i].second + "\"";
    return b + "}";
}

std::string UsFeedServer::codeList(const std::string& symbol, const std::string& foreign, const std::string& market,
                                   const std::string& status, const std::string& type)
{
    return frame(10, body({{"symbol", symbol}, {"foreignmarketid", foreign}, {"market", market},
                           {"securitystatus", status}, {"securitytype", type}}));
}

std::string UsFeedServer::quote(const std::string& symbol, const std::string& market, int day, int time, double last,
                                long long totalVolume, double preClose, const std::string& session)
{
    char stamp[32], price[32], pre[32];
    std::snprintf(stamp, sizeof stamp, "%08d%09d", day, time);
    std::snprintf(price, sizeof price, "%.4f", last);
    std::snprintf(pre, sizeof pre, "%.4f", preClose);
    return frame(7, body({{"tradingsessionid", session}, {"symbol", symbol}, {"market", market},
                          {"currentday", std::to_string(day)}, {"updatetime", stamp}, {"lastprice", price},
                          {"totalvol", std::to_string(totalVolume)}, {"bidprice", price}, {"bidqty", "100"},
                          {"askprice", price}, {"askqty", "200"}, {"preclose", pre}, {"close", price}, {"open", price},
                          {"high", price}, {"low", price}}));
}

std::string UsFeedServer::trade(const std::string& symbol, int day, int time, long long number, double price, long long qty)
{
    char stamp[32], p[32];
    std::snprintf(stamp, sizeof stamp, "%08d%09d", day, time);
    std::snprintf(p, sizeof p, "%.4f", price);
    return frame(8, body({{"symbol", symbol}, {"lasttradetime", stamp}, {"dailynumberoftrades", std::to_string(number)},
                          {"lasttradeprice", p}, {"lasttradeqty", std::to_string(qty)}, {"sessionid", "1"}}));
}

bool UsFeedServer::send(const std::string& bytes) { return sendSplit(bytes, bytes.size() ? bytes.size() : 1); }

bool UsFeedServer::sendSplit(const std::string& bytes, std::size_t piece)
{
    std::list<std::shared_ptr<tcp::socket>> clients;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        clients = m_state->clients;
    }
    if (clients.empty()) return false;
    for (auto& c : clients) {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            boost::system::error_code ec;
            boost::asio::write(*c, boost::asio::buffer(bytes.data() + at, std::min(piece, bytes.size() - at)), ec);
            if (ec) break;
        }
    }
    return true;
}

void UsFeedServer::dropClients()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    for (auto& c : m_state->clients) {
        boost::system::error_code ec;
        c->shutdown(tcp::socket::shutdown_both, ec);
    }
}

int UsFeedServer::acceptedConnections() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->accepted;
}

int UsFeedServer::heartbeats() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->heartbeats;
}

bool UsFeedServer::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const
{
    return waitUntil(m_state->mutex, m_state->changed, condition, timeout);
}

} // namespace Testing
} // namespace QV
