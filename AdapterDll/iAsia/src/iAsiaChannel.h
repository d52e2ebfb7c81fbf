#pragma once

#include "iAsiaLineSplitter.h"

#include <QV/Base/Rpc/TcpClientRaw.h>

#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

class AdapteriAsia_Trade;

// One TCP channel to the iAsia broker: CR LF lines of TAB fields, a heartbeat line, a
// delayed action after connecting (the sign-on). The owner's callbacks carry the run they
// belong to; after shutdown() has returned none runs or will run. Network threads call the
// hooks one at a time per connection.
class iAsiaChannel : public Rpc::TcpClientRaw {
public:
    iAsiaChannel(boost::asio::io_context& io, const std::string& host, int port, AdapteriAsia_Trade* owner,
                 unsigned run, const char* name);
    ~iAsiaChannel() override;

    // Any thread: detaches the owner, waits for a callback in progress, then stops the client.
    void shutdown();
    // Any thread: the fields joined by TAB with CR LF, queued; false when not connected.
    bool sendLine(const std::vector<std::string>& fields);
    bool sendText(const std::string& line);

    static std::string joinLine(const std::vector<std::string>& fields);

    // Set before start.
    void setHeartbeat(std::chrono::milliseconds interval) { m_heartbeat = interval; }

protected:
    void onConnected() override;
    void onDisconnected(const boost::system::error_code& ec) override;
    void onDataReceived(void* data, unsigned int length) override;
    void onSendingHeartbeat() override;

    // Hooks, called with the callback lock held and an owner attached.
    virtual void connected() = 0;
    virtual void disconnected(const boost::system::error_code& ec) = 0;
    virtual void lineReceived(const std::vector<std::string>& fields, const std::string& line) = 0;

    // Runs `action` (with the lock held and an owner attached) after `delay`, unless the
    // connection ended or the channel was shut down first.
    void after(std::chrono::milliseconds delay, std::function<void()> action);

    AdapteriAsia_Trade* m_adapter; // null once shut down
    const unsigned m_run;
    const char* const m_name;
    std::recursive_mutex m_callbackMutex;

private:
    iAsiaLineSplitter m_splitter;
    std::chrono::milliseconds m_heartbeat{3000};
    boost::asio::steady_timer m_timer;
    unsigned m_connection = 0; // counts the connections: a timer of an earlier one does nothing
    std::vector<std::string> m_fields;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
