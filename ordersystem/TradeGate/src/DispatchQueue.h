#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace QV {

// The events of the dispatch thread in arrival order: packages, copied into storage that is
// kept from one batch to the next, and calls for everything else. The thread takes a batch at a
// time; after a batch it may watch for more a short while before it sleeps, so a package that
// follows closely (the report of an order sent from a callback) costs no wake-up. A poster
// signals only a thread that sleeps.
class DispatchQueue {
public:
    using PackageHandler = std::function<void(const unsigned char* body, uint32_t length)>;

    DispatchQueue() = default;
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    // Any thread.
    void postPackage(const void* body, uint32_t length);
    void post(std::function<void()> call);
    // Ends run() once everything posted before has run; what was posted after it is dropped.
    void postQuit();

    // The dispatch thread: hands packages to onPackage and runs the calls until the quit,
    // catching and logging what they throw. `spin`: how long at most it watches for more after
    // a batch, while posts usually follow within that time (zero: it sleeps at once).
    void run(const PackageHandler& onPackage, std::chrono::microseconds spin);

private:
    enum class Kind : uint8_t { Package, Call, Quit };
    struct Entry {
        Kind kind;
        size_t offset; // of a package's bytes in the batch's storage
        uint32_t length;
        std::function<void()> call;
    };

    void push(Entry entry, const void* bytes);
    // Runs one batch; false at the quit.
    bool runBatch(const PackageHandler& onPackage);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Entry> m_entries;       // guarded by m_mutex
    std::vector<unsigned char> m_bytes; // guarded by m_mutex
    bool m_sleeping = false;            // guarded by m_mutex
    std::atomic<uint64_t> m_posted{0};  // counts posts, watched without the mutex

    // The dispatch thread's batch in hand; the two swap places with the posted ones.
    std::vector<Entry> m_batch;
    std::vector<unsigned char> m_batchBytes;
};

} // namespace QV
