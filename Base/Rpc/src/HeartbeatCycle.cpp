#include "HeartbeatCycle.h"

#include "NetClock.h"

#include <boost/asio/post.hpp>

namespace QV {
namespace Base {
namespace Rpc {

HeartbeatCycle::HeartbeatCycle(std::shared_ptr<NetTimeSource> source, boost::asio::io_context& io,
                               boost::shared_ptr<NetTimeSource::Strand> strand, const Rules& rules)
    : m_source(NetTimeSource::orSteady(source))
    , m_io(io)
    , m_strand(std::move(strand))
    , m_rules(rules)
    , m_heartbeatTimer(m_source->makeTimer(io, m_strand))
    , m_timeoutTimer(m_source->makeTimer(io, m_strand))
{
}

void HeartbeatCycle::setEvents(boost::weak_ptr<void> owner, Events events)
{
    m_owner = std::move(owner);
    m_events = std::move(events);
}

void HeartbeatCycle::start(bool checkNow)
{
    const std::int64_t now = nowMs();
    m_lastSend = now;
    m_lastRecv = now;
    m_nextQuietMs = 0;
    ++m_run;
    m_running = true;
    if (!checkNow) return;
    postCheck(true);
    postCheck(false);
}

void HeartbeatCycle::stop()
{
    m_running = false;
    ++m_run;
    m_heartbeatTimer->cancel();
    m_timeoutTimer->cancel();
}

void HeartbeatCycle::setHeartbeatInterval(std::chrono::milliseconds interval)
{
    m_heartbeatMs = interval.count() > 0 ? interval.count() : 0;
    if (interval.count() > 0)
        postCheck(true);
    else
        m_heartbeatTimer->cancel();
}

void HeartbeatCycle::setTimeoutInterval(std::chrono::milliseconds interval)
{
    m_timeoutMs = interval.count() > 0 ? interval.count() : 0;
    m_nextQuietMs = 0;
    if (interval.count() > 0)
        postCheck(false);
    else
        m_timeoutTimer->cancel();
}

void HeartbeatCycle::storeIntervals(std::chrono::milliseconds heartbeat, std::chrono::milliseconds timeout)
{
    m_heartbeatMs = heartbeat.count() > 0 ? heartbeat.count() : 0;
    m_timeoutMs = timeout.count() > 0 ? timeout.count() : 0;
}

std::int32_t HeartbeatCycle::wallSecondsAt(std::int64_t stampMs)
{
    if (stampMs == 0) return 0;
    const std::int64_t ageMs = nowMs() - stampMs;
    return static_cast<std::int32_t>(NetClock::wallSeconds() - static_cast<std::int32_t>(ageMs / 1000));
}

void HeartbeatCycle::postCheck(bool heartbeat)
{
    if (!m_running) return;
    const unsigned run = m_run.load();
    boost::weak_ptr<void> owner = m_owner;
    auto check = [this, owner, run, heartbeat] {
        // The owner holds the cycle: alive owner, alive cycle.
        boost::shared_ptr<void> alive = owner.lock();
        if (!alive) return;
        if (heartbeat)
            heartbeatCheck(run);
        else
            timeoutCheck(run);
    };
    if (m_strand)
        boost::asio::post(*m_strand, check);
    else
        boost::asio::post(m_io, check);
}

void HeartbeatCycle::heartbeatCheck(unsigned run)
{
    const std::int64_t interval = m_heartbeatMs.load();
    if (interval <= 0 || run != m_run.load()) return;
    if (!m_rules.onlyWhenIdle || nowMs() - m_lastSend.load() >= interval) {
        if (m_events.heartbeat) m_events.heartbeat();
    }
    if (run != m_run.load()) return;
    boost::weak_ptr<void> owner = m_owner;
    m_heartbeatTimer->arm(std::chrono::milliseconds(interval), [this, owner, run] {
        if (boost::shared_ptr<void> alive = owner.lock()) heartbeatCheck(run);
    });
}

void HeartbeatCycle::timeoutCheck(unsigned run)
{
    const std::int64_t interval = m_timeoutMs.load();
    if (interval <= 0 || run != m_run.load()) return;
    const std::int64_t now = nowMs();
    const std::int64_t silence = now - m_lastRecv.load();
    const int factor = m_rules.timeoutFactor > 0 ? m_rules.timeoutFactor : 1;
    const std::int64_t limit = interval * factor;
    if (m_rules.silentAtLimit ? silence >= limit : silence > limit) {
        if (m_events.silent) m_events.silent(silence, limit);
        return;
    }
    std::int64_t nextQuiet = m_nextQuietMs.load();
    if (now >= nextQuiet) {
        if (m_events.quietCheck) m_events.quietCheck();
        nextQuiet = now + interval;
        m_nextQuietMs = nextQuiet;
    }
    if (run != m_run.load()) return;
    // Wakes again when this silence would pass the limit (a receive meanwhile only moves
    // that point on, and the check then waits again), or for the next quiet check.
    const std::int64_t untilSilent = limit - silence + (m_rules.silentAtLimit ? 0 : 1);
    std::int64_t wait = nextQuiet - now < untilSilent ? nextQuiet - now : untilSilent;
    if (wait < 1) wait = 1;
    boost::weak_ptr<void> owner = m_owner;
    m_timeoutTimer->arm(std::chrono::milliseconds(wait), [this, owner, run] {
        if (boost::shared_ptr<void> alive = owner.lock()) timeoutCheck(run);
    });
}

} // namespace Rpc
} // namespace Base
} // namespace QV
