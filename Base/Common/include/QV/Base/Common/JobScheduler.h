#pragma once

#include <QV/Base/Common/Export.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/function.hpp>
#include <boost/system/error_code.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace QV {
namespace Base {
namespace Common {

// Runs callbacks at given UTC times on a worker thread of its own: once, repeatedly with a
// fixed pause after each run, or daily. All public operations: any thread, including from
// inside a callback (no lock is held while a callback runs).
class QV_COMMON_API JobScheduler {
public:
    // Called on the worker thread with a success code; never with an error, neither on
    // cancel nor on destruction.
    typedef boost::function<void(const boost::system::error_code&)> Callback;

    // Where the scheduler takes the time of day from and how its worker waits. The worker
    // waits through the clock, so a test clock can move time on and wake it without anybody
    // sleeping for real hours.
    class QV_COMMON_API Clock {
    public:
        virtual ~Clock();
        // The current UTC time.
        virtual boost::posix_time::ptime universalTime() = 0;
        // Wait on `condition` with `lock` held until notified or until `timeout` has passed
        // on this clock (timeout is positive). Spurious returns are fine.
        virtual void waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                             const boost::posix_time::time_duration& timeout) = 0;
        // Wait on `condition` with `lock` held until notified.
        virtual void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& condition) = 0;
    };

    struct Job {
        boost::posix_time::ptime due;
        boost::posix_time::time_duration period; // zero: one-time job
        Callback callback;
        int id = 0;
        bool daily = false; // due times keep to the time of day instead of pausing after a run

        // Due time, then id.
        bool operator<(const Job& other) const;
    };

    // The system's UTC clock; waits measured on the steady clock.
    JobScheduler();
    explicit JobScheduler(std::shared_ptr<Clock> clock);
    // Drops every job without calling it and ends the worker: waits for a running callback
    // unless called from inside one.
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Each returns the job id (1, 2, 3 ... over all four, never reused), or -1 when refused:
    // stopping, a due time in the past, a period that is not positive. A refused call takes
    // no id.
    int scheduleOnce(const Callback& callback, const boost::posix_time::milliseconds& delay);
    int scheduleOnce(const Callback& callback, const boost::posix_time::ptime& due);
    // Next run `period` after the end of the previous one; missed runs are not caught up.
    int scheduleRepeated(const Callback& callback, const boost::posix_time::milliseconds& period);
    // At the first time, or, if that has passed, at its time of day (UTC) next, and every 24
    // hours after; a day whose run was missed altogether is skipped.
    int scheduleDaily(const Callback& callback, const boost::posix_time::ptime& firstTime);

    // True when the id was waiting (or is a repeating job now running) and is removed. A
    // running callback is not interrupted; a repeating one is not scheduled again.
    bool cancel(int id);

private:
    class State;
    static void run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_worker;
};

} // namespace Common
} // namespace Base
} // namespace QV
