#pragma once

#include <QV/Base/Rpc/Export.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {

// The steady clock and the one-shot timers of the network layer's intervals (heartbeats,
// receive time-outs, answer time-outs). The connections take the real one unless a test
// puts a ManualTimeSource in, which moves only when told.
class QV_RPC_API NetTimeSource {
public:
    using Strand = boost::asio::io_context::strand;

    // One re-armable timer. Any thread; the handler runs on the timer's strand (or the I/O
    // context when it has none), at most once per arm, never after cancel or a later arm.
    class QV_RPC_API Timer {
    public:
        virtual ~Timer();
        virtual void arm(std::chrono::milliseconds delay, std::function<void()> handler) = 0;
        virtual void cancel() = 0;
    };

    virtual ~NetTimeSource();
    // Milliseconds of a steady clock; only differences mean anything.
    virtual std::int64_t nowMs() = 0;
    virtual std::unique_ptr<Timer> makeTimer(boost::asio::io_context& io, boost::shared_ptr<Strand> strand) = 0;

    // The process's steady clock with asio timers; shared by everyone who sets none.
    static std::shared_ptr<NetTimeSource> steady();
    // The given source, or the steady one when it is empty.
    static std::shared_ptr<NetTimeSource> orSteady(const std::shared_ptr<NetTimeSource>& source);
};

// A clock for tests: time stands still until advance moves it. Any thread, except that
// advance must not run on a thread the handlers need.
class QV_RPC_API ManualTimeSource : public NetTimeSource {
public:
    ManualTimeSource();
    ~ManualTimeSource() override;

    std::int64_t nowMs() override;
    std::unique_ptr<Timer> makeTimer(boost::asio::io_context& io, boost::shared_ptr<Strand> strand) override;

    // Moves the clock forward; every timer that falls due on the way fires in due order, each
    // at its own instant, and advance waits for each handler before going on (so a handler
    // that arms again within the span fires again within it).
    void advance(std::chrono::milliseconds span);
    // Timers armed and not yet fired or cancelled.
    std::size_t armedCount();

private:
    struct Entry;
    class ManualTimer;

    std::mutex m_mutex;
    std::int64_t m_now = 1000000;
    std::uint64_t m_order = 0;
    std::vector<std::weak_ptr<Entry>> m_entries;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
