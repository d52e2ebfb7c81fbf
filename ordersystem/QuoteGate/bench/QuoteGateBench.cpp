// Quote records from the loopback service, decoded and delivered to the quote callback on one
// connection; the baseline reads the same feed on a plain socket and only cuts the frames.
#include "QuoteGate/QuoteGateImpl.h"

#include <QV/Base/Common/Log.h>
#include <QV/Testing/OmsServer.h>

#include <ordersystem/Comm/Protocol.h>

#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using QV::Testing::OmsServer;

constexpr size_t kRecords = 200000;
constexpr int kInstruments = 16; // distinct records, so no branch learns one input

template <size_t N>
void setText(char (&f)[N], const std::string& s)
{
    std::strncpy(f, s.c_str(), N - 1);
}

OmsServer::QuoteFeed fullSpeed()
{
    OmsServer::QuoteFeed feed;
    feed.recordsPerSecond = 0;
    feed.count = kRecords;
    feed.tradeEvery = 0;
    return feed;
}

void BM_QuoteGateDelivery(benchmark::State& state)
{
    // As in production: INFO, so the per-record DEBUG line is neither formatted nor written.
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getInfo());
    OmsServer server;
    server.addUser("bench", "pw");
    server.setRecording(false);
    std::mutex mutex;
    std::condition_variable cv;
    std::atomic<size_t> received{0};
    std::atomic<bool> up{false}, loggedIn{false};
    size_t subscribed = 0;

    kelmos::QuoteGateImpl api;
    api.setConnectCallback([&](int code, const char*) {
        up = code == 0;
        cv.notify_all();
    });
    volatile double sink = 0;
    api.setQuoteCallback([&](const kelmos::QuoteData* q) {
        sink = sink + q->Levels[4].AskPx;
        if (received.fetch_add(1, std::memory_order_relaxed) + 1 == kRecords) {
            std::lock_guard<std::mutex> lock(mutex);
            cv.notify_all();
        }
    });
    api.init("127.0.0.1", server.port());
    api.start();
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, 5s, [&] { return up.load(); });
    }
    QV::ReqUserLoginField login{};
    setText(login.User, "bench");
    setText(login.Password, "pw");
    api.reqUserLogin(1, &login, [&](int64_t, const QV::RspInfoField* rsp, const QV::RspUserLoginField*) {
        loggedIn = rsp && rsp->ErrorID == 0;
        cv.notify_all();
    });
    for (int i = 0; i < kInstruments; ++i) {
        kelmos::ReqSubscribeQuote sub{};
        setText(sub.User, "bench");
        sub.Exch = QV::EXCHANGE_HKEX;
        setText(sub.Code, std::to_string(700 + i));
        api.reqSubscribeQuote(2 + i, &sub, [&](int64_t, const QV::RspInfoField*, const kelmos::RespSubscribeQuote*) {
            std::lock_guard<std::mutex> lock(mutex);
            ++subscribed;
            cv.notify_all();
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!cv.wait_for(lock, 5s, [&] { return loggedIn.load() && subscribed == kInstruments; })) {
            state.SkipWithError("no login or subscription");
            return;
        }
    }
    for (auto _ : state) {
        received = 0;
        server.startQuoteFeed(fullSpeed());
        std::unique_lock<std::mutex> lock(mutex);
        if (!cv.wait_for(lock, 60s, [&] { return received.load() >= kRecords; })) {
            state.SkipWithError("feed stalled");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecords));
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kRecords), benchmark::Counter::kIsRate);
    api.stop();
}

// Baseline: the same frames read on a plain blocking socket and only cut, never decoded.
void BM_PlainSocketFrames(benchmark::State& state)
{
    OmsServer server;
    server.addUser("bench", "pw");
    server.setRecording(false);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server.port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        state.SkipWithError("connect");
        return;
    }
    auto sendPackage = [&](const QV::Encoder& enc) {
        std::vector<unsigned char> out(10 + enc.size(), 0);
        const uint32_t len = htonl(static_cast<uint32_t>(out.size()));
        std::memcpy(out.data(), &len, 4);
        std::memcpy(out.data() + 10, enc.data(), enc.size());
        ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    };
    QV::ReqUserLoginField login{};
    setText(login.User, "bench");
    setText(login.Password, "pw");
    auto enc = QV::Encoder::create(QV::MSG_REQ_USER_LOGIN, 1);
    enc->add(login);
    sendPackage(*enc);
    for (int i = 0; i < kInstruments; ++i) {
        kelmos::ReqSubscribeQuote sub{};
        sub.Exch = QV::EXCHANGE_HKEX;
        setText(sub.Code, std::to_string(700 + i));
        auto s = QV::Encoder::create(QV::MSG_REQ_SUBSCRIBE_QUOTE, 2 + i);
        s->add(sub);
        sendPackage(*s);
    }
    if (!server.waitForSubscriptions(kInstruments)) {
        state.SkipWithError("no subscription");
        return;
    }
    std::vector<unsigned char> buf(1 << 20);
    size_t have = 0;
    size_t frames = 0;
    auto readFrames = [&](size_t target) {
        while (frames < target) {
            const ssize_t n = ::recv(fd, buf.data() + have, buf.size() - have, 0);
            if (n <= 0) return false;
            have += static_cast<size_t>(n);
            size_t pos = 0;
            while (have - pos >= 10) {
                uint32_t len;
                std::memcpy(&len, buf.data() + pos, 4);
                len = ntohl(len);
                if (have - pos < len) break;
                pos += len;
                ++frames;
            }
            std::memmove(buf.data(), buf.data() + pos, have - pos);
            have -= pos;
        }
        return true;
    };
    if (!readFrames(1 + kInstruments)) { // the replies to the login and the subscriptions
        state.SkipWithError("recv");
        return;
    }
    for (auto _ : state) {
        server.startQuoteFeed(fullSpeed());
        if (!readFrames(frames + kRecords)) {
            state.SkipWithError("recv");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecords));
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kRecords), benchmark::Counter::kIsRate);
    ::close(fd);
}

BENCHMARK(BM_QuoteGateDelivery)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PlainSocketFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
