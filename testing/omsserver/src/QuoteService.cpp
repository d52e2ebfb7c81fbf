// The quote service: subscriptions and a feed of quote and trade records to the subscribers.
#include "Handlers.h"
#include "OmsServerImpl.h"
#include "OmsSession.h"
#include "Records.h"

#include <algorithm>
#include <type_traits>

namespace QV {
namespace Testing {

namespace {

using Key = std::pair<int32_t, std::string>;

// The service answers its own requests with its own reply, also before a login.
template <class Req, class Rsp>
void subscription(const Request& q, int32_t replyMsg, bool subscribe)
{
    OmsServer::Impl& srv = q.server;
    Req req{};
    itemOf(q.pkg, Req::StructId, req);
    auto r = replyOf(replyMsg, q.rid);
    if (!q.session->loggedIn) {
        r->add(status(OmsServer::kNotLoggedIn, "not logged in"));
        return q.send(*r);
    }
    const Key key{req.Exch, text(req.Code)};
    auto& subs = q.session->subscriptions;
    const size_t before = subs.size();
    if (key.second.empty() || (!subscribe && !subs.count(key))) {
        r->add(status(OmsServer::kUnknownInstrument, subscribe ? "unknown instrument" : "not subscribed"));
        return q.send(*r);
    }
    if constexpr (std::is_same<Req, kelmos::ReqSubscribeQuote>::value) {
        subs[key] = req.IncludeTrade != 0;
    } else {
        subs.erase(key);
    }
    {
        std::lock_guard<std::mutex> lock(srv.mutex);
        srv.subscriptions = srv.subscriptions + subs.size() - before;
        srv.cv.notify_all();
    }
    Rsp rsp{};
    setText(rsp.User, q.session->user);
    r->add(rsp);
    r->add(status(0, ""));
    q.send(*r);
}

void subscribe(const Request& q)
{
    subscription<kelmos::ReqSubscribeQuote, kelmos::RespSubscribeQuote>(q, MSG_RSP_SUBSCRIBE_QUOTE, true);
}

void unsubscribe(const Request& q)
{
    subscription<kelmos::ReqUnsubscribeQuote, kelmos::RespUnsubscribeQuote>(q, MSG_RSP_UNSUBSCRIBE_QUOTE, false);
}

// A frame of type 0 around one package, appended to a batch.
void appendFrame(std::vector<unsigned char>& out, const Encoder& enc)
{
    const size_t at = out.size();
    out.resize(at + 10 + enc.size());
    putBe32(&out[at], static_cast<uint32_t>(10 + enc.size()));
    putBe32(&out[at + 4], 0);
    out[at + 8] = 0;
    out[at + 9] = 0;
    std::memcpy(&out[at + 10], enc.data(), enc.size());
}

kelmos::QuoteData quoteOf(const Key& key, uint64_t n)
{
    kelmos::QuoteData q;
    std::memset(&q, 0, sizeof q);
    q.Exch = static_cast<ExchangeIDType>(key.first);
    setText(q.Code, key.second);
    q.LastPrice = 100 + static_cast<double>(n % 1000) / 100;
    q.NominalPrice = q.LastPrice;
    q.Vol = static_cast<int64_t>(n) * 100;
    q.PreClosePx = 99.5;
    q.Open = 100;
    q.High = 110;
    q.Low = 99;
    q.TrdDay = 20261216;
    q.UpdateDate = 20261216;
    q.UpdateTime = static_cast<int32_t>(93000000 + n % 1000);
    for (int i = 0; i < 5; ++i) {
        q.Levels[i].BidPx = q.LastPrice - 0.01 * (i + 1);
        q.Levels[i].BidVol = static_cast<int32_t>(100 * (i + 1) + n % 7);
        q.Levels[i].AskPx = q.LastPrice + 0.01 * (i + 1);
        q.Levels[i].AskVol = static_cast<int32_t>(200 * (i + 1) + n % 5);
    }
    q.Phase = kelmos::PHASE_REGULAR_MARKET;
    return q;
}

kelmos::TradeData tradeOf(const Key& key, uint64_t n)
{
    kelmos::TradeData t;
    std::memset(&t, 0, sizeof t);
    t.Exch = static_cast<ExchangeIDType>(key.first);
    setText(t.Code, key.second);
    t.Price = 100 + static_cast<double>(n % 1000) / 100;
    t.Vol = static_cast<int64_t>(n % 50 + 1) * 100;
    t.DestID = DEST_SMART;
    t.TrdDay = 20261216;
    t.UpdateDate = 20261216;
    t.UpdateTime = static_cast<int32_t>(93000000 + n % 1000);
    return t;
}

} // namespace

void addQuoteHandlers(HandlerTable& table)
{
    table[MSG_REQ_SUBSCRIBE_QUOTE] = {subscribe, false};
    table[MSG_REQ_UNSUBSCRIBE_QUOTE] = {unsubscribe, false};
}

// One step of the feed, on the I/O thread: the records due since the start (or, at full speed,
// a batch for every client whose socket has caught up), one write per session.
void OmsServer::Impl::feedTick()
{
    OmsServer::QuoteFeed f;
    bool quiet;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!feeding) return;
        f = feed;
        quiet = silent;
    }
    const auto all = sessionList();
    size_t due;
    if (f.recordsPerSecond > 0) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - feedStart).count();
        const auto target = static_cast<size_t>(elapsed * f.recordsPerSecond);
        due = target > feedQuotes ? std::min<size_t>(target - feedQuotes, 20000) : 0;
    } else {
        size_t busiest = 0;
        for (const auto& s : all) busiest = std::max(busiest, s->queuedBytes());
        due = busiest < (1u << 20) ? 1024 : 0;
    }
    if (f.count) due = std::min(due, f.count - std::min(f.count, feedQuotes));

    // Every subscribed instrument in a stable order.
    std::vector<Key> keys;
    for (const auto& s : all) {
        for (const auto& kv : s->subscriptions) keys.push_back(kv.first);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    size_t quotes = 0, trades = 0;
    if (!keys.empty() && !quiet && due) {
        std::map<std::shared_ptr<OmsSession>, std::vector<unsigned char>> batches;
        for (size_t i = 0; i < due; ++i) {
            const uint64_t n = feedSerial++;
            const Key& key = keys[n % keys.size()];
            auto qp = pushOf(MSG_RTN_QUOTE_DATA);
            qp->add(quoteOf(key, n));
            const bool tradeNow = f.tradeEvery > 0 && (n / keys.size()) % f.tradeEvery == static_cast<uint64_t>(f.tradeEvery - 1);
            std::shared_ptr<Encoder> tp;
            if (tradeNow) {
                tp = pushOf(MSG_RTN_TRADE_DATA);
                tp->add(tradeOf(key, n));
            }
            for (const auto& s : all) {
                auto it = s->subscriptions.find(key);
                if (it == s->subscriptions.end()) continue;
                auto& out = batches[s];
                appendFrame(out, *qp);
                ++quotes;
                if (tp && it->second) {
                    appendFrame(out, *tp);
                    ++trades;
                }
            }
        }
        for (auto& kv : batches) kv.first->writeRaw(std::make_shared<std::vector<unsigned char>>(std::move(kv.second)));
        feedQuotes += due;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        quotesPushed += quotes;
        tradesPushed += trades;
        if (f.count && feedQuotes >= f.count) feeding = false;
        cv.notify_all();
        if (!feeding) return;
    }
    feedTimer.expires_after(std::chrono::milliseconds(1));
    feedTimer.async_wait([this](boost::system::error_code ec) {
        if (!ec) feedTick();
    });
}

void OmsServer::startQuoteFeed(const QuoteFeed& feed)
{
    m_impl->onIoThread([impl = m_impl.get(), feed] {
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->feed = feed;
            impl->feeding = true;
        }
        impl->feedStart = std::chrono::steady_clock::now();
        impl->feedQuotes = 0;
        impl->feedTimer.cancel();
        impl->feedTick();
    });
}

void OmsServer::stopQuoteFeed()
{
    m_impl->onIoThread([impl = m_impl.get()] {
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->feeding = false;
        }
        impl->feedTimer.cancel();
    });
}

size_t OmsServer::quotesPushed() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->quotesPushed;
}

size_t OmsServer::tradesPushed() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->tradesPushed;
}

bool OmsServer::waitForQuotesPushed(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->cv.wait_for(lock, timeout, [&] { return m_impl->quotesPushed >= count; });
}

size_t OmsServer::subscriptionCount() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->subscriptions;
}

bool OmsServer::waitForSubscriptions(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->cv.wait_for(lock, timeout, [&] { return m_impl->subscriptions == count; });
}

} // namespace Testing
} // namespace QV
