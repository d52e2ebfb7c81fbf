#include <QV/Base/Rpc/RpcAsynResult.h>

#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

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
    // Posted, never run in place: waitForComplete calls this holding the answer's mutex.
    boost::shared_ptr<AsynResult> self = shared_from_this();
    boost::asio::post(*m_strand, [self] { self->armOnStrand(); });
}

void AsynResult::armOnStrand()
{
    if (m_expired || !outstanding()) return;
    if (!m_timer) m_timer = boost::make_shared<boost::asio::deadline_timer>(m_strand->context());
    boost::system::error_code ec;
    m_timer->expires_from_now(boost::posix_time::milliseconds(m_timeoutMs), ec);
    if (ec) {
        QV_LOG_ERROR("QV", "AsynResult: expires_from_now failed: %s", ec.message().c_str());
        return;
    }
    m_timer->async_wait(boost::asio::bind_executor(
        *m_strand, boost::bind(&AsynResult::onTimer, shared_from_this(), boost::placeholders::_1)));
}

void AsynResult::killTimer()
{
    if (!m_strand) return;
    boost::shared_ptr<AsynResult> self = shared_from_this();
    boost::asio::dispatch(*m_strand, [self] {
        if (self->m_timer) {
            boost::system::error_code ec;
            self->m_timer->cancel(ec);
        }
    });
}

void AsynResult::giveAnswer(AnswerStatus status, const BSONObj& doc)
{
    // Any answer ends the wait for the first one; the expiry handler also checks, for a
    // cancel that comes too late.
    if (outstanding()) killTimer();
    Result::giveAnswer(status, doc);
}

void AsynResult::onTimer(const boost::system::error_code& ec)
{
    if (ec || m_expired || !outstanding()) return;
    m_expired = true;
    try {
        if (m_expiryHook) m_expiryHook();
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
