#include <QV/Base/Rpc/RpcConnection.h>

#include <QV/Base/Rpc/RpcAsynResult.h>
#include <QV/Base/Rpc/RpcMessage.h>
#include <QV/Base/Rpc/RpcProcessor.h>

#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <exception>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {

namespace {
constexpr std::int64_t kMaxWireSeq = 0xFFFFFFFFLL;
constexpr std::size_t kFirstExpirySweep = 4096;

template <typename F>
void guarded(const char* what, F&& f)
{
    try {
        f();
    } catch (const BSONObj& doc) {
        QV_LOG_ERROR("QV", "RpcConnection: %s raised %s", what, doc.toString().c_str());
    } catch (const std::exception& e) {
        QV_LOG_ERROR("QV", "RpcConnection: %s raised: %s", what, e.what());
    } catch (...) {
        QV_LOG_ERROR("QV", "RpcConnection: %s raised an unknown exception", what);
    }
}
} // namespace

RpcConnection::RpcConnection(StrandPtr netStrand, boost::shared_ptr<NetSocket> socket, StrandPtr appStrand,
                             const NetConnectionSettings& settings)
    : NetConnection(std::move(netStrand), std::move(socket), settings), m_appStrand(std::move(appStrand))
{
}

RpcConnection::~RpcConnection() = default;

void RpcConnection::setProcessor(boost::shared_ptr<RpcProcessor> processor)
{
    std::lock_guard<std::mutex> lock(m_rpcMutex);
    m_processor = processor;
}

void RpcConnection::setPushFunc(const PushFunc& push)
{
    std::lock_guard<std::mutex> lock(m_rpcMutex);
    m_push = push;
}

std::size_t RpcConnection::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_rpcMutex);
    return m_pending.size();
}

std::int64_t RpcConnection::genSeq(const std::string& /*cmd*/)
{
    std::lock_guard<std::mutex> lock(m_rpcMutex);
    // Only the low 32 bits travel; wrapping here keeps every response matchable.
    if (m_seq >= kMaxWireSeq) m_seq = 0;
    return ++m_seq;
}

bool RpcConnection::sendData(const std::string& cmd, const BSONObj& params, std::int64_t seq,
                             Common::COMPRESS_TYPE compress)
{
    BSONObj body = RpcMessage::encodeRequest(cmd, params);
    NetPackageHeader header(NetPackageHeader::REQUEST, static_cast<std::uint32_t>(seq),
                            static_cast<std::uint8_t>(static_cast<int>(compress) & 7));
    return sendPackage(header, body.objdata(), body.objsize());
}

std::int64_t RpcConnection::request(const std::string& cmd, const BSONObj& params,
                                    const boost::shared_ptr<Result>& answer, Common::COMPRESS_TYPE compress)
{
    return send(cmd, params, answer, compress, true);
}

std::int64_t RpcConnection::request(const std::string& cmd, const BSONObj& params,
                                    const boost::shared_ptr<Result>& answer, Common::COMPRESS_TYPE compress,
                                    std::chrono::milliseconds timeout)
{
    // Queued once sent: an answer that comes first leaves a stale entry the timer passes over.
    const std::int64_t seq = send(cmd, params, answer, compress, false);
    if (answer && timeout.count() > 0) expireAfter(seq, answer, timeout.count());
    return seq;
}

std::int64_t RpcConnection::send(const std::string& cmd, const BSONObj& params, const boost::shared_ptr<Result>& answer,
                                 Common::COMPRESS_TYPE compress, bool hook)
{
    std::int64_t seq = genSeq(cmd);
    if (answer) {
        // Without the hook the connection's time-out queue answers for the time-out.
        boost::shared_ptr<AsynResult> asyn = hook ? boost::dynamic_pointer_cast<AsynResult>(answer) : nullptr;
        if (asyn) {
            boost::weak_ptr<NetConnection> weakSelf = shared_from_this();
            const Result* identity = answer.get();
            // The time-out answers only when it is the one that takes the entry.
            asyn->setExpiryHook([weakSelf, seq, identity] {
                boost::shared_ptr<NetConnection> self = weakSelf.lock();
                return !self || boost::static_pointer_cast<RpcConnection>(self)->takePending(seq, identity);
            });
        }
        std::lock_guard<std::mutex> lock(m_rpcMutex);
        // Filed before the request leaves, so an immediate response finds it.
        m_pending[seq] = answer;
    }
    bool sent = false;
    try {
        sent = sendData(cmd, params, seq, compress);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("QV", "RpcConnection: sending %s failed: %s", cmd.c_str(), e.what());
    }
    // Whoever takes the entry answers it: a connection loss may have taken it already.
    if (!sent && answer && takePending(seq, answer.get())) {
        boost::shared_ptr<Result> pending = answer;
        boost::asio::post(*m_strand, [pending] {
            guarded("answer of an unsent request",
                    [&] { pending->giveAnswer(ANSWER_ERROR, rpcErrorDocument(RPC_ERROR_DISCONNECTED)); });
        });
    }
    return seq;
}

BSONObj RpcConnection::call(const std::string& cmd, const BSONObj& params, bool isSub, std::int64_t* seqOut,
                            Common::COMPRESS_TYPE compress)
{
    if (m_strand->running_in_this_thread()) {
        // The answer and the time-out both need this strand: waiting here would never end.
        QV_LOG_ERROR("QV", "RpcConnection::call(%s) on its own network strand; refused", cmd.c_str());
        throw rpcErrorDocument(RPC_ERROR_TIMEOUT);
    }
    boost::shared_ptr<AsynResult> answer =
        boost::make_shared<AsynResult>(m_strand, isSub, kAnswerTimeoutSeconds, true, AsynCallback());
    // The time-out queue answers for the time-out: the answer arms no timer of its own.
    answer->setTimeoutMs(0);
    std::int64_t seq = request(cmd, params, answer, compress, std::chrono::milliseconds(m_answerTimeoutMs.load()));
    if (seqOut) *seqOut = seq;
    answer->waitForComplete();
    BSONObj error;
    BSONObj result = answer->takeAnswer(&error);
    if (!error.isEmpty()) throw error;
    return result;
}

std::int64_t RpcConnection::post(const std::string& cmd, const BSONObj& params, bool isSub,
                                 const AsynCallback& callback, Common::COMPRESS_TYPE compress)
{
    boost::shared_ptr<AsynResult> answer =
        boost::make_shared<AsynResult>(m_strand, isSub, kAnswerTimeoutSeconds, false, callback);
    return request(cmd, params, answer, compress, std::chrono::milliseconds(m_answerTimeoutMs.load()));
}

void RpcConnection::expireAfter(std::int64_t seq, const boost::shared_ptr<Result>& answer, std::int64_t timeoutMs)
{
    std::lock_guard<std::mutex> lock(m_expiryMutex);
    const std::shared_ptr<NetTimeSource> clock = NetTimeSource::orSteady(settings().timeSource);
    const std::int64_t due = clock->nowMs() + timeoutMs;
    // Answered requests leave from the front; a sweep now and then keeps the queue near the
    // size of the pending table when an old request stays unanswered.
    while (!m_expiries.empty() && m_expiries.front().answer.expired()) m_expiries.pop_front();
    if (m_expiries.size() >= m_expirySweepAt) {
        m_expiries.erase(std::remove_if(m_expiries.begin(), m_expiries.end(),
                                        [](const Expiry& e) { return e.answer.expired(); }),
                         m_expiries.end());
        m_expirySweepAt = std::max<std::size_t>(kFirstExpirySweep, 2 * m_expiries.size());
    }
    Expiry entry{due, seq, answer, answer.get()};
    if (m_expiries.empty() || m_expiries.back().dueMs <= due) {
        m_expiries.push_back(std::move(entry));
    } else {
        // A shorter time-out than before: kept in the order they fall due.
        auto at = std::upper_bound(m_expiries.begin(), m_expiries.end(), due,
                                   [](std::int64_t d, const Expiry& e) { return d < e.dueMs; });
        m_expiries.insert(at, std::move(entry));
    }
    const std::int64_t first = m_expiries.front().dueMs;
    if (first >= m_expiryArmedFor) return;
    if (!m_expiryTimer) m_expiryTimer = clock->makeTimer(m_strand->context(), m_strand);
    m_expiryArmedFor = first;
    boost::weak_ptr<NetConnection> weakSelf = shared_from_this();
    m_expiryTimer->arm(std::chrono::milliseconds(first - clock->nowMs() > 0 ? first - clock->nowMs() : 0), [weakSelf] {
        if (boost::shared_ptr<NetConnection> self = weakSelf.lock())
            static_cast<RpcConnection*>(self.get())->onExpiryTimer();
    });
}

void RpcConnection::onExpiryTimer()
{
    std::vector<Expiry> due;
    {
        std::lock_guard<std::mutex> lock(m_expiryMutex);
        const std::shared_ptr<NetTimeSource> clock = NetTimeSource::orSteady(settings().timeSource);
        const std::int64_t now = clock->nowMs();
        m_expiryArmedFor = INT64_MAX;
        while (!m_expiries.empty() && (m_expiries.front().dueMs <= now || m_expiries.front().answer.expired())) {
            if (!m_expiries.front().answer.expired()) due.push_back(std::move(m_expiries.front()));
            m_expiries.pop_front();
        }
        if (!m_expiries.empty()) {
            const std::int64_t first = m_expiries.front().dueMs;
            m_expiryArmedFor = first;
            boost::weak_ptr<NetConnection> weakSelf = shared_from_this();
            m_expiryTimer->arm(std::chrono::milliseconds(first - now), [weakSelf] {
                if (boost::shared_ptr<NetConnection> self = weakSelf.lock())
                    static_cast<RpcConnection*>(self.get())->onExpiryTimer();
            });
        }
    }
    for (const Expiry& e : due) {
        boost::shared_ptr<Result> answer = e.answer.lock();
        // A subscription that has had its first response waits on without a time-out; the
        // time-out answers only when it is the one that takes the entry.
        if (!answer || !answer->isAnswered() || !takePending(e.seq, e.identity)) continue;
        guarded("answer time-out", [&] { answer->giveAnswer(ANSWER_ERROR, rpcErrorDocument(RPC_ERROR_TIMEOUT)); });
    }
}

bool RpcConnection::takePending(std::int64_t seq, const Result* answer)
{
    std::lock_guard<std::mutex> lock(m_rpcMutex);
    auto it = m_pending.find(seq);
    if (it == m_pending.end() || it->second.get() != answer) return false;
    m_pending.erase(it);
    return true;
}

void RpcConnection::doRPCPack(const unsigned int& status, std::int64_t seq, const BSONObj& params)
{
    boost::shared_ptr<Result> answer;
    {
        std::lock_guard<std::mutex> lock(m_rpcMutex);
        auto it = m_pending.find(seq);
        if (it == m_pending.end()) return;
        answer = it->second;
        // A subscription stays until a response with status 1; any other request ends here.
        // Taken in the same step as found, so nothing else answers it too, and the entry is
        // gone even when the callback raises.
        if (status == ANSWER_ERROR || !answer->isSub()) m_pending.erase(it);
    }
    answer->giveAnswer(static_cast<AnswerStatus>(status), params);
}

void RpcConnection::onRealPackageReceived(const NetPackageHeader& header, const void* body, unsigned int len)
{
    if (!body || len == 0) return;
    std::uint8_t type = header.type;
    if (type != NetPackageHeader::REQUEST && type != NetPackageHeader::RESPONSE && type != NetPackageHeader::PUSH)
        return;
    // The id widened without sign.
    std::int64_t seq = static_cast<std::int64_t>(header.id);
    guarded("receiving an RPC package", [&] {
        PushFunc push;
        boost::shared_ptr<RpcProcessor> processor;
        {
            std::lock_guard<std::mutex> lock(m_rpcMutex);
            if (type == NetPackageHeader::PUSH) {
                if (!m_push) return;
                push = m_push;
            }
            if (type == NetPackageHeader::REQUEST) processor = m_processor.lock();
        }
        RpcMessage msg;
        std::string why;
        RpcMessage::Outcome outcome = RpcMessage::decode(type, body, len, msg, &why);
        if (outcome == RpcMessage::MALFORMED) {
            QV_LOG_WARN("QV", "RpcConnection: dropped a package of type %d, id %u, %u bytes from %s: %s",
                        static_cast<int>(type), header.id, len, peerAddress().c_str(), why.c_str());
            return;
        }
        if (outcome != RpcMessage::DECODED) return;
        switch (type) {
        case NetPackageHeader::REQUEST:
            if (processor) processor->onCMD(msg.cmd, msg.params, seq, shared_from_this());
            break;
        case NetPackageHeader::RESPONSE:
            doRPCPack(static_cast<unsigned int>(msg.status), seq, msg.params);
            break;
        case NetPackageHeader::PUSH:
            push(msg.cmd, msg.params);
            break;
        default:
            break;
        }
    });
}

void RpcConnection::answerAll(const BSONObj& error)
{
    std::map<std::int64_t, boost::shared_ptr<Result>> taken;
    {
        std::lock_guard<std::mutex> lock(m_rpcMutex);
        taken.swap(m_pending);
    }
    // In ascending sequence order, each on its own so one raising callback spares the rest.
    for (auto& entry : taken)
        guarded("answer of a request on a closed connection", [&] { entry.second->giveAnswer(ANSWER_ERROR, error); });
}

void RpcConnection::abandonPending(const BSONObj& error)
{
    answerAll(error);
}

void RpcConnection::onDisconnected(const boost::system::error_code& ec)
{
    answerAll(rpcNetErrorDocument(ec.message()));
    NetConnection::onDisconnected(ec);
}

void RpcConnection::doClose(bool requested)
{
    if (requested) {
        std::lock_guard<std::mutex> lock(m_rpcMutex);
        m_push.clear();
    }
    NetConnection::doClose(requested);
    // Stopped by its owner: nothing will answer these any more, so every waiting call and
    // post hears of it now instead of after its time-out.
    if (requested)
        answerAll(rpcNetErrorDocument(
            boost::system::error_code(boost::asio::error::operation_aborted, boost::system::system_category())
                .message()));
}

} // namespace Rpc
} // namespace Base
} // namespace QV
