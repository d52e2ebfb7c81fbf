#include <QV/Base/Rpc/NetTimeSource.h>

#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <exception>
#include <future>

namespace QV {
namespace Base {
namespace Rpc {

namespace {

// Runs a timer's handler; nothing thrown leaves it.
void fire(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        QV_LOG_ERROR("QV", "a timer's handler raised: %s", e.what());
    } catch (...) {
        QV_LOG_ERROR("QV", "a timer's handler raised an unknown exception");
    }
}

void postTo(boost::asio::io_context& io, const boost::shared_ptr<NetTimeSource::Strand>& strand,
            std::function<void()> f)
{
    if (strand)
        boost::asio::post(*strand, std::move(f));
    else
        boost::asio::post(io, std::move(f));
}

// The asio timer and its arm count live apart from the Timer object, so a handler already
// queued when its owner went away still finds them.
class SteadyTimer : public NetTimeSource::Timer {
public:
    SteadyTimer(boost::asio::io_context& io, boost::shared_ptr<NetTimeSource::Strand> strand)
        : m_state(std::make_shared<State>(io, std::move(strand)))
    {
    }
    ~SteadyTimer() override { cancel(); }

    void arm(std::chrono::milliseconds delay, std::function<void()> handler) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const std::uint64_t armed = ++m_state->armed;
        m_state->timer.expires_after(delay);
        std::shared_ptr<State> state = m_state;
        auto onExpiry = [state, armed, handler](const boost::system::error_code& ec) {
            if (ec) return;
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                if (state->armed != armed) return;
            }
            fire(handler);
        };
        if (m_state->strand)
            m_state->timer.async_wait(boost::asio::bind_executor(*m_state->strand, onExpiry));
        else
            m_state->timer.async_wait(onExpiry);
    }

    void cancel() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->armed;
        boost::system::error_code ec;
        m_state->timer.cancel(ec);
    }

private:
    struct State {
        State(boost::asio::io_context& io, boost::shared_ptr<NetTimeSource::Strand> s)
            : timer(io)
            , strand(std::move(s))
        {
        }
        std::mutex mutex;
        std::uint64_t armed = 0;
        boost::asio::steady_timer timer;
        boost::shared_ptr<NetTimeSource::Strand> strand;
    };
    std::shared_ptr<State> m_state;
};

class SteadySource : public NetTimeSource {
public:
    std::int64_t nowMs() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::unique_ptr<Timer> makeTimer(boost::asio::io_context& io, boost::shared_ptr<Strand> strand) override
    {
        return std::unique_ptr<Timer>(new SteadyTimer(io, std::move(strand)));
    }
};

} // namespace

NetTimeSource::Timer::~Timer() = default;
NetTimeSource::~NetTimeSource() = default;

std::shared_ptr<NetTimeSource> NetTimeSource::steady()
{
    static const std::shared_ptr<NetTimeSource> source = std::make_shared<SteadySource>();
    return source;
}

std::shared_ptr<NetTimeSource> NetTimeSource::orSteady(const std::shared_ptr<NetTimeSource>& source)
{
    return source ? source : steady();
}

// ---- manual ------------------------------------------------------------------------------

struct ManualTimeSource::Entry {
    Entry(boost::asio::io_context& i, boost::shared_ptr<Strand> s)
        : io(i)
        , strand(std::move(s))
    {
    }
    boost::asio::io_context& io;
    boost::shared_ptr<Strand> strand;
    bool armed = false;
    std::int64_t due = 0;
    std::uint64_t order = 0;
    std::function<void()> handler;
};

class ManualTimeSource::ManualTimer : public NetTimeSource::Timer {
public:
    ManualTimer(ManualTimeSource& source, std::shared_ptr<Entry> entry)
        : m_source(source)
        , m_entry(std::move(entry))
    {
    }
    ~ManualTimer() override { cancel(); }

    void arm(std::chrono::milliseconds delay, std::function<void()> handler) override
    {
        std::lock_guard<std::mutex> lock(m_source.m_mutex);
        m_entry->armed = true;
        m_entry->due = m_source.m_now + (delay.count() > 0 ? delay.count() : 0);
        m_entry->order = ++m_source.m_order;
        m_entry->handler = std::move(handler);
    }

    void cancel() override
    {
        std::lock_guard<std::mutex> lock(m_source.m_mutex);
        m_entry->armed = false;
        m_entry->handler = nullptr;
    }

private:
    ManualTimeSource& m_source;
    std::shared_ptr<Entry> m_entry;
};

ManualTimeSource::ManualTimeSource() = default;
ManualTimeSource::~ManualTimeSource() = default;

std::int64_t ManualTimeSource::nowMs()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

std::unique_ptr<NetTimeSource::Timer> ManualTimeSource::makeTimer(boost::asio::io_context& io,
                                                                  boost::shared_ptr<Strand> strand)
{
    auto entry = std::make_shared<Entry>(io, std::move(strand));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(entry);
    return std::unique_ptr<Timer>(new ManualTimer(*this, entry));
}

void ManualTimeSource::advance(std::chrono::milliseconds span)
{
    std::int64_t target;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        target = m_now + span.count();
    }
    for (;;) {
        std::shared_ptr<Entry> next;
        std::function<void()> handler;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                std::shared_ptr<Entry> e = it->lock();
                if (!e) {
                    it = m_entries.erase(it);
                    continue;
                }
                if (e->armed && e->due <= target &&
                    (!next || e->due < next->due || (e->due == next->due && e->order < next->order)))
                    next = e;
                ++it;
            }
            if (!next) {
                m_now = target;
                return;
            }
            if (next->due > m_now) m_now = next->due;
            next->armed = false;
            handler.swap(next->handler);
        }
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> ran = done->get_future();
        postTo(next->io, next->strand, [handler, done] {
            fire(handler);
            done->set_value();
        });
        ran.wait();
    }
}

std::size_t ManualTimeSource::armedCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t n = 0;
    for (const auto& weak : m_entries)
        if (auto e = weak.lock())
            n += e->armed ? 1 : 0;
    return n;
}

} // namespace Rpc
} // namespace Base
} // namespace QV
