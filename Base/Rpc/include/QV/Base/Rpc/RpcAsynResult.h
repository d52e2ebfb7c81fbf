#pragma once

#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/NetTimeSource.h>
#include <QV/Base/Rpc/RpcResult.h>
#include <QV/Base/Rpc/RpcTypes.h>

#include <boost/asio/io_context_strand.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <memory>
#include <mutex>

namespace QV {
namespace Base {
namespace Rpc {

// The pending answer the RPC layer creates for every request: a Result with a callback and
// a time-out timer on the connection's network strand. Always owned by a boost::shared_ptr.
// The timer may be armed and cancelled from any thread (its own lock); its expiry runs on the
// strand and gives the answer {"errno": 1, "errmsg": "RPC_ERROE_TIMEOUT"} at most once, and
// never after another answer.
class QV_RPC_API AsynResult : public Result, public boost::enable_shared_from_this<AsynResult> {
public:
    using Strand = boost::asio::io_context::strand;

    AsynResult(boost::shared_ptr<Strand> strand, bool isSub, int timeoutSeconds, bool sync,
               const AsynCallback& callback);
    ~AsynResult() override;

    // Arms the time-out, in the calling thread. Nothing when the request is already
    // answered or timed out, has no strand or no positive time-out.
    void startTimer() override;
    void killTimer() override;
    void notify(BSONObj result, BSONObj error, bool first) override;
    void giveAnswer(AnswerStatus status, const BSONObj& doc) override;

    // Called on the strand when the time-out passes, before its answer; the connection takes
    // the request out of its pending table there. False: someone else took it and answers,
    // so the time-out gives none. Set before the request leaves.
    void setExpiryHook(const boost::function<bool()>& hook) { m_expiryHook = hook; }
    // The clock of the time-out (the steady clock when never set); before startTimer.
    void setTimeSource(std::shared_ptr<NetTimeSource> source) { m_timeSource = std::move(source); }

private:
    void onTimer();

    boost::shared_ptr<Strand> m_strand;
    AsynCallback m_callback;
    // Guards the timer and the two flags; taken after the answer's own mutex, never before.
    std::mutex m_timerMutex;
    std::shared_ptr<NetTimeSource> m_timeSource;
    std::unique_ptr<NetTimeSource::Timer> m_timer;
    bool m_timerStopped = false; // an answer came: never arm again
    bool m_expired = false;
    boost::function<bool()> m_expiryHook;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
