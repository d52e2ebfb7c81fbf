#include <SarvikBLL/communication/handler_pool.h>

#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/post.hpp>

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace NetApi {
namespace NetClient {

struct handler_pool::Impl {
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    boost::asio::io_context::strand strand{io};
    std::vector<std::thread> threads;
    // Frames waiting for the decoding run, in arrival order. One run at a time takes them
    // all: frames that come while a run is asked or under way join it instead of waking
    // another thread each.
    std::mutex lock;
    std::deque<std::pair<std::unique_ptr<char[]>, int>> waiting;
    bool runAsked = false;
};

handler_pool::handler_pool(std::size_t threads) : m_impl(new Impl)
{
    for (std::size_t i = 0; i < threads; ++i) {
        m_impl->threads.emplace_back([this] {
            for (;;) {
                try {
                    m_impl->io.run();
                    return;
                } catch (const std::exception& e) {
                    QV_LOG_ERROR("", "handler_pool: a decoder raised: %s", e.what());
                } catch (...) {
                    QV_LOG_ERROR("", "handler_pool: a decoder raised");
                }
            }
        });
    }
}

handler_pool::~handler_pool()
{
    m_impl->work.reset();
    m_impl->io.stop();
    for (auto& t : m_impl->threads) t.join();
    // Frames still queued are released with their handlers here, undecoded.
}

void handler_pool::post(std::unique_ptr<char[]> frame, int size)
{
    ++m_backlog;
    m_backlogBytes += static_cast<std::size_t>(size);
    {
        std::lock_guard<std::mutex> guard(m_impl->lock);
        m_impl->waiting.emplace_back(std::move(frame), size);
        if (m_impl->runAsked) return;
        m_impl->runAsked = true;
    }
    boost::asio::post(m_impl->strand, [this] { decodeWaiting(); });
}

void handler_pool::decodeWaiting()
{
    for (;;) {
        std::pair<std::unique_ptr<char[]>, int> next;
        {
            std::lock_guard<std::mutex> guard(m_impl->lock);
            if (m_impl->waiting.empty()) {
                m_impl->runAsked = false;
                return;
            }
            next = std::move(m_impl->waiting.front());
            m_impl->waiting.pop_front();
        }
        struct Done {
            handler_pool* pool;
            int size;
            // Counted off also when the decoder raises (the run goes on with the next frame).
            ~Done()
            {
                pool->m_backlogBytes -= static_cast<std::size_t>(size);
                --pool->m_backlog;
            }
        } done{this, next.second};
        try {
            m_handler.handle_request(next.first.get(), next.second);
        } catch (const std::exception& e) {
            QV_LOG_ERROR("", "handler_pool: a decoder raised: %s", e.what());
        } catch (...) {
            QV_LOG_ERROR("", "handler_pool: a decoder raised");
        }
    }
}

} // namespace NetClient
} // namespace NetApi
