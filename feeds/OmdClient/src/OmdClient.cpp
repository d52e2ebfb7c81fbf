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
#include <array>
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
    // Apart: the network thread counts itself in for every package, the strands read the
    // flag for every block.
    alignas(64) std::atomic<bool> alive{true};
    alignas(64) std::atomic<int> running{0};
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

// The packages of one routing key waiting for its strand, one after another in a byte
// buffer (each behind its length and connection number), so that queueing allocates
// nothing per package. Its drain takes the whole buffer at once.
struct OmdClient::Route {
    unsigned id = 0;
    boost::shared_ptr<Strand> strand;
    std::mutex mutex;
    std::vector<char> pending;
    bool scheduled = false;
};

// What one connection's network side has received since its strand last handed over: per
// route the packages in order and the list of routes touched. The packages of a read go
// to the channels in one hand-over per channel once the read is cut into packages, rather
// than one per package (a strand that keeps up would otherwise be woken for every one).
struct OmdClient::Inlet {
    struct Slot {
        std::uint32_t key = 0xffffffffu;
        Route* route = nullptr;
    };
    std::mutex mutex;
    // Routes by key, direct-mapped: routes live as long as the client.
    std::array<Slot, 64> cache;
    std::vector<std::vector<char>> staged; // by route id
    std::vector<unsigned> touched;
    bool flushPosted = false;
};

// A queued package: its length and connection number, then its bytes.
struct PackageHead {
    std::uint32_t length;
    std::uint32_t connection;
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
    // The sink keeps the Life itself (nothing else): a weak reference would cost two more
    // atomic operations per package.
    std::shared_ptr<Life> life = m_life;
    auto inlet = std::make_shared<Inlet>();
    client->setSink([life, self, inlet](const char* body, unsigned length, unsigned connection,
                                        const boost::shared_ptr<Strand>& strand) {
        if (!life->enter()) return;
        guarded("onPakcet", [&] { self->onPakcet(*inlet, body, length, connection, strand); });
        life->leave();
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

int OmdClient::onPakcet(Inlet& inlet, const char* body, unsigned length, unsigned connection,
                        const boost::shared_ptr<Strand>& strand)
{
    std::uint16_t key = 0;
    if (!OmdWire::routingKey(body, length, key)) {
        QV_LOG_INFO("", "OmdClient drops a package of %d bytes: too short", static_cast<int>(length));
        return 0;
    }
    std::lock_guard<std::mutex> lock(inlet.mutex);
    Inlet::Slot& slot = inlet.cache[key % inlet.cache.size()];
    if (slot.key != key) {
        slot.route = getRoute(key).get();
        slot.key = key;
    }
    Route* const route = slot.route;
    if (inlet.staged.size() <= route->id) inlet.staged.resize(route->id + 1);
    std::vector<char>& staged = inlet.staged[route->id];
    if (staged.empty()) inlet.touched.push_back(route->id);
    const PackageHead head{length, connection};
    const std::size_t at = staged.size();
    staged.resize(at + sizeof head + length);
    std::memcpy(staged.data() + at, &head, sizeof head);
    std::memcpy(staged.data() + at + sizeof head, body, length);
    if (!inlet.flushPosted) {
        // Runs on the connection's strand after the read that brought this package.
        inlet.flushPosted = true;
        std::weak_ptr<Life> weak = m_life;
        OmdClient* const self = this;
        Inlet* const in = &inlet;
        boost::asio::post(*strand, [weak, self, in, strand] {
            Life::Entry entry(weak);
            if (entry) self->handOver(*in);
        });
    }
    return 0;
}

void OmdClient::handOver(Inlet& inlet)
{
    std::lock_guard<std::mutex> lock(inlet.mutex);
    inlet.flushPosted = false;
    for (unsigned id : inlet.touched) {
        std::shared_ptr<Route> route;
        {
            std::lock_guard<std::mutex> routes(m_strandMutex);
            route = m_routeList[id];
        }
        std::vector<char>& staged = inlet.staged[id];
        bool post = false;
        {
            std::lock_guard<std::mutex> queue(route->mutex);
            if (route->pending.empty()) {
                // The emptied buffer comes back to the inlet: a steady stream allocates nothing.
                route->pending.swap(staged);
            } else {
                route->pending.insert(route->pending.end(), staged.begin(), staged.end());
            }
            post = !route->scheduled;
            route->scheduled = true;
        }
        staged.clear();
        if (post) postDrain(route);
    }
    inlet.touched.clear();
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
    std::vector<char> batch;
    {
        std::lock_guard<std::mutex> lock(route->mutex);
        batch.swap(route->pending);
    }
    // The whole batch is looked at first and its blocks checked under one hold of the
    // sequence lock (channels on other threads share it); then everything is raised in order.
    std::vector<PacketView> packages;
    packages.reserve(batch.size() / 64);
    for (std::size_t at = 0; at + sizeof(PackageHead) <= batch.size();) {
        PackageHead head;
        std::memcpy(&head, batch.data() + at, sizeof head);
        packages.push_back(PacketView{batch.data() + at + sizeof head, head.length, head.connection});
        PacketView& package = packages.back();
        package.verdict = OmdWire::inspect(package.data, package.length, package.view);
        at += sizeof head + head.length;
    }
    {
        std::lock_guard<std::mutex> lock(m_seqMutex);
        for (PacketView& package : packages)
            if (package.verdict == OmdWire::Verdict::Block) checkSequence(package);
    }
    for (PacketView& package : packages) {
        // A client being destroyed drops what is left rather than keep its destructor waiting.
        if (!m_life->alive.load(std::memory_order_relaxed)) return;
        guarded("parserPkg", [&] { parserPkg(package); });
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
    auto it = m_routes.find(key);
    if (it != m_routes.end()) return it->second;
    route->id = static_cast<unsigned>(m_routeList.size());
    m_routeList.push_back(route);
    return m_routes.emplace(key, std::move(route)).first->second;
}

boost::shared_ptr<OmdClient::Strand> OmdClient::getStrandPtr(unsigned key)
{
    std::lock_guard<std::mutex> lock(m_strandMutex);
    auto& strand = m_strands[key];
    if (!strand) strand = boost::make_shared<Strand>(m_engine->appIO());
    return strand;
}

int OmdClient::parserPkg(PacketView& packet)
{
    const OmdWire::View& view = packet.view;
    switch (packet.verdict) {
    case OmdWire::Verdict::Record: {
        char* record = packet.data;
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
        processMessage(packet);
        break;
    case OmdWire::Verdict::Malformed:
        QV_LOG_WARN("", "OmdClient drops a malformed package: kind:%d, package length:%d", view.kind, static_cast<int>(packet.length));
        break;
    case OmdWire::Verdict::Ignored:
        break;
    }
    return 0;
}

void OmdClient::checkSequence(PacketView& packet)
{
    const OmdWire::View& view = packet.view;
    const std::uint16_t ch = view.channel;
    const std::uint32_t seq = view.seqNum;
    bool& refreshResync = m_refreshResync[ch];
    bool& realtimeResync = m_realtimeResync[ch];
    ChannelWatch& watch = m_channelWatch[ch];
    if (watch.connection != packet.connection) {
        // A new connection may follow a server that started over, or one whose numbers
        // went wild: both lines take their first block's number as their new start.
        if (watch.connection != 0 || packet.connection > 1) {
            realtimeResync = true;
            refreshResync = true;
        }
        watch.connection = packet.connection;
        watch.realtime = OldRun();
        watch.refresh = OldRun();
    }
    if (seq == 0) {
        init();
        packet.deliver = true;
        return;
    }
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
    packet.expected = *e;
    if (*e <= seq) {
        packet.logGap = *e < seq;
        *e = seq + 1;
        packet.deliver = true;
        run->length = 0;
        return;
    }
    run->length = run->length != 0 && seq == run->last + 1 ? run->length + 1 : 1;
    run->last = seq;
    if (run->length >= kRestartRun) {
        // Not repeats: the numbers count on from here.
        *e = seq + 1;
        packet.deliver = true;
        packet.restarted = true;
        run->length = 0;
    } else {
        packet.logGap = true;
    }
}

int OmdClient::processMessage(const PacketView& packet)
{
    const unsigned ch = packet.view.channel;
    const unsigned seq = packet.view.seqNum;
    if (packet.logGap)
        QV_LOG_INFO("", "OmdClient processMessage find gap channelID:%u,expectedSeqNum:%u,realSeqNum:%u", ch,
                    static_cast<unsigned>(packet.expected), seq);
    if (packet.restarted)
        QV_LOG_INFO("", "OmdClient processMessage channel counts anew channelID:%u,expectedSeqNum:%u,realSeqNum:%u",
                    ch, static_cast<unsigned>(packet.expected), seq);
    if (packet.deliver) onMessage(packet);
    return 0;
}

int OmdClient::onMessage(const PacketView& packet)
{
    // The block is raised from the drain's own copy of the package, which nothing else
    // reads until the slots return: receivers copy what they keep.
    sigRawMD(reinterpret_cast<RawMD*>(packet.data));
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
