#include <SarvikBLL/communication/handler_pool.h>

#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/post.hpp>

#include <thread>
#include <vector>

namespace NetApi {
namespace NetClient {

struct handler_pool::Impl {
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    boost::asio::io_context::strand strand{io};
    std::vector<std::thread> threads;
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
    std::shared_ptr<char[]> owned(frame.release());
    boost::asio::post(m_impl->strand, [this, owned, size] {
        m_handler.handle_request(owned.get(), size);
        m_backlogBytes -= static_cast<std::size_t>(size);
        --m_backlog;
    });
}

} // namespace NetClient
} // namespace NetApi
