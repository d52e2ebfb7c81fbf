#include "ClientCycle.h"

#include <QV/Base/Rpc/AddressList.h>

namespace QV {
namespace Base {
namespace Rpc {

ClientCycle::ClientCycle(boost::asio::io_context& io, const std::string& host, int port)
    : m_hosts{host}
    , m_ports{port}
    , m_currentIndex(0)
    , m_reconnectTimer(io)
    , m_strand(io)
    , m_running(false)
    , m_run(0)
    , m_delay(5000)
{
}

ClientCycle::ClientCycle(boost::asio::io_context& io, const std::string& addressText)
    : m_currentIndex(0)
    , m_reconnectTimer(io)
    , m_strand(io)
    , m_running(false)
    , m_run(0)
    , m_delay(5000)
{
    AddressList::parse(addressText, m_hosts, m_ports);
    if (m_hosts.empty()) m_currentIndex = -1;
}

unsigned ClientCycle::begin()
{
    m_running = true;
    return ++m_run;
}

void ClientCycle::end()
{
    m_running = false;
    ++m_run;
}

bool ClientCycle::address(std::string& host, int& port) const
{
    const int index = m_currentIndex.load();
    if (index < 0) return false;
    host = m_hosts[index];
    port = m_ports[index];
    return true;
}

void ClientCycle::advance(std::string& oldHost, int& oldPort, std::string& nextHost, int& nextPort)
{
    oldHost = nextHost = "0.0.0.0";
    oldPort = nextPort = 0;
    int index = m_currentIndex.load();
    if (index == -1) return;
    oldHost = m_hosts[index];
    oldPort = m_ports[index];
    index = (index + 1) % static_cast<int>(m_hosts.size());
    m_currentIndex = index;
    nextHost = m_hosts[index];
    nextPort = m_ports[index];
}

void ClientCycle::wait(std::function<void(const boost::system::error_code&)> handler)
{
    m_reconnectTimer.expires_after(m_delay);
    m_reconnectTimer.async_wait(m_strand.wrap(std::move(handler)));
}

void ClientCycle::cancelWait()
{
    boost::system::error_code ec;
    m_reconnectTimer.cancel(ec);
}

} // namespace Rpc
} // namespace Base
} // namespace QV
