#pragma once

#include <ordersystem/QuoteGate/QuoteGate.h>
#include <ordersystem/QuoteGate/QuoteGateTimings.h>

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <condition_variable>
#include <thread>

#include <memory>
#include <mutex>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {
class NetTimeSource;
}
} // namespace Base
} // namespace QV

namespace kelmos {

class QuoteClient;

// The exported interface over one quote client: turns its signals and typed replies into the
// caller's plain callbacks. Keeps no state of its own besides the client and the callbacks.
class QuoteGateImpl : public QuoteGate {
public:
    QuoteGateImpl();
    // Disconnects the slots and stops the client, so nothing calls back into a released object.
    ~QuoteGateImpl() override;

    void init(const char* host, int port) override;
    void setConnectCallback(const ConnectCallback& callback) override;
    void setQuoteCallback(const QuoteCallback& callback) override;
    void setTradeCallback(const TradeCallback& callback) override;
    int start() override;
    void stop() override;
    void reqUserLogin(int64_t requestId, const QV::ReqUserLoginField* request, const LoginReply& reply) override;
    void reqSubscribeQuote(int64_t requestId, const ReqSubscribeQuote* request, const SubscribeReply& reply) override;
    void reqUnsubscribeQuote(int64_t requestId, const ReqUnsubscribeQuote* request, const UnsubscribeReply& reply) override;

    // Before init.
    void setTimings(const QuoteGateTimings& timings) { m_timings = timings; }
    // Before init; tests move the link's clock by hand.
    void setTimeSource(std::shared_ptr<QV::Base::Rpc::NetTimeSource> source) { m_timeSource = std::move(source); }
    std::shared_ptr<QuoteClient> client() const;

    // The callbacks, shared with the slots so a slot running on the network thread never
    // reaches a destroyed object; the destructor waits for a callback in progress on another
    // thread, so none runs once it has returned. A call takes no lock: two atomic counts.
    struct Callbacks {
        std::mutex mutex; // guards the three functions; close waits under it
        std::condition_variable idle;
        std::atomic<bool> alive{true};
        std::atomic<int> inFlight{0};
        std::atomic<std::thread::id> caller{};
        // Bumped by every setter, so the record path knows when to copy the functions again.
        std::atomic<unsigned> version{0};
        ConnectCallback connect;
        QuoteCallback quote;
        TradeCallback trade;

        // Calls f while the object lives; false when it is gone.
        template <class F>
        bool call(const F& f);
        void close();
    };

private:
    void release();

    QuoteGateTimings m_timings;
    std::shared_ptr<QV::Base::Rpc::NetTimeSource> m_timeSource;
    mutable std::mutex m_mutex; // guards m_client and m_slots
    std::shared_ptr<QuoteClient> m_client;
    std::vector<boost::signals2::scoped_connection> m_slots;
    std::shared_ptr<Callbacks> m_callbacks;
};

template <class F>
bool QuoteGateImpl::Callbacks::call(const F& f)
{
    // Counted before alive is read, and close clears alive before it reads the count: either
    // close sees this call and waits for it, or this call sees the object gone.
    inFlight.fetch_add(1);
    struct Done {
        Callbacks& cb;
        ~Done()
        {
            if (cb.inFlight.fetch_sub(1) == 1 && !cb.alive.load()) {
                std::lock_guard<std::mutex> lock(cb.mutex);
                cb.idle.notify_all();
            }
        }
    } done{*this};
    if (!alive.load()) return false;
    caller.store(std::this_thread::get_id(), std::memory_order_relaxed);
    f();
    return true;
}

} // namespace kelmos
