#pragma once

#include <QV/Monitor/AgentProtocol.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
} // namespace Rpc
} // namespace Base

namespace Testing {

// A monitoring agent on 127.0.0.1 and an ephemeral port. It answers a library's
// CONNECTED_DATA with its own (the confirmation the library checks, or a wrong one when a
// test asks), sends the agent's requests on the latest connection, records every body it
// receives and can drop its clients. Any thread.
class MonitorAgent {
public:
    explicit MonitorAgent(std::string machineId = "agent-01");
    ~MonitorAgent();
    MonitorAgent(const MonitorAgent&) = delete;
    MonitorAgent& operator=(const MonitorAgent&) = delete;

    int port() const;
    // "tcp://127.0.0.1:<port>"
    std::string address() const;
    const std::string& machineId() const { return m_machineId; }

    // The CONNECTED_DATA it answers with: type 2 and paths {machineId} by default.
    void setConfirmation(std::int32_t type, std::vector<std::string> paths);
    void setAnswerConnected(bool answer);

    // Requests and raw bodies to the latest connection; false without one.
    bool sendConnected();
    bool sendGetCmd(std::int32_t requestId);
    bool sendExecCmd(std::int32_t requestId, const std::string& command);
    bool sendGetLibCache(std::int32_t requestId);
    bool sendBody(const std::string& body);
    // Closes every client connection.
    void dropClients();

    struct Message {
        std::int32_t msgId = 0;
        std::string body;
    };
    // Bodies received so far, in arrival order; msgId -1 for all.
    std::vector<Message> messages(std::int32_t msgId = -1) const;
    bool waitForMessages(std::int32_t msgId, std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    int acceptedConnections() const;
    bool waitForConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    class Server;
    struct State;

    std::string m_machineId;
    std::shared_ptr<State> m_state;
    boost::shared_ptr<Base::Rpc::RpcEngine> m_engine;
    boost::shared_ptr<Server> m_server;
};

} // namespace Testing
} // namespace QV
