#pragma once

#include <QV/Base/Common/Compressor.h>
#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/NetTimeSource.h>
#include <QV/Base/Rpc/RpcTypes.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {

class Result;
class RpcProcessor;

// A framed connection that speaks the RPC protocol: numbers and sends requests, keeps their
// pending answers, hands responses to them, requests to its processor and pushes to its push
// function, and answers every pending request when it ends. Dispatch, callbacks, push
// functions and answer time-outs run on the network strand; request/call/post from any
// thread, but call never from that strand (it would wait for itself).
class QV_RPC_API RpcConnection : public NetConnection {
public:
    static constexpr int kAnswerTimeoutSeconds = 60;

    RpcConnection(StrandPtr netStrand, boost::shared_ptr<NetSocket> socket, StrandPtr appStrand,
                  const NetConnectionSettings& settings = NetConnectionSettings());
    ~RpcConnection() override;

    // Before start.
    void setProcessor(boost::shared_ptr<RpcProcessor> processor);
    void setPushFunc(const PushFunc& push);
    StrandPtr getNetStrand() const { return m_strand; }
    StrandPtr getAppStrand() const { return m_appStrand; }

    // Time-out of the answers this connection's call and post create (60 s by default).
    void setAnswerTimeout(std::chrono::milliseconds timeout) { m_answerTimeoutMs = timeout.count(); }
    std::chrono::milliseconds answerTimeout() const { return std::chrono::milliseconds(m_answerTimeoutMs.load()); }

    // Registers the answer (may be empty) and sends {cmd, params}; returns the sequence
    // number, also when the send failed (the answer then gets errno 3 on the strand).
    std::int64_t request(const std::string& cmd, const BSONObj& params, const boost::shared_ptr<Result>& answer,
                         Common::COMPRESS_TYPE compress);
    // The same, and the answer gets errno 1 on the strand once timeout passes without one
    // (no time-out for 0 or less). The answer's own timer is left alone.
    std::int64_t request(const std::string& cmd, const BSONObj& params, const boost::shared_ptr<Result>& answer,
                         Common::COMPRESS_TYPE compress, std::chrono::milliseconds timeout);
    // Blocks until the answer or its time-out; raises the error document as BSONObj. Called
    // on the network strand it would wait for itself: it raises the time-out document at once.
    BSONObj call(const std::string& cmd, const BSONObj& params, bool isSub, std::int64_t* seqOut,
                 Common::COMPRESS_TYPE compress);
    // The callback gets exactly one outcome per request (a subscription one per response):
    // the response, errno 3 when it could not be sent, the network error when the connection
    // ends, or errno 1 when the time-out passes first.
    std::int64_t post(const std::string& cmd, const BSONObj& params, bool isSub, const AsynCallback& callback,
                      Common::COMPRESS_TYPE compress);

    // Requests still waiting for a response.
    std::size_t pendingCount() const;
    // Gives every waiting request the error now (on the network strand, as all answers).
    void abandonPending(const BSONObj& error);

protected:
    void onRealPackageReceived(const NetPackageHeader& header, const void* body, unsigned int len) override;
    void onDisconnected(const boost::system::error_code& ec) override;
    void doClose(bool requested) override;

private:
    std::int64_t genSeq(const std::string& cmd);
    bool sendData(const std::string& cmd, const BSONObj& params, std::int64_t seq, Common::COMPRESS_TYPE compress);
    void doRPCPack(const unsigned int& status, std::int64_t seq, const BSONObj& params);
    // True when this call removed the entry: the caller then gives its only answer.
    bool takePending(std::int64_t seq, const Result* answer);
    void answerAll(const BSONObj& error);
    std::int64_t send(const std::string& cmd, const BSONObj& params, const boost::shared_ptr<Result>& answer,
                      Common::COMPRESS_TYPE compress, bool hook);
    void expireAfter(std::int64_t seq, const boost::shared_ptr<Result>& answer, std::int64_t timeoutMs);
    void onExpiryTimer();

    // One time-out per pending request, in the order they fall due, behind one timer:
    // requests mostly share the connection's time-out, so a new one goes to the back.
    struct Expiry {
        std::int64_t dueMs;
        std::int64_t seq;
        boost::weak_ptr<Result> answer;
        const Result* identity;
    };

    StrandPtr m_appStrand;
    // Guards the counter, the pending table, the push function and the processor: only
    // around their own operations, never while sending or answering.
    mutable std::mutex m_rpcMutex;
    std::int64_t m_seq = 0;
    std::map<std::int64_t, boost::shared_ptr<Result>> m_pending;
    PushFunc m_push;
    boost::weak_ptr<RpcProcessor> m_processor;
    std::atomic<long long> m_answerTimeoutMs{kAnswerTimeoutSeconds * 1000LL};
    std::mutex m_expiryMutex;
    std::deque<Expiry> m_expiries;
    std::unique_ptr<NetTimeSource::Timer> m_expiryTimer;
    // When the timer fires next; INT64_MAX while it is not armed.
    std::int64_t m_expiryArmedFor = INT64_MAX;
    std::size_t m_expirySweepAt = 4096;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
