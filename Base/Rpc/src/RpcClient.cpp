#include <QV/Base/Rpc/RpcClient.h>

#include <QV/Base/Rpc/NetSocket.h>
#include <QV/Base/Rpc/RpcAsynResult.h>
#include <QV/Base/Rpc/RpcConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <boost/asio/error.hpp>

#include <exception>
#include <future>
#include <memory>

namespace QV {
namespace Base {
namespace Rpc {

RpcClient::RpcClient(boost::shared_ptr<RpcEngine> engine, const std::string& host, unsigned int port)
    : RpcProcessor(), TcpClient(engine->netIO(), host, static_cast<int>(port)), m_engine(engine),
      m_strand(engine->createNetStrand())
{
}

RpcClient::RpcClient(boost::shared_ptr<RpcEngine> engine, const std::string& addressText)
    : RpcProcessor(), TcpClient(engine->netIO(), addressText), m_engine(engine), m_strand(engine->createNetStrand())
{
}

RpcClient::~RpcClient() = default;

boost::shared_ptr<RpcClient> RpcClient::self()
{
    return boost::static_pointer_cast<RpcClient>(shared_from_this());
}

void RpcClient::setPushFunc(const PushFunc& push)
{
    std::lock_guard<std::mutex> lock(m_pushMutex);
    m_push = push;
}

boost::shared_ptr<RpcConnection> RpcClient::getConnection()
{
    return boost::dynamic_pointer_cast<RpcConnection>(currentConnection());
}

boost::shared_ptr<NetConnection> RpcClient::createConnection()
{
    boost::shared_ptr<NetSocket> socket = NetSocket::createNormalSocket(m_strand);
    boost::shared_ptr<RpcEngine::Strand> appStrand;
    if (boost::shared_ptr<RpcEngine> engine = m_engine.lock()) appStrand = engine->createAppStrand();
    boost::shared_ptr<RpcConnection> conn =
        boost::make_shared<RpcConnection>(m_strand, socket, appStrand, connectionSettings());
    conn->setProcessor(self());
    {
        std::lock_guard<std::mutex> lock(m_pushMutex);
        conn->setPushFunc(m_push);
    }
    conn->setAnswerTimeout(std::chrono::milliseconds(m_answerTimeoutMs.load()));
    return conn;
}

void RpcClient::onCMD(const std::string& cmd, const BSONObj& params, std::int64_t seq,
                      boost::shared_ptr<NetConnection> conn)
{
    if (!conn || conn != currentConnection()) return;
    RpcProcessor::onCMD(cmd, params, seq, conn);
}

void RpcClient::request(const std::string& cmd, const BSONObj& params, boost::shared_ptr<Result> answer,
                        std::int64_t* seqOut, Common::COMPRESS_TYPE compress)
{
    boost::shared_ptr<RpcConnection> conn = getConnection();
    if (conn) {
        std::int64_t seq = conn->request(cmd, params, answer, compress);
        if (seqOut) *seqOut = seq;
        return;
    }
    if (!answer) return;
    boost::asio::post(*m_strand, [answer] {
        try {
            answer->giveAnswer(ANSWER_ERROR, rpcErrorDocument(RPC_ERROR_DISCONNECTED));
        } catch (const std::exception& e) {
            QV_LOG_ERROR("QV", "RpcClient: callback of an unsent request raised: %s", e.what());
        } catch (...) {
            QV_LOG_ERROR("QV", "RpcClient: callback of an unsent request raised");
        }
    });
}

BSONObj RpcClient::call(const std::string& cmd, const BSONObj& params, Common::COMPRESS_TYPE compress)
{
    if (m_strand->running_in_this_thread()) {
        // The answer and the time-out both need this strand: waiting here would never end.
        QV_LOG_ERROR("QV", "RpcClient::call(%s) on the client's own strand; refused", cmd.c_str());
        throw rpcErrorDocument(RPC_ERROR_TIMEOUT);
    }
    boost::shared_ptr<AsynResult> answer = boost::make_shared<AsynResult>(m_strand, false, 60, true, AsynCallback());
    if (boost::shared_ptr<RpcConnection> conn = getConnection()) {
        // The connection's time-out queue answers for the time-out, as for posts: no timer of
        // the call's own to arm beside the network thread and cancel again on every answer.
        answer->setTimeoutMs(0);
        conn->request(cmd, params, answer, compress, std::chrono::milliseconds(m_answerTimeoutMs.load()));
    } else {
        answer->setTimeoutMs(m_answerTimeoutMs.load());
        answer->setTimeSource(connectionSettings().timeSource);
        request(cmd, params, answer, nullptr, compress);
    }
    answer->waitForComplete();
    BSONObj error;
    BSONObj result = answer->takeAnswer(&error);
    if (!error.isEmpty()) throw error;
    return result;
}

std::int64_t RpcClient::post(const std::string& cmd, const BSONObj& params, const AsynCallback& callback,
                             Common::COMPRESS_TYPE compress)
{
    boost::shared_ptr<AsynResult> answer = boost::make_shared<AsynResult>(m_strand, false, 60, false, callback);
    // Connected: the connection's one time-out queue stands in for a timer per request.
    if (boost::shared_ptr<RpcConnection> conn = getConnection())
        return conn->request(cmd, params, answer, compress, std::chrono::milliseconds(m_answerTimeoutMs.load()));
    answer->setTimeoutMs(m_answerTimeoutMs.load());
    answer->setTimeSource(connectionSettings().timeSource);
    std::int64_t seq = 0;
    request(cmd, params, answer, &seq, compress);
    // An unanswered request must still call back: its time-out does.
    answer->startTimer();
    return seq;
}

void RpcClient::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_pushMutex);
        m_push.clear();
    }
    boost::shared_ptr<RpcConnection> conn = getConnection();
    TcpClient::stop();
    if (!conn) return;
    // Every waiting request hears of the stop before stop returns, so an owner may release
    // what its callbacks use right after. On the strand itself (a callback stopping its own
    // client) the answers follow as soon as that callback returns.
    BSONObj error = rpcNetErrorDocument(
        boost::system::error_code(boost::asio::error::operation_aborted, boost::system::system_category()).message());
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    boost::asio::post(*m_strand, [conn, error, done] {
        conn->abandonPending(error);
        done->set_value();
    });
    if (m_strand->running_in_this_thread() || m_ioService.stopped()) return;
    if (finished.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        QV_LOG_WARN("QV", "RpcClient::stop: waiting requests not answered within 5 s (network threads busy?)");
}

} // namespace Rpc
} // namespace Base
} // namespace QV
