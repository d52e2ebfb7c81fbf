#include <QV/Base/Common/JobScheduler.h>

#include <QV/Base/Common/LogMacros.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace QV {
namespace Base {
namespace Common {

namespace pt = boost::posix_time;

namespace {

class SystemClock : public JobScheduler::Clock {
public:
    pt::ptime universalTime() override { return pt::microsec_clock::universal_time(); }
    void waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                 const pt::time_duration& timeout) override
    {
        // wait_for measures on the steady clock.
        condition.wait_for(lock, std::chrono::microseconds(timeout.total_microseconds()));
    }
    void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& condition) override { condition.wait(lock); }
};

const pt::time_duration kDay = pt::hours(24);

// The line on standard output is what operators of the service watch for; the log record
// gives the reason.
void reportJobFailure(const char* reason)
{
    QV_LOG_ERROR("", "JobScheduler job failed : %s", reason);
    std::fputs("JobScheduler::run(): uncaught exception\n", stdout);
    std::fflush(stdout);
}

} // namespace

JobScheduler::Clock::~Clock() = default;

bool JobScheduler::Job::operator<(const Job& other) const
{
    if (due != other.due) return due < other.due;
    return id < other.id;
}

// Shared with the worker, which keeps it alive when the scheduler is destroyed from inside
// a callback.
class JobScheduler::State {
public:
    explicit State(std::shared_ptr<Clock> c)
        : clock(std::move(c))
    {
    }

    int registerJob(const pt::ptime& due, const pt::time_duration& period, const Callback& callback, bool daily);

    std::shared_ptr<Clock> clock;
    std::mutex mutex;
    std::condition_variable condition;
    std::map<int, Job> registry;
    std::set<Job> queue;
    int nextId = 1;
    pt::ptime nextWake; // not-a-date-time while waiting without a deadline
    bool running = true;
};

// Under the mutex.
int JobScheduler::State::registerJob(const pt::ptime& due, const pt::time_duration& period, const Callback& callback,
                                     bool daily)
{
    Job job;
    job.due = due;
    job.period = period;
    job.callback = callback;
    job.id = nextId++;
    job.daily = daily;
    queue.insert(job);
    registry.emplace(job.id, std::move(job));
    if (nextWake.is_not_a_date_time() || due < nextWake) condition.notify_all();
    return nextId - 1;
}

JobScheduler::JobScheduler()
    : JobScheduler(std::make_shared<SystemClock>())
{
}

JobScheduler::JobScheduler(std::shared_ptr<Clock> clock)
    : m_state(std::make_shared<State>(clock ? std::move(clock) : std::make_shared<SystemClock>()))
{
    m_worker = std::thread(&JobScheduler::run, m_state);
}

JobScheduler::~JobScheduler()
{
    std::map<int, Job> dropped; // their callbacks are destroyed after the lock is released
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->running = false;
        m_state->condition.notify_all();
        dropped.swap(m_state->registry);
        m_state->queue.clear();
    }
    if (!m_worker.joinable()) return;
    if (m_worker.get_id() == std::this_thread::get_id()) {
        m_worker.detach(); // inside a callback: the worker ends once it returns
    } else {
        m_worker.join();
    }
}

int JobScheduler::scheduleOnce(const Callback& callback, const pt::milliseconds& delay)
{
    const pt::ptime due = m_state->clock->universalTime() + delay;
    return scheduleOnce(callback, due);
}

int JobScheduler::scheduleOnce(const Callback& callback, const pt::ptime& due)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->running || due.is_special() || due < m_state->clock->universalTime()) return -1;
    return m_state->registerJob(due, pt::time_duration(0, 0, 0), callback, false);
}

int JobScheduler::scheduleRepeated(const Callback& callback, const pt::milliseconds& period)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->running || period.is_special() || period <= pt::time_duration(0, 0, 0)) return -1;
    return m_state->registerJob(m_state->clock->universalTime() + period, period, callback, false);
}

int JobScheduler::scheduleDaily(const Callback& callback, const pt::ptime& firstTime)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->running || firstTime.is_special()) return -1;
    const pt::ptime now = m_state->clock->universalTime();
    pt::ptime due = firstTime;
    if (due < now) {
        // Today's run at that time of day when it is still ahead, else tomorrow's.
        due = pt::ptime(now.date(), firstTime.time_of_day());
        if (due < now) due += kDay;
    }
    return m_state->registerJob(due, kDay, callback, true);
}

bool JobScheduler::cancel(int id)
{
    Job removed; // its callback is destroyed after the lock is released
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (!m_state->running) return false;
        const auto it = m_state->registry.find(id);
        if (it == m_state->registry.end()) return false;
        m_state->queue.erase(it->second);
        removed = std::move(it->second);
        m_state->registry.erase(it);
    }
    return true;
}

void JobScheduler::run(std::shared_ptr<State> state)
{
    Job current;
    bool haveCurrent = false;
    try {
        std::unique_lock<std::mutex> lock(state->mutex);
        for (;;) {
            if (!state->running) return;
            if (haveCurrent && !current.period.is_special() && current.period > pt::time_duration(0, 0, 0)) {
                const auto it = state->registry.find(current.id);
                if (it != state->registry.end()) {
                    const pt::ptime now = state->clock->universalTime();
                    pt::ptime due;
                    if (current.daily) {
                        // From the previous due time, so the time of day does not drift.
                        due = current.due + current.period;
                        while (due < now) due += current.period;
                    } else {
                        due = now + current.period;
                    }
                    it->second.due = due;
                    state->queue.insert(it->second);
                }
            }
            haveCurrent = false;
            current = Job();

            while (!haveCurrent) {
                if (!state->running) return;
                if (state->queue.empty()) {
                    state->nextWake = pt::ptime();
                    state->clock->wait(lock, state->condition);
                    continue;
                }
                const pt::ptime now = state->clock->universalTime();
                const Job& first = *state->queue.begin();
                if (first.due > now) {
                    state->nextWake = first.due;
                    state->clock->waitFor(lock, state->condition, first.due - now);
                    continue;
                }
                current = first;
                state->queue.erase(state->queue.begin());
                if (current.period.is_special() || current.period <= pt::time_duration(0, 0, 0)) {
                    state->registry.erase(current.id);
                }
                haveCurrent = true;
            }
            state->nextWake = pt::ptime();

            lock.unlock();
            if (current.callback) {
                try {
                    current.callback(boost::system::error_code());
                } catch (const std::exception& e) {
                    reportJobFailure(e.what());
                } catch (...) {
                    reportJobFailure("not a std::exception");
                }
            }
            current.callback = Callback(); // destroyed outside the lock; the registry keeps its own copy
            lock.lock();
        }
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "JobScheduler worker ended : %s", e.what());
    } catch (...) {
        QV_LOG_ERROR("", "JobScheduler worker ended");
    }
}

} // namespace Common
} // namespace Base
} // namespace QV
