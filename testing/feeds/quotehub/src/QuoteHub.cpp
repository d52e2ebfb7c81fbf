#include <QV/Testing/QuoteHub.h>

#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/TcpServer.h>
#include <QV/Testing/WaitUntil.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace QV {
namespace Testing {

using namespace Base::Adapter;
using Base::Rpc::NetConnection;

namespace {
template <typename T>
T get(const void* data, std::size_t offset)
{
    T v;
    std::memcpy(&v, static_cast<const char*>(data) + offset, sizeof v);
    return v;
}

std::vector<InstrumentInfo> makeInstruments()
{
    std::vector<InstrumentInfo> list;
    auto add = [&list](Exchange ex, const std::string& code, const std::string& name, double preClose) {
        InstrumentInfo i;
        std::memset(&i, 0, sizeof i);
        i.m_instrumentKey.m_exchangeID = ex;
        std::snprintf(i.m_instrumentKey.m_instrumentID, sizeof i.m_instrumentKey.m_instrumentID, "%s", code.c_str());
        std::snprintf(i.m_insName, sizeof i.m_insName, "%s", name.c_str());
        i.m_insType = static_cast<int32_t>(InstrumentType::Security);
        i.m_multiple = 1;
        i.m_tick = ex == Exchange::HKEX ? 0.05 : 0.01;
        i.m_currency = ex == Exchange::HKEX ? 2 : 1;
        i.m_preClose = preClose;
        i.m_preSettlement = preClose;
        i.m_upStopPrice = ex == Exchange::HKEX ? 0 : preClose * 1.1;
        i.m_downStopPrice = ex == Exchange::HKEX ? 0 : preClose * 0.9;
        list.push_back(i);
    };
    char code[16];
    for (int n = 0; n < 150; ++n) {
        std::snprintf(code, sizeof code, "%06d", 600000 + n);
        add(Exchange::SSE, code, std::string("SH Stock ") + code, 5 + n * 0.25);
    }
    for (int n = 1; n <= 100; ++n) {
        std::snprintf(code, sizeof code, "%06d", n);
        add(Exchange::SZSE, code, std::string("SZ Stock ") + code, 3 + n * 0.2);
    }
    for (int n = 1; n <= 100; ++n) {
        std::snprintf(code, sizeof code, "%05d", n);
        add(Exchange::HKEX, code, std::string("HK Stock ") + code, 10 + n);
    }
    return list;
}

template <class T>
std::string recordOf(MsgType type, const InstrumentInfo& i, const std::function<void(T&)>& fill)
{
    T r;
    std::memset(&r, 0, sizeof r);
    r.m_type = type;
    r.m_length = sizeof r;
    std::memcpy(r.m_source, "HUB", 3);
    r.m_instrumentKey = i.m_instrumentKey;
    r.m_tradingDay = 20240102;
    r.m_updateTime = 100000000;
    fill(r);
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}
} // namespace

struct QuoteHub::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::string> subscriptions;
    std::vector<std::string> l1Subscriptions;
    std::vector<int32_t> firstMessages;
    std::set<const void*> seen;
    int queries = 0;
    int accepted = 0;
    bool answerQuery = true;
    char subscriptionResult = 1;
    std::vector<InstrumentInfo> instruments = makeInstruments();
    std::map<int, std::int64_t> next;
    std::mutex pushMutex; // numbering and sending of pushes in one order

    std::thread pusher;
    std::atomic<bool> stopPush{false};
    std::atomic<int> rateKind{0};
    std::atomic<int> rate{0};
};

class QuoteHub::Server : public Base::Rpc::TcpServer {
public:
    Server(boost::asio::io_context& io, std::shared_ptr<State> state, int port)
        : TcpServer(io, "127.0.0.1", port), m_state(std::move(state))
    {
    }

    void onConnected(boost::shared_ptr<NetConnection> connection) override
    {
        TcpServer::onConnected(connection);
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->accepted;
        m_state->changed.notify_all();
    }

    void onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection> connection) override
    {
        if (len < 8) return;
        const int32_t type = get<int32_t>(body, 0);
        const int32_t length = get<int32_t>(body, 4);
        std::string answer;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            if (m_state->seen.insert(connection.get()).second) m_state->firstMessages.push_back(type);
            const bool whole = length >= 8 && static_cast<unsigned>(length) <= len;
            if (type == 1101 && whole && length >= 9) {
                m_state->subscriptions.emplace_back(static_cast<const char*>(body) + 8, length - 9);
                answer.assign(17, '\0');
                const int32_t head[2] = {1101, 17};
                std::memcpy(&answer[0], head, sizeof head);
                answer[16] = m_state->subscriptionResult;
            } else if (type == 2802 && whole && length >= 9) {
                m_state->l1Subscriptions.emplace_back(static_cast<const char*>(body) + 8, length - 9);
            } else if (type == 2801) {
                ++m_state->queries;
                if (m_state->answerQuery) answer = instrumentAnswer(m_state->instruments);
            }
            m_state->changed.notify_all();
        }
        if (!answer.empty())
            connection->sendPackage(answer.data(), static_cast<int>(answer.size()), Base::Common::COMPRESS_NONE);
    }

private:
    std::shared_ptr<State> m_state;
};

QuoteHub::QuoteHub(int port) : m_state(std::make_shared<State>())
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
    m_state->pusher = std::thread([this] {
        auto last = std::chrono::steady_clock::now();
        double owed = 0;
        while (!m_state->stopPush) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the push pace, not a wait
            const auto now = std::chrono::steady_clock::now();
            const int rate = m_state->rate.load();
            owed += rate * std::chrono::duration<double>(now - last).count();
            last = now;
            if (rate <= 0) {
                owed = 0;
                continue;
            }
            const int n = static_cast<int>(owed);
            if (n > 0) {
                owed -= n;
                push(m_state->rateKind.load(), n);
            }
        }
    });
}

QuoteHub::~QuoteHub()
{
    m_state->stopPush = true;
    if (m_state->pusher.joinable()) m_state->pusher.join();
    m_server->stop();
    m_engine->uninit();
    m_server.reset();
}

int QuoteHub::port() const { return m_server->listenPort(0); }
std::string QuoteHub::address() const { return "tcp://127.0.0.1:" + std::to_string(port()); }
const std::vector<InstrumentInfo>& QuoteHub::instruments() const { return m_state->instruments; }

void QuoteHub::setAnswerQuery(bool answer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->answerQuery = answer;
}

void QuoteHub::setSubscriptionResult(char result)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->subscriptionResult = result;
}

std::string QuoteHub::record(int kind, const InstrumentInfo& i, std::int64_t seq)
{
    switch (kind) {
    case 1000:
        return recordOf<InstrumentStatus>(MsgType::InstrumentStatus, i, [seq](InstrumentStatus& r) {
            r.m_status = TradingStatus::Continuous;
            r.m_updateTime = static_cast<int32_t>(seq);
        });
    case 1001:
        return recordOf<L1Tick>(MsgType::L1Tick, i, [&i, seq](L1Tick& r) {
            r.m_lastPrice = i.m_preClose + 0.01 * (seq % 10);
            r.m_bidPrice[0] = r.m_lastPrice - 0.01;
            r.m_askPrice[0] = r.m_lastPrice + 0.01;
            r.m_bidVolume[0] = r.m_askVolume[0] = 100;
            r.m_volume = seq;
            r.m_tradingPhase = 'T';
        });
    case 1002:
        return recordOf<ForQuote>(MsgType::ForQuote, i, [seq](ForQuote& r) {
            std::snprintf(r.m_forQuoteSysID, sizeof r.m_forQuoteSysID, "%lld", static_cast<long long>(seq));
        });
    case 1003:
        return recordOf<L2Index>(MsgType::L2Index, i, [&i, seq](L2Index& r) {
            r.m_lastPrice = i.m_preClose;
            r.m_volume = seq;
        });
    case 1004:
        return recordOf<L2Tick>(MsgType::L2Tick, i, [&i, seq](L2Tick& r) {
            r.m_lastPrice = i.m_preClose + 0.01 * (seq % 10);
            r.m_tradeVolume = seq;
            for (int l = 0; l < 10; ++l) {
                r.m_bidLevels[l] = {r.m_lastPrice - 0.01 * (l + 1), 100 * (l + 1), l + 1};
                r.m_askLevels[l] = {r.m_lastPrice + 0.01 * (l + 1), 100 * (l + 1), l + 1};
            }
            r.m_bidLevelCount = r.m_askLevelCount = 10;
            r.m_tradingPhase = 'T';
        });
    case 1005:
        return recordOf<L2Order>(MsgType::L2Order, i, [&i, seq](L2Order& r) {
            r.m_orderIndex = static_cast<int32_t>(seq);
            r.m_price = i.m_preClose;
            r.m_volume = 100;
            r.m_orderKind[0] = '2';
            r.m_functionCode[0] = 'B';
        });
    case 1006:
        return recordOf<L2Trade>(MsgType::L2Trade, i, [&i, seq](L2Trade& r) {
            r.m_tradeIndex = static_cast<int32_t>(seq);
            r.m_tradePrice = i.m_preClose;
            r.m_tradeVolume = 100;
            r.m_tradeMoney = i.m_preClose * 100;
            r.m_tradeBSFlag[0] = 'B';
        });
    default:
        return std::string();
    }
}

std::string QuoteHub::batch(int kind, const std::vector<std::string>& records)
{
    std::string b(16, '\0');
    for (const auto& r : records) b += r;
    const int32_t head[4] = {1102, static_cast<int32_t>(b.size()), kind, static_cast<int32_t>(records.size())};
    std::memcpy(&b[0], head, sizeof head);
    return b;
}

std::string QuoteHub::instrumentAnswer(const std::vector<InstrumentInfo>& list)
{
    std::string b(8, '\0');
    b.append(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(InstrumentInfo));
    const int32_t head[2] = {2901, static_cast<int32_t>(b.size())};
    std::memcpy(&b[0], head, sizeof head);
    return b;
}

std::string QuoteHub::rawBlock(int type, const std::string& payload)
{
    std::string b(16, '\0');
    b += payload;
    const int32_t head[2] = {type, static_cast<int32_t>(b.size())};
    std::memcpy(&b[0], head, sizeof head);
    std::memcpy(&b[8], "HUBRAW", 6);
    return b;
}

bool QuoteHub::sendBody(const std::string& body)
{
    m_server->sendPackageToAllClients(const_cast<char*>(body.data()), static_cast<int>(body.size()), false,
                                      Base::Common::COMPRESS_NONE);
    return acceptedConnections() > 0;
}

std::int64_t QuoteHub::push(int kind, int count)
{
    std::lock_guard<std::mutex> lock(m_state->pushMutex);
    std::int64_t& next = m_state->next[kind];
    const auto& list = m_state->instruments;
    for (int n = 0; n < count; ++n) {
        ++next;
        sendBody(record(kind, list[static_cast<std::size_t>(next) % list.size()], next));
    }
    return next;
}

std::int64_t QuoteHub::pushBatches(int kind, int count, int perBatch)
{
    std::lock_guard<std::mutex> lock(m_state->pushMutex);
    std::int64_t& next = m_state->next[kind];
    const auto& list = m_state->instruments;
    std::vector<std::string> records;
    for (int n = 0; n < count; ++n) {
        ++next;
        records.push_back(record(kind, list[static_cast<std::size_t>(next) % list.size()], next));
        if (static_cast<int>(records.size()) == perBatch || n + 1 == count) {
            sendBody(batch(kind, records));
            records.clear();
        }
    }
    return next;
}

void QuoteHub::setPushRate(int kind, int perSecond)
{
    m_state->rateKind = kind;
    m_state->rate = perSecond;
}

void QuoteHub::dropClients() { m_server->removeAllConnections(); }

std::vector<std::string> QuoteHub::subscriptions() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->subscriptions;
}

std::vector<std::string> QuoteHub::l1Subscriptions() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->l1Subscriptions;
}

int QuoteHub::instrumentQueries() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->queries;
}

std::vector<std::int32_t> QuoteHub::firstMessages() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->firstMessages;
}

int QuoteHub::acceptedConnections() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->accepted;
}

bool QuoteHub::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const
{
    return waitUntil(m_state->mutex, m_state->changed, condition, timeout);
}

} // namespace Testing
} // namespace QV
