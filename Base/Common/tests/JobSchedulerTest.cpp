#include <QV/Base/Common/JobScheduler.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using QV::Base::Common::JobScheduler;
namespace pt = boost::posix_time;

namespace {

// Time stands still until the test moves it; moving it wakes the worker.
class ManualClock : public JobScheduler::Clock {
public:
    explicit ManualClock(pt::ptime start)
        : m_now(start)
    {
    }
    pt::ptime universalTime() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_readAt[std::this_thread::get_id()] = m_moves;
        return m_now;
    }
    void waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, const pt::time_duration&) override
    {
        {
            // Before the worker's first wait, advance() has no mutex to wake it through: a move
            // that came after the worker read the time would be lost. Return (a spurious wake)
            // so that it reads the time again.
            std::lock_guard<std::mutex> guard(m_mutex);
            const auto read = m_readAt.find(std::this_thread::get_id());
            if (read == m_readAt.end() || read->second != m_moves) return;
        }
        wait(lock, condition);
    }
    void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& condition) override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_workerMutex = lock.mutex();
            m_workerCondition = &condition;
            m_waiting = true;
        }
        m_idle.notify_all();
        condition.wait(lock);
        std::lock_guard<std::mutex> guard(m_mutex);
        m_waiting = false;
    }
    // Until the worker waits for the clock (it has rescheduled whatever it ran).
    bool waitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_idle.wait_for(lock, std::chrono::seconds(10), [this] { return m_waiting; });
    }
    // Any thread, including a callback.
    void advance(const pt::time_duration& d)
    {
        std::mutex* workerMutex = nullptr;
        std::condition_variable* workerCondition = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_now += d;
            ++m_moves;
            workerMutex = m_workerMutex;
            workerCondition = m_workerCondition;
        }
        if (workerMutex == nullptr) return;
        // Taking the worker's mutex once means it either sees the new time or already waits.
        { std::lock_guard<std::mutex> sync(*workerMutex); }
        workerCondition->notify_all();
    }

private:
    std::mutex m_mutex;
    pt::ptime m_now;
    std::mutex* m_workerMutex = nullptr;
    std::condition_variable* m_workerCondition = nullptr;
    bool m_waiting = false;
    std::condition_variable m_idle;
    unsigned m_moves = 0;
    std::map<std::thread::id, unsigned> m_readAt; // m_moves when each thread last read the time
};

const pt::ptime kStart(boost::gregorian::date(2024, 1, 31), pt::hours(10)); // 10:00 UTC

class JobSchedulerTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
    std::unique_ptr<JobScheduler> scheduler{new JobScheduler(clock)};

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, pt::ptime>> runs;

    JobScheduler::Callback record(const std::string& name, std::function<void()> also = nullptr)
    {
        return [this, name, also](const boost::system::error_code& ec) {
            EXPECT_FALSE(ec);
            const pt::ptime at = clock->universalTime();
            // Recorded after `also` (which may move the clock or throw), so that a waiting
            // test sees the run complete.
            struct Done {
                JobSchedulerTest* self;
                std::string name;
                pt::ptime at;
                ~Done()
                {
                    {
                        std::lock_guard<std::mutex> lock(self->mutex);
                        self->runs.emplace_back(name, at);
                    }
                    self->changed.notify_all();
                }
            } done{this, name, at};
            if (also) also();
        };
    }
    // Waits (in real time, bounded) until `count` runs have been seen and the worker is idle.
    bool waitForRuns(size_t count)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return runs.size() >= count; })) return false;
        }
        return clock->waitUntilIdle();
    }
    std::vector<std::string> names()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const auto& r : runs) out.push_back(r.first);
        return out;
    }
    pt::ptime timeOf(size_t i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return runs.at(i).second;
    }
};

TEST_F(JobSchedulerTest, RunsJobsByDueTimeThenIdAndRefusesWithoutTakingIds)
{
    EXPECT_EQ(1, scheduler->scheduleOnce(record("b"), kStart + pt::seconds(2)));
    EXPECT_EQ(-1, scheduler->scheduleOnce(record("past"), kStart - pt::hours(1)));
    EXPECT_EQ(-1, scheduler->scheduleOnce(record("negative"), pt::milliseconds(-1)));
    EXPECT_EQ(-1, scheduler->scheduleRepeated(record("zero"), pt::milliseconds(0)));
    EXPECT_EQ(-1, scheduler->scheduleRepeated(record("negative"), pt::milliseconds(-5)));
    EXPECT_EQ(2, scheduler->scheduleOnce(record("a1"), kStart + pt::seconds(1)));
    EXPECT_EQ(3, scheduler->scheduleOnce(record("a2"), kStart + pt::seconds(1)));
    EXPECT_EQ(4, scheduler->scheduleOnce(record("c"), pt::milliseconds(500)));
    EXPECT_EQ(5, scheduler->scheduleOnce(record("cancelled"), kStart + pt::seconds(1)));
    EXPECT_TRUE(scheduler->cancel(5));
    EXPECT_FALSE(scheduler->cancel(5));
    EXPECT_FALSE(scheduler->cancel(42));

    clock->advance(pt::seconds(3));
    ASSERT_TRUE(waitForRuns(4));
    EXPECT_EQ((std::vector<std::string>{"c", "a1", "a2", "b"}), names());
    EXPECT_FALSE(scheduler->cancel(1)); // finished
}

TEST_F(JobSchedulerTest, AnEarlierJobIsNotHeldUpByTheLaterOneBeingWaitedFor)
{
    scheduler->scheduleOnce(record("late"), kStart + pt::hours(5));
    scheduler->scheduleOnce(record("now"), kStart); // due at once: the worker is surely past its first look
    ASSERT_TRUE(waitForRuns(1));
    scheduler->scheduleOnce(record("early"), kStart + pt::hours(1));
    clock->advance(pt::hours(1));
    ASSERT_TRUE(waitForRuns(2));
    EXPECT_EQ((std::vector<std::string>{"now", "early"}), names());
    EXPECT_EQ(kStart + pt::hours(1), timeOf(1));
    clock->advance(pt::hours(4));
    ASSERT_TRUE(waitForRuns(3));
    EXPECT_EQ("late", names().back());
}

TEST_F(JobSchedulerTest, RepeatingJobPausesAfterEachRunAndStopsWhenCancelledFromItsCallback)
{
    int id = 0;
    int runCount = 0;
    bool cancelResult = false;
    id = scheduler->scheduleRepeated(record("tick",
                                            [&] {
                                                clock->advance(pt::milliseconds(300)); // the run takes 300 ms
                                                if (++runCount == 3) cancelResult = scheduler->cancel(id);
                                            }),
                                     pt::milliseconds(1000));
    ASSERT_GT(id, 0);
    clock->advance(pt::milliseconds(1000));
    ASSERT_TRUE(waitForRuns(1));
    clock->advance(pt::milliseconds(1000));
    ASSERT_TRUE(waitForRuns(2));
    clock->advance(pt::milliseconds(1000));
    ASSERT_TRUE(waitForRuns(3));
    EXPECT_EQ(kStart + pt::milliseconds(1000), timeOf(0));
    EXPECT_EQ(kStart + pt::milliseconds(2300), timeOf(1));
    EXPECT_EQ(kStart + pt::milliseconds(3600), timeOf(2));

    // A sentinel due after the next tick would have been: the tick must not come first.
    scheduler->scheduleOnce(record("sentinel"), clock->universalTime() + pt::seconds(5));
    clock->advance(pt::seconds(5));
    ASSERT_TRUE(waitForRuns(4));
    EXPECT_TRUE(cancelResult);
    EXPECT_EQ("sentinel", names().back());

    // A one-time job is no longer registered while it runs.
    bool onceCancel = true;
    int onceId = 0;
    // Due only once the clock moves, so that the callback sees its own id (not 0).
    onceId = scheduler->scheduleOnce(record("once", [&] { onceCancel = scheduler->cancel(onceId); }), pt::milliseconds(1));
    ASSERT_GT(onceId, 0);
    clock->advance(pt::milliseconds(1));
    ASSERT_TRUE(waitForRuns(5));
    EXPECT_FALSE(onceCancel);
}

TEST_F(JobSchedulerTest, AThrowingCallbackIsReportedAndTheJobKeepsRunning)
{
    ::testing::internal::CaptureStdout();
    int calls = 0;
    scheduler->scheduleRepeated(record("boom",
                                       [&] {
                                           if (++calls == 1) throw std::runtime_error("boom");
                                       }),
                                pt::milliseconds(10));
    clock->advance(pt::milliseconds(10));
    ASSERT_TRUE(waitForRuns(1));
    clock->advance(pt::milliseconds(10));
    ASSERT_TRUE(waitForRuns(2));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ("JobScheduler::run(): uncaught exception\n", out);
}

TEST_F(JobSchedulerTest, DailyJobKeepsItsTimeOfDayWithoutSkippingOrDrifting)
{
    // 10:00 now. Yesterday's 11:00 means today's 11:00 (still ahead); yesterday's 09:00
    // means tomorrow's; a future time is taken as it is.
    const auto day = pt::hours(24);
    scheduler->scheduleDaily(record("eleven", [&] { clock->advance(pt::minutes(5)); }),
                             kStart - day + pt::hours(1));
    scheduler->scheduleDaily(record("nine"), kStart - pt::hours(1));
    scheduler->scheduleDaily(record("future"), kStart + pt::hours(2) + pt::minutes(30));

    clock->advance(pt::hours(1));
    ASSERT_TRUE(waitForRuns(1));
    EXPECT_EQ(kStart + pt::hours(1), timeOf(0));
    clock->advance(pt::hours(1) + pt::minutes(25)); // 12:30
    ASSERT_TRUE(waitForRuns(2));
    EXPECT_EQ("future", names()[1]);
    clock->advance(pt::hours(20) + pt::minutes(30)); // 09:00 next day
    ASSERT_TRUE(waitForRuns(3));
    EXPECT_EQ("nine", names()[2]);
    clock->advance(pt::hours(2)); // 11:00 next day: exactly 24 h after the first run's due time
    ASSERT_TRUE(waitForRuns(4));
    EXPECT_EQ("eleven", names()[3]);
    EXPECT_EQ(kStart + day + pt::hours(1), timeOf(3));

    // A leap over two days runs each job once, not once per missed day.
    clock->advance(pt::hours(50)); // 13:05 two days later
    ASSERT_TRUE(waitForRuns(7));
    const std::vector<std::string> all = names();
    EXPECT_EQ((std::vector<std::string>{"future", "nine", "eleven"}), std::vector<std::string>(all.begin() + 4, all.end()));
    scheduler->scheduleOnce(record("sentinel"), pt::milliseconds(0));
    ASSERT_TRUE(waitForRuns(8));
    EXPECT_EQ("sentinel", names()[7]);
}

TEST_F(JobSchedulerTest, DestructionDropsJobsAndEndsTheWorkerEvenFromACallback)
{
    std::atomic<bool> dropped{false};
    scheduler->scheduleOnce([&](const boost::system::error_code&) { dropped = true; }, kStart + pt::hours(1));
    scheduler.reset();
    EXPECT_FALSE(dropped);

    // From inside its own callback, on the real clock.
    JobScheduler* own = new JobScheduler();
    std::mutex m;
    std::condition_variable cv;
    bool deleted = false;
    EXPECT_EQ(1, own->scheduleOnce(
                     [&](const boost::system::error_code&) {
                         delete own;
                         std::lock_guard<std::mutex> lock(m);
                         deleted = true;
                         cv.notify_all();
                     },
                     pt::milliseconds(200)));
    std::unique_lock<std::mutex> lock(m);
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return deleted; }));
}

} // namespace
