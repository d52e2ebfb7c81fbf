#pragma once

#include <cstdint>

namespace QV {
namespace Base {
namespace Rpc {

// The send queue of a connection: bytes are appended to the waiting buffer while one write
// is in flight from the sending buffer, and the two buffers swap (never copy) when the next
// write starts. Both come from the C heap and grow in 64 KiB times powers of two.
// Not locked: the connection holds its send mutex around every call.
class SendQueue {
public:
    enum Status { QUEUED, OVER_LIMIT, NO_MEMORY };

    // What an append did, with the figures its log lines show.
    struct Appended {
        Status status = QUEUED;
        bool grew = false;       // the waiting buffer was (or had to be) grown
        bool startWrite = false; // no write was in flight: the caller starts one
        int capacity = 0;        // waiting capacity before the append
        int length = 0;          // waiting length before the append
        bool wasSending = false;
        std::int64_t need = 0;
        std::int64_t newCapacity = 0;
    };

    SendQueue() = default;
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;
    ~SendQueue();

    // Appends head then body as one piece. Over the limit, every queued byte is dropped;
    // when the buffer cannot grow, the old one and its bytes stay. A first append while no
    // write is in flight marks one as started.
    Appended append(const void* head, int headLen, const void* body, int bodyLen, std::int64_t limit);
    // When nothing waits: takes the `len` bytes at the front of `buffer` (from the C heap,
    // `capacity` bytes) as the waiting bytes without copying them, and hands back the old
    // waiting buffer (possibly null) in `buffer` and `capacity`; the result is as append's.
    // False, with nothing changed, when bytes wait or the waiting buffer is larger (the
    // caller appends instead).
    bool adopt(unsigned char*& buffer, int& capacity, int len, std::int64_t limit, Appended& r);
    // Starts the next write: swaps the buffers and returns true with the bytes to write, or
    // false (nothing in flight any more) when nothing waits.
    bool takeBatch();
    // Halves the now idle waiting buffer when the running average write is above 64 KiB and
    // below a quarter of its capacity (never below 128 KiB). Returns the new capacity or 0.
    int shrinkIfOversized();
    // Drops every queued byte and marks no write in flight.
    void clear();
    void dropWaiting() { m_waitingLen = 0; }
    void stopSending() { m_isSending = false; }

    const unsigned char* sendingData() const { return m_sendingBuf; }
    int sendingSize() const { return m_sendingSize; }
    int waitingCapacity() const { return m_waitingCapacity; }
    int waitingLen() const { return m_waitingLen; }
    bool isSending() const { return m_isSending; }

private:
    unsigned char* m_waitingBuf = nullptr;
    int m_waitingCapacity = 0;
    int m_waitingLen = 0;
    unsigned char* m_sendingBuf = nullptr;
    int m_sendingCapacity = 0;
    int m_sendingSize = 0;
    bool m_isSending = false;
    std::int64_t m_avgSendSize = 0;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
