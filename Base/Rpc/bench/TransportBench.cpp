// Framed TCP throughput on loopback: 64 KiB packages from a client connection to our
// server, uncompressed and with QuickLZ. Bytes counted are the 64 KiB bodies delivered to
// the server's owner, so the figure includes framing, compression, the socket, reassembly
// and decompression. Every connection runs on one I/O thread; the sender is the benchmark
// thread, which hands most of its 64 KiB bodies to the shared worker threads to compress
// (compressing the rest itself), and the receiving connection hands its bodies to the same
// threads to decompress.
//
// Baselines in the same run: the codec alone on the same payload (one thread; compression,
// decompression and the two in turn, against which the transport is measured), and a plain
// Asio implementation of the same job with the same threads (the sender compresses outside
// the queue's lock and copies the body into a queue behind a 10-byte frame; one I/O thread
// writes, reads, reassembles and decompresses). The payload is sixteen different 64 KiB
// blocks taken in turn. Timed one after the other, the figures meet different loads on a
// shared machine; BM_QuickLZ64KiB_FramedAgainstBaselinesInTurn times the three legs in turn
// and prints the framed connection's ratios to both baselines.
#include <QV/Base/Common/Compressor.h>
#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/NetPackageHeader.h>
#include <QV/Base/Rpc/TcpServer.h>

#include <benchmark/benchmark.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace QV::Base::Rpc;

namespace {

class CountingServer : public TcpServer {
public:
    using TcpServer::TcpServer;

    void onPackage(const void*, unsigned int len, boost::shared_ptr<NetConnection>) override
    {
        std::lock_guard<std::mutex> lock(m);
        bytes += len;
        ++packages;
        if (packages >= target) cv.notify_all();
    }
    void waitFor(std::uint64_t count)
    {
        std::unique_lock<std::mutex> lock(m);
        target = count;
        cv.wait(lock, [&] { return packages >= target; });
    }

    std::mutex m;
    std::condition_variable cv;
    std::uint64_t bytes = 0;
    std::uint64_t packages = 0;
    std::uint64_t target = ~0ull;
};

// CPU seconds of the whole process (sender, I/O thread and kernel work on their behalf).
double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Times the process's threads went to sleep: each is a wake-up that a loaded machine makes
// wait for a core.
double processSleeps()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_nvcsw);
}

// Page faults of the process: a large buffer freed and taken anew faults its pages in again.
double processFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_minflt + u.ru_majflt);
}

// CPU seconds of the calling thread alone (the sender: compression and queueing).
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Times the calling thread went to sleep (waited for a lock or for the receiver) and was
// taken off its core by the scheduler.
void threadSwitches(double& slept, double& preempted)
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    slept = double(u.ru_nvcsw);
    preempted = double(u.ru_nivcsw);
}

std::vector<unsigned char> payload(std::size_t n)
{
    // Text-like data: a small alphabet with runs, so QuickLZ has something to do.
    std::vector<unsigned char> out(n);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<unsigned char>("0123456789.,;ABCD"[(x >> 16) % 17]);
        if ((x >> 8) % 4 == 0 && i + 8 < n) {
            for (int k = 0; k < 8; ++k) out[i + 1 + k] = out[i];
            i += 8;
        }
    }
    return out;
}

// Sixteen different blocks of the payload's kind, so neither the codec's nor the branch
// predictor's state can settle on one input.
std::vector<std::vector<unsigned char>> distinctPayloads(std::size_t n, int count = 16)
{
    std::vector<std::vector<unsigned char>> out;
    const auto base = payload(n * std::size_t(count));
    for (int i = 0; i < count; ++i)
        out.emplace_back(base.begin() + std::ptrdiff_t(n) * i, base.begin() + std::ptrdiff_t(n) * (i + 1));
    return out;
}

double medianOf(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

void framedThroughput(benchmark::State& state, QV::Base::Common::COMPRESS_TYPE compress)
{
    constexpr int kPackage = 64 * 1024;
    constexpr int kBatch = 256; // 16 MiB per iteration, below the 64 MiB queue limit
    boost::asio::io_context io;
    auto work = boost::asio::make_work_guard(io);
    std::thread runner([&] { io.run(); });

    NetConnectionSettings settings;
    settings.heartbeatInterval = std::chrono::milliseconds(0);
    settings.timeoutInterval = std::chrono::milliseconds(0);
    auto server = boost::make_shared<CountingServer>(io, "127.0.0.1", 0);
    server->setConnectionSettings(settings);
    server->start();

    auto strand = boost::make_shared<NetConnection::Strand>(io);
    auto conn = boost::make_shared<NetConnection>(strand, NetSocket::createNormalSocket(strand), settings);
    boost::system::error_code ec;
    conn->connect("127.0.0.1", server->listenPort(0), ec);
    if (ec) {
        state.SkipWithError("connect failed");
    } else {
        conn->start();
        const auto blocks = distinctPayloads(kPackage);
        std::uint64_t sent = 0;
        const double cpuStart = processCpuSeconds();
        const double sleepsStart = processSleeps();
        const double faultsStart = processFaults();
        const double senderStart = threadCpuSeconds();
        double senderSleptStart = 0, senderPreemptedStart = 0;
        threadSwitches(senderSleptStart, senderPreemptedStart);
        for (auto _ : state) {
            for (int i = 0; i < kBatch; ++i) {
                while (!conn->sendPackage(blocks[std::size_t(i) % blocks.size()].data(), kPackage, compress))
                    std::this_thread::yield();
            }
            sent += kBatch;
            server->waitFor(sent);
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(sent) * kPackage);
        state.counters["packages"] = static_cast<double>(sent);
        const double perPackage = sent ? 1.0 / double(sent) : 0.0;
        state.counters["sleeps_per_package"] = (processSleeps() - sleepsStart) * perPackage;
        state.counters["faults_per_package"] = (processFaults() - faultsStart) * perPackage;
        // Throughput per second of CPU used by both ends: what one core would carry.
        const double cpu = processCpuSeconds() - cpuStart;
        // CPU per package, all threads and the sender alone: compared with the codec's own
        // time per package they show what the transport adds on each side.
        state.counters["cpu_us_per_package"] = cpu * 1e6 * perPackage;
        state.counters["sender_cpu_us_per_package"] = (threadCpuSeconds() - senderStart) * 1e6 * perPackage;
        double senderSlept = 0, senderPreempted = 0;
        threadSwitches(senderSlept, senderPreempted);
        state.counters["sender_sleeps_per_package"] = (senderSlept - senderSleptStart) * perPackage;
        state.counters["sender_preempted_per_package"] = (senderPreempted - senderPreemptedStart) * perPackage;
        state.counters["bytes_per_cpu_second"] =
            benchmark::Counter(cpu > 0 ? double(sent) * kPackage / cpu : 0.0, benchmark::Counter::kDefaults,
                               benchmark::Counter::kIs1024);
        conn->stop();
    }
    server->stop();
    work.reset();
    io.stop();
    runner.join();
}

void BM_FramedTcp64KiB_Uncompressed(benchmark::State& state)
{
    framedThroughput(state, QV::Base::Common::COMPRESS_NONE);
}

void BM_FramedTcp64KiB_QuickLZ(benchmark::State& state)
{
    framedThroughput(state, QV::Base::Common::COMPRESS_QUICKLZ);
}

using QV::Base::Common::COMPRESS_TYPE;
using QV::Base::Common::Compressor;

// The payload's blocks, taken in turn, with room for one compressed and decompressed again.
struct CodecPackage {
    static constexpr int kSize = 64 * 1024;
    const std::vector<std::vector<unsigned char>> bodies = distinctPayloads(kSize);
    std::size_t next = 0;
    Compressor codec;
    std::vector<unsigned char> packed = std::vector<unsigned char>(static_cast<std::size_t>(
        Compressor::maxCompressedLength(QV::Base::Common::COMPRESS_QUICKLZ, kSize)));
    std::vector<unsigned char> plain = std::vector<unsigned char>(kSize);

    // The next block.
    int compress()
    {
        const auto& body = bodies[next++ % bodies.size()];
        return codec.compress(QV::Base::Common::COMPRESS_QUICKLZ, body.data(), kSize, packed.data(),
                              static_cast<int>(packed.size()));
    }
    const std::vector<unsigned char>& lastBody() const { return bodies[(next + bodies.size() - 1) % bodies.size()]; }
    int decompress(int packedSize)
    {
        return codec.decompress(QV::Base::Common::COMPRESS_QUICKLZ, packed.data(), packedSize, plain.data(), kSize);
    }
};

void codecAlone(benchmark::State& state, bool decompress)
{
    CodecPackage p;
    // Every block compressed once; decompression then takes them in turn.
    std::vector<std::vector<unsigned char>> packed;
    for (std::size_t i = 0; i < p.bodies.size(); ++i) {
        const int n = p.compress();
        packed.emplace_back(p.packed.begin(), p.packed.begin() + (n > 0 ? n : 0));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        if (!decompress) {
            benchmark::DoNotOptimize(p.compress());
            continue;
        }
        const auto& block = packed[i++ % packed.size()];
        benchmark::DoNotOptimize(p.codec.decompress(QV::Base::Common::COMPRESS_QUICKLZ, block.data(),
                                                    static_cast<int>(block.size()), p.plain.data(), CodecPackage::kSize));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * CodecPackage::kSize);
}

void BM_QuickLZ64KiB_CompressAlone(benchmark::State& state)
{
    codecAlone(state, false);
}

// The codec's whole job for one package in one thread, the transport's baseline: its time per
// package (CPU time, and real time as the machine's load allows) against the transport's.
void BM_QuickLZ64KiB_RoundTripAlone(benchmark::State& state)
{
    CodecPackage p;
    bool ok = true;
    for (auto _ : state) {
        ok &= p.decompress(p.compress()) == CodecPackage::kSize;
        benchmark::DoNotOptimize(p.plain.data());
    }
    if (!ok || p.plain != p.lastBody()) state.SkipWithError("round trip differs");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * CodecPackage::kSize);
}

void BM_QuickLZ64KiB_DecompressAlone(benchmark::State& state)
{
    codecAlone(state, true);
}

// The same job written directly on Asio, without the framework.
class PlainLink {
public:
    using tcp = boost::asio::ip::tcp;

    explicit PlainLink(boost::asio::io_context& io)
        : m_io(io)
        , m_acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0))
        , m_out(io)
        , m_in(io)
        , m_recv(100 * 1024)
    {
        m_out.connect(m_acceptor.local_endpoint());
        m_acceptor.accept(m_in);
        m_out.set_option(tcp::no_delay(true));
        m_in.set_option(tcp::no_delay(true));
        boost::asio::post(m_io, [this] { read(); });
    }
    ~PlainLink()
    {
        boost::system::error_code ec;
        m_out.close(ec);
        m_in.close(ec);
    }

    void send(const unsigned char* body, int len, COMPRESS_TYPE compress)
    {
        static thread_local Compressor codec;
        static thread_local std::vector<unsigned char> packed;
        const unsigned char* out = body;
        int n = len;
        if (compress != QV::Base::Common::COMPRESS_NONE) {
            packed.resize(static_cast<std::size_t>(Compressor::maxCompressedLength(compress, len)));
            n = codec.compress(compress, body, len, packed.data(), static_cast<int>(packed.size()));
            out = packed.data();
        }
        NetPackageHeader h(0, 0, static_cast<std::uint8_t>(compress));
        h.length = static_cast<std::uint32_t>(n + NetPackageHeader::kSize);
        unsigned char head[NetPackageHeader::kSize];
        h.encode(head, 0);
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_waiting.insert(m_waiting.end(), head, head + NetPackageHeader::kSize);
        m_waiting.insert(m_waiting.end(), out, out + n);
        if (!m_writing) {
            m_writing = true;
            boost::asio::post(m_io, [this] { write(); });
        }
    }

    void waitFor(std::uint64_t count)
    {
        std::unique_lock<std::mutex> lock(m_countMutex);
        m_cv.wait(lock, [&] { return m_packages >= count; });
    }

private:
    void write()
    {
        {
            std::lock_guard<std::mutex> lock(m_sendMutex);
            m_sending.clear();
            m_sending.swap(m_waiting);
            if (m_sending.empty()) {
                m_writing = false;
                return;
            }
        }
        boost::asio::async_write(m_out, boost::asio::buffer(m_sending), [this](const boost::system::error_code& ec,
                                                                                std::size_t) {
            if (!ec) write();
        });
    }

    void read()
    {
        m_in.async_read_some(boost::asio::buffer(m_recv), [this](const boost::system::error_code& ec, std::size_t n) {
            if (ec) return;
            m_stream.insert(m_stream.end(), m_recv.begin(), m_recv.begin() + static_cast<std::ptrdiff_t>(n));
            std::size_t at = 0;
            std::uint64_t got = 0;
            while (m_stream.size() - at >= NetPackageHeader::kSize) {
                NetPackageHeader h;
                h.decode(m_stream.data() + at, 0);
                if (m_stream.size() - at < h.length) break;
                const unsigned char* body = m_stream.data() + at + NetPackageHeader::kSize;
                const int len = static_cast<int>(h.length - NetPackageHeader::kSize);
                if (h.compressType() != 0) {
                    const int stored = Compressor::storedLength(body, len);
                    if (m_plain.size() < std::size_t(stored)) m_plain.resize(std::size_t(stored));
                    m_codec.decompress(static_cast<COMPRESS_TYPE>(h.compressType()), body, len, m_plain.data(), stored);
                }
                at += h.length;
                ++got;
            }
            m_stream.erase(m_stream.begin(), m_stream.begin() + static_cast<std::ptrdiff_t>(at));
            if (got) {
                std::lock_guard<std::mutex> lock(m_countMutex);
                m_packages += got;
                m_cv.notify_all();
            }
            read();
        });
    }

    boost::asio::io_context& m_io;
    tcp::acceptor m_acceptor;
    tcp::socket m_out;
    tcp::socket m_in;
    std::mutex m_sendMutex;
    std::vector<unsigned char> m_waiting;
    std::vector<unsigned char> m_sending;
    bool m_writing = false;
    std::vector<unsigned char> m_recv;
    std::vector<unsigned char> m_stream;
    std::vector<unsigned char> m_plain;
    Compressor m_codec;
    std::mutex m_countMutex;
    std::condition_variable m_cv;
    std::uint64_t m_packages = 0;
};

void plainThroughput(benchmark::State& state, COMPRESS_TYPE compress)
{
    constexpr int kPackage = 64 * 1024;
    constexpr int kBatch = 256;
    boost::asio::io_context io;
    auto work = boost::asio::make_work_guard(io);
    {
        PlainLink link(io);
        std::thread runner([&] { io.run(); });
        const auto blocks = distinctPayloads(kPackage);
        std::uint64_t sent = 0;
        for (auto _ : state) {
            for (int i = 0; i < kBatch; ++i) link.send(blocks[std::size_t(i) % blocks.size()].data(), kPackage, compress);
            sent += kBatch;
            link.waitFor(sent);
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(sent) * kPackage);
        work.reset();
        io.stop();
        runner.join();
    }
}

void BM_PlainAsio64KiB_Uncompressed(benchmark::State& state)
{
    plainThroughput(state, QV::Base::Common::COMPRESS_NONE);
}

void BM_PlainAsio64KiB_QuickLZ(benchmark::State& state)
{
    plainThroughput(state, QV::Base::Common::COMPRESS_QUICKLZ);
}

// The compressed framed transport against its two baselines, taken in turn within each
// iteration (the order rotating), so that all three meet the same load on a shared machine:
// QuickLZ's compression alone on one thread, the plain Asio pipeline and the framed
// connection, each carrying the same batch of 64 KiB packages cut from the same blocks. The
// ratios are of throughput by wall time, one per iteration; their medians are reported, with
// the CPU each transport took per package (every thread of the process).
// With one block repeated (blocks:1) the single-threaded baselines gain most: the branch
// predictors of their one compressing and one decompressing thread learn that input, while
// the framed connection's work moves between threads and cores. Real bodies differ.
void BM_QuickLZ64KiB_FramedAgainstBaselinesInTurn(benchmark::State& state)
{
    constexpr int kPackage = 64 * 1024;
    constexpr int kBatch = 128; // 8 MiB per leg
    const auto blocks = distinctPayloads(kPackage, static_cast<int>(state.range(0)));
    const auto block = [&](int i) { return blocks[std::size_t(i) % blocks.size()].data(); };

    boost::asio::io_context framedIo;
    auto framedWork = boost::asio::make_work_guard(framedIo);
    std::thread framedRunner([&] { framedIo.run(); });
    NetConnectionSettings settings;
    settings.heartbeatInterval = std::chrono::milliseconds(0);
    settings.timeoutInterval = std::chrono::milliseconds(0);
    auto server = boost::make_shared<CountingServer>(framedIo, "127.0.0.1", 0);
    server->setConnectionSettings(settings);
    server->start();
    auto strand = boost::make_shared<NetConnection::Strand>(framedIo);
    auto conn = boost::make_shared<NetConnection>(strand, NetSocket::createNormalSocket(strand), settings);
    boost::system::error_code ec;
    conn->connect("127.0.0.1", server->listenPort(0), ec);

    boost::asio::io_context plainIo;
    auto plainWork = boost::asio::make_work_guard(plainIo);
    {
        PlainLink plain(plainIo);
        std::thread plainRunner([&] { plainIo.run(); });
        if (ec) {
            state.SkipWithError("connect failed");
        } else {
            conn->start();
            Compressor codec;
            std::vector<unsigned char> packed(
                static_cast<std::size_t>(Compressor::maxCompressedLength(QV::Base::Common::COMPRESS_QUICKLZ, kPackage)));
            std::uint64_t framedSent = 0, plainSent = 0;
            enum { COMPRESS, PLAIN, FRAMED, LEGS };
            std::vector<double> ms[LEGS], cpuUs[LEGS], toPlain, toCompress;
            int turn = 0;
            for (auto _ : state) {
                double legMs[LEGS] = {};
                for (int k = 0; k < LEGS; ++k) {
                    const int leg = (k + turn) % LEGS;
                    const auto t0 = std::chrono::steady_clock::now();
                    const double cpu0 = processCpuSeconds();
                    if (leg == COMPRESS) {
                        for (int i = 0; i < kBatch; ++i)
                            benchmark::DoNotOptimize(codec.compress(QV::Base::Common::COMPRESS_QUICKLZ, block(i), kPackage,
                                                                    packed.data(), static_cast<int>(packed.size())));
                    } else if (leg == PLAIN) {
                        for (int i = 0; i < kBatch; ++i) plain.send(block(i), kPackage, QV::Base::Common::COMPRESS_QUICKLZ);
                        plainSent += kBatch;
                        plain.waitFor(plainSent);
                    } else {
                        for (int i = 0; i < kBatch; ++i) {
                            while (!conn->sendPackage(block(i), kPackage, QV::Base::Common::COMPRESS_QUICKLZ))
                                std::this_thread::yield();
                        }
                        framedSent += kBatch;
                        server->waitFor(framedSent);
                    }
                    legMs[leg] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                    ms[leg].push_back(legMs[leg]);
                    cpuUs[leg].push_back((processCpuSeconds() - cpu0) * 1e6 / kBatch);
                }
                ++turn;
                toPlain.push_back(legMs[PLAIN] / legMs[FRAMED]);
                toCompress.push_back(legMs[COMPRESS] / legMs[FRAMED]);
            }
            const double mib = double(kBatch) * kPackage / (1024.0 * 1024.0);
            state.SetBytesProcessed(static_cast<std::int64_t>(framedSent) * kPackage);
            state.counters["compress_MiB_per_s"] = mib / (medianOf(ms[COMPRESS]) / 1000.0);
            state.counters["plain_MiB_per_s"] = mib / (medianOf(ms[PLAIN]) / 1000.0);
            state.counters["framed_MiB_per_s"] = mib / (medianOf(ms[FRAMED]) / 1000.0);
            state.counters["framed_vs_plain"] = medianOf(toPlain);
            state.counters["framed_vs_compress"] = medianOf(toCompress);
            state.counters["plain_cpu_us_per_package"] = medianOf(cpuUs[PLAIN]);
            state.counters["framed_cpu_us_per_package"] = medianOf(cpuUs[FRAMED]);
            conn->stop();
        }
        plainWork.reset();
        plainIo.stop();
        plainRunner.join();
    }
    server->stop();
    framedWork.reset();
    framedIo.stop();
    framedRunner.join();
}

long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Resident memory an accepted connection costs while its peer sends nothing (the goal is at
// most 200 KiB): 300 plain sockets connect to our server and stay silent.
void BM_IdleAcceptedConnectionMemory(benchmark::State& state)
{
    const int count = 300;
    for (auto _ : state) {
        boost::asio::io_context io;
        auto work = boost::asio::make_work_guard(io);
        std::thread runner([&] { io.run(); });
        auto server = boost::make_shared<CountingServer>(io, "127.0.0.1", 0);
        server->start();
        const auto port = static_cast<unsigned short>(server->listenPort(0));
        const long before = residentKiB();
        std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> idle;
        for (int i = 0; i < count; ++i) {
            idle.push_back(std::make_unique<boost::asio::ip::tcp::socket>(io));
            idle.back()->connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        }
        while (server->getAllConnections().size() < std::size_t(count)) std::this_thread::yield();
        state.counters["KiB_per_idle_connection"] = double(residentKiB() - before) / count;
        idle.clear();
        server->stop();
        work.reset();
        io.stop();
        runner.join();
    }
}

} // namespace

BENCHMARK(BM_IdleAcceptedConnectionMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickLZ64KiB_CompressAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickLZ64KiB_DecompressAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickLZ64KiB_RoundTripAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickLZ64KiB_RoundTripAlone)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainAsio64KiB_Uncompressed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FramedTcp64KiB_Uncompressed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainAsio64KiB_QuickLZ)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FramedTcp64KiB_QuickLZ)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuickLZ64KiB_FramedAgainstBaselinesInTurn)
    ->ArgName("blocks")
    ->Arg(16)
    ->Arg(1)
    ->Iterations(31)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
