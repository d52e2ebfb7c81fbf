#include "QuoteGateImpl.h"

#include "OMSRpc/OMSEngine.h"
#include "QuoteClient.h"

#include <QV/Base/Common/Log.h>

#include <cstring>
#include <new>
#include <stdexcept>

namespace kelmos {

using QV::Base::Common::Log;

namespace {

template <class F>
F callbackOf(QuoteGateImpl::Callbacks& cb, F QuoteGateImpl::Callbacks::*field)
{
    std::lock_guard<std::mutex> lock(cb.mutex);
    return cb.*field;
}

// The caller's callback bound to its request id, as the client's reply function; nothing is
// called once the interface object is gone.
template <class Rsp, class Reply>
ReplyFunction<Rsp> wrap(const std::shared_ptr<QuoteGateImpl::Callbacks>& callbacks, int64_t requestId, const Reply& reply)
{
    std::weak_ptr<QuoteGateImpl::Callbacks> weak = callbacks;
    return [weak, requestId, reply](const std::shared_ptr<QV::RspInfoField>& rsp, const std::shared_ptr<Rsp>& record) {
        auto cb = weak.lock();
        if (!cb) return;
        // An empty callback throws here: logged as a reply-handling error.
        cb->call([&] { reply(requestId, rsp.get(), record.get()); });
    };
}

} // namespace

QuoteGate* QuoteGate::createApi()
{
    return new (std::nothrow) QuoteGateImpl();
}

QuoteGate* QuoteGate::createApi(const QuoteGateTimings& timings)
{
    auto* api = new (std::nothrow) QuoteGateImpl();
    if (api) api->setTimings(timings);
    return api;
}

QuoteGateImpl::QuoteGateImpl() : m_callbacks(std::make_shared<Callbacks>()) {}

QuoteGateImpl::~QuoteGateImpl()
{
    m_callbacks->close();
    release();
}

void QuoteGateImpl::Callbacks::close()
{
    alive.store(false);
    std::unique_lock<std::mutex> lock(mutex);
    // A callback may delete its own object: it cannot wait for itself.
    idle.wait(lock, [&] { return inFlight.load() == 0 || caller.load() == std::this_thread::get_id(); });
}

namespace {

// Where pushed records meet the caller's callbacks, on the network thread only (the engine
// runs one): keeps its own copies of the two record callbacks and copies them again only
// after a setter ran, so a record costs neither a lock nor a copy of a function.
class RecordPath {
public:
    explicit RecordPath(std::shared_ptr<QuoteGateImpl::Callbacks> callbacks) : m_cb(std::move(callbacks)) {}

    void quote(const QuoteData& record)
    {
        refresh();
        if (m_quote) m_cb->call([&] { m_quote(&record); });
    }
    void trade(const TradeData& record)
    {
        refresh();
        if (m_trade) m_cb->call([&] { m_trade(&record); });
    }

private:
    void refresh()
    {
        if (m_cb->version.load(std::memory_order_acquire) == m_seen) return;
        std::lock_guard<std::mutex> lock(m_cb->mutex);
        m_quote = m_cb->quote;
        m_trade = m_cb->trade;
        m_seen = m_cb->version.load(std::memory_order_relaxed);
    }

    const std::shared_ptr<QuoteGateImpl::Callbacks> m_cb;
    unsigned m_seen = ~0u;
    QuoteGate::QuoteCallback m_quote;
    QuoteGate::TradeCallback m_trade;
};

} // namespace

void QuoteGateImpl::release()
{
    std::shared_ptr<QuoteClient> client;
    std::vector<boost::signals2::scoped_connection> slots;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client.swap(m_client);
        slots.swap(m_slots);
    }
    slots.clear();
    if (client) client->stop();
}

void QuoteGateImpl::init(const char* host, int port)
{
    try {
        auto engine = OMSEngine::instance();
        engine->init(1, 0);
        release();
        auto client = std::make_shared<QuoteClient>("QUOTE-CLIENT");
        client->setTimings(m_timings);
        client->setTimeSource(m_timeSource);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_client = client; // an init that fails below leaves this uninitialised client
        }
        client->init(host ? host : "", static_cast<unsigned short>(port));
        std::weak_ptr<Callbacks> weak = m_callbacks;
        std::vector<boost::signals2::scoped_connection> slots;
        slots.emplace_back(client->sigConnected.connect([weak](const NetConnectionPtr&) {
            auto cb = weak.lock();
            if (!cb) return;
            auto f = callbackOf(*cb, &Callbacks::connect);
            if (f) cb->call([&] { f(0, ""); });
        }));
        slots.emplace_back(client->sigDisconnected.connect([weak](const boost::system::error_code& ec, const NetConnectionPtr&) {
            auto cb = weak.lock();
            if (!cb) return;
            auto f = callbackOf(*cb, &Callbacks::connect);
            if (f) cb->call([&] { f(ec.value(), ec.message().c_str()); });
        }));
        auto path = std::make_shared<RecordPath>(m_callbacks);
        client->setSinks([path](const QuoteData& record) { path->quote(record); },
            [path](const TradeData& record) { path->trade(record); });
        std::lock_guard<std::mutex> lock(m_mutex);
        m_slots = std::move(slots);
    } catch (const std::exception& e) {
        throw std::runtime_error(Log::format("failed to init quote api, error: { %s }", e.what()));
    }
}

void QuoteGateImpl::setConnectCallback(const ConnectCallback& callback)
{
    std::lock_guard<std::mutex> lock(m_callbacks->mutex);
    m_callbacks->connect = callback;
    m_callbacks->version.fetch_add(1, std::memory_order_release);
}

void QuoteGateImpl::setQuoteCallback(const QuoteCallback& callback)
{
    std::lock_guard<std::mutex> lock(m_callbacks->mutex);
    m_callbacks->quote = callback;
    m_callbacks->version.fetch_add(1, std::memory_order_release);
}

void QuoteGateImpl::setTradeCallback(const TradeCallback& callback)
{
    std::lock_guard<std::mutex> lock(m_callbacks->mutex);
    m_callbacks->trade = callback;
    m_callbacks->version.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<QuoteClient> QuoteGateImpl::client() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_client;
}

namespace {

// A request before init is answered at once, like one that cannot be sent.
template <class Reply>
bool refusedWithoutClient(const std::shared_ptr<QuoteClient>& client, int64_t requestId, const Reply& reply)
{
    if (client) return false;
    QV::RspInfoField rsp;
    std::memset(&rsp, 0, sizeof rsp);
    rsp.ErrorID = 1;
    std::strncpy(rsp.ErrorMsg, "quote api is not initialized", sizeof rsp.ErrorMsg - 1);
    if (reply) reply(requestId, &rsp, nullptr);
    return true;
}

} // namespace

int QuoteGateImpl::start()
{
    auto c = client();
    if (!c) throw std::runtime_error("failed to start QUOTE-CLIENT, error: underlying client is not initialized");
    return c->start();
}

void QuoteGateImpl::stop()
{
    if (auto c = client()) c->stop();
}

void QuoteGateImpl::reqUserLogin(int64_t requestId, const QV::ReqUserLoginField* request, const LoginReply& reply)
{
    auto c = client();
    if (refusedWithoutClient(c, requestId, reply)) return;
    auto copy = std::make_shared<QV::ReqUserLoginField>();
    if (request) std::memcpy(copy.get(), request, sizeof *copy);
    else std::memset(copy.get(), 0, sizeof *copy);
    std::memset(copy->ApiVer, 0, sizeof copy->ApiVer);
    std::memcpy(copy->ApiVer, "0.0.1", 5);
    c->__reqUserLogin(copy, wrap<QV::RspUserLoginField>(m_callbacks, requestId, reply), nullptr);
}

void QuoteGateImpl::reqSubscribeQuote(int64_t requestId, const ReqSubscribeQuote* request, const SubscribeReply& reply)
{
    auto c = client();
    if (refusedWithoutClient(c, requestId, reply)) return;
    auto copy = std::make_shared<ReqSubscribeQuote>();
    if (request) std::memcpy(copy.get(), request, sizeof *copy);
    else std::memset(copy.get(), 0, sizeof *copy);
    c->__reqSubscribeQuote(copy, wrap<RespSubscribeQuote>(m_callbacks, requestId, reply), nullptr);
}

void QuoteGateImpl::reqUnsubscribeQuote(int64_t requestId, const ReqUnsubscribeQuote* request, const UnsubscribeReply& reply)
{
    auto c = client();
    if (refusedWithoutClient(c, requestId, reply)) return;
    auto copy = std::make_shared<ReqUnsubscribeQuote>();
    if (request) std::memcpy(copy.get(), request, sizeof *copy);
    else std::memset(copy.get(), 0, sizeof *copy);
    c->__reqUnsubscribeQuote(copy, wrap<RespUnsubscribeQuote>(m_callbacks, requestId, reply), nullptr);
}

} // namespace kelmos
