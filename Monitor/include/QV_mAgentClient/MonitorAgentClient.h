#pragma once

#include <QV_mAgentClient/Export.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// A function the monitoring agent may run: the whole command line (key and arguments), the
// error code (0 on entry) and the reply text (empty on entry); what it leaves in the last two
// is the answer.
using CommandFunction = std::function<void(const std::string& command, std::int32_t& errCode, std::string& reply)>;

namespace QV {
namespace Monitor {
class LibImpl;
} // namespace Monitor
} // namespace QV

// Reports custom data of this process to a monitoring agent and lets the agent list and run
// the functions the process registers. Calling order: setBaseParams and setFunctionParams
// (once each, either order), addFunction as needed, start, send whenever there is data, stop.
// Codes: 0 done; -1 no connection or the send was refused; -11 out of order, key taken or
// unknown; -12 no usable process id; -13 setFunctionParams missing; -15 setBaseParams twice.
// Construction, set-up, start, stop and destruction: one controlling thread. addFunction,
// delFunction, send and getCommandSeparator: any thread.
class QV_MAGENT_API MonitorAgentClient {
public:
    // Leaves the framework's logging as the host configured it.
    MonitorAgentClient();
    // Initialises the framework's logging with this log4cxx file (null: "./config.xml") and
    // shuts it down again on destruction.
    explicit MonitorAgentClient(const char* configPath);
    MonitorAgentClient(const MonitorAgentClient&) = delete;
    MonitorAgentClient& operator=(const MonitorAgentClient&) = delete;
    // Closes the connection and stops the library's threads; never from a registered function.
    virtual ~MonitorAgentClient();

    // agentAddress: "tcp://host:port", several separated by ";".
    std::int32_t setBaseParams(const std::string& agentAddress, const std::string& libId, const std::string& alias,
                               const std::string& belongId, const std::string& machineId);
    // threadCount threads run the agent's commands; separator holds the characters that split a
    // command line.
    std::int32_t setFunctionParams(std::int32_t threadCount, const std::string& separator);
    const std::string& getCommandSeparator() const;

    std::int32_t addFunction(const std::string& key, const std::string& helpText, CommandFunction handler);
    std::int32_t delFunction(const std::string& key);

    std::int32_t start();
    std::int32_t stop();

    // cacheMode 0: send only; 1: also keep the value for the agent in every case; 2: keep it
    // only when it was sent.
    std::int32_t send(const std::string& key, const std::string& value, std::int32_t cacheMode);
    std::int32_t send(const std::map<std::string, std::string>& data, std::int32_t cacheMode);

    // Set before start: the wait between a lost connection and the next attempt (5000 ms).
    void setReconnectInterval(std::int32_t milliseconds);
    // Set before start: how long a new connection waits for the agent's confirmation after
    // announcing itself (30000 ms, at least 1). Without it the connection is closed and the
    // library connects again and announces itself anew, so a lost confirmation cannot leave
    // the agent's commands refused on a live link.
    void setConfirmTimeout(std::int32_t milliseconds);

private:
    QV::Monitor::LibImpl* m_impl;
};
