#pragma once

#include "iAsiaChannel.h"

namespace QV {
namespace Base {
namespace Adapter {

// The request channel: sign-on, login, orders, cancels and queries, and their answers.
class iAsiaAPI : public iAsiaChannel {
public:
    iAsiaAPI(boost::asio::io_context& io, const std::string& host, int port, AdapteriAsia_Trade* owner, unsigned run);

protected:
    void connected() override;
    void disconnected(const boost::system::error_code& ec) override;
    void lineReceived(const std::vector<std::string>& fields, const std::string& line) override;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
