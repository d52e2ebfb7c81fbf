#include <SarvikBLL/BrokerQuote.h>

#include <SarvikBLL/communication/QuoteDef.h>

#include <QV/Base/Common/LogMacros.h>

#include <ordersystem/QuoteGate/QuoteGate.h>

#include <QDebug>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

const char* const kLog = "";

long long threadId()
{
    std::ostringstream os;
    os << std::this_thread::get_id();
    try {
        return std::stoll(os.str());
    } catch (...) {
        return 0;
    }
}

template <size_t N>
void copyText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <size_t N>
std::string fieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

int32_t terminalExchange(int32_t omsExchange)
{
    switch (omsExchange) {
    case QV::EXCHANGE_HKEX: return Market::Quote::HKEX;
    case QV::EXCHANGE_US: return Market::Quote::NASDAQ;
    case QV::EXCHANGE_SSE: return Market::Quote::SSE;
    case QV::EXCHANGE_SZSE: return Market::Quote::SZSE;
    default: return Market::Quote::NA;
    }
}

void phaseOf(int32_t phase, char& status, int32_t& state)
{
    switch (phase) {
    case kelmos::PHASE_NA:
    case kelmos::PHASE_BOD: status = '1'; state = 0; return;
    case kelmos::PHASE_REGULAR_MARKET: status = '3'; state = 2; return;
    case kelmos::PHASE_PRE_MARKET: status = '8'; state = 1; return;
    case kelmos::PHASE_AFTER_MARKET: status = '9'; state = 3; return;
    case kelmos::PHASE_HK_DARK_POOL: status = '3'; state = 4; return;
    case kelmos::PHASE_EOD: status = '5'; state = 0; return;
    default: status = '3'; state = 2; return;
    }
}

void fillCommon(const kelmos::QuoteData& q, Market::QuoteDef::L1TickEx& t)
{
    t.key.exchange = terminalExchange(q.Exch);
    t.key.setCode(q.Code, strnlen(q.Code, sizeof q.Code));
    for (int i = 0; i < 5; ++i) {
        t.bidPrice[i] = q.Levels[i].BidPx;
        t.bidVolume[i] = q.Levels[i].BidVol;
        t.askPrice[i] = q.Levels[i].AskPx;
        t.askVolume[i] = q.Levels[i].AskVol;
    }
}

} // namespace

BrokerQuote::BrokerQuote() = default;

BrokerQuote::BrokerQuote(const kelmos::QuoteGateTimings& timings) : m_timings(timings) {}

BrokerQuote::~BrokerQuote()
{
    {
        std::lock_guard<std::mutex> lock(m_alive->mutex);
        m_alive->alive = false;
    }
    if (m_pQuoteGate) {
        m_pQuoteGate->stop();
        delete m_pQuoteGate; // waits for a callback in progress
    }
    std::fill(m_password.begin(), m_password.end(), '\0');
}

void BrokerQuote::init(const std::string& host, uint16_t port, const std::string& user, const std::string& password)
{
    {
        std::lock_guard<std::mutex> lock(m_credentialMutex);
        m_user = user;
        std::fill(m_password.begin(), m_password.end(), '\0');
        m_password = password;
    }
    QV_LOG_FATAL(kLog, "BrokerQuote::init===[Tid|%lld] init broker quote, user: %s", threadId(), user.c_str());
    if (m_pQuoteGate) {
        // The same interface (and its engine thread) serves the bridge's whole life: stopped
        // here, so the old link neither reconnects nor calls back, then given the new address.
        m_pQuoteGate->stop();
    } else {
        m_pQuoteGate = kelmos::QuoteGate::createApi(m_timings);
        if (!m_pQuoteGate) throw std::runtime_error("failed to create quote api");
    }
    m_pQuoteGate->init(host.c_str(), port);
    m_pQuoteGate->setConnectCallback([this](int code, const char* text) { onConnect(code, text); });
    m_pQuoteGate->setQuoteCallback([this](const kelmos::QuoteData* q) { onQuote(q); });
    m_pQuoteGate->setTradeCallback([this](const kelmos::TradeData* t) { onTrade(t); });
}

int BrokerQuote::start()
{
    QV_LOG_FATAL(kLog, "BrokerQuote::start===[tid|%lld] start broker\n", threadId());
    if (!m_pQuoteGate) throw std::runtime_error("trade api is not created");
    return m_pQuoteGate->start();
}

bool BrokerQuote::isLogined()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bLogined;
}

void BrokerQuote::onConnect(int errorId, const char* errorText)
{
    QV_LOG_FATAL(kLog, "BrokerQuote::onConnect===[Tid|%lld] on connect, errid: %d, errmsg: %s\n", threadId(), errorId,
        errorText ? errorText : "");
    if (errorId == 0) {
        reqUserLogin();
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bLogined = false;
}

void BrokerQuote::reqUserLogin()
{
    if (!m_pQuoteGate) return;
    QV::ReqUserLoginField req;
    std::memset(&req, 0, sizeof req);
    std::string user;
    {
        std::lock_guard<std::mutex> lock(m_credentialMutex);
        user = m_user;
        copyText(req.User, m_user);
        copyText(req.Password, m_password);
    }
    const long long seq = ++m_sequenceId;
    QV_LOG_FATAL(kLog, "BrokerQuote::reqUserLogin===[Tid|%lld] [REQ ] [Login] [Seq|%lld] user: %s\n", threadId(), seq,
        user.c_str());
    std::weak_ptr<Alive> weak = m_alive;
    try {
        m_pQuoteGate->reqUserLogin(seq, &req,
            [this, weak](int64_t id, const QV::RspInfoField* info, const QV::RspUserLoginField* rsp) {
                auto alive = weak.lock();
                if (!alive) return;
                std::lock_guard<std::mutex> guard(alive->mutex);
                if (!alive->alive) return;
                const long long s = id;
                if (info && info->ErrorID != 0) {
                    QV_LOG_FATAL(kLog, "BrokerQuote::reqUserLogin===[Tid|%lld] [RESP] [Login] [Seq|%lld] failed, errid: %d, errmsg: %s\n",
                        threadId(), s, info->ErrorID, fieldText(info->ErrorMsg).c_str());
                    return;
                }
                if (!rsp) {
                    QV_LOG_FATAL(kLog, "BrokerQuote::reqUserLogin===[Tid|%lld] [RESP] [Login] [Seq|%lld] failed, invalid resp content\n",
                        threadId(), s);
                    return;
                }
                const std::string who = fieldText(rsp->User);
                qWarning() << "[Tid|" << threadId() << "] [RESP] [Login] [Seq|" << s << "] success, user: " << who.c_str();
                QV_LOG_FATAL(kLog, "BrokerQuote::reqUserLogin===[Tid|%lld] [RESP] [Login] [Seq|%lld] success, user: %s\n",
                    threadId(), s, who.c_str());
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_bLogined = true;
                }
                m_sigLogined();
            });
    } catch (...) {
    }
    std::memset(req.Password, 0, sizeof req.Password);
}

namespace {

template <class Reply>
Reply subscriptionReply(std::weak_ptr<void> weak, const char* what)
{
    return [weak, what](int64_t id, const QV::RspInfoField* info, const auto* rsp) {
        if (weak.expired()) return;
        const long long s = id;
        if (info && info->ErrorID != 0) {
            QV_LOG_FATAL(kLog, "BrokerQuote::reqUserLogin===[Tid|%lld] [RESP] [%s] [Seq|%lld] failed, errid: %d, errmsg: %s\n",
                threadId(), what, s, info->ErrorID, fieldText(info->ErrorMsg).c_str());
        } else if (rsp) {
            QV_LOG_FATAL(kLog, "BrokerQuote::reqUserLogin===[Tid|%lld] [RESP] [%s] [Seq|%lld] success, user: %s\n",
                threadId(), what, s, fieldText(rsp->User).c_str());
        } else {
            QV_LOG_FATAL(kLog, "BrokerQuote::reqUserLogin===[Tid|%lld] [RESP] [%s] [Seq|%lld] failed, invalid resp content\n",
                threadId(), what, s);
        }
    };
}

} // namespace

void BrokerQuote::reqSubscribeQuote(QV::ExchangeIDType exchange, const std::string& code)
{
    if (!m_pQuoteGate) throw std::runtime_error("quote api is not created");
    if (exchange == 0 || code.empty()) return;
    kelmos::ReqSubscribeQuote req;
    std::memset(&req, 0, sizeof req);
    std::string user;
    {
        std::lock_guard<std::mutex> lock(m_credentialMutex);
        user = m_user;
    }
    copyText(req.User, user);
    req.Exch = exchange;
    copyText(req.Code, code);
    const long long seq = ++m_sequenceId;
    QV_LOG_FATAL(kLog, "BrokerQuote::reqUserLogin===[Tid|%lld] [REQ ] [SubscQuote] [Seq|%lld] [User|%s] [ExchID|%d] [InstID|%s]\n",
        threadId(), seq, user.c_str(), static_cast<int>(exchange), code.c_str());
    m_pQuoteGate->reqSubscribeQuote(
        seq, &req, subscriptionReply<kelmos::QuoteGate::SubscribeReply>(m_alive, "SubscQuote"));
}

void BrokerQuote::reqUnsubscribeQuote(QV::ExchangeIDType exchange, const std::string& code)
{
    if (!m_pQuoteGate) throw std::runtime_error("quote api is not created");
    kelmos::ReqUnsubscribeQuote req;
    std::memset(&req, 0, sizeof req);
    std::string user;
    {
        std::lock_guard<std::mutex> lock(m_credentialMutex);
        user = m_user;
    }
    copyText(req.User, user);
    req.Exch = exchange;
    copyText(req.Code, code);
    const long long seq = ++m_sequenceId;
    QV_LOG_FATAL(kLog, "BrokerQuote::reqUserLogin===[Tid|%lld] [REQ ] [UnsubscQuote] [Seq|%lld] [User|%s] [ExchID|%d] [InstID|%s]\n",
        threadId(), seq, user.c_str(), static_cast<int>(exchange), code.c_str());
    m_pQuoteGate->reqUnsubscribeQuote(
        seq, &req, subscriptionReply<kelmos::QuoteGate::UnsubscribeReply>(m_alive, "UnsubscQuote"));
}

void BrokerQuote::toSnapshotTick(const kelmos::QuoteData& q, Market::QuoteDef::L1TickEx& t)
{
    fillCommon(q, t);
    t.last = q.NominalPrice;
    t.volume = q.Vol;
    t.amount = q.Turnover;
    t.preClose = q.PreClosePx;
    t.open = q.Open;
    t.high = q.High;
    t.low = q.Low;
    t.close = q.Close;
    phaseOf(q.Phase, t.timeStatus, t.tradingPhase);
}

void BrokerQuote::toBookTick(const kelmos::QuoteData& q, Market::QuoteDef::L1TickEx& t) { fillCommon(q, t); }

void BrokerQuote::onQuote(const kelmos::QuoteData* q)
{
    if (!q) return;
    // The per-quote trace is a debug record, formatted only when debug logging is on.
    QV_LOG_DEBUG(kLog, "[Tid|%lld] [ON-PUSH] [QUOTE] [Exch|%d] [Code|%s] [Price|%f] [UptTime|%d]", threadId(),
        static_cast<int>(q->Exch), fieldText(q->Code).c_str(), q->LastPrice, q->UpdateTime);
    const bool us = q->Exch == QV::EXCHANGE_US;
    Market::QuoteDef::L1TickEx tick;
    toSnapshotTick(*q, tick);
    m_sigTick(&tick);
    if (us) {
        tick.key.exchange = Market::Quote::NYSE;
        m_sigTick(&tick);
    }
    Market::QuoteDef::L1TickEx book;
    toBookTick(*q, book);
    m_sigQuote10(&book);
    if (us) {
        book.key.exchange = Market::Quote::NYSE;
        m_sigQuote10(&book);
    }
}

void BrokerQuote::onTrade(const kelmos::TradeData* t)
{
    if (!t) return;
    QV_LOG_DEBUG(kLog, "[Tid|%lld] [ON-PUSH] [TRADE] [Exch|%d] [Code|%s] [Price|%f] [Vol|%lld]", threadId(),
        static_cast<int>(t->Exch), fieldText(t->Code).c_str(), t->Price, static_cast<long long>(t->Vol));
}
