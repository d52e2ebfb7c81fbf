#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/communication/request_handler.h>

#include <atomic>
#include <cstddef>
#include <memory>

namespace NetApi {
namespace NetClient {

// The decoder threads of one connection. Frames are decoded one after the other in arrival
// order, so a later frame never overwrites newer data with older; the threads only let the
// decoding of one connection run beside the reading of the next frames. Destruction stops
// the threads: frames still queued are released, not decoded.
class SARVIKBLL_API handler_pool {
public:
    explicit handler_pool(std::size_t threads = 6);
    ~handler_pool();
    handler_pool(const handler_pool&) = delete;
    handler_pool& operator=(const handler_pool&) = delete;

    // Any thread. Queues the decoding of one whole frame, prefix included; the pool owns it.
    void post(std::unique_ptr<char[]> frame, int size);
    // Frames queued and not yet decoded, and their bytes.
    std::size_t backlog() const { return m_backlog.load(); }
    std::size_t backlogBytes() const { return m_backlogBytes.load(); }
    request_handler& handler() { return m_handler; }

private:
    // A pool thread: decodes the waiting frames one after the other until none is left.
    void decodeWaiting();

    struct Impl;
    request_handler m_handler;
    std::atomic<std::size_t> m_backlog{0};
    std::atomic<std::size_t> m_backlogBytes{0};
    std::unique_ptr<Impl> m_impl;
};

} // namespace NetClient
} // namespace NetApi
