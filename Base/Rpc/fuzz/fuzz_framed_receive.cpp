// Feeds arbitrary byte streams to a framed connection's receive path (in-place packages,
// reassembly, the length check, decompression with its declared-length cap) without a
// socket, in reads of arbitrary size.
#include <QV/Base/Rpc/NetConnection.h>

#include <boost/make_shared.hpp>

#include <cstdint>

using namespace QV::Base::Rpc;

namespace {
// A socket that never completes anything: only the bytes fed by hand arrive.
class SilentSocket : public NetSocket {
public:
    explicit SilentSocket(boost::asio::io_context& io) : m_socket(io) {}
    boost::system::error_code cancel(boost::system::error_code& ec) override { return ec = {}; }
    boost::system::error_code close(boost::system::error_code& ec) override { return ec = {}; }
    boost::system::error_code shutdown(boost::asio::socket_base::shutdown_type, boost::system::error_code& ec) override
    {
        return ec = {};
    }
    void async_read_some(void*, std::size_t, IoHandler) override {}
    void async_write(const void*, std::size_t, IoHandler) override {}
    void async_connect(const std::string&, int, ConnectHandler) override {}
    void connect(const std::string&, int, boost::system::error_code& ec) override { ec = {}; }
    std::size_t write(const void*, std::size_t n) override { return n; }
    boost::asio::ip::tcp::endpoint local_endpoint() override { return {}; }
    boost::asio::ip::tcp::endpoint remote_endpoint() override { return {}; }
    boost::asio::ip::tcp::socket& socket() override { return m_socket; }
    int intValue() override { return 0; }
    void setIntValue(int) override {}

private:
    boost::asio::ip::tcp::socket m_socket;
};

class Probe : public NetConnection {
public:
    using NetConnection::NetConnection;
    void feed(const std::uint8_t* data, std::size_t n)
    {
        onDataReceived(const_cast<std::uint8_t*>(data), static_cast<unsigned int>(n));
    }
    std::size_t delivered = 0;

protected:
    void onRealPackageReceived(const NetPackageHeader&, const void* body, unsigned int len) override
    {
        // Touch every byte handed out so that a read past the end shows.
        const auto* p = static_cast<const unsigned char*>(body);
        for (unsigned int i = 0; i < len; ++i) delivered += p[i];
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::size_t chunk = (std::size_t(data[0]) << 4) + 1;
    NetConnectionSettings settings;
    settings.heartbeatInterval = std::chrono::milliseconds(0);
    settings.timeoutInterval = std::chrono::milliseconds(0);
    settings.followPeerCompression = (data[1] & 1) != 0;
    settings.maxDecompressedLength = 1u << 20;
    // Every body unpacked in the feeding thread: the run stays deterministic.
    settings.decompressAsideFrom = 0;
    data += 2;
    size -= 2;

    boost::asio::io_context io; // run only for the start: the receive path is fed by hand
    auto strand = boost::make_shared<NetConnection::Strand>(io);
    auto probe = boost::make_shared<Probe>(strand, boost::make_shared<SilentSocket>(io), settings);
    probe->start();
    io.poll();
    for (std::size_t offset = 0; offset < size;) {
        const std::size_t n = size - offset < chunk ? size - offset : chunk;
        probe->feed(data + offset, n);
        offset += n;
    }
    return 0;
}
