#include <omsserver/OmsServer.h>

#include <ordersystem/Comm/Protocol.h>

#include <QV/Base/Common/Compressor.h>

#include <boost/asio.hpp>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <future>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

namespace QV {
namespace Testing {

namespace asio = boost::asio;
using asio::ip::tcp;
using Base::Common::COMPRESS_TYPE;
using Base::Common::Compressor;

namespace {

constexpr uint32_t kMaxPackage = 4194304;

template <size_t N>
void setText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <size_t N>
std::string text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

RspInfoField status(int id, const char* msg)
{
    RspInfoField s;
    std::memset(&s, 0, sizeof s);
    s.ErrorID = id;
    setText(s.ErrorMsg, msg);
    return s;
}

void putBe32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

uint32_t getBe32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

} // namespace

class Session;

struct OmsServer::Impl : std::enable_shared_from_this<OmsServer::Impl> {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer heartbeatTimer{io};
    std::thread thread;
    uint16_t port = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable cv;
    std::map<std::string, std::string> users;
    std::set<std::shared_ptr<Session>> sessions;
    std::vector<ReceivedPackage> received;
    bool recording = true;
    bool silent = false;
    int replyCompression = 0;
    std::chrono::milliseconds heartbeatInterval{0};
    int heartbeats = 0;
    int logins = 0;

    struct Order {
        OrderField rec;
        std::weak_ptr<Session> owner;
    };
    std::map<std::string, Order> orders;
    std::vector<TradeField> trades;
    std::map<std::string, ConditionOrderDetail> condOrders;
    std::map<std::string, StockLoanOrder> loanOrders;
    int nextId = 1;

    void start();
    void accept();
    void armHeartbeat();
    // All below run on the I/O thread.
    void handle(const std::shared_ptr<Session>& s, const proto::Package& pkg);
    void sendTo(const std::shared_ptr<Session>& s, const Encoder& enc);
    std::shared_ptr<Session> ownerOf(const Order& o);
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(OmsServer::Impl& server, tcp::socket socket) : m_server(server), m_socket(std::move(socket)) {}

    void start() { read(); }

    // I/O thread.
    void sendFramed(uint8_t type, uint32_t id, const unsigned char* body, size_t len, int compress)
    {
        if (!m_socket.is_open()) return;
        auto out = std::make_shared<std::vector<unsigned char>>(10 + len + 1100);
        int written = 0;
        uint8_t flags = 0;
        if (compress && len) {
            written = m_compressor.compress(static_cast<COMPRESS_TYPE>(compress), body, static_cast<int>(len),
                out->data() + 10, static_cast<int>(out->size() - 10));
            if (written > 0) flags = static_cast<uint8_t>(compress << 2);
        }
        if (written <= 0) {
            if (len) std::memcpy(out->data() + 10, body, len);
            written = static_cast<int>(len);
        }
        out->resize(10 + written);
        putBe32(out->data(), static_cast<uint32_t>(out->size()));
        putBe32(out->data() + 4, id);
        (*out)[8] = type;
        (*out)[9] = flags;
        writeRaw(out);
    }

    void writeRaw(std::shared_ptr<std::vector<unsigned char>> bytes)
    {
        m_out.push_back(std::move(bytes));
        if (m_inFlight.empty()) writeNext();
    }

    void close()
    {
        boost::system::error_code ec;
        m_socket.shutdown(tcp::socket::shutdown_both, ec);
        m_socket.close(ec);
    }

    std::string user;
    bool loggedIn = false;

private:
    // Everything queued while a write was in flight leaves in the next single write.
    void writeNext()
    {
        m_inFlight.swap(m_out);
        m_out.clear();
        std::vector<asio::const_buffer> buffers;
        buffers.reserve(m_inFlight.size());
        for (const auto& b : m_inFlight) buffers.emplace_back(asio::buffer(*b));
        auto self = shared_from_this();
        asio::async_write(m_socket, buffers, [self](boost::system::error_code ec, size_t) {
            self->m_inFlight.clear();
            if (ec) {
                self->m_out.clear();
                return;
            }
            if (!self->m_out.empty()) self->writeNext();
        });
    }

    void read()
    {
        auto self = shared_from_this();
        m_socket.async_read_some(asio::buffer(m_chunk), [self](boost::system::error_code ec, size_t n) {
            if (ec) {
                self->gone();
                return;
            }
            self->m_in.insert(self->m_in.end(), self->m_chunk, self->m_chunk + n);
            if (!self->consume()) {
                self->close();
                self->gone();
                return;
            }
            self->read();
        });
    }

    void gone()
    {
        std::lock_guard<std::mutex> lock(m_server.mutex);
        m_server.sessions.erase(shared_from_this());
        m_server.cv.notify_all();
    }

    // Cuts whole packages out of the stream; false on a length a real server refuses.
    bool consume()
    {
        size_t pos = 0;
        while (m_in.size() - pos >= 10) {
            const uint32_t len = getBe32(&m_in[pos]);
            if (len < 10 || len > kMaxPackage) return false;
            if (m_in.size() - pos < len) break;
            packageIn(&m_in[pos], len);
            pos += len;
        }
        m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(pos));
        return true;
    }

    void packageIn(const unsigned char* p, uint32_t len)
    {
        ReceivedPackage rp;
        rp.id = getBe32(p + 4);
        rp.type = p[8];
        rp.flags = p[9];
        if (rp.type == 1) {
            std::lock_guard<std::mutex> lock(m_server.mutex);
            ++m_server.heartbeats;
            m_server.cv.notify_all();
            return;
        }
        const unsigned char* body = p + 10;
        uint32_t bodyLen = len - 10;
        std::vector<unsigned char> plain;
        const int c = (rp.flags >> 2) & 7;
        if (c != 0 && bodyLen) {
            if (c > 6 || m_compressor.decompress(static_cast<COMPRESS_TYPE>(c), body, static_cast<int>(bodyLen), plain) < 1) {
                record(std::move(rp));
                return;
            }
            body = plain.data();
            bodyLen = static_cast<uint32_t>(plain.size());
        }
        std::shared_ptr<proto::Package> pkg;
        try {
            pkg = proto::decodePackage(body, bodyLen);
        } catch (const std::exception&) {
            record(std::move(rp));
            return;
        }
        rp.decoded = true;
        rp.msgId = pkg->header->msgId;
        rp.requestId = pkg->requestId;
        rp.seq = pkg->header->seq;
        rp.chain = pkg->header->chain;
        for (const auto& it : pkg->items) {
            rp.items.emplace_back(it.head->structId, std::vector<unsigned char>(it.data, it.data + it.head->length));
        }
        record(std::move(rp));
        m_server.handle(shared_from_this(), *pkg);
    }

    void record(ReceivedPackage rp)
    {
        std::lock_guard<std::mutex> lock(m_server.mutex);
        if (m_server.recording) m_server.received.push_back(std::move(rp));
        m_server.cv.notify_all();
    }

    OmsServer::Impl& m_server;
    tcp::socket m_socket;
    unsigned char m_chunk[65536];
    std::vector<unsigned char> m_in;
    std::vector<std::shared_ptr<std::vector<unsigned char>>> m_out;
    std::vector<std::shared_ptr<std::vector<unsigned char>>> m_inFlight;
    Compressor m_compressor;
};

void OmsServer::Impl::start()
{
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(ep.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(ep);
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    accept();
    thread = std::thread([this] {
        for (;;) {
            try {
                io.run();
                return;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "omsserver: handler raised: %s\n", e.what());
            }
        }
    });
}

void OmsServer::Impl::accept()
{
    acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
        if (ec) return; // closed
        socket.set_option(tcp::no_delay(true));
        auto s = std::make_shared<Session>(*this, std::move(socket));
        {
            std::lock_guard<std::mutex> lock(mutex);
            sessions.insert(s);
            cv.notify_all();
        }
        s->start();
        accept();
    });
}

void OmsServer::Impl::armHeartbeat()
{
    std::chrono::milliseconds interval;
    {
        std::lock_guard<std::mutex> lock(mutex);
        interval = heartbeatInterval;
    }
    if (interval.count() <= 0) return;
    heartbeatTimer.expires_after(interval);
    heartbeatTimer.async_wait([this](boost::system::error_code ec) {
        if (ec) return;
        std::set<std::shared_ptr<Session>> all;
        bool quiet;
        {
            std::lock_guard<std::mutex> lock(mutex);
            all = sessions;
            quiet = silent;
        }
        if (!quiet) {
            for (const auto& s : all) s->sendFramed(1, static_cast<uint32_t>(std::time(nullptr)), nullptr, 0, 0);
        }
        armHeartbeat();
    });
}

void OmsServer::Impl::sendTo(const std::shared_ptr<Session>& s, const Encoder& enc)
{
    int compress;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (silent) return;
        compress = replyCompression;
    }
    if (s) s->sendFramed(0, 0, enc.data(), enc.size(), compress);
}

std::shared_ptr<Session> OmsServer::Impl::ownerOf(const Order& o)
{
    if (auto s = o.owner.lock()) return s;
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& s : sessions) {
        if (s->loggedIn && s->user == text(o.rec.User)) return s;
    }
    return nullptr;
}

namespace {

std::shared_ptr<Encoder> replyOf(int32_t msgId, int32_t requestId, bool last = true)
{
    auto enc = Encoder::create(msgId, requestId);
    enc->setChain(proto::CHAIN_REPLY);
    enc->setLast(last);
    return enc;
}

std::shared_ptr<Encoder> pushOf(int32_t msgId)
{
    auto enc = std::make_shared<Encoder>(msgId, 0);
    enc->setChain(proto::CHAIN_NONE);
    return enc;
}

template <class T>
const T* itemOf(const proto::Package& pkg, uint16_t structId, T& storage)
{
    for (const auto& it : pkg.items) {
        if (it.head->structId == structId) {
            std::memset(static_cast<void*>(&storage), 0, sizeof storage);
            std::memcpy(static_cast<void*>(&storage), it.data, std::min<size_t>(it.head->length, sizeof storage));
            return &storage;
        }
    }
    return nullptr;
}

} // namespace

void OmsServer::Impl::handle(const std::shared_ptr<Session>& s, const proto::Package& pkg)
{
    const int32_t msg = pkg.header->msgId;
    const int32_t rid = pkg.requestId;

    auto fail = [&](int32_t replyMsg, int code, const char* why) {
        auto r = replyOf(replyMsg, rid);
        r->add(status(code, why));
        sendTo(s, *r);
    };
    auto nextId = [&](const char* prefix) {
        std::lock_guard<std::mutex> lock(mutex);
        return prefix + std::to_string(this->nextId++);
    };

    if (msg == MSG_REQ_USER_LOGIN) {
        ReqUserLoginField req;
        if (!itemOf(pkg, ReqUserLoginField::StructId, req)) return fail(MSG_RSP_USER_LOGIN, kBadLogin, "no login record");
        const std::string user = text(req.User);
        bool known, other = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = users.find(user);
            known = it != users.end() && it->second == text(req.Password);
            for (const auto& o : sessions) other |= o != s && o->loggedIn && o->user == user;
        }
        std::memset(req.Password, 0, sizeof req.Password);
        if (!known) return fail(MSG_RSP_USER_LOGIN, kBadLogin, "invalid user or password");
        if (other && req.LoginFlag != BOOL_TRUE) {
            return fail(MSG_RSP_USER_LOGIN, kAlreadyLoggedIn, "user already logged in");
        }
        s->user = user;
        s->loggedIn = true;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++logins;
            cv.notify_all();
        }
        RspUserLoginField rsp;
        std::memset(&rsp, 0, sizeof rsp);
        setText(rsp.User, user);
        rsp.FrontID = 1;
        setText(rsp.IP, "127.0.0.1");
        auto r = replyOf(MSG_RSP_USER_LOGIN, rid);
        r->add(rsp);
        r->add(status(0, ""));
        return sendTo(s, *r);
    }
    if (!s->loggedIn) {
        auto r = replyOf(MSG_ERROR, rid);
        r->add(status(kNotLoggedIn, "not logged in"));
        return sendTo(s, *r);
    }

    switch (msg) {
    case MSG_REQ_USER_LOGOUT: {
        UserLogoutField req{};
        itemOf(pkg, UserLogoutField::StructId, req);
        s->loggedIn = false;
        auto r = replyOf(MSG_RSP_USER_LOGOUT, rid);
        r->add(req);
        r->add(status(0, ""));
        return sendTo(s, *r);
    }
    case MSG_REQ_MODIFY_PASSWORD: {
        ReqModifyPassword req{};
        itemOf(pkg, ReqModifyPassword::StructId, req);
        bool ok;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = users.find(s->user);
            ok = it != users.end() && it->second == text(req.Pwd);
            if (ok) it->second = text(req.NewPwd);
        }
        if (!ok) return fail(MSG_RSP_MODIFY_PASSWORD, kBadPassword, "wrong password");
        RespModifyPassword rsp;
        std::memset(&rsp, 0, sizeof rsp);
        std::memcpy(rsp.BrokerID, req.BrokerID, sizeof rsp.BrokerID);
        std::memcpy(rsp.User, req.User, sizeof rsp.User);
        auto r = replyOf(MSG_RSP_MODIFY_PASSWORD, rid);
        r->add(rsp);
        r->add(status(0, ""));
        return sendTo(s, *r);
    }
    case MSG_REQ_ORDER_INSERT: {
        OrderInsertField req{};
        itemOf(pkg, OrderInsertField::StructId, req);
        auto r = replyOf(MSG_RSP_ORDER_INSERT, rid);
        r->add(req);
        OrderField o;
        std::memset(&o, 0, sizeof o);
        std::memcpy(o.Acct, req.Acct, sizeof o.Acct);
        o.Exch = req.Exch;
        std::memcpy(o.Code, req.Code, sizeof o.Code);
        setText(o.User, s->user);
        setText(o.OrdID, nextId("O"));
        o.OpenClose = req.OpenClose;
        o.Side = req.Side;
        o.Volume = req.Volume;
        o.Vol = req.Volume;
        o.Price = req.Price;
        o.OrdType = req.OrdType;
        o.TIF = req.TIF;
        o.PriceLevel = req.PriceLevel;
        if (req.Volume <= 0) {
            r->add(status(kInvalidVolume, "invalid volume"));
            o.Status = ORDER_STATUS_REJECTED;
            o.ExecType = EXEC_INSERT_REJECT;
            o.ErrorID = kInvalidVolume;
            setText(o.OrdStatusInfo, "invalid volume");
        } else {
            r->add(status(0, ""));
            o.Status = ORDER_STATUS_NEW;
            o.ExecType = EXEC_NEW;
            std::lock_guard<std::mutex> lock(mutex);
            orders[text(o.OrdID)] = Order{o, s};
        }
        sendTo(s, *r);
        auto p = pushOf(MSG_RTN_ORDER);
        p->add(o);
        return sendTo(s, *p);
    }
    case MSG_REQ_ORDER_CANCEL:
    case MSG_REQ_ORDER_UPDATE: {
        const bool cancel = msg == MSG_REQ_ORDER_CANCEL;
        OrderCancelField c{};
        OrderUpdateField u{};
        std::string id;
        if (cancel) {
            itemOf(pkg, OrderCancelField::StructId, c);
            id = text(c.OrdID);
        } else {
            itemOf(pkg, OrderUpdateField::StructId, u);
            id = text(u.OrdID);
        }
        OrderField o{};
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = orders.find(id);
            if (it != orders.end() && (it->second.rec.Status == ORDER_STATUS_NEW
                                          || it->second.rec.Status == ORDER_STATUS_PARTIALLY_FILLED)) {
                found = true;
                OrderField& rec = it->second.rec;
                if (cancel) {
                    rec.Status = ORDER_STATUS_CANCELED;
                    rec.ExecType = EXEC_CANCELED;
                } else {
                    rec.Price = u.Price;
                    rec.Volume = u.Volume;
                    rec.Vol = u.Volume;
                    rec.ExecType = EXEC_REPLACED;
                }
                o = rec;
            }
        }
        auto r = replyOf(cancel ? MSG_RSP_ORDER_CANCEL : MSG_RSP_ORDER_UPDATE, rid);
        if (cancel) {
            r->add(c);
        } else {
            r->add(u);
        }
        r->add(found ? status(0, "") : status(kOrderNotFound, "order not found or not open"));
        sendTo(s, *r);
        if (found) {
            auto p = pushOf(MSG_RTN_ORDER);
            p->add(o);
            sendTo(s, *p);
        }
        return;
    }
    case MSG_REQ_QRY_ORDER:
    case MSG_REQ_QRY_TRADE:
    case MSG_REQ_QRY_POSITION: {
        std::vector<std::vector<unsigned char>> rows;
        uint16_t structId = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (msg == MSG_REQ_QRY_ORDER) {
                structId = OrderField::StructId;
                for (const auto& kv : orders) {
                    if (text(kv.second.rec.User) != s->user) continue;
                    auto b = reinterpret_cast<const unsigned char*>(&kv.second.rec);
                    rows.emplace_back(b, b + sizeof(OrderField));
                }
            } else if (msg == MSG_REQ_QRY_TRADE) {
                structId = TradeField::StructId;
                for (const auto& t : trades) {
                    if (text(t.User) != s->user) continue;
                    auto b = reinterpret_cast<const unsigned char*>(&t);
                    rows.emplace_back(b, b + sizeof(TradeField));
                }
            } else {
                structId = PositionField::StructId;
                std::map<std::string, PositionField> pos;
                for (const auto& t : trades) {
                    if (text(t.User) != s->user) continue;
                    PositionField& p = pos[text(t.Code)];
                    std::memcpy(p.Code, t.Code, sizeof p.Code);
                    p.Exch = t.Exch;
                    const int v = t.Side == DIRECTION_SELL ? -t.TradeVolume : t.TradeVolume;
                    p.Position += v;
                    p.Vol += v;
                    p.CanCloseVol += v;
                }
                for (const auto& kv : pos) {
                    auto b = reinterpret_cast<const unsigned char*>(&kv.second);
                    rows.emplace_back(b, b + sizeof(PositionField));
                }
            }
        }
        const int32_t replyMsg = msg + 1;
        if (rows.empty()) {
            auto r = replyOf(replyMsg, rid);
            r->add(status(0, ""));
            return sendTo(s, *r);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            auto r = replyOf(replyMsg, rid, i + 1 == rows.size());
            r->addItem(structId, rows[i].data(), static_cast<uint16_t>(rows[i].size()));
            sendTo(s, *r);
        }
        return;
    }
    case MSG_REQ_QRY_ACCOUNT: {
        AccountField a;
        std::memset(&a, 0, sizeof a);
        QryAccountField q{};
        itemOf(pkg, QryAccountField::StructId, q);
        std::memcpy(a.Acct, q.Acct, sizeof q.Acct);
        a.CurrencyID = CURRENCY_HKD;
        a.CurrencyExchangeRate = 1;
        a.AvailableFund = 1000000;
        auto r = replyOf(MSG_RSP_QRY_ACCOUNT, rid);
        r->add(a);
        r->add(status(0, ""));
        return sendTo(s, *r);
    }
    case MSG_REQ_COND_ORDER_INSERT:
    case MSG_REQ_COND_ORDER_UPDATE: {
        const bool insert = msg == MSG_REQ_COND_ORDER_INSERT;
        ReqCondOrderInsert req{};
        if (!itemOf(pkg, insert ? ReqCondOrderInsert::StructId : ReqCondOrderInsert::UpdateStructId, req)) {
            return fail(msg + 1, kOrderNotFound, "no condition order record");
        }
        const std::string id = insert ? nextId("C") : text(req.OrdID);
        ConditionOrderDetail d;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!insert && !condOrders.count(id)) {
                d.Status = static_cast<CondOrderStatusType>(0);
            }
            ConditionOrderDetail& rec = condOrders[id];
            std::memset(&rec, 0, sizeof rec);
            std::memcpy(&rec, &req, 60); // common head
            rec.BeginDate = req.BeginDate;
            rec.BeginTime = req.BeginTime;
            rec.EndDate = req.EndDate;
            rec.EndTime = req.EndTime;
            rec.PriceType = req.PriceType;
            rec.CompareOp = req.CompareOp;
            rec.TargetPrice = req.TargetPrice;
            std::memcpy(rec.RefID, req.RefID, sizeof rec.RefID);
            setText(rec.OrdID, id);
            rec.Status = COND_STATUS_WAITING;
            rec.Exch = req.Exch;
            std::memcpy(rec.Code, req.Code, sizeof rec.Code);
            rec.Dir = req.Dir;
            rec.Vol = req.Vol;
            rec.Price = req.Price;
            rec.OrdType = req.OrdType;
            rec.CondOrdType = req.CondOrdType;
            d = rec;
        }
        RespCondOrderInsert rsp;
        std::memset(&rsp, 0, sizeof rsp);
        std::memcpy(&rsp, &req, 60);
        std::memcpy(rsp.RefID, req.RefID, sizeof rsp.RefID);
        setText(rsp.OrdID, id);
        auto r = replyOf(msg + 1, rid);
        r->add(insert ? RespCondOrderInsert::InsertReplyStructId : RespCondOrderInsert::UpdateReplyStructId, rsp);
        r->add(status(0, ""));
        sendTo(s, *r);
        auto p = pushOf(MSG_RTN_COND_ORDER_DETAIL);
        p->add(d);
        return sendTo(s, *p);
    }
    case MSG_REQ_COND_ORDER_CANCEL: {
        RespCondOrderInsert req{};
        itemOf(pkg, RespCondOrderInsert::StructId, req);
        ConditionOrderDetail d{};
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = condOrders.find(text(req.OrdID));
            if (it != condOrders.end() && it->second.Status == COND_STATUS_WAITING) {
                it->second.Status = COND_STATUS_CANCELED;
                d = it->second;
                found = true;
            }
        }
        auto r = replyOf(MSG_RSP_COND_ORDER_CANCEL, rid);
        if (!found) {
            r->add(status(kOrderNotFound, "condition order not found"));
            return sendTo(s, *r);
        }
        r->add(RespCondOrderInsert::CancelReplyStructId, req);
        r->add(status(0, ""));
        sendTo(s, *r);
        auto p = pushOf(MSG_RTN_COND_ORDER_DETAIL);
        p->add(d);
        return sendTo(s, *p);
    }
    case MSG_REQ_QUERY_COND_ORDER_DETAIL: {
        auto r = replyOf(MSG_RSP_QUERY_COND_ORDER_DETAIL, rid);
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto& kv : condOrders) r->add(kv.second);
        }
        r->add(status(0, ""));
        return sendTo(s, *r);
    }
    case MSG_REQ_STOCK_LOAN_ORDER_INSERT: {
        ReqStockLoanOrderInsert req{};
        itemOf(pkg, ReqStockLoanOrderInsert::StructId, req);
        if (req.Vol <= 0) {
            StockLoanOrderInsertError e;
            std::memset(&e, 0, sizeof e);
            std::memcpy(&e, &req, sizeof req);
            e.ErrID = kInvalidVolume;
            setText(e.ErrMsg, "invalid volume");
            fail(MSG_RSP_STOCK_LOAN_ORDER_INSERT, kInvalidVolume, "invalid volume");
            auto p = pushOf(MSG_RTN_STOCK_LOAN_ORDER_INSERT_ERROR);
            p->add(e);
            return sendTo(s, *p);
        }
        StockLoanOrder o;
        std::memset(&o, 0, sizeof o);
        std::memcpy(&o, &req, 96);
        std::memcpy(o.ClOrdID, req.ClOrdID, sizeof o.ClOrdID);
        const std::string id = nextId("L");
        setText(o.OrdID, id);
        o.Vol = req.Vol;
        o.TIF = req.TIF;
        o.Status = ORDER_STATUS_NEW;
        o.ExecType = EXEC_NEW;
        {
            std::lock_guard<std::mutex> lock(mutex);
            loanOrders[id] = o;
        }
        RespStockLoanOrderInsert rsp{};
        setText(rsp.OrdID, id);
        auto r = replyOf(MSG_RSP_STOCK_LOAN_ORDER_INSERT, rid);
        r->addItem(305, &rsp, sizeof rsp);
        r->add(status(0, ""));
        sendTo(s, *r);
        auto p = pushOf(MSG_RTN_STOCK_LOAN_ORDER);
        p->add(o);
        return sendTo(s, *p);
    }
    case MSG_REQ_STOCK_LOAN_ORDER_CANCEL: {
        ReqStockLoanOrderCancel req{};
        itemOf(pkg, ReqStockLoanOrderCancel::StructId, req);
        StockLoanOrder o{};
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = loanOrders.find(text(req.OrdID));
            if (it != loanOrders.end() && it->second.Status == ORDER_STATUS_NEW) {
                it->second.Status = ORDER_STATUS_CANCELED;
                it->second.ExecType = EXEC_CANCELED;
                o = it->second;
                found = true;
            }
        }
        if (!found) {
            StockLoanOrderCancelError e;
            std::memset(&e, 0, sizeof e);
            std::memcpy(&e, &req, sizeof req);
            e.ErrID = kOrderNotFound;
            setText(e.ErrMsg, "borrow order not found");
            fail(MSG_RSP_STOCK_LOAN_ORDER_CANCEL, kOrderNotFound, "borrow order not found");
            auto p = pushOf(MSG_RTN_STOCK_LOAN_ORDER_CANCEL_ERROR);
            p->add(e);
            return sendTo(s, *p);
        }
        RespStockLoanOrderCancel rsp{};
        std::memcpy(rsp.OrdID, req.OrdID, sizeof rsp.OrdID);
        auto r = replyOf(MSG_RSP_STOCK_LOAN_ORDER_CANCEL, rid);
        r->addItem(307, &rsp, sizeof rsp);
        r->add(status(0, ""));
        sendTo(s, *r);
        auto p = pushOf(MSG_RTN_STOCK_LOAN_ORDER);
        p->add(o);
        return sendTo(s, *p);
    }
    case MSG_REQ_QUERY_STOCK_LOAN_ORDER: {
        std::vector<StockLoanOrder> rows;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto& kv : loanOrders) rows.push_back(kv.second);
        }
        if (rows.empty()) {
            auto r = replyOf(MSG_RSP_QUERY_STOCK_LOAN_ORDER, rid);
            r->add(status(0, ""));
            return sendTo(s, *r);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            auto r = replyOf(MSG_RSP_QUERY_STOCK_LOAN_ORDER, rid, i + 1 == rows.size());
            r->add(rows[i]);
            sendTo(s, *r);
        }
        return;
    }
    default:
        break;
    }
    static const std::set<int32_t> kPlainRequests = {MSG_REQ_QRY_CURRENCY, MSG_REQ_QRY_CURRENCY_EXCHANGE_RATE,
        MSG_REQ_QRY_EXCHANGE, MSG_REQ_QRY_PARAM, MSG_REQ_QRY_INSTRUMENT, MSG_REQ_QRY_STATEMENT,
        MSG_REQ_QRY_FUND_TRANSFER, MSG_REQ_QRY_POSITION_TRANSFER, MSG_REQ_ORDER_INSERT_EX, MSG_REQ_QRY_IPO_INSTRUMENT,
        MSG_REQ_QRY_IPO_INSTRUMENT_QTY, MSG_REQ_IPO_ORDER_INSERT, MSG_REQ_IPO_ORDER_CANCEL, MSG_REQ_IPO_ORDER_ACTION,
        MSG_REQ_QRY_IPO_ORDER, MSG_REQ_QUERY_STOCK_LOAN_TRADE, MSG_REQ_QUERY_STOCK_LOAN_POSITION};
    if (!kPlainRequests.count(msg)) {
        auto r = replyOf(MSG_ERROR, rid);
        r->add(status(kOrderNotFound, "unknown request"));
        return sendTo(s, *r);
    }
    // Reference queries, IPO requests and the rest: an empty, successful last answer.
    auto r = replyOf(msg + 1, rid);
    r->add(status(0, ""));
    sendTo(s, *r);
}

bool OmsServer::fill(const std::string& ordId, int volume, double price)
{
    std::promise<bool> done;
    auto impl = m_impl;
    asio::post(impl->io, [impl, ordId, volume, price, &done] {
        OrderField o{};
        TradeField t;
        std::shared_ptr<Session> owner;
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            auto it = impl->orders.find(ordId);
            if (it == impl->orders.end() || volume <= 0
                || (it->second.rec.Status != ORDER_STATUS_NEW && it->second.rec.Status != ORDER_STATUS_PARTIALLY_FILLED)
                || it->second.rec.TradeVolume + volume > it->second.rec.Volume) {
                done.set_value(false);
                return;
            }
            OrderField& rec = it->second.rec;
            rec.TradeVolume += volume;
            rec.TrdVol = rec.TradeVolume;
            rec.TradeAmount += volume * price;
            rec.Status = rec.TradeVolume == rec.Volume ? ORDER_STATUS_FILLED : ORDER_STATUS_PARTIALLY_FILLED;
            rec.ExecType = EXEC_TRADE;
            o = rec;
            std::memset(&t, 0, sizeof t);
            setText(t.TrdID, std::to_string(impl->nextId++));
            std::memcpy(t.OrdID, rec.OrdID, sizeof t.OrdID);
            std::memcpy(t.Acct, rec.Acct, sizeof rec.Acct);
            t.Exch = rec.Exch;
            std::memcpy(t.Code, rec.Code, sizeof t.Code);
            std::memcpy(t.User, rec.User, sizeof t.User);
            t.Side = rec.Side;
            t.Price = price;
            t.TradeVolume = volume;
            t.Vol = volume;
            impl->trades.push_back(t);
        }
        {
            Impl::Order copy;
            {
                std::lock_guard<std::mutex> lock(impl->mutex);
                copy = impl->orders[ordId];
            }
            owner = impl->ownerOf(copy);
        }
        auto tp = pushOf(MSG_RTN_TRADE);
        tp->add(t);
        impl->sendTo(owner, *tp);
        auto op = pushOf(MSG_RTN_ORDER);
        op->add(o);
        impl->sendTo(owner, *op);
        done.set_value(true);
    });
    return done.get_future().get();
}

namespace {

// Runs f on the server's I/O thread and waits for it.
template <class F>
void onIoThread(const std::shared_ptr<OmsServer::Impl>& impl, F f)
{
    std::promise<void> done;
    asio::post(impl->io, [&] {
        f();
        done.set_value();
    });
    done.get_future().wait();
}

std::set<std::shared_ptr<Session>> sessionsOf(OmsServer::Impl& impl)
{
    std::lock_guard<std::mutex> lock(impl.mutex);
    return impl.sessions;
}

} // namespace

OmsServer::OmsServer() : m_impl(std::make_shared<Impl>())
{
    m_impl->start();
}

OmsServer::~OmsServer()
{
    onIoThread(m_impl, [impl = m_impl.get()] {
        boost::system::error_code ec;
        impl->acceptor.close(ec);
        impl->heartbeatTimer.cancel();
        for (const auto& s : sessionsOf(*impl)) s->close();
    });
    m_impl->io.stop();
    if (m_impl->thread.joinable()) m_impl->thread.join();
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->sessions.clear();
}

uint16_t OmsServer::port() const { return m_impl->port; }

void OmsServer::addUser(const std::string& user, const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->users[user] = password;
}

void OmsServer::setHeartbeatInterval(std::chrono::milliseconds interval)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->heartbeatInterval = interval;
    }
    onIoThread(m_impl, [impl = m_impl.get()] {
        impl->heartbeatTimer.cancel();
        impl->armHeartbeat();
    });
}

void OmsServer::setReplyCompression(int type)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->replyCompression = type;
}

void OmsServer::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->silent = silent;
}

void OmsServer::setRecording(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->recording = on;
}

void OmsServer::dropClients()
{
    onIoThread(m_impl, [impl = m_impl.get()] {
        for (const auto& s : sessionsOf(*impl)) s->close();
    });
}

void OmsServer::sendBadLength()
{
    onIoThread(m_impl, [impl = m_impl.get()] {
        for (const auto& s : sessionsOf(*impl)) {
            auto bytes = std::make_shared<std::vector<unsigned char>>(10, 0);
            putBe32(bytes->data(), 9);
            s->writeRaw(bytes);
        }
    });
}

void OmsServer::sendCutPackage()
{
    onIoThread(m_impl, [impl = m_impl.get()] {
        for (const auto& s : sessionsOf(*impl)) {
            auto bytes = std::make_shared<std::vector<unsigned char>>(60, 0);
            putBe32(bytes->data(), 120); // announces 120 bytes, 60 arrive
            s->writeRaw(bytes);
            auto keep = s;
            asio::post(impl->io, [keep] { keep->close(); });
        }
    });
}

void OmsServer::pushRaw(const std::vector<unsigned char>& body)
{
    onIoThread(m_impl, [impl = m_impl.get(), &body] {
        int compress;
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            if (impl->silent) return;
            compress = impl->replyCompression;
        }
        for (const auto& s : sessionsOf(*impl)) s->sendFramed(0, 0, body.data(), body.size(), compress);
    });
}

size_t OmsServer::clientCount() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->sessions.size();
}

bool OmsServer::waitForClients(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->cv.wait_for(lock, timeout, [&] { return m_impl->sessions.size() >= count; });
}

int OmsServer::heartbeatsReceived() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->heartbeats;
}

bool OmsServer::waitForHeartbeats(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->cv.wait_for(lock, timeout, [&] { return m_impl->heartbeats >= count; });
}

int OmsServer::loginsAccepted() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->logins;
}

std::vector<ReceivedPackage> OmsServer::received() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->received;
}

bool OmsServer::waitUntil(const std::function<bool(const std::vector<ReceivedPackage>&)>& pred,
    std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->cv.wait_for(lock, timeout, [&] { return pred(m_impl->received); });
}

bool OmsServer::waitForMessage(int32_t msgId, size_t count, std::chrono::milliseconds timeout) const
{
    return waitUntil(
        [&](const std::vector<ReceivedPackage>& all) {
            size_t n = 0;
            for (const auto& p : all) n += p.decoded && p.msgId == msgId;
            return n >= count;
        },
        timeout);
}

} // namespace Testing
} // namespace QV
