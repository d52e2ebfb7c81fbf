// Quote records pushed over one loopback connection, as the quote service sends them (one
// record per package), uncompressed and zlib-compressed (type 5). The stream is written from
// bytes prepared before the clock starts, so the sender is never what is measured.
//
// Each iteration is a pair of rounds over the same bytes, one right after the other, so both
// see the same machine load: the baseline, a blocking socket reader that cuts the frames,
// inflates the compressed ones (one inflate state, reset per frame), checks the order-system
// header and item and copies each record out; then QuoteGate, delivering the records to a
// quote callback that only counts. Counters: each side's records per second over all its
// rounds, and "of_plain", QuoteGate's rate over the baseline's.
#include "QuoteGate/QuoteGateImpl.h"

#include <QV/Base/Common/Compressor.h>

#include <ordersystem/Comm/Package.h>
#include <ordersystem/Comm/Protocol.h>

#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr size_t kRecords = 200000;    // per iteration
constexpr size_t kDistinct = 64;       // distinct records, so no branch learns one input
constexpr int kHeader = 10;            // the framework's package header

// One push package of a quote record, framed: big-endian total length, id 0, type 0, the
// compression type in the flag byte's bits 2..4.
std::string framedQuote(size_t n, bool zlib)
{
    kelmos::QuoteData q;
    std::memset(&q, 0, sizeof q);
    q.Exch = QV::EXCHANGE_HKEX;
    std::snprintf(q.Code, sizeof q.Code, "%05zu", 700 + n);
    q.LastPrice = 100 + static_cast<double>(n * 37 % 1000) / 100;
    q.NominalPrice = q.LastPrice;
    q.Vol = static_cast<int64_t>(n * 7919) * 100;
    q.PreClosePx = 99.5;
    q.Open = 100;
    q.High = 110;
    q.Low = 99;
    q.TrdDay = q.UpdateDate = 20261217;
    q.UpdateTime = static_cast<int32_t>(93000000 + n * 13 % 100000);
    for (int i = 0; i < 5; ++i) {
        q.Levels[i].BidPx = q.LastPrice - 0.01 * (i + 1);
        q.Levels[i].BidVol = static_cast<int32_t>(100 * (i + 1) + n % 7);
        q.Levels[i].AskPx = q.LastPrice + 0.01 * (i + 1);
        q.Levels[i].AskVol = static_cast<int32_t>(200 * (i + 1) + n % 5);
    }
    q.Phase = kelmos::PHASE_REGULAR_MARKET;

    std::string body(sizeof(proto::PackageHeader) + sizeof(proto::StructHeader) + sizeof q, '\0');
    proto::PackageHeader h{};
    h.mark = 1;
    h.chain = proto::CHAIN_NONE;
    h.last = proto::LAST_PACKAGE;
    h.itemCount = 1;
    h.length = static_cast<uint32_t>(sizeof(proto::StructHeader) + sizeof q);
    h.msgId = QV::MSG_RTN_QUOTE_DATA;
    const proto::StructHeader item{kelmos::QuoteData::StructId, static_cast<uint16_t>(sizeof q)};
    std::memcpy(&body[0], &h, sizeof h);
    std::memcpy(&body[sizeof h], &item, sizeof item);
    std::memcpy(&body[sizeof h + sizeof item], &q, sizeof q);

    unsigned char flags = 0;
    if (zlib) {
        QV::Base::Common::Compressor c;
        std::string packed(body.size() + QV::Base::Common::Compressor::kCompressReserve, '\0');
        const int n2 = c.compress(QV::Base::Common::COMPRESS_ZLIB, body.data(), static_cast<int>(body.size()), &packed[0]);
        packed.resize(static_cast<size_t>(n2));
        body.swap(packed);
        flags = static_cast<unsigned char>(QV::Base::Common::COMPRESS_ZLIB << 2);
    }
    const uint32_t total = static_cast<uint32_t>(body.size() + kHeader);
    const unsigned char head[kHeader] = {static_cast<unsigned char>(total >> 24), static_cast<unsigned char>(total >> 16),
        static_cast<unsigned char>(total >> 8), static_cast<unsigned char>(total), 0, 0, 0, 0, 0, flags};
    return std::string(reinterpret_cast<const char*>(head), kHeader) + body;
}

// kRecords framed quotes, the distinct ones in turn.
const std::string& stream(bool zlib)
{
    static std::map<bool, std::string> made;
    std::string& s = made[zlib];
    if (s.empty()) {
        std::vector<std::string> frames;
        for (size_t i = 0; i < kDistinct; ++i) frames.push_back(framedQuote(i, zlib));
        for (size_t i = 0; i < kRecords; ++i) s += frames[i % kDistinct];
    }
    return s;
}

// Accepts one client on 127.0.0.1 and writes the prepared stream to it on demand; what the
// client sends (heartbeats) is read and dropped.
class StreamServer {
public:
    StreamServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 1);
        socklen_t n = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~StreamServer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_cv.notify_all();
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_client >= 0) ::shutdown(m_client, SHUT_RDWR);
        m_thread.join();
        if (m_drain.joinable()) m_drain.join();
        if (m_client >= 0) ::close(m_client);
        ::close(m_listen);
    }
    int port() const { return m_port; }
    // Writes the stream once more (from the server's thread).
    void send(const std::string* bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(bytes);
        m_cv.notify_all();
    }

private:
    void run()
    {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0) return;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_client = fd;
        m_drain = std::thread([fd] {
            char sink[4096];
            while (::recv(fd, sink, sizeof sink, 0) > 0) {
            }
        });
        for (;;) {
            const std::string* bytes = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait(lock, [&] { return m_stopping || !m_pending.empty(); });
                if (m_stopping) return;
                bytes = m_pending.front();
                m_pending.erase(m_pending.begin());
            }
            size_t at = 0;
            while (at < bytes->size()) {
                const ssize_t n = ::send(fd, bytes->data() + at, bytes->size() - at, MSG_NOSIGNAL);
                if (n <= 0) return;
                at += static_cast<size_t>(n);
            }
        }
    }

    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
    std::thread m_thread, m_drain;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<const std::string*> m_pending;
    bool m_stopping = false;
};

// The baseline's end: a plain blocking socket and the cutting, inflating and copying.
class PlainReader {
public:
    explicit PlainReader(int port) : m_buf(100 * 1024), m_plain(64 * 1024)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        inflateInit(&m_z);
    }
    ~PlainReader()
    {
        inflateEnd(&m_z);
        ::close(m_fd);
    }
    bool ok() const { return m_ok; }

    // Reads until `count` more records were taken; false when the stream breaks.
    bool read(size_t count)
    {
        const size_t target = m_records + count;
        while (m_records < target) {
            const ssize_t n = ::recv(m_fd, m_buf.data() + m_have, m_buf.size() - m_have, 0);
            if (n <= 0) return false;
            m_have += static_cast<size_t>(n);
            size_t pos = 0;
            while (m_have - pos >= kHeader) {
                const unsigned char* p = m_buf.data() + pos;
                const uint32_t total = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
                if (total < kHeader || total > m_buf.size()) return false;
                if (m_have - pos < total) break;
                if (!take(p[9], p + kHeader, total - kHeader)) return false;
                pos += total;
            }
            std::memmove(m_buf.data(), m_buf.data() + pos, m_have - pos);
            m_have -= pos;
        }
        return true;
    }

private:
    bool take(unsigned char flags, const unsigned char* body, size_t len)
    {
        if ((flags >> 2) & 7) {
            uint32_t declared;
            if (len < 4) return false;
            std::memcpy(&declared, body, 4);
            if (declared > m_plain.size()) return false;
            m_z.next_in = const_cast<unsigned char*>(body + 4);
            m_z.avail_in = static_cast<uInt>(len - 4);
            m_z.next_out = m_plain.data();
            m_z.avail_out = declared;
            const int rc = inflate(&m_z, Z_FINISH);
            const size_t out = declared - m_z.avail_out;
            inflateReset(&m_z);
            if (rc != Z_STREAM_END || out != declared) return false;
            body = m_plain.data();
            len = out;
        }
        proto::PackageHeader h;
        proto::StructHeader item;
        if (len < sizeof h + sizeof item) return false;
        std::memcpy(&h, body, sizeof h);
        std::memcpy(&item, body + sizeof h, sizeof item);
        if (h.msgId == QV::MSG_RTN_QUOTE_DATA && item.structId == kelmos::QuoteData::StructId
            && len - sizeof h - sizeof item >= item.length) {
            std::memset(&m_record, 0, sizeof m_record);
            std::memcpy(&m_record, body + sizeof h + sizeof item, std::min<size_t>(item.length, sizeof m_record));
            m_sink = m_sink + m_record.Levels[4].AskPx;
            ++m_records;
        }
        return true;
    }

    int m_fd = -1;
    bool m_ok = false;
    std::vector<unsigned char> m_buf;
    std::vector<unsigned char> m_plain;
    size_t m_have = 0;
    z_stream m_z{};
    kelmos::QuoteData m_record{};
    volatile double m_sink = 0;
    size_t m_records = 0;
};

// QuoteGate's end: the interface connected to its own server, a callback that only counts.
class QuoteGateReader {
public:
    explicit QuoteGateReader(int port)
    {
        m_api.setConnectCallback([this](int code, const char*) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_up = code == 0;
            m_cv.notify_all();
        });
        m_api.setQuoteCallback([this](const kelmos::QuoteData*) {
            const size_t n = m_received.fetch_add(1, std::memory_order_relaxed) + 1;
            if (n == m_target.load(std::memory_order_relaxed)) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_cv.notify_all();
            }
        });
        m_api.init("127.0.0.1", port);
        m_api.start();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, 10s, [&] { return m_up; });
    }
    ~QuoteGateReader() { m_api.stop(); }
    bool ok()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_up;
    }
    // Arms the wait for `count` more records; call before the server writes them.
    void expect(size_t count) { m_target += count; }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, 60s, [&] { return m_received.load() >= m_target.load(); });
    }

private:
    kelmos::QuoteGateImpl m_api;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_up = false;
    std::atomic<size_t> m_received{0};
    std::atomic<size_t> m_target{0};
};

void BM_QuoteGateOverPlainReader(benchmark::State& state)
{
    const bool zlib = state.range(0) != 0;
    const std::string& bytes = stream(zlib);
    // As in production: INFO, so the per-record DEBUG line is neither formatted nor written.
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getInfo());
    StreamServer plainServer, gateServer;
    PlainReader plain(plainServer.port());
    QuoteGateReader gate(gateServer.port());
    if (!plain.ok() || !gate.ok()) {
        state.SkipWithError("no connection");
        return;
    }
    double plainSeconds = 0, gateSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        plainServer.send(&bytes);
        if (!plain.read(kRecords)) {
            state.SkipWithError("plain stream broken");
            break;
        }
        auto t1 = std::chrono::steady_clock::now();
        gate.expect(kRecords);
        gateServer.send(&bytes);
        if (!gate.wait()) {
            state.SkipWithError("QuoteGate stalled");
            break;
        }
        auto t2 = std::chrono::steady_clock::now();
        plainSeconds += std::chrono::duration<double>(t1 - t0).count();
        gateSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double records = static_cast<double>(state.iterations() * kRecords);
    state.counters["plain_records_per_second"] = plainSeconds > 0 ? records / plainSeconds : 0;
    state.counters["quotegate_records_per_second"] = gateSeconds > 0 ? records / gateSeconds : 0;
    state.counters["of_plain"] = gateSeconds > 0 ? plainSeconds / gateSeconds : 0;
}

// Argument: 0 plain frames, 1 zlib frames (type 5).
BENCHMARK(BM_QuoteGateOverPlainReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

} // namespace
