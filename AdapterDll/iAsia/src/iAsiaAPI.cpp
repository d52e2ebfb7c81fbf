#include "iAsiaAPI.h"

#include "AdapteriAsia_Trade.h"

namespace QV {
namespace Base {
namespace Adapter {

iAsiaAPI::iAsiaAPI(boost::asio::io_context& io, const std::string& host, int port, AdapteriAsia_Trade* owner,
                   unsigned run)
    : iAsiaChannel(io, host, port, owner, run, "iAsiaAPI")
{
}

void iAsiaAPI::connected()
{
    m_adapter->apiConnected(m_run, "tcp://" + localAddress(), "tcp://" + peerAddress());
    after(m_adapter->timing().signOnDelay, [this] { m_adapter->sendSignOn(m_run, *this); });
}

void iAsiaAPI::disconnected(const boost::system::error_code& ec)
{
    m_adapter->channelDisconnected(m_run, "tcp://" + localAddress(), "tcp://" + peerAddress(), ec);
}

void iAsiaAPI::lineReceived(const std::vector<std::string>& fields, const std::string& line)
{
    m_adapter->apiLine(m_run, *this, fields, line);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
