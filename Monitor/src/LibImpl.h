#pragma once

#include <QV_mAgentClient/MonitorAgentClient.h>

#include <QV/Monitor/AgentProtocol.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <map>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {
class NetConnection;
class RpcEngine;
} // namespace Rpc
} // namespace Base

namespace Monitor {

class TcpClientEx;

struct FunctionEntry {
    std::string key;
    std::string helpText;
    CommandFunction handler;
};

// What MonitorAgentClient does: the library's identity, a main engine (one network thread for
// the link, one application thread for the agent's confirmation and cache reads), a function
// engine for the agent's commands, the client to the agent and the confirmed agent.
class LibImpl {
public:
    LibImpl(bool ownsCommonLib, const char* configPath);
    LibImpl(const LibImpl&) = delete;
    LibImpl& operator=(const LibImpl&) = delete;
    virtual ~LibImpl();

    // Controlling thread.
    std::int32_t setBaseParams(const std::string& agentAddress, const std::string& libId, const std::string& alias,
                               const std::string& belongId, const std::string& machineId);
    std::int32_t setFunctionParams(std::int32_t threadCount, const std::string& separator);
    std::int32_t start();
    std::int32_t stop();
    void setReconnectInterval(std::int32_t milliseconds);
    void setConfirmTimeout(std::int32_t milliseconds);

    // Any thread.
    const std::string& getCommandSeparator() const { return m_separator; }
    std::int32_t addFunction(const std::string& key, const std::string& helpText, CommandFunction handler);
    std::int32_t delFunction(const std::string& key);
    std::int32_t send(const std::string& key, const std::string& value, std::int32_t cacheMode);
    std::int32_t send(const std::map<std::string, std::string>& data, std::int32_t cacheMode);

    // The network thread: the client's events.
    void onConnected(boost::shared_ptr<Base::Rpc::NetConnection> connection, bool accepted);
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<Base::Rpc::NetConnection> connection);
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<Base::Rpc::NetConnection> connection);

private:
    using ConnectionPtr = boost::shared_ptr<Base::Rpc::NetConnection>;

    // Jobs on the engines' application threads; body is a checked message.
    void doHandleConnectedData(const AgentBody& body, ConnectionPtr connection);
    void doHandleGetCmdReq(const AgentBody& body, ConnectionPtr connection);
    void doHandleExecCmdReq(const AgentBody& body, ConnectionPtr connection);
    void doHandleGetLibCacheReq(const AgentBody& body, ConnectionPtr connection);
    // A command request that no function thread can take is answered at once with an error.
    void refuseCommand(const AgentBody& body, ConnectionPtr connection);

    bool isConfirmed(const ConnectionPtr& connection);
    // Network thread: after the announcement; an agent that has not confirmed the
    // connection by then gets it closed, and the reconnection announces the library again.
    void awaitConfirmation(const ConnectionPtr& connection);
    void clearConfirmation();
    std::int32_t sendCustomData(const std::map<std::string, std::string>& data);
    void cacheValues(const std::map<std::string, std::string>& data, std::int32_t cacheMode, std::int32_t result);
    static void sendReply(const ConnectionPtr& connection, const std::string& body);

    const std::int32_t m_majorVersion = 0;
    const std::int32_t m_minorVersion = 2;
    const bool m_ownsCommonLib;
    boost::shared_ptr<Base::Rpc::RpcEngine> m_engine;
    boost::shared_ptr<Base::Rpc::RpcEngine> m_funcEngine;
    int m_funcThreads = 0;
    LibInfo m_libInfo;
    boost::shared_ptr<TcpClientEx> m_client;
    std::int32_t m_reconnectMs = 5000;
    std::atomic<std::int32_t> m_confirmMs{30000};
    // Used on the main engine's network thread only; made by setBaseParams.
    std::unique_ptr<boost::asio::steady_timer> m_confirmTimer;

    // Guards m_functions, m_cache, m_conn and m_parentId; never held while a function runs
    // or a package is sent.
    std::recursive_mutex m_mutex;
    // Registered functions run one at a time, under this lock only.
    std::mutex m_runMutex;
    std::string m_parentId;
    ConnectionPtr m_conn;
    std::map<std::string, std::string> m_cache;
    std::map<std::string, FunctionEntry> m_functions;
    std::string m_separator = ",";
};

} // namespace Monitor
} // namespace QV
