#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace QV {
namespace AdapterDll {

// One thread that runs posted tasks one at a time, in order: the serial executor of a
// recorder, so that lines of its files never interleave and no file work happens on a
// network thread. When its queue runs empty it calls the idle task (the recorders flush
// there, not after every line). stop() runs everything queued, then the final task, then
// ends the thread: nothing posted before stop is lost. Any thread.
class SerialWriter {
public:
    using Task = std::function<void()>;

    SerialWriter();
    ~SerialWriter();
    SerialWriter(const SerialWriter&) = delete;
    SerialWriter& operator=(const SerialWriter&) = delete;

    // Starts the thread (again after a stop); idle runs on it whenever the queue empties.
    void start(Task idle);
    // False when the writer is not running (the task is dropped).
    bool post(Task task);
    // Drains the queue, runs finalTask on the writer's thread and joins it.
    void stop(Task finalTask = Task());
    bool running() const;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_queue;
    Task m_idle;
    Task m_final;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace AdapterDll
} // namespace QV
