#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace QV {

// Decides whether a thread that has run out of work watches for more a short while before it
// goes to sleep, and does the watching. A reply that comes while the thread watches costs no
// wake-up, which on a busy or virtual machine is the larger part of a round trip. Watching pays
// only while work usually comes within the limit: after a few misses the thread sleeps at once
// (it must not take a core from the threads that would bring the work), and a rare trial finds
// out when watching pays again. One thread uses an instance.
class IdleWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Zero: never watches.
    explicit IdleWatch(std::chrono::microseconds limit) : m_limit(limit) {}

    // Calls `found` until it returns true or the limit has passed, if watching pays at present;
    // true when it found work.
    template <class Found>
    bool watch(Found&& found)
    {
        if (m_limit.count() <= 0) return false;
        if (m_score == 0 && ++m_idleTimes % kTrialEvery != 0) return false;
        const Clock::time_point until = Clock::now() + m_limit;
        bool hit = false;
        while (!hit) {
            for (int i = 0; i < 8; ++i) {
                if ((hit = found())) break;
                relax();
            }
            if (!hit && Clock::now() >= until) break;
        }
        m_score = hit ? std::min(m_score + 1, kFullScore) : std::max(m_score - kMissCost, 0);
        return hit;
    }

    static constexpr int kFullScore = 16;
    static constexpr int kMissCost = 4;
    static constexpr unsigned kTrialEvery = 64;

private:
    static void relax()
    {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#else
        std::this_thread::yield();
#endif
    }

    std::chrono::microseconds m_limit;
    int m_score = kFullScore;
    unsigned m_idleTimes = 0;
};

} // namespace QV
