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
// Written buffers kept for the next answers: how many, and up to which size.
constexpr size_t kSpares = 16;
constexpr size_t kSpareCapacity = 65536;
} // namespace

OmsSession::OmsSession(OmsServer::Impl& server, tcp::socket socket) : m_server(server), m_socket(std::move(socket)) {}

void OmsSession::start()
{
    // Writes are tried at once and finished asynchronously when the socket is full.
    boost::system::error_code ec;
    m_socket.non_blocking(true, ec);
    read();
}

void OmsSession::sendFramed(uint8_t type, uint32_t id, const unsigned char* body, size_t len, int compress)
{
    if (!m_socket.is_open()) return;
    std::shared_ptr<std::vector<unsigned char>> out;
    if (m_spare.empty()) {
        out = std::make_shared<std::vector<unsigned char>>();
    } else {
        out = std::move(m_spare.back());
        m_spare.pop_back();
    }
    out->resize(10 + len + 1100);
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
    if (m_dropped) return;
    // A client that does not read its answers and pushes is dropped rather than let the
    // server's memory grow without bound.
    if (m_queuedBytes + bytes->size() > m_server.maxUnsent.load()) {
        m_dropped = true;
        ++m_server.slowDropped;
        m_out.clear();
        close();
        return;
    }
    m_queuedBytes += bytes->size();
    m_out.push_back(std::move(bytes));
    if (m_inFlight.empty() && !m_holdWrites && !m_server.stalled) writeNext();
}

void OmsSession::resume()
{
    if (!m_socket.is_open()) return;
    m_holdWrites = true;
    const bool ok = consume();
    m_holdWrites = false;
    if (!ok) {
        close();
        return;
    }
    if (m_inFlight.empty() && !m_out.empty()) writeNext();
}

void OmsSession::close()
{
    boost::system::error_code ec;
    m_socket.shutdown(tcp::socket::shutdown_both, ec);
    m_socket.close(ec);
}

// Everything queued while a write was in flight leaves in the next single write. Answers
// usually fit the socket's buffer and are written at once, with no completion to wait for.
void OmsSession::writeNext()
{
    m_inFlight.swap(m_out);
    m_out.clear();
    m_buffers.clear();
    size_t total = 0;
    for (const auto& b : m_inFlight) {
        m_buffers.emplace_back(asio::buffer(*b));
        total += b->size();
    }
    boost::system::error_code ec;
    size_t done = m_socket.write_some(m_buffers, ec);
    if (!ec && done == total) return finishWrite();
    if (ec && ec != asio::error::would_block && ec != asio::error::try_again) {
        finishWrite();
        m_out.clear();
        m_queuedBytes = 0;
        return;
    }
    // The rest leaves when the socket takes it.
    std::vector<asio::const_buffer> rest;
    for (const auto& b : m_buffers) {
        if (done >= b.size()) {
            done -= b.size();
            continue;
        }
        rest.push_back(b + done);
        done = 0;
    }
    auto self = shared_from_this();
    asio::async_write(m_socket, rest, [self](boost::system::error_code ec, size_t) {
        self->finishWrite();
        if (ec) {
            self->m_out.clear();
            self->m_queuedBytes = 0;
            return;
        }
        if (!self->m_out.empty() && !self->m_server.stalled) self->writeNext();
    });
}

void OmsSession::finishWrite()
{
    for (auto& b : m_inFlight) {
        m_queuedBytes -= b->size();
        // Kept for the next answers unless someone else still holds it or it is large.
        if (b.use_count() == 1 && b->capacity() <= kSpareCapacity && m_spare.size() < kSpares) {
            b->clear();
            m_spare.push_back(std::move(b));
        }
    }
    m_inFlight.clear();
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
        if (self->m_server.stalled) {
            // Frozen: the bytes wait, as they would in the socket, until the stall ends.
            self->read();
            return;
        }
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
        rp.summary = OmsServer::Impl::summarize(pkg);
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
