#include <QV/Base/Rpc/RpcAsynResult.h>

#include <QV/Base/Common/LogMacros.h>


#include <chrono>
#include <exception>

namespace QV {
namespace Base {
namespace Rpc {

AsynResult::AsynResult(boost::shared_ptr<Strand> strand, bool isSub, int timeoutSeconds, bool sync,
                       const AsynCallback& callback)
    : Result(isSub, timeoutSeconds, sync), m_strand(std::move(strand)), m_callback(callback)
{
}

AsynResult::~AsynResult() = default;

void AsynResult::startTimer()
{
    if (!m_strand || m_timeoutMs <= 0) return;
    // Runs in the requester's thread (waitForComplete holds the answer's mutex here), so it
    // must not look at the answer's state: the flags under m_timerMutex say enough.
    std::lock_guard<std::mutex> lock(m_timerMutex);
    if (m_timerStopped || m_expired) return;
    // The connections' clock: a steady one that shares their timer queue, or a test's.
    if (!m_timer) m_timer = NetTimeSource::orSteady(m_timeSource)->makeTimer(m_strand->context(), m_strand);
    boost::shared_ptr<AsynResult> self = shared_from_this();
    m_timer->arm(std::chrono::milliseconds(m_timeoutMs), [self] { self->onTimer(); });
}

void AsynResult::killTimer()
{
    std::lock_guard<std::mutex> lock(m_timerMutex);
    m_timerStopped = true;
    if (m_timer) m_timer->cancel();
}

void AsynResult::giveAnswer(AnswerStatus status, const BSONObj& doc)
{
    // Any answer ends the wait for the first one; the expiry handler also checks, for a
    // cancel that comes too late.
    if (outstanding()) killTimer();
    Result::giveAnswer(status, doc);
}

void AsynResult::onTimer()
{
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        if (m_timerStopped || m_expired) return;
        m_expired = true;
    }
    if (!outstanding()) return;
    try {
        if (m_expiryHook && !m_expiryHook()) return;
        giveAnswer(ANSWER_ERROR, rpcErrorDocument(RPC_ERROR_TIMEOUT));
    } catch (const std::exception& e) {
        QV_LOG_ERROR("QV", "AsynResult: time-out callback raised: %s", e.what());
    } catch (const BSONObj& doc) {
        QV_LOG_ERROR("QV", "AsynResult: time-out callback raised %s", doc.toString().c_str());
    } catch (...) {
        QV_LOG_ERROR("QV", "AsynResult: time-out callback raised an unknown exception");
    }
}

void AsynResult::notify(BSONObj result, BSONObj error, bool first)
{
    if (m_callback) m_callback(result, error, first);
}

} // namespace Rpc
} // namespace Base
} // namespace QV
