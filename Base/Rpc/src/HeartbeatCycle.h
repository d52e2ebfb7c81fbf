#pragma once

#include <QV/Base/Rpc/NetTimeSource.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace QV {
namespace Base {
namespace Rpc {

// The heartbeat and receive time-out checks every connection and the UDP client run: two
// timer chains on the owner's strand, the stamps of the last send and receive, and the two
// intervals (0: that check is off). The owner says what a heartbeat is, what happens after
// too long a silence (the time-out chain ends there) and what a quiet check does.
// The time-out chain wakes when the silence would pass its limit, not only once per
// interval, so a silence is noticed a timer's latency (a millisecond or two) after the
// limit; quiet checks keep their pace of one per interval.
// Checks of an earlier run (before a stop) and checks of an owner that is gone do nothing.
class HeartbeatCycle {
public:
    struct Rules {
        // A heartbeat only after a whole interval without a send; else at every check.
        bool onlyWhenIdle = false;
        // Silent after more than factor intervals without a receive, or at factor intervals
        // already when silentAtLimit.
        int timeoutFactor = 1;
        bool silentAtLimit = false;
    };
    struct Events {
        std::function<void()> heartbeat;
        // silenceMs and the limit it passed, in milliseconds.
        std::function<void(std::int64_t silenceMs, std::int64_t limitMs)> silent;
        std::function<void()> quietCheck;
    };

    HeartbeatCycle(std::shared_ptr<NetTimeSource> source, boost::asio::io_context& io,
                   boost::shared_ptr<NetTimeSource::Strand> strand, const Rules& rules);
    HeartbeatCycle(const HeartbeatCycle&) = delete;
    HeartbeatCycle& operator=(const HeartbeatCycle&) = delete;

    // Before the first start. The events are called only while owner lives.
    void setEvents(boost::weak_ptr<void> owner, Events events);

    // Any thread. A new run: stamps both times now and, with checkNow, posts both checks
    // (else they wait for a setter).
    void start(bool checkNow = true);
    // Any thread. Ends both chains; checks already queued do nothing.
    void stop();

    // Any thread. Positive: the check runs anew at once and then every interval; 0 or less
    // ends it.
    void setHeartbeatInterval(std::chrono::milliseconds interval);
    void setTimeoutInterval(std::chrono::milliseconds interval);
    // Any thread. Only stores them: each chain takes its new interval at its next check.
    void storeIntervals(std::chrono::milliseconds heartbeat, std::chrono::milliseconds timeout);
    std::int64_t heartbeatMs() const { return m_heartbeatMs.load(); }
    std::int64_t timeoutMs() const { return m_timeoutMs.load(); }

    void sent() { m_lastSend = nowMs(); }
    void received() { m_lastRecv = nowMs(); }
    std::int64_t lastSendMs() const { return m_lastSend.load(); }
    std::int64_t lastRecvMs() const { return m_lastRecv.load(); }
    std::int64_t nowMs() { return m_source->nowMs(); }
    // The wall-clock second of a stamp of this clock, for log lines (0 for none).
    std::int32_t wallSecondsAt(std::int64_t stampMs);
    NetTimeSource& source() { return *m_source; }

private:
    void postCheck(bool heartbeat);
    void heartbeatCheck(unsigned run);
    void timeoutCheck(unsigned run);

    std::shared_ptr<NetTimeSource> m_source;
    boost::asio::io_context& m_io;
    boost::shared_ptr<NetTimeSource::Strand> m_strand;
    const Rules m_rules;
    boost::weak_ptr<void> m_owner;
    Events m_events;
    std::unique_ptr<NetTimeSource::Timer> m_heartbeatTimer;
    std::unique_ptr<NetTimeSource::Timer> m_timeoutTimer;
    std::atomic<unsigned> m_run{0};
    std::atomic<bool> m_running{false};
    std::atomic<std::int64_t> m_heartbeatMs{0};
    std::atomic<std::int64_t> m_timeoutMs{0};
    std::atomic<std::int64_t> m_lastSend{0};
    std::atomic<std::int64_t> m_lastRecv{0};
    // When the next quiet check is due; 0: at the next wake-up.
    std::atomic<std::int64_t> m_nextQuietMs{0};
};

} // namespace Rpc
} // namespace Base
} // namespace QV
