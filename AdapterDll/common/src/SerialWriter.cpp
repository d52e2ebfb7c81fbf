#include <QV/AdapterDll/Common/SerialWriter.h>

#include <QV/Base/Common/LogMacros.h>

#include <exception>
#include <utility>

namespace QV {
namespace AdapterDll {

SerialWriter::SerialWriter() = default;

SerialWriter::~SerialWriter() { stop(); }

void SerialWriter::start(Task idle)
{
    stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idle = std::move(idle);
    m_final = Task();
    m_running = true;
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
}

bool SerialWriter::post(Task task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running || m_stopping) return false;
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
    return true;
}

void SerialWriter::stop(Task finalTask)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running) return;
        m_stopping = true;
        m_final = std::move(finalTask);
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    m_stopping = false;
}

bool SerialWriter::running() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running && !m_stopping;
}

namespace {
void runGuarded(const SerialWriter::Task& task)
{
    if (!task) return;
    try {
        task();
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "recorder task failed: %s", e.what());
    } catch (...) {
        QV_LOG_ERROR("", "recorder task failed");
    }
}
} // namespace

void SerialWriter::run()
{
    std::deque<Task> batch;
    for (;;) {
        bool stopping = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            batch.swap(m_queue);
            stopping = m_stopping && batch.empty();
        }
        if (stopping) break;
        for (const Task& task : batch) runGuarded(task);
        batch.clear();
        bool empty = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            empty = m_queue.empty();
        }
        if (empty) runGuarded(m_idle);
    }
    runGuarded(m_idle);
    Task finalTask;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        finalTask = std::move(m_final);
    }
    runGuarded(finalTask);
}

} // namespace AdapterDll
} // namespace QV
