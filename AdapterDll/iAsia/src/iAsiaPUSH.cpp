#include "iAsiaPUSH.h"

#include "AdapteriAsia_Trade.h"

namespace QV {
namespace Base {
namespace Adapter {

iAsiaPUSH::iAsiaPUSH(boost::asio::io_context& io, const std::string& host, int port, AdapteriAsia_Trade* owner,
                     unsigned run)
    : iAsiaChannel(io, host, port, owner, run, "iAsiaPUSH")
{
}

void iAsiaPUSH::connected()
{
    after(m_adapter->timing().pushSignOnDelay, [this] { m_adapter->sendSignOn(m_run, *this); });
}

void iAsiaPUSH::disconnected(const boost::system::error_code& ec)
{
    m_adapter->channelDisconnected(m_run, "tcp://" + localAddress(), "tcp://" + peerAddress(), ec);
}

void iAsiaPUSH::lineReceived(const std::vector<std::string>& fields, const std::string& line)
{
    m_adapter->pushLine(m_run, fields, line);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
