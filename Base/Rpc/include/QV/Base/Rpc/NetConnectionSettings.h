#pragma once

#include <QV/Base/Rpc/Export.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace QV {
namespace Base {
namespace Rpc {

class NetTimeSource;

// How one framed connection behaves. The framework's connections and TradeGate's run the
// same code with different settings; the intervals are also how tests avoid waiting for
// protocol constants. Fixed before the connection starts.
struct QV_RPC_API NetConnectionSettings {
    enum class LogTexts { Framework, TradeGate };

    // Heartbeat period and receive time-out; 0 switches the cycle off.
    std::chrono::milliseconds heartbeatInterval{15000};
    std::chrono::milliseconds timeoutInterval{30000};
    // Framework: start() applies the two intervals anew (a setter only counts after start).
    // TradeGate: they are those of construction and start() leaves them.
    bool intervalsAtStart = true;
    // Framework: a heartbeat leaves at every check, the first right at start.
    // TradeGate: only when nothing was written for a whole interval.
    bool heartbeatOnlyWhenIdle = false;
    // The peer is lost after more than timeoutFactor intervals of silence.
    int timeoutFactor = 2;
    // Flow statistics of compressed traffic to the debug log at every time-out check.
    bool flowStats = true;
    // Halve an oversized waiting buffer when the average write is far smaller.
    bool shrinkWaitingBuffer = false;
    // Once the peer sent a body compressed with type 6, every package goes out with type 6.
    bool followPeerCompression = false;
    // Bytes queued and not yet written; more closes the connection with no_buffer_space.
    std::int64_t queueLimit = 64ll * 1024 * 1024;
    // Largest decompressed body accepted from the peer.
    std::uint32_t maxDecompressedLength = 64u * 1024 * 1024;
    // A compressed body of at least this many bytes is decompressed by the shared worker
    // threads instead of the I/O thread, so large packages of one connection unpack in
    // parallel; 0 keeps every body on the I/O thread. Below 8 KiB (every call and order
    // package) the work takes about as long as the two thread hand-overs it would cost.
    std::uint32_t decompressAsideFrom = 8u * 1024;
    // Received bytes (compressed and unpacked) waiting for decompression or delivery beyond
    // which the connection stops reading until its owner has taken enough of them.
    std::int64_t heldLimit = 16ll * 1024 * 1024;
    // Runs the decompression tasks; empty: the shared worker threads. Tests hold tasks back
    // or run them out of order with their own.
    std::function<void(std::function<void()>)> decompressRunner;
    // A body of at least this many bytes that is to go out compressed is compressed by the
    // shared worker threads while its sender goes on (a few of one connection at a time, the
    // sender doing the next one itself when they are taken), so a stream of large packages is
    // not held to the pace of one thread; the packages still leave in the order they were
    // sent and with the same bytes. 0 compresses every body on its sending thread.
    std::uint32_t compressAsideFrom = 32u * 1024;
    // Runs the compression tasks; empty: the shared worker threads. Tests hold tasks back.
    std::function<void(std::function<void()>)> compressRunner;
    // A write that takes this long is logged.
    std::chrono::milliseconds slowWrite{5000};
    LogTexts logTexts = LogTexts::Framework;
    // The clock and timers of the checks and of the RPC answer time-outs; empty: the
    // steady clock. Tests put a ManualTimeSource here.
    std::shared_ptr<NetTimeSource> timeSource;

    static NetConnectionSettings framework();
    // 10 s heartbeat when idle, 60 s time-out from construction, 256 MiB queue, buffer
    // shrinking, type 6 once the server uses it, no statistics, TradeGate's log texts.
    static NetConnectionSettings tradeGate();
};

} // namespace Rpc
} // namespace Base
} // namespace QV
