// Switches that make the server misbehave the way a broken peer or link does.
#include "OmsServerImpl.h"
#include "OmsSession.h"
#include "Records.h"

namespace QV {
namespace Testing {

void OmsServer::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->silent = silent;
}

void OmsServer::setStalled(bool stalled)
{
    m_impl->onIoThread([impl = m_impl.get(), stalled] {
        impl->stalled = stalled;
        if (!stalled) {
            for (const auto& s : impl->sessionList()) s->resume();
        }
    });
}

void OmsServer::dropClients()
{
    m_impl->onIoThread([impl = m_impl.get()] {
        for (const auto& s : impl->sessionList()) s->close();
    });
}

void OmsServer::sendBadLength()
{
    m_impl->onIoThread([impl = m_impl.get()] {
        for (const auto& s : impl->sessionList()) {
            auto bytes = std::make_shared<std::vector<unsigned char>>(10, 0);
            putBe32(bytes->data(), 9);
            s->writeRaw(bytes);
        }
    });
}

void OmsServer::sendCutPackage()
{
    m_impl->onIoThread([impl = m_impl.get()] {
        for (const auto& s : impl->sessionList()) {
            auto bytes = std::make_shared<std::vector<unsigned char>>(60, 0);
            putBe32(bytes->data(), 120); // announces 120 bytes, 60 arrive
            s->writeRaw(bytes);
            auto keep = s;
            boost::asio::post(impl->io, [keep] { keep->close(); });
        }
    });
}

} // namespace Testing
} // namespace QV
