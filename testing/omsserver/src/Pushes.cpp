// What the server sends unasked: heartbeats and packages a test pushes.
#include "OmsServerImpl.h"
#include "OmsSession.h"

#include <ctime>

namespace QV {
namespace Testing {

void OmsServer::Impl::armHeartbeat()
{
    std::chrono::milliseconds interval;
    {
        std::lock_guard<std::mutex> lock(mutex);
        interval = heartbeatInterval;
    }
    if (interval.count() <= 0) return;
    heartbeatTimer.expires_after(interval);
    heartbeatTimer.async_wait([this](boost::system::error_code ec) {
        if (ec) return;
        bool quiet;
        {
            std::lock_guard<std::mutex> lock(mutex);
            quiet = silent;
        }
        if (!quiet) {
            for (const auto& s : sessionList()) s->sendFramed(1, static_cast<uint32_t>(std::time(nullptr)), nullptr, 0, 0);
        }
        armHeartbeat();
    });
}

void OmsServer::setHeartbeatInterval(std::chrono::milliseconds interval)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->heartbeatInterval = interval;
    }
    m_impl->onIoThread([impl = m_impl.get()] {
        impl->heartbeatTimer.cancel();
        impl->armHeartbeat();
    });
}

void OmsServer::pushRaw(const std::vector<unsigned char>& body)
{
    m_impl->onIoThread([impl = m_impl.get(), &body] {
        int compress;
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            if (impl->silent) return;
            compress = impl->replyCompression;
        }
        for (const auto& s : impl->sessionList()) s->sendFramed(0, 0, body.data(), body.size(), compress);
    });
}

} // namespace Testing
} // namespace QV
