#include <QV/feeds/OmdClient/OmdClient.h>

#include "OmdClientTcpClient.h"
#include "OmdWire.h"
#include "Packet.h"

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <atomic>
#include <condition_variable>

namespace QV {
namespace Feeds {

using Base::Adapter::splitString;

// Every handler enters before it touches the client and leaves after; the destructor marks
// the client gone and waits only for the handlers already inside. Not a reader-writer lock:
// under a steady stream its readers would never let the destructor in.
struct OmdClient::Life {
    std::atomic<bool> alive{true};
    std::atomic<int> running{0};
    std::mutex mutex;
    std::condition_variable idle;

    bool enter()
    {
        running.fetch_add(1);
        if (alive.load()) return true;
        leave();
        return false;
    }
    void leave()
    {
        if (running.fetch_sub(1) == 1 && !alive.load()) {
            std::lock_guard<std::mutex> lock(mutex);
            idle.notify_all();
        }
    }
    void end()
    {
        alive = false;
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return running.load() == 0; });
    }

    // Inside while it lives: true when the handler may run.
    class Entry {
    public:
        explicit Entry(const std::weak_ptr<Life>& weak) : m_life(weak.lock()), m_in(m_life && m_life->enter()) {}
        ~Entry()
        {
            if (m_in) m_life->leave();
        }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        explicit operator bool() const { return m_in; }

    private:
        std::shared_ptr<Life> m_life;
        bool m_in;
    };
};

// The packages of one routing key waiting for its strand. The network thread queues and
// posts a drain only when none is pending, so a burst costs one hand-over, not one per package.
struct OmdClient::Route {
    boost::shared_ptr<Strand> strand;
    std::mutex mutex;
    std::vector<boost::shared_ptr<Packet>> pending;
    bool scheduled = false;
};

namespace {

// Old blocks in a row, consecutive among themselves, that count as the peer starting over:
// more than a repeated block or two, few enough that little is lost before the stream is
// taken again.
constexpr std::uint32_t kRestartRun = 4;

// Decimal value of the leading digits (0 for none), like atoi without its overflow.
unsigned long leadingNumber(const std::string& text)
{
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 0xffffffffUL) value = 0xffffffffUL;
    }
    return value;
}

// "scheme://host:port" split at ":": the host follows the two slashes.
bool parseAddress(const std::string& address, std::string& host, int& port)
{
    std::vector<std::string> parts;
    if (splitString(address, ":", parts) != 3) return false;
    host = parts[1].size() > 2 ? parts[1].substr(2) : std::string();
    port = static_cast<int>(leadingNumber(parts[2]) & 0x7fffffff);
    return true;
}

template <typename Fn>
void guarded(const char* what, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "OmdClient %s raised: %s", what, e.what());
    } catch (...) {
        QV_LOG_ERROR("", "OmdClient %s raised an unknown exception", what);
    }
}

} // namespace

OmdClient::OmdClient(boost::shared_ptr<Base::Rpc::RpcEngine> engine, const std::string& feedAddr,
                     const std::string& rtsAddr, const std::string& channelList)
    : m_engine(std::move(engine)), m_life(std::make_shared<Life>())
{
    std::string host;
    int port = 0;
    if (!m_engine || !parseAddress(feedAddr, host, port)) {
        QV_LOG_INFO("", "OmdClient Server Addr:%s", feedAddr.c_str());
        return;
    }
    m_feedClient = boost::make_shared<OmdClientTcpClient>(m_engine, host, port);
    connectSlots(m_feedClient, true);
    m_channelList = channelList;

    if (!parseAddress(rtsAddr, host, port)) {
        QV_LOG_INFO("", "OmdClient Rts Addr:%s", rtsAddr.c_str());
        return;
    }
    m_rtsClient = boost::make_shared<OmdClientTcpClient>(m_engine, host, port);
    connectSlots(m_rtsClient, false);

    std::vector<std::string> channels;
    splitString(m_channelList, ";", channels);
    for (const std::string& text : channels) {
        const auto channel = static_cast<std::uint16_t>(leadingNumber(text));
        m_realtimeSeqNum[channel] = 1;
        m_refreshSeqNum[channel] = 1;
        m_realtimeResync[channel] = false;
        m_refreshResync[channel] = false;
    }
}

OmdClient::~OmdClient()
{
    // Queued packages find the client gone and are dropped, so no drain outlasts the slot
    // call it is in; then the connection stops reading (owners normally stopped it already),
    // and only the handlers already running are waited for.
    m_life->alive = false;
    if (m_feedClient) m_feedClient->stop();
    m_life->end();
}

void OmdClient::connectSlots(const boost::shared_ptr<OmdClientTcpClient>& client, bool connected)
{
    std::weak_ptr<Life> weak = m_life;
    OmdClient* const self = this;
    client->sigPacket.connect([weak, self](boost::shared_ptr<Packet> packet) {
        Life::Entry entry(weak);
        if (entry) self->onPakcet(std::move(packet));
    });
    if (!connected) return;
    client->sigConnected.connect([weak, self] {
        Life::Entry entry(weak);
        if (entry) self->onConnected();
    });
}

void OmdClient::setReconnectDelay(std::chrono::milliseconds delay)
{
    if (m_feedClient) m_feedClient->setReconnectDelay(delay);
}

int OmdClient::start()
{
    return m_feedClient ? m_feedClient->start() : -1;
}

int OmdClient::stop()
{
    return m_feedClient ? m_feedClient->stop() : -1;
}

int OmdClient::sendSubscription(const std::string& text)
{
    if (!m_feedClient) return -1;
    const std::string record = OmdWire::subscription(text);
    return m_feedClient->sendPackage(record.data(), static_cast<int>(record.size()));
}

int OmdClient::subscribeMD(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_subscriptionMutex);
    if (sendSubscription(text) != 0) {
        QV_LOG_INFO("", "OmdClient subscribeMD not sent:%s", text.c_str());
        return -1;
    }
    if (text != m_channelList && std::find(m_subscriptions.begin(), m_subscriptions.end(), text) == m_subscriptions.end())
        m_subscriptions.push_back(text);
    return 0;
}

int OmdClient::unsubscribeMD(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_subscriptionMutex);
    m_subscriptions.erase(std::remove(m_subscriptions.begin(), m_subscriptions.end(), text), m_subscriptions.end());
    return 0;
}

void OmdClient::onConnected()
{
    guarded("onConnected", [this] {
        // Taken before anything is sent: a text that subscribeMD adds from now on goes out
        // on this connection by that call, not a second time from here.
        std::vector<std::string> texts;
        {
            std::lock_guard<std::mutex> lock(m_subscriptionMutex);
            texts = m_subscriptions;
        }
        if (sendSubscription(m_channelList) != 0) QV_LOG_INFO("", "OmdClient subscription not sent:%s", m_channelList.c_str());
        for (const std::string& text : texts) {
            if (sendSubscription(text) != 0) QV_LOG_INFO("", "OmdClient subscription not sent:%s", text.c_str());
        }
    });
}

int OmdClient::onPakcet(boost::shared_ptr<Packet> packet)
{
    std::uint16_t key = 0;
    if (!OmdWire::routingKey(packet->data, static_cast<std::size_t>(packet->length), key)) {
        QV_LOG_INFO("", "OmdClient drops a package of %d bytes: too short", packet->length);
        return 0;
    }
    auto route = getRoute(key);
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(route->mutex);
        route->pending.push_back(std::move(packet));
        post = !route->scheduled;
        route->scheduled = true;
    }
    if (post) postDrain(route);
    return 0;
}

void OmdClient::postDrain(const std::shared_ptr<Route>& route)
{
    std::weak_ptr<Life> weak = m_life;
    OmdClient* const self = this;
    boost::asio::post(*route->strand, [weak, self, route] {
        Life::Entry entry(weak);
        if (entry) self->drain(route);
    });
}

void OmdClient::drain(const std::shared_ptr<Route>& route)
{
    std::vector<boost::shared_ptr<Packet>> batch;
    {
        std::lock_guard<std::mutex> lock(route->mutex);
        batch.swap(route->pending);
    }
    for (auto& packet : batch) {
        // A client being destroyed drops what is left rather than keep its destructor waiting.
        if (!m_life->alive.load(std::memory_order_relaxed)) return;
        guarded("parserPkg", [&] { parserPkg(std::move(packet)); });
    }
    batch.clear();
    {
        std::lock_guard<std::mutex> lock(route->mutex);
        if (route->pending.empty()) {
            // Hands the emptied buffer back, so a steady stream allocates no queue.
            route->pending.swap(batch);
            route->scheduled = false;
            return;
        }
    }
    postDrain(route);
}

std::shared_ptr<OmdClient::Route> OmdClient::getRoute(unsigned key)
{
    {
        std::lock_guard<std::mutex> lock(m_strandMutex);
        auto it = m_routes.find(key);
        if (it != m_routes.end()) return it->second;
    }
    auto route = std::make_shared<Route>();
    route->strand = getStrandPtr(key);
    std::lock_guard<std::mutex> lock(m_strandMutex);
    return m_routes.emplace(key, std::move(route)).first->second;
}

boost::shared_ptr<OmdClient::Strand> OmdClient::getStrandPtr(unsigned key)
{
    std::lock_guard<std::mutex> lock(m_strandMutex);
    auto& strand = m_strands[key];
    if (!strand) strand = boost::make_shared<Strand>(m_engine->appIO());
    return strand;
}

int OmdClient::parserPkg(boost::shared_ptr<Packet> packet)
{
    OmdWire::View view;
    switch (OmdWire::inspect(packet->data, static_cast<std::size_t>(packet->length), view)) {
    case OmdWire::Verdict::Record: {
        char* record = packet->data;
        switch (view.kind) {
        case 1003: sigL2Index(reinterpret_cast<L2Index*>(record)); break;
        case 1004: sigL2Tick(reinterpret_cast<L2Tick*>(record)); break;
        case 1005: sigL2Order(reinterpret_cast<L2Order*>(record)); break;
        case 1006: sigL2Trade(reinterpret_cast<L2Trade*>(record)); break;
        default: break;
        }
        break;
    }
    case OmdWire::Verdict::Block:
        processMessage(std::move(packet));
        break;
    case OmdWire::Verdict::Malformed:
        QV_LOG_WARN("", "OmdClient drops a malformed package: kind:%d, package length:%d", view.kind, packet->length);
        break;
    case OmdWire::Verdict::Ignored:
        break;
    }
    return 0;
}

int OmdClient::processMessage(boost::shared_ptr<Packet> packet)
{
    OmdWire::View view;
    if (OmdWire::inspect(packet->data, static_cast<std::size_t>(packet->length), view) != OmdWire::Verdict::Block)
        return 0;
    const std::uint16_t ch = view.channel;
    const std::uint32_t seq = view.seqNum;
    bool deliver = false;
    std::uint32_t expected = 0;
    bool logGap = false;
    bool restarted = false;
    {
        std::lock_guard<std::mutex> lock(m_seqMutex);
        bool& refreshResync = m_refreshResync[ch];
        bool& realtimeResync = m_realtimeResync[ch];
        ChannelWatch& watch = m_channelWatch[ch];
        if (watch.connection != packet->connection) {
            // A new connection may follow a server that started over, or one whose numbers
            // went wild: both lines take their first block's number as their new start.
            if (watch.connection != 0 || packet->connection > 1) {
                realtimeResync = true;
                refreshResync = true;
            }
            watch.connection = packet->connection;
            watch.realtime = OldRun();
            watch.refresh = OldRun();
        }
        if (seq == 0) {
            init();
            deliver = true;
        } else {
            std::uint32_t* e = nullptr;
            OldRun* run = nullptr;
            if (view.lineFlag != 0) {
                e = &m_realtimeSeqNum[ch];
                run = &watch.realtime;
                refreshResync = true;
                if (realtimeResync) {
                    *e = seq;
                    realtimeResync = false;
                }
            } else {
                e = &m_refreshSeqNum[ch];
                run = &watch.refresh;
                realtimeResync = true;
                if (refreshResync || *e == 1) {
                    *e = seq;
                    refreshResync = false;
                }
            }
            expected = *e;
            if (*e <= seq) {
                logGap = *e < seq;
                *e = seq + 1;
                deliver = true;
                run->length = 0;
            } else {
                run->length = run->length != 0 && seq == run->last + 1 ? run->length + 1 : 1;
                run->last = seq;
                if (run->length >= kRestartRun) {
                    // Not repeats: the numbers count on from here.
                    *e = seq + 1;
                    deliver = true;
                    restarted = true;
                    run->length = 0;
                } else {
                    logGap = true;
                }
            }
        }
    }
    if (logGap)
        QV_LOG_INFO("", "OmdClient processMessage find gap channelID:%u,expectedSeqNum:%u,realSeqNum:%u",
                    static_cast<unsigned>(ch), static_cast<unsigned>(expected), static_cast<unsigned>(seq));
    if (restarted)
        QV_LOG_INFO("", "OmdClient processMessage channel counts anew channelID:%u,expectedSeqNum:%u,realSeqNum:%u",
                    static_cast<unsigned>(ch), static_cast<unsigned>(expected), static_cast<unsigned>(seq));
    if (deliver) onMessage(std::move(packet));
    return 0;
}

int OmdClient::onMessage(boost::shared_ptr<Packet> packet)
{
    OmdWire::View view;
    if (OmdWire::inspect(packet->data, static_cast<std::size_t>(packet->length), view) != OmdWire::Verdict::Block)
        return 0;
    // The copy is the slots' only for the call: receivers copy what they keep. Usual blocks
    // go to a buffer the thread keeps, larger ones to one of their own, freed after the call.
    constexpr std::size_t kScratch = 64 * 1024;
    thread_local std::unique_ptr<char[]> scratch;
    std::unique_ptr<char[]> large;
    char* copy = nullptr;
    if (view.length <= kScratch) {
        if (!scratch) scratch.reset(new char[kScratch]);
        copy = scratch.get();
    } else {
        large.reset(new char[view.length]);
        copy = large.get();
    }
    std::memcpy(copy, packet->data, view.length);
    sigRawMD(reinterpret_cast<RawMD*>(copy));
    return 0;
}

int OmdClient::init()
{
    for (auto& entry : m_realtimeResync) {
        const std::uint16_t ch = entry.first;
        entry.second = false;
        m_refreshResync[ch] = false;
        m_realtimeSeqNum[ch] = 1;
        m_refreshSeqNum[ch] = 1;
    }
    for (auto& entry : m_channelWatch) {
        entry.second.realtime = OldRun();
        entry.second.refresh = OldRun();
    }
    return 0;
}

int OmdClient::parserBatchPkg(BatchMsg* batch, std::map<unsigned, Message*>& messages)
{
    if (!batch || batch->m_length < static_cast<std::int32_t>(sizeof(BatchMsg)) ||
        batch->m_msgType != Base::Adapter::MsgType::RawOMD)
        return 0;
    char* const base = reinterpret_cast<char*>(batch);
    const std::size_t total = static_cast<std::size_t>(batch->m_length);
    std::size_t offset = sizeof(BatchMsg);
    for (std::int32_t i = 0; i < batch->m_count && offset < total; ++i) {
        OmdWire::View view;
        if (OmdWire::inspect(base + offset, total - offset, view) != OmdWire::Verdict::Block) break;
        // Keyed by the item's own sequence number.
        messages[view.seqNum] = reinterpret_cast<Message*>(base + offset + OmdWire::kBlockHeader);
        offset += view.length;
    }
    return 0;
}

int OmdClient::reqRebuildBySeqNum()
{
    return 0;
}

int OmdClient::reqRebuildByData()
{
    return 0;
}

} // namespace Feeds
} // namespace QV
