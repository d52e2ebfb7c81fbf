#include <QV/Base/Rpc/RpcProcessor.h>

#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/NetPackageHeader.h>
#include <QV/Base/Rpc/RpcMessage.h>

#include <QV/Base/Common/LogMacros.h>

#include <exception>
#include <mutex>

namespace QV {
namespace Base {
namespace Rpc {

RpcProcessor::RpcProcessor() = default;

RpcProcessor::~RpcProcessor() = default;

void RpcProcessor::setCmdTable(const CmdTable& table)
{
    if (&table == &m_cmdTable) return;
    std::unique_lock<std::shared_mutex> lock(m_tableMutex);
    m_cmdTable = table;
}

void RpcProcessor::addCmd(const std::string& name, const CmdHandler& handler)
{
    std::unique_lock<std::shared_mutex> lock(m_tableMutex);
    m_cmdTable[name] = handler;
}

void RpcProcessor::removeCmd(const std::string& name)
{
    std::unique_lock<std::shared_mutex> lock(m_tableMutex);
    m_cmdTable.erase(name);
}

void RpcProcessor::sendAnswer(const boost::shared_ptr<NetConnection>& conn, std::int64_t seq,
                              AnswerStatus status, const BSONObj& params)
{
    if (!conn) return;
    BSONObj body = RpcMessage::encodeResponse(status, params);
    // Responses always go out with compression 4, whatever the request used.
    NetPackageHeader header(NetPackageHeader::RESPONSE, static_cast<std::uint32_t>(seq), 4);
    conn->sendPackage(header, body.objdata(), body.objsize());
}

void RpcProcessor::onCMD(const std::string& cmd, const BSONObj& params, std::int64_t seq,
                         boost::shared_ptr<NetConnection> conn)
{
    std::shared_lock<std::shared_mutex> lock(m_tableMutex);
    try {
        CmdTable::const_iterator it = m_cmdTable.find(cmd);
        if (it == m_cmdTable.end() || !it->second) {
            sendAnswer(conn, seq, ANSWER_ERROR, rpcErrorDocument(RPC_ERROR_NO_THIS_CMD));
            return;
        }
        BSONObj result = it->second(params, seq, conn);
        if (!result.isEmpty()) sendAnswer(conn, seq, ANSWER_OK, result);
        return;
    } catch (const BSONObj& raised) {
        if (raised.hasField("errno") && raised.hasField("errmsg")) {
            sendAnswer(conn, seq, ANSWER_ERROR, raised);
            return;
        }
        QV_LOG_WARN("QV", "RpcProcessor: command %s raised %s", cmd.c_str(), raised.toString().c_str());
    } catch (const std::exception& e) {
        QV_LOG_ERROR("QV", "RpcProcessor: command %s raised: %s", cmd.c_str(), e.what());
    } catch (...) {
        QV_LOG_ERROR("QV", "RpcProcessor: command %s raised an unknown exception", cmd.c_str());
    }
    try {
        sendAnswer(conn, seq, ANSWER_ERROR, rpcErrorDocument(RPC_ERROR_UNKNOWN));
    } catch (const std::exception& e) {
        QV_LOG_ERROR("QV", "RpcProcessor: answering command %s failed: %s", cmd.c_str(), e.what());
    } catch (...) {
        QV_LOG_ERROR("QV", "RpcProcessor: answering command %s failed", cmd.c_str());
    }
}

} // namespace Rpc
} // namespace Base
} // namespace QV
