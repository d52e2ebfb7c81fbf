#include "DispatchQueue.h"

#include <QV/Base/Common/LogMacros.h>

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace QV {

namespace {

// Package storage beyond this is given back after its batch (one burst of large query replies
// must not keep its memory for the life of the client).
constexpr size_t kKeptBytes = 4u << 20;

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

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

bool DispatchQueue::watch(uint64_t seen, Clock::time_point until) const
{
    for (;;) {
        for (int i = 0; i < 8; ++i) {
            if (m_posted.load(std::memory_order_acquire) != seen) return true;
            relax();
        }
        if (Clock::now() >= until) return false;
    }
}

void DispatchQueue::run(const PackageHandler& onPackage, std::chrono::microseconds spin)
{
    // Watching pays only while posts usually come within the limit. On a loaded machine or
    // with a quiet client they do not, and the thread then sleeps at once instead of taking a
    // core from the threads that would post; a rare trial finds out when watching pays again.
    constexpr int kFullScore = 16;
    constexpr int kMissCost = 4;
    constexpr unsigned kTrialEvery = 64;
    int score = kFullScore;
    unsigned idleTimes = 0;
    uint64_t seen = m_posted.load(std::memory_order_acquire);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_entries.empty()) {
                lock.unlock();
                bool more = false;
                if (spin.count() > 0 && (score > 0 || ++idleTimes % kTrialEvery == 0)) {
                    more = watch(seen, Clock::now() + spin);
                    score = more ? std::min(score + 1, kFullScore) : std::max(score - kMissCost, 0);
                }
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
