#include <QV/Testing/TapFront.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace QV {
namespace Testing {

using namespace ITapTrade;

namespace {

// The front's side of the wire (written here, apart from the stand-in): 4-byte body length,
// 2-byte type, body; little-endian.
enum : uint16_t {
    kLogin = 1, kInsertOrder = 2, kCancelOrder = 3, kQryFund = 4, kQryPosition = 5, kQryOrder = 6,
    kQryFill = 7, kQryExchange = 8, kQryContract = 9, kQryCurrency = 10, kQryCommodity = 11,
    kRspLogin = 101, kApiReady = 102, kDisconnect = 103, kRspOrderAction = 104, kRtnOrder = 105,
    kRtnFill = 106, kRspQryFund = 107, kRspQryPosition = 108, kRspQryOrder = 109, kRspQryFill = 110,
    kRspQryExchange = 111, kRspQryContract = 112, kRspQryCurrency = 113, kRspQryCommodity = 114,
};
constexpr uint32_t kMaxBody = 4096;
// Error codes of the kit that the front answers with.
constexpr int kBadPassword = 10003;
constexpr int kNoAccount = 60001;
constexpr int kCancelNoOrder = 60061;
constexpr int kCancelBadState = 60062;

void putU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
uint32_t getU32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | u[1] << 8 | u[2] << 16 | static_cast<uint32_t>(u[3]) << 24;
}
std::string frame(uint16_t type, const std::string& body)
{
    std::string out;
    putU32(out, static_cast<uint32_t>(body.size()));
    out.push_back(static_cast<char>(type));
    out.push_back(static_cast<char>(type >> 8));
    return out + body;
}
template <typename R>
std::string bytes(const R& r)
{
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}
template <std::size_t N>
void put(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}
template <std::size_t N>
std::string get(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}
template <std::size_t N>
void fillWidth(char (&field)[N], char c)
{
    const std::size_t used = strnlen(field, N);
    std::memset(field + used, c, N - used);
}

} // namespace

struct TapFront::Impl {
    struct Link {
        int fd = -1;
        bool loggedIn = false;
        std::string in;
    };

    TapFront* owner = nullptr;
    int listenFd = -1;
    int wake[2] = {-1, -1};
    std::thread thread;
    std::atomic<bool> stopping{false};

    mutable std::mutex mutex; // everything below and every write to a link
    std::vector<std::unique_ptr<Link>> links;
    std::string userNo = "demo";
    std::string password = "secret";
    std::string accountNo = "A0001";
    std::string tradeDate = "20240105";
    int loginError = 0;
    bool silent = false;
    bool autoFill = false;
    bool noticeFirst = false;
    bool duplicateFills = false;
    bool unterminated = false;
    bool keepHistory = true;
    int rejectCode = 0;
    std::map<Query, int> failNext;
    std::vector<TapAPIOrderInfo> orderBook;
    std::vector<TapAPIFillInfo> fillBook;
    std::vector<TapAPIPositionInfo> positions;
    TapAPIFundData fund{};
    std::vector<Request> requests;
    int connections = 0;
    int logins = 0;
    int loginAttempts = 0;
    int orderCounter = 0;
    int matchCounter = 0;

    void write(Link& link, const std::string& data)
    {
        std::size_t done = 0;
        while (done < data.size() && link.fd >= 0) {
            const ssize_t n = ::send(link.fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::shutdown(link.fd, SHUT_RDWR);
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    void broadcast(const std::string& data)
    {
        for (auto& link : links) {
            if (link->loggedIn) write(*link, data);
        }
    }

    std::string listHead(uint32_t session, int error, char isLast, bool has)
    {
        std::string body;
        putU32(body, session);
        putU32(body, static_cast<uint32_t>(error));
        body.push_back(isLast);
        body.push_back(has ? 1 : 0);
        return body;
    }

    std::string orderNotice(uint32_t session, const TapAPIOrderInfo& order)
    {
        std::string body;
        putU32(body, session);
        putU32(body, order.ErrorCode);
        body.push_back(1);
        return frame(kRtnOrder, body + bytes(order));
    }
    std::string actionAnswer(uint32_t session, int error, char action, const TapAPIOrderInfo* order)
    {
        std::string body;
        putU32(body, session);
        putU32(body, static_cast<uint32_t>(error));
        body.push_back(action);
        body.push_back(order ? 1 : 0);
        if (order) body += bytes(*order);
        return frame(kRspOrderAction, body);
    }

    std::string timeText(int seconds) const
    {
        char text[32];
        std::snprintf(text, sizeof text, "2024-01-05 09:%02d:%02d", (30 + seconds / 60) % 60, seconds % 60);
        return text;
    }

    TapAPIFillInfo makeFill(const TapAPIOrderInfo& order, uint32_t quantity)
    {
        TapAPIFillInfo fill{};
        put(fill.AccountNo, get(order.AccountNo));
        put(fill.ExchangeNo, get(order.ExchangeNo));
        fill.CommodityType = order.CommodityType;
        put(fill.CommodityNo, get(order.CommodityNo));
        put(fill.ContractNo, get(order.ContractNo));
        fill.CallOrPutFlag = 'N';
        fill.MatchSource = 'A';
        fill.MatchSide = order.OrderSide;
        fill.PositionEffect = 'N';
        fill.ServerFlag = 'A';
        std::memcpy(fill.OrderNo, order.OrderNo, sizeof fill.OrderNo);
        char number[32];
        std::snprintf(number, sizeof number, "M%06d", ++matchCounter);
        put(fill.MatchNo, number);
        if (unterminated) fillWidth(fill.MatchNo, '0');
        put(fill.MatchDateTime, timeText(15 + matchCounter));
        fill.MatchPrice = order.OrderPrice;
        fill.MatchQty = quantity;
        fill.IsDeleted = 'N';
        fill.IsAddOne = 'N';
        put(fill.FeeCurrency, "CNY");
        return fill;
    }

    void bookFill(const TapAPIFillInfo& fill)
    {
        if (!keepHistory) return;
        fillBook.push_back(fill);
        for (auto& p : positions) {
            if (get(p.ExchangeNo) == get(fill.ExchangeNo) && get(p.CommodityNo) == get(fill.CommodityNo) &&
                get(p.ContractNo) == get(fill.ContractNo) && p.MatchSide == fill.MatchSide) {
                p.PositionPrice = (p.PositionPrice * p.PositionQty + fill.MatchPrice * fill.MatchQty) /
                                  (p.PositionQty + fill.MatchQty);
                p.PositionQty += fill.MatchQty;
                return;
            }
        }
        TapAPIPositionInfo p{};
        put(p.AccountNo, get(fill.AccountNo));
        put(p.ExchangeNo, get(fill.ExchangeNo));
        p.CommodityType = fill.CommodityType;
        put(p.CommodityNo, get(fill.CommodityNo));
        put(p.ContractNo, get(fill.ContractNo));
        p.MatchSide = fill.MatchSide;
        p.HedgeFlag = 'T';
        p.PositionPrice = fill.MatchPrice;
        p.PositionQty = fill.MatchQty;
        put(p.CommodityCurrency, "CNY");
        positions.push_back(p);
    }

    // A fill of `quantity` on an open order and the notice of its new state, as frames.
    std::string fillFrames(TapAPIOrderInfo& order, uint32_t quantity)
    {
        const TapAPIFillInfo fill = makeFill(order, quantity);
        bookFill(fill);
        order.OrderMatchQty += quantity;
        order.OrderMatchPrice = order.OrderPrice;
        order.OrderState = order.OrderMatchQty >= order.OrderQty ? '6' : '5';
        put(order.OrderUpdateTime, timeText(15 + matchCounter));
        std::string out = frame(kRtnFill, bytes(fill));
        if (duplicateFills) out += frame(kRtnFill, bytes(fill));
        return out + orderNotice(0, order);
    }

    void onLogin(Link& link, const std::string& body)
    {
        if (body.size() != sizeof(TapAPITradeLoginAuth)) return;
        TapAPITradeLoginAuth auth;
        std::memcpy(&auth, body.data(), sizeof auth);
        ++loginAttempts;
        int error = loginError;
        if (error == 0 && (get(auth.UserNo) != userNo || get(auth.Password) != password)) error = kBadPassword;
        TapAPITradeLoginRspInfo info{};
        put(info.UserNo, get(auth.UserNo));
        info.UserType = 10;
        put(info.UserName, "loopback");
        put(info.TradeDate, tradeDate);
        put(info.LastLoginTime, "2024-01-04 15:00:00");
        std::string answer;
        putU32(answer, static_cast<uint32_t>(error));
        answer.push_back(1);
        write(link, frame(kRspLogin, answer + bytes(info)));
        if (error == 0) {
            link.loggedIn = true;
            ++logins;
            write(link, frame(kApiReady, std::string()));
        }
    }

    void onInsert(Link& link, uint32_t session, const std::string& body)
    {
        if (body.size() != sizeof(TapAPINewOrder)) return;
        TapAPINewOrder req;
        std::memcpy(&req, body.data(), sizeof req);
        TapAPIOrderInfo order{};
        put(order.AccountNo, get(req.AccountNo));
        put(order.ExchangeNo, get(req.ExchangeNo));
        order.CommodityType = req.CommodityType;
        put(order.CommodityNo, get(req.CommodityNo));
        put(order.ContractNo, get(req.ContractNo));
        order.CallOrPutFlag = req.CallOrPutFlag;
        order.CallOrPutFlag2 = req.CallOrPutFlag2;
        order.OrderType = req.OrderType;
        order.OrderSource = req.OrderSource;
        order.TimeInForce = req.TimeInForce;
        order.IsRiskOrder = req.IsRiskOrder;
        order.OrderSide = req.OrderSide;
        order.PositionEffect = req.PositionEffect;
        order.PositionEffect2 = req.PositionEffect2;
        order.HedgeFlag = req.HedgeFlag;
        order.OrderPrice = req.OrderPrice;
        order.OrderQty = req.OrderQty;
        order.OrderMinQty = req.OrderMinQty;
        put(order.RefString, get(req.RefString));
        order.ServerFlag = 'A';
        char number[32];
        std::snprintf(number, sizeof number, "TO%06d", ++orderCounter);
        put(order.OrderNo, number);
        if (unterminated) fillWidth(order.OrderNo, '0');
        put(order.OrderInsertTime, timeText(orderCounter % 60));
        put(order.OrderUpdateTime, timeText(orderCounter % 60));
        order.TacticsType = req.TacticsType;
        order.TriggerCondition = req.TriggerCondition;
        order.TriggerPriceType = req.TriggerPriceType;
        order.AddOneIsValid = req.AddOneIsValid;
        int error = rejectCode;
        rejectCode = 0;
        if (error == 0 && get(req.AccountNo) != accountNo) error = kNoAccount;
        if (error == 0 && (req.OrderQty == 0 || (req.OrderSide != 'B' && req.OrderSide != 'S'))) error = 60011;
        order.OrderState = error ? 'B' : '4';
        order.ErrorCode = static_cast<uint32_t>(error);
        if (error) put(order.ErrorText, "refused by the loopback front");
        if (unterminated) fillWidth(order.ErrorText, 'x');
        if (keepHistory) orderBook.push_back(order);
        TapAPIOrderInfo& booked = keepHistory ? orderBook.back() : order;

        std::string notices = orderNotice(session, booked);
        if (error == 0 && autoFill) notices += fillFrames(booked, booked.OrderQty);
        const std::string action = actionAnswer(session, error, '1', &order);
        write(link, noticeFirst ? notices + action : action + notices);
    }

    void onCancel(Link& link, uint32_t session, const std::string& body)
    {
        if (body.size() != sizeof(TapAPIOrderCancelReq)) return;
        TapAPIOrderCancelReq req;
        std::memcpy(&req, body.data(), sizeof req);
        const std::string number = get(req.OrderNo);
        for (auto& order : orderBook) {
            if (get(order.OrderNo) != number || number.empty()) continue;
            if (order.OrderState != '4' && order.OrderState != '5') {
                write(link, actionAnswer(session, kCancelBadState, '3', &order));
                return;
            }
            order.OrderState = '9';
            put(order.OrderUpdateTime, timeText(59));
            const std::string notice = orderNotice(session, order);
            const std::string action = actionAnswer(session, 0, '3', &order);
            write(link, noticeFirst ? notice + action : action + notice);
            return;
        }
        TapAPIOrderInfo unknown{};
        put(unknown.OrderNo, number);
        unknown.OrderState = 'B';
        write(link, actionAnswer(session, kCancelNoOrder, '3', &unknown));
    }

    template <typename R>
    void answerList(Link& link, uint16_t type, Query query, uint32_t session, const std::vector<R>& rows)
    {
        auto failed = failNext.find(query);
        if (failed != failNext.end()) {
            const int code = failed->second;
            failNext.erase(failed);
            write(link, frame(type, listHead(session, code, 'Y', false)));
            return;
        }
        if (rows.empty()) {
            write(link, frame(type, listHead(session, 0, 'Y', false)));
            return;
        }
        std::string out;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            out += frame(type, listHead(session, 0, i + 1 == rows.size() ? 'Y' : 'N', true) + bytes(rows[i]));
        }
        write(link, out);
    }

    void onQuery(Link& link, uint16_t type, uint32_t session, const std::string& body)
    {
        switch (type) {
        case kQryFund: {
            std::vector<TapAPIFundData> rows;
            if (body.size() == sizeof(TapAPIFundReq) && std::string(body.c_str()) == accountNo) rows.push_back(fund);
            answerList(link, kRspQryFund, Query::Fund, session, rows);
            break;
        }
        case kQryPosition:
            answerList(link, kRspQryPosition, Query::Position, session, positions);
            break;
        case kQryOrder: {
            std::vector<TapAPIOrderInfo> rows;
            TapAPIOrderQryReq req{};
            if (body.size() == sizeof req) std::memcpy(&req, body.data(), sizeof req);
            for (const auto& o : orderBook) {
                if (req.OrderNo[0] == '\0' || get(req.OrderNo) == get(o.OrderNo)) rows.push_back(o);
            }
            answerList(link, kRspQryOrder, Query::Order, session, rows);
            break;
        }
        case kQryFill:
            answerList(link, kRspQryFill, Query::Fill, session, fillBook);
            break;
        case kQryExchange: {
            std::vector<TapAPIExchangeInfo> rows(2);
            put(rows[0].ExchangeNo, "SHFE");
            put(rows[0].ExchangeName, "Shanghai Futures Exchange");
            put(rows[1].ExchangeNo, "CFFEX");
            put(rows[1].ExchangeName, "China Financial Futures Exchange");
            answerList(link, kRspQryExchange, Query::Exchange, session, rows);
            break;
        }
        case kQryContract: {
            std::vector<TapAPITradeContractInfo> rows(2);
            put(rows[0].ExchangeNo, "SHFE");
            rows[0].CommodityType = 'F';
            put(rows[0].CommodityNo, "cu");
            put(rows[0].ContractNo1, "1805");
            put(rows[1].ExchangeNo, "CFFEX");
            rows[1].CommodityType = 'F';
            put(rows[1].CommodityNo, "IF");
            put(rows[1].ContractNo1, "1806");
            answerList(link, kRspQryContract, Query::Contract, session, rows);
            break;
        }
        case kQryCurrency: {
            std::vector<TapAPICurrencyInfo> rows(2);
            put(rows[0].CurrencyNo, "CNY");
            rows[0].TradeRate = 1;
            put(rows[1].CurrencyNo, "HKD");
            rows[1].TradeRate = 0.9;
            answerList(link, kRspQryCurrency, Query::Currency, session, rows);
            break;
        }
        case kQryCommodity: {
            std::vector<TapAPICommodityInfo> rows(1);
            put(rows[0].ExchangeNo, "SHFE");
            rows[0].CommodityType = 'F';
            put(rows[0].CommodityNo, "cu");
            answerList(link, kRspQryCommodity, Query::Commodity, session, rows);
            break;
        }
        default:
            break;
        }
    }

    // One frame from a client; false closes the link.
    bool onFrame(Link& link, uint16_t type, const std::string& body)
    {
        Request request;
        request.type = type;
        if (type == kLogin) {
            request.body = body; // kept for the test to look at, never printed
        } else {
            if (body.size() < 4) return false;
            request.sessionID = getU32(body.data());
            request.body = body.substr(4);
        }
        if (keepHistory) requests.push_back(request);
        if (silent) return true;
        if (type == kLogin) {
            onLogin(link, body);
            return true;
        }
        if (!link.loggedIn) return false;
        if (type == kInsertOrder) {
            onInsert(link, request.sessionID, request.body);
        } else if (type == kCancelOrder) {
            onCancel(link, request.sessionID, request.body);
        } else {
            onQuery(link, type, request.sessionID, request.body);
        }
        return true;
    }

    // False when the link is finished.
    bool readFrom(Link& link)
    {
        char chunk[8192];
        const ssize_t n = ::recv(link.fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) return true;
        if (n <= 0) return false;
        link.in.append(chunk, static_cast<std::size_t>(n));
        std::size_t offset = 0;
        while (link.in.size() - offset >= 6) {
            const uint32_t length = getU32(link.in.data() + offset);
            if (length > kMaxBody) return false;
            if (link.in.size() - offset - 6 < length) break;
            const uint16_t type = static_cast<uint16_t>(static_cast<unsigned char>(link.in[offset + 4]) |
                                                        static_cast<unsigned char>(link.in[offset + 5]) << 8);
            const std::string body = link.in.substr(offset + 6, length);
            offset += 6 + length;
            std::lock_guard<std::mutex> lock(mutex);
            if (!onFrame(link, type, body)) return false;
        }
        link.in.erase(0, offset);
        return true;
    }

    void run()
    {
        while (!stopping) {
            std::vector<pollfd> fds;
            std::vector<Link*> order;
            fds.push_back({listenFd, POLLIN, 0});
            fds.push_back({wake[0], POLLIN, 0});
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (auto& link : links) {
                    fds.push_back({link->fd, POLLIN, 0});
                    order.push_back(link.get());
                }
            }
            if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
            if (fds[1].revents) {
                char drain[64];
                (void)::read(wake[0], drain, sizeof drain);
            }
            if (fds[0].revents & POLLIN) {
                // Taken under the lock so that quiet() never sees a link between the backlog and the list.
                std::lock_guard<std::mutex> lock(mutex);
                const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    int one = 1;
                    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    auto link = std::make_unique<Link>();
                    link->fd = fd;
                    links.push_back(std::move(link));
                    ++connections;
                }
            }
            for (std::size_t i = 0; i < order.size(); ++i) {
                if (!fds[i + 2].revents) continue;
                if (!readFrom(*order[i])) {
                    std::lock_guard<std::mutex> lock(mutex);
                    for (auto it = links.begin(); it != links.end(); ++it) {
                        if (it->get() == order[i]) {
                            ::close((*it)->fd);
                            links.erase(it);
                            break;
                        }
                    }
                }
            }
            owner->notifyChanged();
        }
    }
};

TapFront::TapFront() : m_impl(std::make_unique<Impl>())
{
    m_impl->owner = this;
    TapAPIFundData& f = m_impl->fund;
    put(f.AccountNo, m_impl->accountNo);
    put(f.CurrencyNo, "CNY");
    f.PreBalance = 1000000;
    f.Balance = 1000000;
    f.Equity = 1000000;
    f.Available = 950000;
    f.CanDraw = 900000;
    f.AccountMaintenanceMargin = 50000;
}

TapFront::~TapFront() { stop(); }

bool TapFront::start(uint16_t port)
{
    Impl& d = *m_impl;
    d.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (d.listenFd < 0) return false;
    int one = 1;
    ::setsockopt(d.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(d.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(d.listenFd, 16) != 0 ||
        ::getsockname(d.listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::pipe2(d.wake, O_CLOEXEC) != 0) {
        ::close(d.listenFd);
        d.listenFd = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    d.thread = std::thread([&d] { d.run(); });
    return true;
}

void TapFront::stop()
{
    Impl& d = *m_impl;
    if (!d.thread.joinable()) return;
    d.stopping = true;
    (void)::write(d.wake[1], "x", 1);
    d.thread.join();
    std::lock_guard<std::mutex> lock(d.mutex);
    for (auto& link : d.links) ::close(link->fd);
    d.links.clear();
    ::close(d.listenFd);
    ::close(d.wake[0]);
    ::close(d.wake[1]);
}

void TapFront::notifyChanged() const
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    m_changed.notify_all();
}

void TapFront::setCredentials(const std::string& userNo, const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->userNo = userNo;
    m_impl->password = password;
}
void TapFront::setAccount(const std::string& accountNo)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->accountNo = accountNo;
    put(m_impl->fund.AccountNo, accountNo);
}
void TapFront::setTradeDateText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->tradeDate = text;
}
void TapFront::refuseLogin(int errorCode)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->loginError = errorCode;
}
void TapFront::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->silent = silent;
}
void TapFront::dropLinks(int reason)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    for (auto& link : m_impl->links) {
        if (reason >= 0) {
            std::string body;
            putU32(body, static_cast<uint32_t>(reason));
            m_impl->write(*link, frame(kDisconnect, body));
        }
        ::shutdown(link->fd, SHUT_RDWR);
        link->loggedIn = false;
    }
}
void TapFront::failNextQuery(Query query, int errorCode)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->failNext[query] = errorCode;
}
void TapFront::rejectNextOrder(int errorCode)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->rejectCode = errorCode;
}
void TapFront::setAutoFill(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->autoFill = on;
}
void TapFront::setNoticeBeforeAction(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->noticeFirst = on;
}
void TapFront::setDuplicateFills(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->duplicateFills = on;
}
void TapFront::setUnterminatedTexts(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->unterminated = on;
}
void TapFront::setKeepHistory(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->keepHistory = on;
}
void TapFront::addPosition(const TapAPIPositionInfo& position)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->positions.push_back(position);
}
void TapFront::setFund(const TapAPIFundData& fund)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->fund = fund;
}
void TapFront::pushOrder(const TapAPIOrderInfo& order)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->broadcast(m_impl->orderNotice(0, order));
}
void TapFront::pushFill(const TapAPIFillInfo& fill)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->broadcast(frame(kRtnFill, bytes(fill)));
}
void TapFront::pushFills(const std::vector<TapAPIFillInfo>& fills)
{
    std::string out;
    out.reserve(fills.size() * (sizeof(TapAPIFillInfo) + 6));
    for (const auto& fill : fills) out += frame(kRtnFill, bytes(fill));
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->broadcast(out);
}
void TapFront::sendRaw(uint16_t type, const std::string& body)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->broadcast(frame(type, body));
}
bool TapFront::fillOrder(const std::string& orderNo, uint32_t quantity)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    for (auto& order : m_impl->orderBook) {
        if (get(order.OrderNo) != orderNo || (order.OrderState != '4' && order.OrderState != '5')) continue;
        m_impl->broadcast(m_impl->fillFrames(order, std::min(quantity, order.OrderQty - order.OrderMatchQty)));
        return true;
    }
    return false;
}

int TapFront::connections() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->connections;
}
int TapFront::logins() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->logins;
}
bool TapFront::quiet() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (!m_impl->links.empty()) return false;
    pollfd pending{m_impl->listenFd, POLLIN, 0};
    return ::poll(&pending, 1, 0) == 0;
}
int TapFront::loginAttempts() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->loginAttempts;
}
std::vector<TapFront::Request> TapFront::requests() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->requests;
}
std::vector<TapAPIOrderInfo> TapFront::orders() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->orderBook;
}

} // namespace Testing
} // namespace QV
