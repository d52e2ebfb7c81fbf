#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/thread.hpp>

#include <cassert>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

// Runs the slots of a signal on a private pool of `Threads` threads: connect the handler,
// start(), then post emissions from any thread. Up to `Threads` emissions run at once, in
// no set order. Destroying the worker stops the pool, joins it and drops what is still
// queued; it must not be destroyed on a pool thread.
template <typename Signature, unsigned Threads>
class SignalWorker : public boost::signals2::signal<Signature> {
public:
    SignalWorker() : m_work(boost::asio::make_work_guard(m_ioContext)) {}
    SignalWorker(const SignalWorker&) = delete;
    SignalWorker& operator=(const SignalWorker&) = delete;

    ~SignalWorker()
    {
        m_ioContext.stop();
        for (auto* t : m_started) {
            // A pool thread cannot join itself.
            assert(t->get_id() != boost::this_thread::get_id());
            (void)t;
        }
        m_threads.join_all();
        // m_work, then m_ioContext go next; destroying the context destroys the handlers it
        // never ran, and with them the buffers they own.
    }

    // Any thread; call once.
    void start()
    {
        for (unsigned i = 0; i < Threads; ++i)
            m_started.push_back(m_threads.create_thread([this] { m_ioContext.run(); }));
    }

    // True once the destructor has stopped the queue.
    bool stopping() const { return m_ioContext.stopped(); }

    // Any thread: queues one emission with a copy of the arguments.
    template <typename... A>
    void post(A... args)
    {
        boost::asio::post(m_ioContext, [this, tuple = std::make_tuple(std::move(args)...)]() mutable {
            std::apply([this](auto&... a) { this->emitGuarded(a...); }, tuple);
        });
    }

    // Any thread: hands over a buffer made with new[]; the emission passes (buffer, size)
    // and the handler frees the buffer right after it, or when it is dropped unrun.
    void postBuffer(std::unique_ptr<char[]> buffer, unsigned size)
    {
        boost::asio::post(m_ioContext, [this, owned = std::shared_ptr<char[]>(std::move(buffer)), size]() {
            emitGuarded(static_cast<const void*>(owned.get()), size);
        });
    }

private:
    template <typename... A>
    void emitGuarded(A&&... args)
    {
        try {
            (*this)(std::forward<A>(args)...);
        } catch (...) {
            // A slot's failure must not end a pool thread.
        }
    }

    boost::asio::io_context m_ioContext;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
    boost::thread_group m_threads;
    std::vector<boost::thread*> m_started;
};
