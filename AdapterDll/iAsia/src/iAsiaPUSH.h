#pragma once

#include "iAsiaChannel.h"

namespace QV {
namespace Base {
namespace Adapter {

// The push channel: signs on, then carries the broker's order status pushes.
class iAsiaPUSH : public iAsiaChannel {
public:
    iAsiaPUSH(boost::asio::io_context& io, const std::string& host, int port, AdapteriAsia_Trade* owner, unsigned run);

protected:
    void connected() override;
    void disconnected(const boost::system::error_code& ec) override;
    void lineReceived(const std::vector<std::string>& fields, const std::string& line) override;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
