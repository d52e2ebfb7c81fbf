#pragma once

#include <QV/Testing/OmsServer.h>

#include <QV/Base/Common/Compressor.h>

#include <ordersystem/Comm/Protocol.h>

#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Testing {

// One client connection of the fake: cuts framed packages out of the stream, records them,
// hands decoded order-system packages to the server and writes what the server sends back.
// Every method runs on the server's I/O thread.
class OmsSession : public std::enable_shared_from_this<OmsSession> {
public:
    OmsSession(OmsServer::Impl& server, boost::asio::ip::tcp::socket socket);

    void start();
    // A framed package of this type and id around body, compressed with `compress` (0 none).
    void sendFramed(uint8_t type, uint32_t id, const unsigned char* body, size_t len, int compress);
    // Bytes as they stand, after whatever is queued.
    void writeRaw(std::shared_ptr<std::vector<unsigned char>> bytes);
    void close();
    // After a stall: handles what arrived meanwhile and writes what waits.
    void resume();

    // Bytes handed to the socket and not yet written.
    size_t queuedBytes() const { return m_queuedBytes; }

    std::string user;
    bool loggedIn = false;
    // Quote subscriptions: (exchange, code) -> trade ticks wanted.
    std::map<std::pair<int32_t, std::string>, bool> subscriptions;
    // Packages still sent before the link is cut (-1: not cut).
    int dropAfterPackages = -1;
    // A funds answer went out on this session (rates may be held back until then).
    bool fundsAnswered = false;

private:
    void writeNext();
    // The buffers in flight went out (or failed): counted off, kept for reuse.
    void finishWrite();
    void read();
    void gone();
    bool consume();
    void packageIn(const unsigned char* p, uint32_t len);
    bool recording() const;
    void record(ReceivedPackage rp);

    OmsServer::Impl& m_server;
    boost::asio::ip::tcp::socket m_socket;
    unsigned char m_chunk[65536];
    std::vector<unsigned char> m_in;
    std::vector<std::shared_ptr<std::vector<unsigned char>>> m_out;
    std::vector<std::shared_ptr<std::vector<unsigned char>>> m_inFlight;
    std::vector<std::shared_ptr<std::vector<unsigned char>>> m_spare;
    std::vector<boost::asio::const_buffer> m_buffers; // of the write in hand
    Base::Common::Compressor m_compressor;
    std::vector<unsigned char> m_plain; // the decompressed body of the package in hand
    proto::Package m_package;
    size_t m_queuedBytes = 0;
    bool m_holdWrites = false; // while a read's packages are handled
    bool m_dropped = false;    // fell too far behind: nothing more is queued
};

} // namespace Testing
} // namespace QV
