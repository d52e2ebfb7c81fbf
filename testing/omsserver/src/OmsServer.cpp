#include <QV/Testing/OmsServer.h>

#include "OmsServerImpl.h"
#include "OmsSession.h"

namespace QV {
namespace Testing {

OmsServer::OmsServer() : OmsServer(0) {}

OmsServer::OmsServer(uint16_t port) : m_impl(std::make_shared<Impl>())
{
    m_impl->start(port);
}

OmsServer::~OmsServer()
{
    m_impl->onIoThread([impl = m_impl.get()] {
        boost::system::error_code ec;
        impl->acceptor.close(ec);
        impl->heartbeatTimer.cancel();
        impl->feedTimer.cancel();
        impl->pushTimer.cancel();
        impl->logoutTimer.cancel();
        impl->loginLogoutTimer.cancel();
        impl->matchTimer.cancel();
        for (const auto& s : impl->sessionList()) s->close();
    });
    m_impl->io.stop();
    if (m_impl->thread.joinable()) m_impl->thread.join();
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->sessions.clear();
}

uint16_t OmsServer::port() const { return m_impl->port; }

void OmsServer::addUser(const std::string& user, const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->users[user] = password;
}

void OmsServer::setReplyCompression(int type)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->replyCompression = type;
}

void OmsServer::setRecording(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->recording = on;
}

size_t OmsServer::clientCount() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->sessions.size();
}

bool OmsServer::waitForClients(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->cv.wait_for(lock, timeout, [&] { return m_impl->sessions.size() >= count; });
}

bool OmsServer::waitForNoClients(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->cv.wait_for(lock, timeout, [&] { return m_impl->sessions.empty(); });
}

int OmsServer::heartbeatsReceived() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->heartbeats;
}

bool OmsServer::waitForHeartbeats(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->cv.wait_for(lock, timeout, [&] { return m_impl->heartbeats >= count; });
}

int OmsServer::loginsAccepted() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->logins;
}

std::vector<ReceivedPackage> OmsServer::received() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->received;
}

bool OmsServer::waitUntil(const std::function<bool(const std::vector<ReceivedPackage>&)>& pred,
    std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->cv.wait_for(lock, timeout, [&] { return pred(m_impl->received); });
}

bool OmsServer::waitForMessage(int32_t msgId, size_t count, std::chrono::milliseconds timeout) const
{
    return waitUntil(
        [&](const std::vector<ReceivedPackage>& all) {
            size_t n = 0;
            for (const auto& p : all) n += p.decoded && p.msgId == msgId;
            return n >= count;
        },
        timeout);
}

} // namespace Testing
} // namespace QV
