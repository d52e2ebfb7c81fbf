#include <QV/Testing/CtpFront.h>

#include <QV/sdk/ctp/CtpWire.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace QV {
namespace Testing {

namespace {

template <std::size_t N>
void put(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <std::size_t N>
std::string text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

CThostFtdcRspInfoField rspInfo(int errorID, const char* message)
{
    CThostFtdcRspInfoField rsp{};
    rsp.ErrorID = errorID;
    put(rsp.ErrorMsg, message);
    return rsp;
}

int listenOn(uint16_t port, uint16_t& bound)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    bound = ntohs(address.sin_port);
    return fd;
}

} // namespace

struct CtpFront::Link {
    Side side = Trade;
    int fd = -1;
    bool loggedIn = false;
    int sessionID = 0;
    std::vector<unsigned char> buffer;
    std::set<std::string> codes;
    std::set<std::string> forQuote;
};

struct CtpFront::OrderState {
    CThostFtdcOrderField order{};
    Link* link = nullptr; // the link that entered it; null once gone
};

CtpFront::CtpFront() = default;

CtpFront::~CtpFront() { stop(); }

bool CtpFront::start(uint16_t tradePort, uint16_t mdPort)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running) return true;
    m_tradeListener = listenOn(tradePort, m_tradePort);
    m_mdListener = listenOn(mdPort, m_mdPort);
    int pipes[2];
    if (m_tradeListener < 0 || m_mdListener < 0 || ::pipe2(pipes, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (m_tradeListener >= 0) ::close(m_tradeListener);
        if (m_mdListener >= 0) ::close(m_mdListener);
        m_tradeListener = m_mdListener = -1;
        return false;
    }
    m_wakeRead = pipes[0];
    m_wakeWrite = pipes[1];
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void CtpFront::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running) return;
        m_running = false;
        const char c = 0;
        (void)::write(m_wakeWrite, &c, 1);
    }
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& l : m_links) ::close(l->fd);
    m_links.clear();
    ::close(m_tradeListener);
    ::close(m_mdListener);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
    m_tradeListener = m_mdListener = m_wakeRead = m_wakeWrite = -1;
}

std::string CtpFront::tradeAddress() const { return "tcp://127.0.0.1:" + std::to_string(m_tradePort); }
std::string CtpFront::mdAddress() const { return "tcp://127.0.0.1:" + std::to_string(m_mdPort); }

void CtpFront::setCredentials(const std::string& broker, const std::string& user, const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_broker = broker;
    m_user = user;
    m_password = password;
}
void CtpFront::setTradingDay(const std::string& day)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tradingDay = day;
}
void CtpFront::refuseLogin(int errorID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseLogin = errorID;
}
void CtpFront::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
}
void CtpFront::setAutoFill(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_autoFill = on;
}
void CtpFront::setTradeBeforeOrder(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tradeBeforeOrder = on;
}
void CtpFront::rejectNextOrder(int errorID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rejectNext = errorID;
}
void CtpFront::setRowError(uint16_t requestType, int errorID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rowErrors[requestType] = errorID;
}

void CtpFront::dropLinks(int reason)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& l : m_links) {
        std::string bytes;
        CtpWire::appendDisconnect(bytes, reason);
        send(*l, bytes);
        ::shutdown(l->fd, SHUT_RDWR);
    }
}

void CtpFront::addInstrument(const CThostFtdcInstrumentField& instrument)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_instruments.push_back(instrument);
}

void CtpFront::generateInstruments(int count)
{
    static const char* const exchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX"};
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < count; ++i) {
        CThostFtdcInstrumentField in{};
        const int kind = i % 10; // 0-5 futures, 6 call, 7 put, 8 spot, 9 INE futures
        const char* exchange = kind == 9 ? "INE" : exchanges[i % 4];
        const std::string product = kind == 9 ? "sc" : std::string("p") + std::to_string(i % 50);
        char code[31];
        if (kind == 6 || kind == 7)
            std::snprintf(code, sizeof code, "%s%04d-%c-%d", product.c_str(), 1800 + i % 12, kind == 6 ? 'C' : 'P', i);
        else
            std::snprintf(code, sizeof code, "%s%05d", product.c_str(), i);
        put(in.InstrumentID, code);
        put(in.ExchangeID, exchange);
        put(in.InstrumentName, std::string("name") + code);
        put(in.ProductID, product);
        in.ProductClass = kind == 6 || kind == 7 ? THOST_FTDC_PC_Options : kind == 8 ? THOST_FTDC_PC_Spot : THOST_FTDC_PC_Futures;
        in.OptionsType = kind == 6 ? THOST_FTDC_CP_CallOptions : kind == 7 ? THOST_FTDC_CP_PutOptions : 0;
        in.DeliveryYear = 2018;
        in.DeliveryMonth = 1 + i % 12;
        in.VolumeMultiple = 10;
        in.PriceTick = 0.5;
        put(in.CreateDate, "20170101");
        put(in.OpenDate, "20170102");
        put(in.ExpireDate, "20181215");
        put(in.StartDelivDate, "20181216");
        put(in.EndDelivDate, "20181220");
        in.MaxMarketOrderVolume = 100;
        in.MinMarketOrderVolume = 1;
        in.MaxLimitOrderVolume = 500;
        in.MinLimitOrderVolume = 1;
        in.LongMarginRatio = 0.1;
        in.ShortMarginRatio = 0.12;
        in.StrikePrice = kind == 6 || kind == 7 ? 3000 : 0;
        in.UnderlyingMultiple = 1;
        m_instruments.push_back(in);
    }
}

void CtpFront::sendRaw(Side side, uint16_t type, int32_t requestID, bool last, const CThostFtdcRspInfoField* rsp,
                       const void* record, std::size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& l : m_links) {
        if (l->side == side && l->loggedIn) send(*l, type, requestID, last, rsp, record, size);
    }
}

void CtpFront::pushDepth(const CThostFtdcDepthMarketDataField& depth, bool all)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string code = text(depth.InstrumentID);
    for (auto& l : m_links) {
        if (l->side == Md && l->loggedIn && (all || l->codes.count(code)))
            send(*l, CtpWire::RtnDepthMarketData, 0, true, nullptr, &depth, sizeof depth);
    }
}

void CtpFront::pushDepthBurst(const std::vector<CThostFtdcDepthMarketDataField>& records, int repeat)
{
    std::string bytes;
    bytes.reserve(records.size() * (CtpWire::kHeaderSize + sizeof(CThostFtdcDepthMarketDataField)));
    for (const auto& r : records) CtpWire::appendRecord(bytes, CtpWire::RtnDepthMarketData, 0, true, nullptr, &r, sizeof r);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < repeat; ++i) {
        for (auto& l : m_links) {
            if (l->side == Md && l->loggedIn) send(*l, bytes);
        }
    }
}

void CtpFront::pushForQuote(const CThostFtdcForQuoteRspField& forQuote)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string code = text(forQuote.InstrumentID);
    for (auto& l : m_links) {
        if (l->side == Md && l->loggedIn && l->forQuote.count(code))
            send(*l, CtpWire::RtnForQuoteRsp, 0, true, nullptr, &forQuote, sizeof forQuote);
    }
}

void CtpFront::setDepthInterval(std::chrono::milliseconds interval)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_depthInterval = interval;
    m_nextDepth = std::chrono::steady_clock::now() + interval;
    if (m_wakeWrite >= 0) {
        const char c = 0;
        (void)::write(m_wakeWrite, &c, 1);
    }
}

std::vector<CtpFront::Request> CtpFront::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void CtpFront::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

bool CtpFront::waitRequests(Side side, uint16_t type, std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        std::size_t n = 0;
        for (const auto& r : m_requests) n += r.side == side && r.type == type;
        return n >= count;
    });
}

std::set<std::string> CtpFront::subscribed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::set<std::string> all;
    for (const auto& l : m_links) {
        if (l->side == Md) all.insert(l->codes.begin(), l->codes.end());
    }
    return all;
}

int CtpFront::tradeLinks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& l : m_links) n += l->side == Trade;
    return n;
}

std::string CtpFront::now() const
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buffer[9];
    std::strftime(buffer, sizeof buffer, "%H:%M:%S", &tm);
    return buffer;
}

void CtpFront::send(Link& link, const std::string& bytes)
{
    if (link.fd < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(link.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the read side notices the loss
        done += static_cast<std::size_t>(n);
    }
}

void CtpFront::send(Link& link, uint16_t type, int32_t requestID, bool last, const CThostFtdcRspInfoField* rsp,
                    const void* record, std::size_t size)
{
    std::string bytes;
    CtpWire::appendRecord(bytes, type, requestID, last, rsp, record, size);
    send(link, bytes);
}

void CtpFront::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_running) {
        std::vector<pollfd> fds;
        fds.push_back({m_wakeRead, POLLIN, 0});
        fds.push_back({m_tradeListener, POLLIN, 0});
        fds.push_back({m_mdListener, POLLIN, 0});
        for (auto& l : m_links) fds.push_back({l->fd, POLLIN, 0});
        int timeout = -1;
        if (m_depthInterval.count() > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_nextDepth - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<int64_t>(0, left.count()));
        }
        lock.unlock();
        const int rc = ::poll(fds.data(), fds.size(), timeout);
        lock.lock();
        if (!m_running) break;
        if (rc < 0 && errno != EINTR) break;
        if (fds[0].revents) {
            char drain[64];
            while (::read(m_wakeRead, drain, sizeof drain) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) acceptOn(m_tradeListener, Trade);
        if (fds[2].revents & POLLIN) acceptOn(m_mdListener, Md);
        // Links at the poll's positions; links accepted meanwhile wait for the next round.
        std::vector<Link*> gone;
        for (std::size_t i = 3; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            Link* link = nullptr;
            for (auto& l : m_links) {
                if (l->fd == fds[i].fd) link = l.get();
            }
            if (link && !readFrom(*link)) gone.push_back(link);
        }
        for (Link* link : gone) {
            for (auto& o : m_orders) {
                if (o->link == link) o->link = nullptr;
            }
            ::close(link->fd);
            for (auto it = m_links.begin(); it != m_links.end(); ++it) {
                if (it->get() == link) {
                    m_links.erase(it);
                    break;
                }
            }
        }
        if (m_depthInterval.count() > 0 && std::chrono::steady_clock::now() >= m_nextDepth) {
            depthTick();
            m_nextDepth = std::chrono::steady_clock::now() + m_depthInterval;
        }
        m_changed.notify_all();
    }
}

void CtpFront::acceptOn(int listener, Side side)
{
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto link = std::make_unique<Link>();
    link->side = side;
    link->fd = fd;
    m_links.push_back(std::move(link));
}

bool CtpFront::readFrom(Link& link)
{
    unsigned char chunk[16384];
    const ssize_t n = ::recv(link.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    link.buffer.insert(link.buffer.end(), chunk, chunk + n);
    std::size_t offset = 0;
    for (;;) {
        CtpWire::Frame frame;
        std::size_t used = 0;
        const auto d = CtpWire::decodeFrame(link.buffer.data() + offset, link.buffer.size() - offset, frame, used);
        if (d == CtpWire::Decode::NeedMore) break;
        if (d == CtpWire::Decode::Error) return false;
        offset += used;
        Request request;
        request.side = link.side;
        request.type = frame.type;
        request.requestID = frame.requestID;
        request.body.assign(reinterpret_cast<const char*>(frame.body), frame.size);
        if (frame.type == CtpWire::ReqUserLogin && frame.size == sizeof(CThostFtdcReqUserLoginField)) {
            CThostFtdcReqUserLoginField login;
            std::memcpy(&login, frame.body, sizeof login);
            const bool accepted = text(login.BrokerID) == m_broker && text(login.UserID) == m_user &&
                                  text(login.Password) == m_password;
            std::memset(&request.body[offsetof(CThostFtdcReqUserLoginField, Password)], 0, sizeof login.Password);
            m_requests.push_back(request);
            if (!m_silent) {
                std::memset(login.Password, 0, sizeof login.Password);
                if (!accepted && m_refuseLogin == 0) {
                    CThostFtdcRspUserLoginField rsp{};
                    put(rsp.UserID, text(login.UserID));
                    const CThostFtdcRspInfoField info = rspInfo(3, "CTP:不合法的登录");
                    send(link, CtpWire::RspUserLogin, frame.requestID, true, &info, &rsp, sizeof rsp);
                } else {
                    this->login(link, frame.requestID, login);
                }
            }
            continue;
        }
        m_requests.push_back(request);
        if (m_silent) continue;
        if (frame.type >= CtpWire::SubMarketData && frame.type <= CtpWire::UnSubForQuote) {
            std::vector<std::string> codes;
            if (!CtpWire::codeList(frame, codes)) return false;
            if (link.side == Md) handleMd(link, frame.type, frame.requestID, codes);
            continue;
        }
        const unsigned char* rsp = nullptr;
        const unsigned char* record = nullptr;
        if (!CtpWire::recordParts(frame, rsp, record) || record == nullptr) return false;
        handle(link, frame.type, frame.requestID, record);
    }
    link.buffer.erase(link.buffer.begin(), link.buffer.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

void CtpFront::login(Link& link, int32_t requestID, const CThostFtdcReqUserLoginField& req)
{
    CThostFtdcRspUserLoginField rsp{};
    put(rsp.TradingDay, m_tradingDay);
    put(rsp.LoginTime, now());
    put(rsp.BrokerID, text(req.BrokerID));
    put(rsp.UserID, text(req.UserID));
    put(rsp.SystemName, "ctpfront");
    rsp.FrontID = link.side == Trade ? 1 : 2;
    if (m_refuseLogin != 0) {
        const CThostFtdcRspInfoField info = rspInfo(m_refuseLogin, "CTP:登录被拒绝");
        send(link, CtpWire::RspUserLogin, requestID, true, &info, &rsp, sizeof rsp);
        return;
    }
    rsp.SessionID = link.sessionID = ++m_nextSession;
    put(rsp.MaxOrderRef, "0");
    link.loggedIn = true;
    const CThostFtdcRspInfoField info = rspInfo(0, "CTP:正确");
    send(link, CtpWire::RspUserLogin, requestID, true, &info, &rsp, sizeof rsp);
}

void CtpFront::handle(Link& link, uint16_t type, int32_t requestID, const unsigned char* record)
{
    if (!link.loggedIn) {
        const CThostFtdcRspInfoField info = rspInfo(90, "CTP:未登录");
        send(link, CtpWire::RspError, requestID, true, &info, nullptr, 0);
        return;
    }
    if (link.side == Trade) handleTrade(link, type, requestID, record);
}

void CtpFront::handleTrade(Link& link, uint16_t type, int32_t requestID, const unsigned char* record)
{
    switch (type) {
    case CtpWire::ReqSettlementInfoConfirm: {
        CThostFtdcSettlementInfoConfirmField in;
        std::memcpy(&in, record, sizeof in);
        const CThostFtdcRspInfoField info = rspInfo(0, "");
        send(link, CtpWire::RspSettlementInfoConfirm, requestID, true, &info, &in, sizeof in);
        break;
    }
    case CtpWire::ReqOrderInsert: {
        CThostFtdcInputOrderField in;
        std::memcpy(&in, record, sizeof in);
        insertOrder(link, requestID, in);
        break;
    }
    case CtpWire::ReqOrderAction: {
        CThostFtdcInputOrderActionField in;
        std::memcpy(&in, record, sizeof in);
        cancelOrder(link, requestID, in);
        break;
    }
    case CtpWire::ReqQryOrder: {
        std::vector<CThostFtdcOrderField> rows;
        for (const auto& o : m_orders) rows.push_back(o->order);
        answerRows(link, CtpWire::RspQryOrder, type, requestID, rows);
        break;
    }
    case CtpWire::ReqQryTrade:
        answerRows(link, CtpWire::RspQryTrade, type, requestID, m_trades);
        break;
    case CtpWire::ReqQryInvestorPosition: {
        std::vector<CThostFtdcInvestorPositionField> rows;
        for (const auto& p : m_positions) rows.push_back(p.second);
        answerRows(link, CtpWire::RspQryInvestorPosition, type, requestID, rows);
        break;
    }
    case CtpWire::ReqQryTradingAccount: {
        CThostFtdcTradingAccountField account{};
        put(account.BrokerID, m_broker);
        put(account.AccountID, m_user);
        account.PreBalance = 1000000;
        account.Balance = 1000000;
        account.Available = 1000000 - m_spent;
        account.WithdrawQuota = account.Available;
        account.CurrMargin = m_spent;
        put(account.TradingDay, m_tradingDay);
        put(account.CurrencyID, "CNY");
        answerRows(link, CtpWire::RspQryTradingAccount, type, requestID, std::vector<CThostFtdcTradingAccountField>{account});
        break;
    }
    case CtpWire::ReqQryInstrument:
        answerRows(link, CtpWire::RspQryInstrument, type, requestID, m_instruments);
        break;
    default: {
        const CThostFtdcRspInfoField info = rspInfo(91, "CTP:不支持的请求");
        send(link, CtpWire::RspError, requestID, true, &info, nullptr, 0);
    }
    }
}

template <typename R>
void CtpFront::answerRows(Link& link, uint16_t answerType, uint16_t requestType, int32_t requestID,
                          const std::vector<R>& rows)
{
    const auto error = m_rowErrors.find(requestType);
    const CThostFtdcRspInfoField info =
        error != m_rowErrors.end() ? rspInfo(error->second, "CTP:查询出错") : rspInfo(0, "");
    if (rows.empty()) {
        // One answer without a row says there is none.
        send(link, answerType, requestID, true, error != m_rowErrors.end() ? &info : nullptr, nullptr, 0);
        return;
    }
    std::string bytes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CtpWire::appendRecord(bytes, answerType, requestID, i + 1 == rows.size(), &info, &rows[i], sizeof rows[i]);
        if (bytes.size() > 256 * 1024) {
            send(link, bytes);
            bytes.clear();
        }
    }
    send(link, bytes);
}

void CtpFront::insertOrder(Link& link, int32_t requestID, const CThostFtdcInputOrderField& in)
{
    int error = 0;
    const char* message = "";
    const std::string ref = text(in.OrderRef);
    if (m_rejectNext != 0) {
        error = m_rejectNext;
        m_rejectNext = 0;
        message = "CTP:报单被拒绝";
    } else if (text(in.InstrumentID).empty() || in.VolumeTotalOriginal <= 0 ||
               (in.OrderPriceType != THOST_FTDC_OPT_AnyPrice && in.OrderPriceType != THOST_FTDC_OPT_LimitPrice) ||
               (in.Direction != THOST_FTDC_D_Buy && in.Direction != THOST_FTDC_D_Sell) || in.CombOffsetFlag[0] < '0' ||
               in.CombOffsetFlag[0] > '4') {
        error = 15;
        message = "CTP:报单字段有误";
    } else if (!m_refs.insert({link.sessionID, ref}).second) {
        error = 22;
        message = "CTP:报单重复";
    }
    if (error != 0) {
        const CThostFtdcRspInfoField info = rspInfo(error, message);
        send(link, CtpWire::RspOrderInsert, requestID, true, &info, &in, sizeof in);
        send(link, CtpWire::ErrRtnOrderInsert, 0, true, &info, &in, sizeof in);
        return;
    }
    auto state = std::make_unique<OrderState>();
    state->link = &link;
    CThostFtdcOrderField& o = state->order;
    std::memcpy(o.BrokerID, in.BrokerID, sizeof o.BrokerID);
    std::memcpy(o.InvestorID, in.InvestorID, sizeof o.InvestorID);
    std::memcpy(o.InstrumentID, in.InstrumentID, sizeof o.InstrumentID);
    std::memcpy(o.OrderRef, in.OrderRef, sizeof o.OrderRef);
    std::memcpy(o.UserID, in.UserID, sizeof o.UserID);
    o.OrderPriceType = in.OrderPriceType;
    o.Direction = in.Direction;
    std::memcpy(o.CombOffsetFlag, in.CombOffsetFlag, sizeof o.CombOffsetFlag);
    std::memcpy(o.CombHedgeFlag, in.CombHedgeFlag, sizeof o.CombHedgeFlag);
    o.LimitPrice = in.LimitPrice;
    o.VolumeTotalOriginal = in.VolumeTotalOriginal;
    o.TimeCondition = in.TimeCondition;
    o.VolumeCondition = in.VolumeCondition;
    o.MinVolume = in.MinVolume;
    o.ContingentCondition = in.ContingentCondition;
    o.StopPrice = in.StopPrice;
    o.ForceCloseReason = in.ForceCloseReason;
    o.RequestID = requestID;
    put(o.ExchangeID, "SHFE");
    char sysID[21];
    std::snprintf(sysID, sizeof sysID, "%12d", ++m_nextSysID);
    put(o.OrderSysID, sysID);
    o.OrderStatus = THOST_FTDC_OST_NoTradeQueueing;
    o.VolumeTotal = in.VolumeTotalOriginal;
    put(o.InsertDate, m_tradingDay);
    put(o.InsertTime, now());
    put(o.UpdateTime, now());
    o.FrontID = 1;
    o.SessionID = link.sessionID;
    put(o.StatusMsg, "未成交");
    put(o.TradingDay, m_tradingDay);
    m_orders.push_back(std::move(state));
    OrderState& order = *m_orders.back();
    if (m_autoFill && m_tradeBeforeOrder) {
        fill(order);
        return;
    }
    sendOrder(order);
    if (m_autoFill) fill(order);
}

void CtpFront::fill(OrderState& state)
{
    CThostFtdcOrderField& o = state.order;
    CThostFtdcTradeField t{};
    std::memcpy(t.BrokerID, o.BrokerID, sizeof t.BrokerID);
    std::memcpy(t.InvestorID, o.InvestorID, sizeof t.InvestorID);
    std::memcpy(t.InstrumentID, o.InstrumentID, sizeof t.InstrumentID);
    std::memcpy(t.OrderRef, o.OrderRef, sizeof t.OrderRef);
    std::memcpy(t.UserID, o.UserID, sizeof t.UserID);
    std::memcpy(t.ExchangeID, o.ExchangeID, sizeof t.ExchangeID);
    char tradeID[21];
    std::snprintf(tradeID, sizeof tradeID, "%12d", ++m_nextTradeID);
    put(t.TradeID, tradeID);
    t.Direction = o.Direction;
    std::memcpy(t.OrderSysID, o.OrderSysID, sizeof t.OrderSysID);
    t.OffsetFlag = o.CombOffsetFlag[0];
    t.HedgeFlag = o.CombHedgeFlag[0];
    t.Price = o.OrderPriceType == THOST_FTDC_OPT_LimitPrice ? o.LimitPrice : 100;
    t.Volume = o.VolumeTotal;
    put(t.TradeDate, m_tradingDay);
    put(t.TradeTime, now());
    put(t.TradingDay, m_tradingDay);
    m_trades.push_back(t);

    o.VolumeTraded += o.VolumeTotal;
    o.VolumeTotal = 0;
    o.OrderStatus = THOST_FTDC_OST_AllTraded;
    put(o.StatusMsg, "全部成交");
    put(o.UpdateTime, now());

    // Opening adds to the side's position, closing takes from the other side.
    const bool open = t.OffsetFlag == THOST_FTDC_OF_Open;
    const char posiDirection = (t.Direction == THOST_FTDC_D_Buy) == open ? THOST_FTDC_PD_Long : THOST_FTDC_PD_Short;
    auto& p = m_positions[{text(t.InstrumentID), posiDirection}];
    std::memcpy(p.InstrumentID, t.InstrumentID, sizeof p.InstrumentID);
    std::memcpy(p.BrokerID, t.BrokerID, sizeof p.BrokerID);
    std::memcpy(p.InvestorID, t.InvestorID, sizeof p.InvestorID);
    p.PosiDirection = posiDirection;
    p.HedgeFlag = t.HedgeFlag ? t.HedgeFlag : THOST_FTDC_HF_Speculation;
    put(p.TradingDay, m_tradingDay);
    const int signedVolume = open ? t.Volume : -t.Volume;
    p.Position += signedVolume;
    p.TodayPosition += signedVolume;
    p.OpenCost += signedVolume * t.Price * 10;
    p.PositionCost = p.OpenCost;
    if (open) m_spent += t.Price * t.Volume;

    Link* link = state.link;
    if (m_tradeBeforeOrder) {
        if (link) send(*link, CtpWire::RtnTrade, 0, true, nullptr, &t, sizeof t);
        sendOrder(state);
    } else {
        sendOrder(state);
        if (link) send(*link, CtpWire::RtnTrade, 0, true, nullptr, &t, sizeof t);
    }
}

void CtpFront::sendOrder(const OrderState& state)
{
    if (state.link) send(*state.link, CtpWire::RtnOrder, 0, true, nullptr, &state.order, sizeof state.order);
}

void CtpFront::cancelOrder(Link& link, int32_t requestID, const CThostFtdcInputOrderActionField& in)
{
    OrderState* found = nullptr;
    for (auto& o : m_orders) {
        const bool byRef = o->order.FrontID == in.FrontID && o->order.SessionID == in.SessionID &&
                           text(o->order.OrderRef) == text(in.OrderRef);
        const bool bySys = !text(in.OrderSysID).empty() && text(o->order.OrderSysID) == text(in.OrderSysID);
        if (byRef || bySys) found = o.get();
    }
    const bool cancellable = found && (found->order.OrderStatus == THOST_FTDC_OST_NoTradeQueueing ||
                                       found->order.OrderStatus == THOST_FTDC_OST_PartTradedQueueing);
    if (!cancellable) {
        const CThostFtdcRspInfoField info =
            found ? rspInfo(26, "CTP:报单已全成交或已撤销") : rspInfo(25, "CTP:撤单找不到相应报单");
        send(link, CtpWire::RspOrderAction, requestID, true, &info, &in, sizeof in);
        CThostFtdcOrderActionField action{};
        std::memcpy(action.BrokerID, in.BrokerID, sizeof action.BrokerID);
        std::memcpy(action.InvestorID, in.InvestorID, sizeof action.InvestorID);
        action.OrderActionRef = in.OrderActionRef;
        std::memcpy(action.OrderRef, in.OrderRef, sizeof action.OrderRef);
        action.RequestID = requestID;
        action.FrontID = in.FrontID;
        action.SessionID = in.SessionID;
        std::memcpy(action.ExchangeID, in.ExchangeID, sizeof action.ExchangeID);
        std::memcpy(action.OrderSysID, in.OrderSysID, sizeof action.OrderSysID);
        action.ActionFlag = in.ActionFlag;
        std::memcpy(action.UserID, in.UserID, sizeof action.UserID);
        std::memcpy(action.InstrumentID, in.InstrumentID, sizeof action.InstrumentID);
        put(action.StatusMsg, info.ErrorMsg);
        send(link, CtpWire::ErrRtnOrderAction, 0, true, &info, &action, sizeof action);
        return;
    }
    found->order.OrderStatus = THOST_FTDC_OST_Canceled;
    put(found->order.StatusMsg, "已撤单");
    put(found->order.UpdateTime, now());
    sendOrder(*found);
}

void CtpFront::handleMd(Link& link, uint16_t type, int32_t requestID, const std::vector<std::string>& codes)
{
    if (!link.loggedIn) {
        const CThostFtdcRspInfoField info = rspInfo(90, "CTP:未登录");
        send(link, CtpWire::RspError, requestID, true, &info, nullptr, 0);
        return;
    }
    uint16_t answer = 0;
    for (const auto& c : codes) {
        switch (type) {
        case CtpWire::SubMarketData: link.codes.insert(c); answer = CtpWire::RspSubMarketData; break;
        case CtpWire::UnSubMarketData: link.codes.erase(c); answer = CtpWire::RspUnSubMarketData; break;
        case CtpWire::SubForQuote: link.forQuote.insert(c); answer = CtpWire::RspSubForQuote; break;
        default: link.forQuote.erase(c); answer = CtpWire::RspUnSubForQuote; break;
        }
    }
    const CThostFtdcRspInfoField info = rspInfo(0, "");
    for (std::size_t i = 0; i < codes.size(); ++i) {
        CThostFtdcSpecificInstrumentField s{};
        put(s.InstrumentID, codes[i]);
        send(link, answer, requestID, i + 1 == codes.size(), &info, &s, sizeof s);
    }
}

void CtpFront::depthTick()
{
    ++m_depthSeq;
    for (auto& l : m_links) {
        if (l->side != Md || !l->loggedIn) continue;
        for (const auto& code : l->codes) {
            CThostFtdcDepthMarketDataField d{};
            put(d.TradingDay, m_tradingDay);
            put(d.InstrumentID, code);
            put(d.ExchangeID, "SHFE");
            const double price = 50000 + (m_depthSeq % 20) * 10;
            d.LastPrice = price;
            d.PreSettlementPrice = 49900;
            d.PreClosePrice = 49950;
            d.PreOpenInterest = 1000;
            d.OpenPrice = 50000;
            d.HighestPrice = 50200;
            d.LowestPrice = 49800;
            d.Volume = 100 + m_depthSeq;
            d.Turnover = d.Volume * price * 5;
            d.OpenInterest = 1200;
            // Not settled yet: the kit's "no value".
            d.ClosePrice = DBL_MAX;
            d.SettlementPrice = DBL_MAX;
            d.UpperLimitPrice = 52000;
            d.LowerLimitPrice = 47000;
            put(d.UpdateTime, now());
            d.UpdateMillisec = 500;
            d.BidPrice1 = price - 10;
            d.BidVolume1 = 5;
            d.AskPrice1 = price + 10;
            d.AskVolume1 = 7;
            d.BidPrice2 = d.AskPrice2 = DBL_MAX;
            d.BidPrice3 = d.AskPrice3 = DBL_MAX;
            d.BidPrice4 = d.AskPrice4 = DBL_MAX;
            d.BidPrice5 = d.AskPrice5 = DBL_MAX;
            put(d.ActionDay, m_tradingDay);
            send(*l, CtpWire::RtnDepthMarketData, 0, true, nullptr, &d, sizeof d);
        }
    }
}

} // namespace Testing
} // namespace QV
