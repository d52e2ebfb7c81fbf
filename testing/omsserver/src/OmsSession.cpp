#include "OmsSession.h"

#include "OmsServerImpl.h"
#include "Records.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <cstring>
#include <stdexcept>

namespace QV {
namespace Testing {

namespace asio = boost::asio;
using asio::ip::tcp;
using Base::Common::COMPRESS_TYPE;

namespace {
constexpr uint32_t kMaxPackage = 4194304;
}

OmsSession::OmsSession(OmsServer::Impl& server, tcp::socket socket) : m_server(server), m_socket(std::move(socket)) {}

void OmsSession::start() { read(); }

void OmsSession::sendFramed(uint8_t type, uint32_t id, const unsigned char* body, size_t len, int compress)
{
    if (!m_socket.is_open()) return;
    auto out = std::make_shared<std::vector<unsigned char>>(10 + len + 1100);
    int written = 0;
    uint8_t flags = 0;
    if (compress && len) {
        written = m_compressor.compress(static_cast<COMPRESS_TYPE>(compress), body, static_cast<int>(len),
            out->data() + 10, static_cast<int>(out->size() - 10));
        if (written > 0) flags = static_cast<uint8_t>(compress << 2);
    }
    if (written <= 0) {
        if (len) std::memcpy(out->data() + 10, body, len);
        written = static_cast<int>(len);
    }
    out->resize(10 + written);
    putBe32(out->data(), static_cast<uint32_t>(out->size()));
    putBe32(out->data() + 4, id);
    (*out)[8] = type;
    (*out)[9] = flags;
    writeRaw(out);
}

void OmsSession::writeRaw(std::shared_ptr<std::vector<unsigned char>> bytes)
{
    m_queuedBytes += bytes->size();
    m_out.push_back(std::move(bytes));
    if (m_inFlight.empty() && !m_holdWrites) writeNext();
}

void OmsSession::close()
{
    boost::system::error_code ec;
    m_socket.shutdown(tcp::socket::shutdown_both, ec);
    m_socket.close(ec);
}

// Everything queued while a write was in flight leaves in the next single write.
void OmsSession::writeNext()
{
    m_inFlight.swap(m_out);
    m_out.clear();
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(m_inFlight.size());
    for (const auto& b : m_inFlight) buffers.emplace_back(asio::buffer(*b));
    auto self = shared_from_this();
    asio::async_write(m_socket, buffers, [self](boost::system::error_code ec, size_t) {
        for (const auto& b : self->m_inFlight) self->m_queuedBytes -= b->size();
        self->m_inFlight.clear();
        if (ec) {
            self->m_out.clear();
            self->m_queuedBytes = 0;
            return;
        }
        if (!self->m_out.empty()) self->writeNext();
    });
}

void OmsSession::read()
{
    auto self = shared_from_this();
    m_socket.async_read_some(asio::buffer(m_chunk), [self](boost::system::error_code ec, size_t n) {
        if (ec) {
            self->gone();
            return;
        }
        self->m_in.insert(self->m_in.end(), self->m_chunk, self->m_chunk + n);
        // The answers to everything this read brought leave in one write, as one segment:
        // an order's reply and its report reach the client together.
        self->m_holdWrites = true;
        const bool ok = self->consume();
        self->m_holdWrites = false;
        if (!ok) {
            self->close();
            self->gone();
            return;
        }
        if (self->m_inFlight.empty() && !self->m_out.empty()) self->writeNext();
        self->read();
    });
}

void OmsSession::gone()
{
    std::lock_guard<std::mutex> lock(m_server.mutex);
    m_server.subscriptions -= subscriptions.size();
    subscriptions.clear();
    m_server.sessions.erase(shared_from_this());
    m_server.cv.notify_all();
}

// Cuts whole packages out of the stream; false on a length a real server refuses.
bool OmsSession::consume()
{
    size_t pos = 0;
    while (m_in.size() - pos >= 10) {
        const uint32_t len = getBe32(&m_in[pos]);
        if (len < 10 || len > kMaxPackage) return false;
        if (m_in.size() - pos < len) break;
        packageIn(&m_in[pos], len);
        pos += len;
    }
    m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(pos));
    return true;
}

void OmsSession::packageIn(const unsigned char* p, uint32_t len)
{
    ReceivedPackage rp;
    rp.id = getBe32(p + 4);
    rp.type = p[8];
    rp.flags = p[9];
    if (rp.type == 1) {
        std::lock_guard<std::mutex> lock(m_server.mutex);
        ++m_server.heartbeats;
        m_server.cv.notify_all();
        return;
    }
    const unsigned char* body = p + 10;
    uint32_t bodyLen = len - 10;
    const int c = (rp.flags >> 2) & 7;
    if (c != 0 && bodyLen) {
        if (c > 6
            || m_compressor.decompress(static_cast<COMPRESS_TYPE>(c), body, static_cast<int>(bodyLen), m_plain) < 1) {
            record(std::move(rp));
            return;
        }
        body = m_plain.data();
        bodyLen = static_cast<uint32_t>(m_plain.size());
    }
    // Decoded into the session's own package; a handler's answers are written before the next.
    proto::Package& pkg = m_package;
    try {
        proto::decodePackage(body, bodyLen, pkg);
    } catch (const std::exception&) {
        record(std::move(rp));
        return;
    }
    rp.decoded = true;
    rp.msgId = pkg.header->msgId;
    rp.requestId = pkg.requestId;
    rp.seq = pkg.header->seq;
    rp.chain = pkg.header->chain;
    if (recording()) {
        for (const auto& it : pkg.items) {
            rp.items.emplace_back(it.head->structId, std::vector<unsigned char>(it.data, it.data + it.head->length));
        }
    }
    record(std::move(rp));
    m_server.handle(shared_from_this(), pkg);
}

bool OmsSession::recording() const
{
    std::lock_guard<std::mutex> lock(m_server.mutex);
    return m_server.recording;
}

void OmsSession::record(ReceivedPackage rp)
{
    std::lock_guard<std::mutex> lock(m_server.mutex);
    if (m_server.recording) m_server.received.push_back(std::move(rp));
    m_server.cv.notify_all();
}

} // namespace Testing
} // namespace QV
