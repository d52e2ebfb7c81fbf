#include "DispatchQueue.h"
#include "IdleWatch.h"

#include <QV/Base/Common/LogMacros.h>

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

namespace QV {

namespace {

// Package storage beyond this is given back after its batch (one burst of large query replies
// must not keep its memory for the life of the client).
constexpr size_t kKeptBytes = 4u << 20;

} // namespace

void DispatchQueue::postPackage(const void* body, uint32_t length)
{
    push(Entry{Kind::Package, 0, length, {}}, body);
}

void DispatchQueue::post(std::function<void()> call)
{
    push(Entry{Kind::Call, 0, 0, std::move(call)}, nullptr);
}

void DispatchQueue::postQuit()
{
    push(Entry{Kind::Quit, 0, 0, {}}, nullptr);
}

void DispatchQueue::push(Entry entry, const void* bytes)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (entry.length) {
            entry.offset = m_bytes.size();
            const auto* p = static_cast<const unsigned char*>(bytes);
            m_bytes.insert(m_bytes.end(), p, p + entry.length);
        }
        m_entries.push_back(std::move(entry));
        m_posted.fetch_add(1, std::memory_order_release);
        // A thread that is awake (or watching) takes the entry without a signal.
        if (m_sleeping) {
            m_sleeping = false;
            wake = true;
        }
    }
    if (wake) m_wake.notify_one();
}

void DispatchQueue::run(const PackageHandler& onPackage, std::chrono::microseconds spin)
{
    IdleWatch idle(spin);
    uint64_t seen = m_posted.load(std::memory_order_acquire);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_entries.empty()) {
                lock.unlock();
                // Reads nothing shared but the counter while it watches.
                const bool more = idle.watch([&] { return m_posted.load(std::memory_order_acquire) != seen; });
                lock.lock();
                if (!more) {
                    while (m_entries.empty()) {
                        m_sleeping = true;
                        m_wake.wait(lock);
                    }
                    m_sleeping = false;
                }
            }
            m_batch.swap(m_entries);
            m_batchBytes.swap(m_bytes);
            seen = m_posted.load(std::memory_order_relaxed);
        }
        if (!runBatch(onPackage)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_entries.clear();
            m_bytes.clear();
            return;
        }
    }
}

bool DispatchQueue::runBatch(const PackageHandler& onPackage)
{
    bool goOn = true;
    for (Entry& entry : m_batch) {
        if (entry.kind == Kind::Quit) {
            goOn = false;
            break;
        }
        try {
            if (entry.kind == Kind::Package) {
                onPackage(m_batchBytes.data() + entry.offset, entry.length);
            } else if (entry.call) {
                entry.call();
            }
        } catch (const std::exception& e) {
            QV_LOG_ERROR("QV", "dispatch thread: handler raised: %s", e.what());
        } catch (...) {
            QV_LOG_ERROR("QV", "dispatch thread: handler raised an unknown exception");
        }
    }
    m_batch.clear();
    m_batchBytes.clear();
    if (m_batchBytes.capacity() > kKeptBytes) std::vector<unsigned char>().swap(m_batchBytes);
    return goOn;
}

} // namespace QV
