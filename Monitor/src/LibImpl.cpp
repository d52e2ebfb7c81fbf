#include "LibImpl.h"

#include "TcpClientEx.h"

#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <unistd.h>

#include <chrono>
#include <climits>

namespace QV {
namespace Monitor {

namespace {

const char* const kLogger = "LIB";

// The executable's path as the system reports it, at most 259 characters.
std::string executablePath()
{
    char buf[260] = {0};
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Splits a command line at every character of the separator; each is a delimiter on its own.
std::string firstToken(const std::string& command, const std::string& separator)
{
    if (separator.empty()) return command;
    const std::size_t end = command.find_first_of(separator);
    return end == std::string::npos ? command : command.substr(0, end);
}

} // namespace

LibImpl::LibImpl(bool ownsCommonLib, const char* configPath) : m_ownsCommonLib(ownsCommonLib)
{
    if (m_ownsCommonLib) Base::Common::commonLibInit(configPath);
    m_engine = boost::make_shared<Base::Rpc::RpcEngine>();
    m_engine->init(1, 1);
}

LibImpl::~LibImpl()
{
    clearConfirmation();
    if (m_client) {
        m_client->stop();
        m_client->clearCallbacks();
    }
    if (m_funcEngine) {
        m_funcEngine->uninit();
        m_funcEngine.reset();
    }
    if (m_engine) {
        m_engine->uninit();
    }
    // A handler still running before the engines stopped may have confirmed the agent again;
    // its connection must go before the engine whose timers it holds.
    clearConfirmation();
    // Released only once no thread can run one of its handlers any more.
    m_confirmTimer.reset();
    m_client.reset();
    m_engine.reset();
    if (m_ownsCommonLib) Base::Common::commonLibUninit();
}

std::int32_t LibImpl::setBaseParams(const std::string& agentAddress, const std::string& libId,
                                    const std::string& alias, const std::string& belongId,
                                    const std::string& machineId)
{
    if (libId.empty()) return -11;
    const pid_t pid = ::getpid();
    if (pid <= 0) return -12;
    const std::string path = executablePath();
    const std::size_t slash = path.rfind('/');
    const std::string pname = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    if (m_client) return -15;

    auto client = boost::make_shared<TcpClientEx>(m_engine->netIO(), agentAddress);
    client->setReconnectDelay(std::chrono::milliseconds(m_reconnectMs));
    client->setCallbacks([this](ConnectionPtr c, bool accepted) { onConnected(std::move(c), accepted); },
                         [this](const boost::system::error_code& ec, ConnectionPtr c) { onDisconnected(ec, std::move(c)); },
                         [this](const void* body, unsigned int len, ConnectionPtr c) { onPackage(body, len, std::move(c)); });

    m_libInfo.m_type = 1;
    m_libInfo.m_majorVersion = m_majorVersion;
    m_libInfo.m_minorVersion = m_minorVersion;
    m_libInfo.m_linkType = 1;
    m_libInfo.m_machineId = machineId;
    m_libInfo.m_belongId = belongId;
    m_libInfo.m_libId = libId;
    m_libInfo.m_alias = alias.empty() ? libId : alias;
    m_libInfo.m_pid = static_cast<std::int32_t>(pid);
    m_libInfo.m_pname = pname;
    m_libInfo.m_path = path;
    m_confirmTimer.reset(new boost::asio::steady_timer(m_engine->netIO()));
    m_client = client;
    QV_LOG_DEBUG(kLogger, "ConnectionInfo:%s", toText(m_libInfo).c_str());
    return 0;
}

std::int32_t LibImpl::setFunctionParams(std::int32_t threadCount, const std::string& separator)
{
    if (m_funcEngine) return -11;
    m_funcEngine = boost::make_shared<Base::Rpc::RpcEngine>();
    m_funcThreads = threadCount > 0 ? threadCount : 0;
    m_funcEngine->init(0, m_funcThreads);
    m_separator = separator;
    const std::int32_t ret = addFunction("lib_version", "lib_version",
                                         [this](const std::string&, std::int32_t& errCode, std::string& reply) {
                                             errCode = 0;
                                             reply = Base::Common::Log::format(
                                                 "lib_version: majorVersion=%d, minorVersion=%d, currentDateTime=%s",
                                                 m_majorVersion, m_minorVersion,
                                                 Base::Common::UTC().toBeiJing().c_str());
                                         });
    QV_LOG_DEBUG(kLogger, "addFunction,fun_key=%s,ret=%d", "lib_version", ret);
    return 0;
}

void LibImpl::setReconnectInterval(std::int32_t milliseconds)
{
    m_reconnectMs = milliseconds > 0 ? milliseconds : 0;
    if (m_client) m_client->setReconnectDelay(std::chrono::milliseconds(m_reconnectMs));
}

void LibImpl::setConfirmTimeout(std::int32_t milliseconds)
{
    m_confirmMs = milliseconds > 0 ? milliseconds : 1;
}

std::int32_t LibImpl::start()
{
    std::int32_t ret;
    if (!m_client)
        ret = -11;
    else if (!m_funcEngine)
        ret = -13;
    else
        ret = m_client->start();
    QV_LOG_DEBUG(kLogger, "LibImpl::start,ret=%d", ret);
    return ret;
}

std::int32_t LibImpl::stop()
{
    std::int32_t ret = -11;
    if (m_client) {
        ret = m_client->stop();
        // The client closes without reporting the loss; the agent is no longer confirmed.
        clearConfirmation();
    }
    QV_LOG_DEBUG(kLogger, "LibImpl::stop,ret=%d", ret);
    return ret;
}

std::int32_t LibImpl::addFunction(const std::string& key, const std::string& helpText, CommandFunction handler)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_functions.count(key)) return -11;
    m_functions.emplace(key, FunctionEntry{key, helpText, std::move(handler)});
    return 0;
}

std::int32_t LibImpl::delFunction(const std::string& key)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_functions.erase(key) ? 0 : -11;
}

std::int32_t LibImpl::send(const std::string& key, const std::string& value, std::int32_t cacheMode)
{
    return send(std::map<std::string, std::string>{{key, value}}, cacheMode);
}

std::int32_t LibImpl::send(const std::map<std::string, std::string>& data, std::int32_t cacheMode)
{
    for (const auto& kv : data) {
        if (kv.first.find('\0') != std::string::npos) {
            QV_LOG_WARN(kLogger, "LibImpl::send,refused a key holding a zero byte");
            return -1;
        }
    }
    const std::int32_t ret = m_client ? sendCustomData(data) : -11;
    cacheValues(data, cacheMode, ret);
    return ret;
}

std::int32_t LibImpl::sendCustomData(const std::map<std::string, std::string>& data)
{
    LibCustomData record;
    record.m_info = m_libInfo;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        record.m_info.m_belongId = m_parentId;
    }
    agentLocalDateTime(record.m_localDate, record.m_localTime);
    if (!buildCustomDocument(data, record.m_bsonData)) return -1;
    const std::string body = encodeMessage(record);
    return m_client->sendPackage(body.data(), static_cast<int>(body.size())) == 0 ? 0 : -1;
}

void LibImpl::cacheValues(const std::map<std::string, std::string>& data, std::int32_t cacheMode,
                          std::int32_t result)
{
    if (cacheMode != 1 && !(cacheMode == 2 && result == 0)) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& kv : data) m_cache[kv.first] = kv.second;
}

void LibImpl::onConnected(ConnectionPtr connection, bool accepted)
{
    QV_LOG_INFO(kLogger, "LibImpl    onConnected,connection=%p,isAccepted=%d,peerAddress=%s,localAddress=%s",
                static_cast<void*>(connection.get()), accepted ? 1 : 0, connection->peerAddress().c_str(),
                connection->localAddress().c_str());
    if (accepted) return;
    ConnectedData hello;
    hello.m_info = m_libInfo;
    const std::string body = encodeMessage(hello);
    sendReply(connection, body);
    awaitConfirmation(connection);
}

void LibImpl::awaitConfirmation(const ConnectionPtr& connection)
{
    if (!m_confirmTimer) return;
    const std::int32_t ms = m_confirmMs.load();
    boost::weak_ptr<Base::Rpc::NetConnection> weak = connection;
    // Armed anew for every connection; the wait of an earlier one ends with an error.
    m_confirmTimer->expires_after(std::chrono::milliseconds(ms));
    m_confirmTimer->async_wait([this, weak, ms](const boost::system::error_code& ec) {
        if (ec) return;
        ConnectionPtr c = weak.lock();
        if (!c || !c->isConnected()) return;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (m_conn == c) return;
        }
        QV_LOG_WARN(kLogger, "LibImpl,connection=%p,no confirmation of the agent within %d ms,the link is closed",
                    static_cast<void*>(c.get()), ms);
        // Closed with a report, so the client connects again and announces itself anew.
        c->restart();
    });
}

void LibImpl::onDisconnected(const boost::system::error_code& ec, ConnectionPtr connection)
{
    QV_LOG_WARN(kLogger, "LibImpl onDisconnected,connection=%p,err_value=%d,err_message=%s",
                static_cast<void*>(connection.get()), ec.value(), ec.message().c_str());
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        QV_LOG_INFO(kLogger, "LibImpl onDisconnected,connection=%p,m_conn=%p", static_cast<void*>(connection.get()),
                    static_cast<void*>(m_conn.get()));
    }
    clearConfirmation();
}

void LibImpl::onPackage(const void* body, unsigned int len, ConnectionPtr connection)
{
    const std::int32_t msgId = peekAgentMsgId(body, len);
    QV_LOG_DEBUG(kLogger, "LibImpl::onPackage,connection=%p,msgId=(%d,%s)", static_cast<void*>(connection.get()),
                 msgId, agentMsgName(msgId));

    using Job = void (LibImpl::*)(const AgentBody&, ConnectionPtr);
    Job job = nullptr;
    boost::shared_ptr<Base::Rpc::RpcEngine> engine = m_engine;
    switch (msgId) {
    case CONNECTED_DATA: job = &LibImpl::doHandleConnectedData; break;
    case GET_LIB_CACHE_REQ: job = &LibImpl::doHandleGetLibCacheReq; break;
    case GET_CMD_REQ:
    case EXEC_CMD_REQ:
        if (m_funcThreads > 0) {
            job = msgId == GET_CMD_REQ ? &LibImpl::doHandleGetCmdReq : &LibImpl::doHandleExecCmdReq;
            engine = m_funcEngine;
        } else {
            job = &LibImpl::refuseCommand;
        }
        break;
    default:
        QV_LOG_WARN(kLogger, "LibImpl::onPackage,connection=%p,msgId=(%d,%s),unhandled_message",
                    static_cast<void*>(connection.get()), msgId, agentMsgName(msgId));
        return;
    }

    // The body is checked here, once: its length field, the document's own length and the
    // "root" record must all agree with what arrived.
    AgentBody message;
    std::string why;
    if (!splitAgentBody(body, len, message, &why)) {
        QV_LOG_WARN(kLogger, "LibImpl::onPackage,connection=%p,msgId=(%d,%s),dropped:%s",
                    static_cast<void*>(connection.get()), msgId, agentMsgName(msgId), why.c_str());
        return;
    }
    boost::asio::post(engine->appIO(), [this, job, message, connection]() {
        try {
            (this->*job)(message, connection);
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kLogger, "LibImpl job failed,msgId=(%d,%s),%s", message.msgId, agentMsgName(message.msgId),
                         e.what());
        } catch (...) {
            QV_LOG_ERROR(kLogger, "LibImpl job failed,msgId=(%d,%s)", message.msgId, agentMsgName(message.msgId));
        }
    });
}

void LibImpl::doHandleConnectedData(const AgentBody& body, ConnectionPtr connection)
{
    ConnectedData agent;
    if (!decodeRecord(body.root, agent)) {
        QV_LOG_WARN(kLogger, "connection=%p,msgId=(%d,%s),record not readable", static_cast<void*>(connection.get()),
                    body.msgId, agentMsgName(body.msgId));
        connection->restart();
        return;
    }
    QV_LOG_DEBUG(kLogger, "connection=%p,msgId=(%d,%s),%s", static_cast<void*>(connection.get()), body.msgId,
                 agentMsgName(body.msgId), toText(agent).c_str());

    bool passed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        passed = agent.m_info.m_type == 2 &&
                 (m_libInfo.m_belongId.empty() || agent.m_info.m_machineId == m_libInfo.m_belongId) &&
                 agent.m_paths.size() == 1 && agent.m_paths[0] == agent.m_info.m_machineId && !m_conn &&
                 connection->isConnected();
        if (passed) {
            m_parentId = agent.m_info.m_machineId;
            m_conn = connection;
            QV_LOG_INFO(kLogger, "LibImpl::doHandleConnectedData,check parent success,m_conn=%p",
                        static_cast<void*>(m_conn.get()));
        }
    }
    if (!passed) {
        QV_LOG_WARN(kLogger, "LibImpl::doHandleConnectedData,check parent fail.");
        // Closed with a report, so the client connects again and announces itself anew.
        connection->restart();
        return;
    }
    std::map<std::string, std::string> cache;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        cache = m_cache;
    }
    send(cache, 0);
}

bool LibImpl::isConfirmed(const ConnectionPtr& connection)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (connection && connection == m_conn) return true;
    QV_LOG_WARN(kLogger, "connection=%p,request from an agent that is not confirmed refused",
                static_cast<void*>(connection.get()));
    return false;
}

void LibImpl::clearConfirmation()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_conn.reset();
    m_parentId.clear();
}

void LibImpl::sendReply(const ConnectionPtr& connection, const std::string& body)
{
    connection->sendPackage(body.data(), static_cast<int>(body.size()), Base::Common::COMPRESS_TYPE(4));
}

void LibImpl::doHandleGetCmdReq(const AgentBody& body, ConnectionPtr connection)
{
    if (!isConfirmed(connection)) return;
    CmdReq request;
    if (!decodeRecord(body.root, request)) {
        QV_LOG_WARN(kLogger, "connection=%p,msgId=(%d,%s),record not readable", static_cast<void*>(connection.get()),
                    body.msgId, agentMsgName(body.msgId));
        return;
    }
    QV_LOG_DEBUG(kLogger, "connection=%p,msgId=(%d,%s),%s", static_cast<void*>(connection.get()), body.msgId,
                 agentMsgName(body.msgId), toText(request).c_str());
    GetCmdRsp reply;
    reply.m_libInfo = m_libInfo;
    reply.m_requestId = request.m_requestId;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const auto& kv : m_functions) reply.m_rspData.push_back(kv.second.helpText);
    }
    agentLocalDateTime(reply.m_localDate, reply.m_localTime);
    sendReply(connection, encodeMessage(reply));
}

void LibImpl::doHandleExecCmdReq(const AgentBody& body, ConnectionPtr connection)
{
    if (!isConfirmed(connection)) return;
    ExecCmdReq request;
    if (!decodeRecord(body.root, request)) {
        QV_LOG_WARN(kLogger, "connection=%p,msgId=(%d,%s),record not readable", static_cast<void*>(connection.get()),
                    body.msgId, agentMsgName(body.msgId));
        return;
    }
    QV_LOG_DEBUG(kLogger, "connection=%p,msgId=(%d,%s),%s", static_cast<void*>(connection.get()), body.msgId,
                 agentMsgName(body.msgId), toText(request).c_str());
    ExecCmdRsp reply;
    reply.m_libInfo = m_libInfo;
    reply.m_requestId = request.m_requestId;
    reply.m_cmd = request.m_cmd;

    const std::string key = firstToken(request.m_cmd, m_separator);
    CommandFunction handler;
    bool found = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_functions.find(key);
        if (it != m_functions.end()) {
            found = true;
            handler = it->second.handler;
        }
    }
    if (!found) {
        reply.m_errCode = -1;
        reply.m_rspData = "Can not find the corresponding function from the key[" + key + "]";
    } else if (!handler) {
        reply.m_errCode = -1;
        reply.m_rspData = "the function of the key[" + key + "] is empty";
    } else {
        // Run outside m_mutex, so a function may call back into the library or block without
        // stopping it; functions still run one at a time.
        std::lock_guard<std::mutex> run(m_runMutex);
        try {
            handler(request.m_cmd, reply.m_errCode, reply.m_rspData);
        } catch (const std::exception& e) {
            reply.m_errCode = -1;
            reply.m_rspData = std::string("the function of the key[") + key + "] failed: " + e.what();
        } catch (...) {
            reply.m_errCode = -1;
            reply.m_rspData = "the function of the key[" + key + "] failed";
        }
    }
    agentLocalDateTime(reply.m_localDate, reply.m_localTime);
    sendReply(connection, encodeMessage(reply));
}

void LibImpl::refuseCommand(const AgentBody& body, ConnectionPtr connection)
{
    if (!isConfirmed(connection)) return;
    const char* const text = "no thread is configured to run functions";
    QV_LOG_WARN(kLogger, "connection=%p,msgId=(%d,%s),%s", static_cast<void*>(connection.get()), body.msgId,
                agentMsgName(body.msgId), text);
    if (body.msgId == GET_CMD_REQ) {
        CmdReq request;
        if (!decodeRecord(body.root, request)) return;
        GetCmdRsp reply;
        reply.m_libInfo = m_libInfo;
        reply.m_requestId = request.m_requestId;
        reply.m_errCode = -1;
        agentLocalDateTime(reply.m_localDate, reply.m_localTime);
        sendReply(connection, encodeMessage(reply));
    } else {
        ExecCmdReq request;
        if (!decodeRecord(body.root, request)) return;
        ExecCmdRsp reply;
        reply.m_libInfo = m_libInfo;
        reply.m_requestId = request.m_requestId;
        reply.m_cmd = request.m_cmd;
        reply.m_errCode = -1;
        reply.m_rspData = text;
        agentLocalDateTime(reply.m_localDate, reply.m_localTime);
        sendReply(connection, encodeMessage(reply));
    }
}

void LibImpl::doHandleGetLibCacheReq(const AgentBody& body, ConnectionPtr connection)
{
    if (!isConfirmed(connection)) return;
    CmdReq request;
    if (!decodeRecord(body.root, request)) {
        QV_LOG_WARN(kLogger, "connection=%p,msgId=(%d,%s),record not readable", static_cast<void*>(connection.get()),
                    body.msgId, agentMsgName(body.msgId));
        return;
    }
    QV_LOG_DEBUG(kLogger, "connection=%p,msgId=(%d,%s),", static_cast<void*>(connection.get()), body.msgId,
                 agentMsgName(body.msgId));
    GetLibCacheRsp reply;
    reply.m_libInfo = m_libInfo;
    // The request's number, like the other replies, so the agent can match the answer.
    reply.m_requestId = request.m_requestId;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        reply.m_cache = m_cache;
    }
    sendReply(connection, encodeMessage(reply));
}

} // namespace Monitor
} // namespace QV
