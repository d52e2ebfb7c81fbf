#include <QV/Testing/OmdFeedServer.h>

#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/TcpServer.h>
#include <QV/Testing/WaitUntil.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace QV {
namespace Testing {

using Base::Rpc::NetConnection;

namespace {
constexpr std::int32_t kRawOMD = 2008;
constexpr std::int32_t kReqSubMarketData = 2802;
constexpr std::size_t kBlockHead = 16 + 17;

template <typename T>
void put(std::string& out, std::size_t offset, T value)
{
    std::memcpy(&out[offset], &value, sizeof value);
}

template <typename T>
T get(const void* data, std::size_t offset)
{
    T v;
    std::memcpy(&v, static_cast<const char*>(data) + offset, sizeof v);
    return v;
}
} // namespace

struct OmdFeedServer::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::string> subscriptions;
    int badRecords = 0;
    int accepted = 0;
    boost::shared_ptr<NetConnection> latest;

    // Sequencing of publish, under seqMutex.
    std::mutex seqMutex;
    std::map<std::uint16_t, std::uint32_t> next;
    std::map<std::uint16_t, std::uint32_t> skip;
    std::map<std::uint16_t, bool> repeat;

    std::thread streamer;
    std::atomic<bool> stopStream{false};
    std::atomic<bool> streamDone{true};
    std::atomic<bool> streamComplete{false};

    boost::shared_ptr<NetConnection> connection()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return latest;
    }

    // The channel's next realtime number with the armed faults applied.
    std::uint32_t nextSeq(std::uint16_t channel)
    {
        std::lock_guard<std::mutex> lock(seqMutex);
        std::uint32_t& number = next.emplace(channel, 1).first->second;
        bool& again = repeat[channel];
        if (again && number > 1) {
            again = false;
            return number - 1;
        }
        std::uint32_t& left = skip[channel];
        number += left;
        left = 0;
        return number++;
    }
};


class OmdFeedServer::Server : public Base::Rpc::TcpServer {
public:
    Server(boost::asio::io_context& io, std::shared_ptr<State> state, int port)
        : TcpServer(io, "127.0.0.1", port), m_state(std::move(state))
    {
    }

    void onConnected(boost::shared_ptr<NetConnection> connection) override
    {
        TcpServer::onConnected(connection);
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->latest = connection;
        ++m_state->accepted;
        m_state->changed.notify_all();
    }

    void onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection>) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (len >= 8 && get<std::int32_t>(body, 0) == kReqSubMarketData &&
            get<std::int32_t>(body, 4) == static_cast<std::int32_t>(len)) {
            m_state->subscriptions.emplace_back(static_cast<const char*>(body) + 8, len - 8);
        } else {
            ++m_state->badRecords;
        }
        m_state->changed.notify_all();
    }

private:
    std::shared_ptr<State> m_state;
};

OmdFeedServer::OmdFeedServer(int port) : m_state(std::make_shared<State>())
{
    m_engine = boost::make_shared<Base::Rpc::RpcEngine>();
    m_engine->init(1, 0);
    Base::Rpc::NetConnectionSettings settings;
    // A slow test machine must not lose its client to a missed heartbeat.
    settings.heartbeatInterval = std::chrono::milliseconds(0);
    settings.timeoutInterval = std::chrono::milliseconds(0);
    settings.flowStats = false;
    m_server = boost::make_shared<Server>(m_engine->netIO(), m_state, port);
    m_server->setConnectionSettings(settings);
    m_server->start();
}

OmdFeedServer::~OmdFeedServer()
{
    m_state->stopStream = true;
    if (m_state->streamer.joinable()) m_state->streamer.join();
    m_server->stop();
    m_engine->uninit();
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->latest.reset();
    }
    m_server.reset();
}

int OmdFeedServer::port() const
{
    return m_server->listenPort(0);
}

std::string OmdFeedServer::address() const
{
    return "tcp://127.0.0.1:" + std::to_string(port());
}

std::string OmdFeedServer::tradeTicker(std::uint32_t code, std::uint32_t tickerId, std::int32_t price,
                                       std::uint64_t quantity, std::int16_t tradeType)
{
    std::string m(36, '\0');
    put<std::uint16_t>(m, 0, static_cast<std::uint16_t>(m.size()));
    put<std::uint16_t>(m, 2, 52);
    put(m, 4, code);
    put(m, 8, tickerId);
    put(m, 12, price);
    put(m, 16, quantity);
    put<std::uint64_t>(m, 24, 0);
    put(m, 32, tradeType);
    m[34] = ' ';
    return m;
}

namespace {
// Writes a block into `out`, reusing its buffer.
void writeBlock(std::string& out, std::uint16_t channel, std::uint32_t seqNum, std::uint8_t lineFlag,
                const std::string& omdMessage, std::uint64_t sendTime)
{
    out.assign(kBlockHead + omdMessage.size(), '\0');
    put<std::int32_t>(out, 0, kRawOMD);
    put<std::int32_t>(out, 4, static_cast<std::int32_t>(out.size()));
    std::memcpy(&out[8], "OMD", 3);
    put(out, 16, channel);
    put(out, 18, seqNum);
    put(out, 24, lineFlag);
    put(out, 25, sendTime);
    if (!omdMessage.empty()) std::memcpy(&out[kBlockHead], omdMessage.data(), omdMessage.size());
}
} // namespace

std::string OmdFeedServer::block(std::uint16_t channel, std::uint32_t seqNum, std::uint8_t lineFlag,
                                 const std::string& omdMessage, std::uint64_t sendTime)
{
    std::string b;
    writeBlock(b, channel, seqNum, lineFlag, omdMessage, sendTime);
    return b;
}

bool OmdFeedServer::readBlock(const void* data, std::size_t length, std::uint16_t& channel, std::uint32_t& seqNum,
                              std::uint8_t& lineFlag)
{
    if (!data || length < 25) return false;
    channel = get<std::uint16_t>(data, 16);
    seqNum = get<std::uint32_t>(data, 18);
    lineFlag = get<std::uint8_t>(data, 24);
    return true;
}

bool OmdFeedServer::sendBody(const std::string& body)
{
    auto connection = m_state->connection();
    return connection && connection->sendPackage(body.data(), static_cast<int>(body.size()), Base::Common::COMPRESS_NONE);
}

bool OmdFeedServer::sendBlock(std::uint16_t channel, std::uint32_t seqNum, std::uint8_t lineFlag,
                              const std::string& omdMessage)
{
    return sendBody(block(channel, seqNum, lineFlag, omdMessage));
}

bool OmdFeedServer::publish(std::uint16_t channel, const std::string& omdMessage)
{
    return sendBlock(channel, m_state->nextSeq(channel), 1, omdMessage);
}

void OmdFeedServer::skipNext(std::uint16_t channel, std::uint32_t count)
{
    std::lock_guard<std::mutex> lock(m_state->seqMutex);
    m_state->skip[channel] += count;
}

void OmdFeedServer::repeatNext(std::uint16_t channel)
{
    std::lock_guard<std::mutex> lock(m_state->seqMutex);
    m_state->repeat[channel] = true;
}

bool OmdFeedServer::sendCutBlock(std::uint16_t channel, std::uint32_t seqNum, std::uint32_t missing)
{
    std::string b = block(channel, seqNum, 1, tradeTicker(1, 0, 1000, 100, 4));
    put<std::int32_t>(b, 4, static_cast<std::int32_t>(b.size() + missing));
    return sendBody(b);
}

bool OmdFeedServer::sendOverlongBlock(std::uint16_t channel, std::uint32_t seqNum)
{
    std::string b = block(channel, seqNum, 1, tradeTicker(1, 0, 1000, 100, 4));
    put<std::int32_t>(b, 4, 0x7fffffff);
    return sendBody(b);
}

void OmdFeedServer::stream(int channels, std::uint64_t count, std::uint64_t perSecond)
{
    m_state->stopStream = true;
    if (m_state->streamer.joinable()) m_state->streamer.join();
    m_state->stopStream = false;
    m_state->streamDone = false;
    m_state->streamComplete = false;
    if (channels < 1) channels = 1;
    // Distinct messages, so that a receiver cannot be fooled by one repeated block.
    std::vector<std::string> messages;
    for (std::uint32_t i = 0; i < 64; ++i) messages.push_back(tradeTicker(700 + i, 0, 100000 + 7 * i, 100 * (i + 1), 4));
    m_state->streamer = std::thread([this, channels, count, perSecond, messages = std::move(messages)]() mutable {
        auto state = m_state;
        const auto start = std::chrono::steady_clock::now();
        bool complete = true;
        std::string body;
        for (std::uint64_t i = 0; i < count && complete; ++i) {
            if (perSecond) {
                const auto due = start + std::chrono::nanoseconds(i * 1000000000ull / perSecond);
                if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
            }
            std::string& m = messages[i % messages.size()];
            put(m, 8, static_cast<std::uint32_t>(i));
            const auto channel = static_cast<std::uint16_t>(1 + i % static_cast<std::uint64_t>(channels));
            writeBlock(body, channel, state->nextSeq(channel), 1, m, 0);
            // Waits for a client, and for room in its queue, rather than lose a number.
            for (;;) {
                auto connection = state->connection();
                if (connection && connection->sendPackage(body.data(), static_cast<int>(body.size()),
                                                          Base::Common::COMPRESS_NONE))
                    break;
                if (state->stopStream) {
                    complete = false;
                    break;
                }
                if (connection && connection->isConnected())
                    std::this_thread::yield();
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        state->streamComplete = complete;
        state->streamDone = true;
        std::lock_guard<std::mutex> lock(state->mutex);
        state->changed.notify_all();
    });
}

bool OmdFeedServer::waitStream(std::chrono::milliseconds timeout)
{
    return waitFor([this] { return m_state->streamDone.load(); }, timeout) && m_state->streamComplete;
}

void OmdFeedServer::dropClients()
{
    m_server->removeAllConnections();
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->latest.reset();
}

std::vector<std::string> OmdFeedServer::subscriptions() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->subscriptions;
}

int OmdFeedServer::badRecords() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->badRecords;
}

int OmdFeedServer::acceptedConnections() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->accepted;
}

bool OmdFeedServer::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const
{
    return waitUntil(m_state->mutex, m_state->changed, condition, timeout);
}

} // namespace Testing
} // namespace QV
