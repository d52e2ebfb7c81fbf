#include <QV/Testing/MonitorAgent.h>

#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/TcpServer.h>
#include <QV/Testing/WaitUntil.h>

#include <boost/make_shared.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace QV {
namespace Testing {

using Base::Rpc::NetConnection;

struct MonitorAgent::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Message> received;
    boost::shared_ptr<NetConnection> latest;
    int accepted = 0;
    std::int32_t type = 2;
    std::vector<std::string> paths;
    bool answerConnected = true;
    std::string machineId;
};

class MonitorAgent::Server : public Base::Rpc::TcpServer {
public:
    Server(boost::asio::io_context& io, std::shared_ptr<State> state)
        : TcpServer(io, "127.0.0.1", 0), m_state(std::move(state))
    {
    }

    void onConnected(boost::shared_ptr<NetConnection> connection) override
    {
        TcpServer::onConnected(connection);
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->latest = connection;
        ++m_state->accepted;
        m_state->changed.notify_all();
    }

    void onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection> connection) override
    {
        Message m;
        m.msgId = Monitor::peekAgentMsgId(body, len);
        m.body.assign(static_cast<const char*>(body), len);
        bool answer = false;
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->received.push_back(m);
            answer = m.msgId == Monitor::CONNECTED_DATA && m_state->answerConnected;
            if (answer) reply = connectedBody(*m_state);
            m_state->changed.notify_all();
        }
        if (answer) connection->sendPackage(reply.data(), static_cast<int>(reply.size()), Base::Common::COMPRESS_TYPE(4));
    }

    static std::string connectedBody(const State& state)
    {
        Monitor::ConnectedData hello;
        hello.m_info.m_type = state.type;
        hello.m_info.m_majorVersion = 1;
        hello.m_info.m_linkType = 1;
        hello.m_info.m_machineId = state.machineId;
        hello.m_info.m_libId = "monitor-agent";
        hello.m_info.m_alias = "monitor-agent";
        hello.m_paths = state.paths;
        return Monitor::encodeMessage(hello);
    }

private:
    std::shared_ptr<State> m_state;
};

MonitorAgent::MonitorAgent(std::string machineId)
    : m_machineId(std::move(machineId)), m_state(std::make_shared<State>())
{
    m_state->machineId = m_machineId;
    m_state->paths = {m_machineId};
    m_engine = boost::make_shared<Base::Rpc::RpcEngine>();
    m_engine->init(1, 0);
    m_server = boost::make_shared<Server>(m_engine->netIO(), m_state);
    m_server->start();
}

MonitorAgent::~MonitorAgent()
{
    m_server->stop();
    m_engine->uninit();
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->latest.reset();
    }
    m_server.reset();
}

int MonitorAgent::port() const
{
    return m_server->listenPort(0);
}

std::string MonitorAgent::address() const
{
    return "tcp://127.0.0.1:" + std::to_string(port());
}

void MonitorAgent::setConfirmation(std::int32_t type, std::vector<std::string> paths)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->type = type;
    m_state->paths = std::move(paths);
}

void MonitorAgent::setAnswerConnected(bool answer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->answerConnected = answer;
}

bool MonitorAgent::sendBody(const std::string& body)
{
    boost::shared_ptr<NetConnection> connection;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        connection = m_state->latest;
    }
    return connection &&
           connection->sendPackage(body.data(), static_cast<int>(body.size()), Base::Common::COMPRESS_TYPE(4));
}

bool MonitorAgent::sendConnected()
{
    std::string body;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        body = Server::connectedBody(*m_state);
    }
    return sendBody(body);
}

bool MonitorAgent::sendGetCmd(std::int32_t requestId)
{
    Monitor::CmdReq request;
    request.m_requestId = requestId;
    request.m_paths = {m_machineId};
    return sendBody(Monitor::encodeMessage(request, Monitor::GET_CMD_REQ));
}

bool MonitorAgent::sendExecCmd(std::int32_t requestId, const std::string& command)
{
    Monitor::ExecCmdReq request;
    request.m_requestId = requestId;
    request.m_cmd = command;
    request.m_paths = {m_machineId};
    return sendBody(Monitor::encodeMessage(request));
}

bool MonitorAgent::sendGetLibCache(std::int32_t requestId)
{
    Monitor::CmdReq request;
    request.m_requestId = requestId;
    request.m_paths = {m_machineId};
    return sendBody(Monitor::encodeMessage(request, Monitor::GET_LIB_CACHE_REQ));
}

void MonitorAgent::dropClients()
{
    m_server->removeAllConnections();
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->latest.reset();
}

std::vector<MonitorAgent::Message> MonitorAgent::messages(std::int32_t msgId) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<Message> out;
    for (const auto& m : m_state->received)
        if (msgId < 0 || m.msgId == msgId) out.push_back(m);
    return out;
}

bool MonitorAgent::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const
{
    return waitUntil(m_state->mutex, m_state->changed, condition, timeout);
}

bool MonitorAgent::waitForMessages(std::int32_t msgId, std::size_t count, std::chrono::milliseconds timeout) const
{
    return waitFor([&] { return messages(msgId).size() >= count; }, timeout);
}

int MonitorAgent::acceptedConnections() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->accepted;
}

bool MonitorAgent::waitForConnections(int count, std::chrono::milliseconds timeout) const
{
    return waitFor([&] { return acceptedConnections() >= count; }, timeout);
}

} // namespace Testing
} // namespace QV
