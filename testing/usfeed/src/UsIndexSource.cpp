#include <QV/Testing/UsIndexSource.h>

#include <boost/asio.hpp>

#include <cstdio>
#include <poll.h>

namespace QV {
namespace Testing {

using boost::asio::ip::tcp;

struct UsIndexSource::State {
    boost::asio::io_context io;
    tcp::socket socket{io};
};

UsIndexSource::UsIndexSource() : m_state(new State) {}
UsIndexSource::~UsIndexSource() { close(); }

bool UsIndexSource::connect(int port, const std::string& from)
{
    boost::system::error_code ec;
    m_state->socket.open(tcp::v4(), ec);
    if (ec) return false;
    m_state->socket.bind(tcp::endpoint(boost::asio::ip::make_address(from), 0), ec);
    if (ec) return false;
    m_state->socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)), ec);
    return !ec;
}

std::string UsIndexSource::frame(int type, const std::string& body)
{
    std::string f(7, '\0');
    f[3] = static_cast<char>(type & 0xff);
    f[4] = static_cast<char>((type >> 8) & 0xff);
    f[5] = static_cast<char>(body.size() & 0xff);
    f[6] = static_cast<char>((body.size() >> 8) & 0xff);
    return f + body + std::string(3, '\0');
}

std::string UsIndexSource::snapshot(const std::string& code, double last, const std::string& time, long long volume)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s;%.2f;0;0;%.2f;%.2f;%s;%.2f;%.2f;%lld", code.c_str(), last, last - 1, last - 0.5,
                  time.c_str(), last + 1, last - 2, volume);
    return text;
}

bool UsIndexSource::send(const std::string& bytes)
{
    boost::system::error_code ec;
    boost::asio::write(m_state->socket, boost::asio::buffer(bytes), ec);
    return !ec;
}

bool UsIndexSource::waitClosed(int milliseconds)
{
    pollfd p{m_state->socket.native_handle(), POLLIN, 0};
    if (::poll(&p, 1, milliseconds) <= 0) return false;
    char c;
    boost::system::error_code ec;
    const std::size_t n = m_state->socket.read_some(boost::asio::buffer(&c, 1), ec);
    return n == 0 || ec;
}

void UsIndexSource::close()
{
    boost::system::error_code ec;
    m_state->socket.close(ec);
}

} // namespace Testing
} // namespace QV
