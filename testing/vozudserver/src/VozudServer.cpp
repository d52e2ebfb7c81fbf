#include <QV/Testing/VozudServer.h>

#include <pugixml.hpp>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

namespace QV {
namespace Testing {

namespace {

struct Order {
    std::string orderNo, reference, account, exchange, product, side, type, ccy, status = "Q", lastAction;
    int qty = 0;
    double price = 0;
    int execQty = 0;
    double execAmount = 0;
    std::string createTime, rejectReason;
    struct Trade {
        std::string id, time;
        int qty;
        double price;
    };
    std::vector<Trade> trades;
};

struct Product {
    std::string exchange, code, ccy;
    int lot;
};

const Product kProducts[] = {
    {"HKEX", "00700", "HKD", 100}, {"HKEX", "00005", "HKD", 400}, {"HKEX", "09988", "HKD", 100},
    {"US", "AAPL", "USD", 1},      {"US", "TSLA", "USD", 1},       {"SHA", "600519", "CNY", 100},
    {"SZA", "000001", "CNY", 100},
};

const Product* findProduct(const std::string& exchange, const std::string& code)
{
    for (const Product& p : kProducts)
        if (p.exchange == exchange && p.code == code) return &p;
    return nullptr;
}

std::string now()
{
    const std::time_t t = std::time(nullptr) + 8 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

std::string num(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

struct Doc {
    pugi::xml_document doc;
    pugi::xml_node root;
    Doc(const std::string& type, const std::string& msgnum)
    {
        root = doc.append_child("message");
        root.append_attribute("type").set_value(type.c_str());
        root.append_attribute("msgnum").set_value(msgnum.c_str());
    }
    static pugi::xml_node add(pugi::xml_node parent, const char* name, const std::string& text)
    {
        pugi::xml_node n = parent.append_child(name);
        n.append_child(pugi::node_pcdata).set_value(text.c_str());
        return n;
    }
    pugi::xml_node add(const char* name, const std::string& text) { return add(root, name, text); }
    std::string text() const
    {
        struct W : pugi::xml_writer {
            std::string s;
            void write(const void* d, size_t n) override { s.append(static_cast<const char*>(d), n); }
        } w;
        doc.save(w, "    ", pugi::format_indent | pugi::format_no_declaration);
        return w.s;
    }
};

void orderFields(pugi::xml_node n, const Order& o)
{
    Doc::add(n, "reference", o.reference);
    Doc::add(n, "order_no", o.orderNo);
    Doc::add(n, "client_acc_code", o.account);
    Doc::add(n, "exchange_code", o.exchange);
    Doc::add(n, "product_code", o.product);
    Doc::add(n, "bs_flag", o.side);
    Doc::add(n, "order_type", o.type);
    Doc::add(n, "ccy", o.ccy);
    Doc::add(n, "qty", std::to_string(o.qty));
    Doc::add(n, "price", num(o.price));
    Doc::add(n, "exec_qty", std::to_string(o.execQty));
    Doc::add(n, "outstand_qty", std::to_string(o.status == "Q" || o.status == "PEX" ? o.qty - o.execQty : 0));
    Doc::add(n, "exec_price", num(o.execQty ? o.execAmount / o.execQty : 0));
    Doc::add(n, "order_status", o.status);
    if (!o.lastAction.empty()) Doc::add(n, "last_order_action_code", o.lastAction);
    if (!o.rejectReason.empty()) Doc::add(n, "reject_reason", o.rejectReason);
    Doc::add(n, "create_time", o.createTime);
    Doc::add(n, "updated_time", now());
}

void tradesOf(pugi::xml_node n, const Order& o)
{
    pugi::xml_node trades = n.append_child("trades");
    for (const Order::Trade& t : o.trades) {
        pugi::xml_node tr = trades.append_child("trade");
        Doc::add(tr, "trade_id", t.id);
        Doc::add(tr, "price", num(t.price));
        Doc::add(tr, "qty", std::to_string(t.qty));
        Doc::add(tr, "create_time", t.time);
    }
}

struct Holding {
    std::string exchange, code, ccy;
    int qty, sellable;
    double cost, price;
};
struct Cash {
    std::string ccy;
    double amount, rate;
};
struct Account {
    std::vector<Holding> holdings;
    std::vector<Cash> cash;
    bool history = false;
};

std::map<std::string, Account> accounts()
{
    std::map<std::string, Account> a;
    a["C1001"] = {{{"HKEX", "00700", "HKD", 2000, 1500, 298.6, 368.2},
                   {"HKEX", "00005", "HKD", 4000, 4000, 52.1, 61.35},
                   {"US", "AAPL", "USD", 150, 150, 171.2, 189.9},
                   {"SHA", "600519", "CNY", 200, 200, 1650.0, 1702.5},
                   {"SZA", "000001", "CNY", 5000, 5000, 10.2, 11.05}},
                  {{"HKD", 1250000.5, 1.0}, {"USD", 82000.0, 7.8}, {"CNY", 310000.0, 1.08}},
                  true};
    a["C1002"] = {{{"HKEX", "09988", "HKD", 500, 500, 88.4, 79.6}}, {{"HKD", 50000.0, 1.0}}, false};
    a["C1003"] = {{}, {}, false};
    return a;
}

} // namespace

std::string VozudServer::Message::field(const std::string& name) const
{
    std::string v;
    for (const auto& f : fields)
        if (f.first == name) v = f.second;
    return v;
}

bool VozudServer::Message::has(const std::string& name) const
{
    for (const auto& f : fields)
        if (f.first == name) return true;
    return false;
}

struct VozudServer::Impl {
    Settings settings;
    int listenFd = -1;
    uint16_t port = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> silent{false};
    std::thread acceptor;

    struct Conn {
        int fd;
        int id;
        std::mutex writeMutex;
        std::thread reader;
        std::atomic<bool> open{true};
    };
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::shared_ptr<Conn>> conns;
    int accepted = 0;
    std::vector<Message> received;
    std::vector<std::shared_ptr<Order>> orders;
    std::map<std::string, Account> accts = accounts();
    int orderSeq = 0, tradeSeq = 0;
    std::map<std::string, std::string> lastTrade; // order number -> last trade notification text
    std::map<std::string, std::string> refusals;  // message type -> "error" text
    std::map<std::string, std::string> passwords{{"C1001", "pw-1001"}, {"C1002", "pw-1002"}, {"C1003", "pw-1003"}};
    std::vector<VozudIpoIssue> ipos{{"02599", "新股甲 Holdings", "10.5-12.8", {500, 1000, 2000}},
                                    {"06699", "Beta Tech", "3.10-3.60", {1000}}};
    struct Application {
        std::string account, code;
        int qty;
        std::string ratio;
    };
    std::vector<Application> applications;

    void acceptLoop()
    {
        while (running) {
            pollfd p{listenFd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(listenFd, nullptr, nullptr);
            if (fd < 0) continue;
            auto c = std::make_shared<Conn>();
            c->fd = fd;
            {
                std::lock_guard<std::mutex> lock(mutex);
                c->id = ++accepted;
                conns.push_back(c);
            }
            changed.notify_all();
            c->reader = std::thread([this, c] { readLoop(c); });
        }
    }

    void closeConn(const std::shared_ptr<Conn>& c)
    {
        if (c->open.exchange(false)) ::shutdown(c->fd, SHUT_RDWR);
        changed.notify_all();
    }

    void readLoop(std::shared_ptr<Conn> c)
    {
        std::string buffer;
        char chunk[65536];
        while (running && c->open) {
            pollfd p{c->fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(c->fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            while (buffer.size() >= 4) {
                uint32_t len;
                std::memcpy(&len, buffer.data(), 4);
                if (len < 1 || len > 10u * 1024 * 1024) {
                    buffer.clear();
                    closeConn(c);
                    break;
                }
                if (buffer.size() < 4 + len) break;
                const std::string body = buffer.substr(4, len);
                buffer.erase(0, 4 + len);
                handle(c, inflate(body));
            }
        }
        closeConn(c);
    }

    static std::string inflate(const std::string& body)
    {
        z_stream z{};
        if (inflateInit2(&z, -15) != Z_OK) return {};
        std::string out;
        char buf[65536];
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
        z.avail_in = static_cast<uInt>(body.size());
        int rc;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            rc = ::inflate(&z, Z_NO_FLUSH);
            out.append(buf, sizeof buf - z.avail_out);
        } while (rc == Z_OK);
        inflateEnd(&z);
        return out;
    }

    void write(const std::shared_ptr<Conn>& c, const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(c->writeMutex);
        std::size_t done = 0;
        while (done < bytes.size() && c->open) {
            const ssize_t n = ::send(c->fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    void send(const std::shared_ptr<Conn>& c, const Doc& d) { write(c, frame(deflate(d.text()))); }

    std::vector<std::shared_ptr<Conn>> openConns()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::shared_ptr<Conn>> out;
        for (auto& c : conns)
            if (c->open) out.push_back(c);
        return out;
    }

    void broadcast(const std::string& bytes)
    {
        for (auto& c : openConns()) write(c, bytes);
    }

    void handle(const std::shared_ptr<Conn>& c, const std::string& text)
    {
        Message m;
        m.connection = c->id;
        m.text = text;
        pugi::xml_document doc;
        doc.load_string(text.c_str());
        const pugi::xml_node root = doc.document_element();
        m.type = root.attribute("type").value();
        m.msgnum = root.attribute("msgnum").value();
        for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element) m.fields.emplace_back(n.name(), n.text().get());
        {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(m);
        }
        changed.notify_all();
        if (silent) return;
        answer(c, m);
    }

    void response(const std::shared_ptr<Conn>& c, const std::string& msgnum, const std::string& status,
                  const std::string& error, const std::string& information = "")
    {
        Doc d("response", msgnum);
        d.add("status", status);
        if (!error.empty()) d.add("error", error);
        if (!information.empty()) d.add("information", information);
        send(c, d);
    }

    void answer(const std::shared_ptr<Conn>& c, const Message& m)
    {
        const std::string& t = m.type;
        if (t == "order_action:keep_alive") return;
        if (t == "login") {
            const bool ok = m.field("site") == settings.site && m.field("station") == settings.station &&
                            m.field("user") == settings.user && m.field("password") == settings.password;
            response(c, m.msgnum, ok ? "0" : "1001", ok ? "" : "invalid user or password");
            return;
        }
        if (t == "ccy_enq") {
            for (const char* type : {"ccy_enq_response", "exchange_master_response"}) {
                Doc d(type, m.msgnum);
                struct R {
                    const char *ccy, *base;
                    double rate, bid, ask;
                } rows[] = {{"HKD", "Y", 1, 1, 1}, {"USD", "N", 7.8, 7.79, 7.81}, {"CNY", "N", 1.08, 1.07, 1.09}};
                for (const R& r : rows) {
                    pugi::xml_node n = d.root.append_child("currency");
                    Doc::add(n, "ccy", r.ccy);
                    Doc::add(n, "base_ccy", r.base);
                    Doc::add(n, "rate", num(r.rate));
                    Doc::add(n, "bid_rate", num(r.bid));
                    Doc::add(n, "ask_rate", num(r.ask));
                }
                send(c, d);
            }
            return;
        }
        {
            std::string refusal;
            {
                std::lock_guard<std::mutex> lock(mutex);
                const auto r = refusals.find(t);
                if (r != refusals.end()) refusal = r->second;
            }
            if (!refusal.empty()) return response(c, m.msgnum, "9999", refusal);
        }
        if (t == "ipo_master") return ipoMaster(c, m);
        const std::string account = m.field("client_acc_code");
        if (t == "order_action:Add") return addOrder(c, m);
        if (t == "order_action:Update" || t == "order_action:Cancel") return changeOrder(c, m);
        if (!accts.count(account)) return response(c, m.msgnum, "2001", "unknown client account " + account);
        if (t == "portfolio") return send(c, portfolio(account, m.msgnum));
        if (t == "os_order" || t == "multi_order") {
            Doc d(t == "os_order" ? "os_order_response" : "multi_order_response", m.msgnum);
            const bool trades = m.has("order_status");
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto& o : orders) {
                if (o->account != account) continue;
                if (t == "os_order" && o->status != "Q" && o->status != "PEX") continue;
                if (trades && o->trades.empty()) continue;
                pugi::xml_node n = d.root.append_child("order");
                orderFields(n, *o);
                if (trades) tradesOf(n, *o);
            }
            send(c, d);
            return;
        }
        if (t == "order_enq" || t == "order_trades_enq") {
            std::shared_ptr<Order> o = find(m.field("order_no"));
            if (!o || o->account != account) return response(c, m.msgnum, "3001", "order not found");
            Doc d(t + "_response", m.msgnum);
            std::lock_guard<std::mutex> lock(mutex);
            if (t == "order_enq") orderFields(d.root, *o);
            else tradesOf(d.root, *o);
            send(c, d);
            return;
        }
        if (t == "cash_io") {
            Doc d("cash_io_response", m.msgnum);
            if (accts[account].history) {
                struct R {
                    const char *id, *ccy, *type, *remark;
                    double amount;
                } rows[] = {{"CIO-1", "HKD", "Deposit", "存款 FPS", 200000},
                            {"CIO-2", "USD", "Withdraw", "提款 to bank", 5000},
                            {"CIO-3", "HKD", "Deposit", "interest adjustment", 12.5}};
                for (const R& r : rows) {
                    pugi::xml_node n = d.root.append_child("cash");
                    Doc::add(n, "id", r.id);
                    Doc::add(n, "ccy", r.ccy);
                    Doc::add(n, "amount", num(r.amount));
                    Doc::add(n, "create_time", "2026-12-01 10:15:00");
                    Doc::add(n, "approve_time", "2026-12-02 09:00:00");
                    Doc::add(n, "tran_type", r.type);
                    Doc::add(n, "remark", r.remark);
                }
            }
            send(c, d);
            return;
        }
        if (t == "product_io") {
            Doc d("product_io_response", m.msgnum);
            if (accts[account].history) {
                pugi::xml_node n = d.root.append_child("product");
                Doc::add(n, "exchange_code", "HKEX");
                Doc::add(n, "product_code", "00700");
                Doc::add(n, "qty", "500");
                Doc::add(n, "status", "Y");
                Doc::add(n, "create_time", "2026-11-20 11:00:00");
                Doc::add(n, "approve_time", "2026-11-21 09:30:00");
                Doc::add(n, "tran_type", "Deposit");
                Doc::add(n, "create_user", "ops01");
                Doc::add(n, "approve_user", "ops02");
                Doc::add(n, "remark", "转入 from custodian");
            }
            send(c, d);
            return;
        }
        if (accountService(c, m, account)) return;
        response(c, m.msgnum, "9001", "unknown message type " + t);
    }

    void ipoMaster(const std::shared_ptr<Conn>& c, const Message& m)
    {
        Doc d("ipo_master_response", m.msgnum);
        std::lock_guard<std::mutex> lock(mutex);
        int id = 0;
        for (const VozudIpoIssue& i : ipos) {
            ++id;
            pugi::xml_node n = d.root.append_child("ipo");
            Doc::add(n, "id", std::to_string(id));
            Doc::add(n, "exchange_code", "HKEX");
            Doc::add(n, "product_code", i.code);
            Doc::add(n, "name", i.name);
            Doc::add(n, "issue_price_range", i.priceRange);
            Doc::add(n, "max_margin_ratio", "90");
            Doc::add(n, "charge", "100");
            Doc::add(n, "start_time", "2026-12-10 09:00:00");
            Doc::add(n, "close_time", "2026-12-20 12:00:00");
            Doc::add(n, "listing_date", "2026-12-28");
        }
        id = 0;
        for (const VozudIpoIssue& i : ipos) {
            ++id;
            for (int q : i.quantities) {
                pugi::xml_node n = d.root.append_child("ipo_qty");
                Doc::add(n, "id", std::to_string(id));
                Doc::add(n, "qty", std::to_string(q));
            }
        }
        send(c, d);
        response(c, m.msgnum, "0", "");
    }

    // The password, balance, transfer and new-issue conversations; false for other types.
    bool accountService(const std::shared_ptr<Conn>& c, const Message& m, const std::string& account)
    {
        const std::string& t = m.type;
        if (t == "order_action:ReleaseHold") {
            std::shared_ptr<Order> o = m.has("order_no") ? find(m.field("order_no")) : nullptr;
            if (!o && m.has("reference")) {
                std::lock_guard<std::mutex> lock(mutex);
                for (auto& x : orders)
                    if (x->reference == m.field("reference")) o = x;
            }
            if (!o) response(c, m.msgnum, "3001", "order not found");
            else response(c, m.msgnum, "0", "");
            return true;
        }
        if (t == "client_cash_bal") {
            Doc d("client_cash_bal_response", m.msgnum);
            pugi::xml_node bals = d.root.append_child("bals");
            for (const Cash& cash : accts[account].cash) {
                pugi::xml_node b = bals.append_child("bal");
                Doc::add(b, "ccy", cash.ccy);
                Doc::add(b, "bos_t0_amt", num(cash.amount));
                Doc::add(b, "bos_t1_amt", num(cash.amount / 10));
                Doc::add(b, "bos_tn_amt", "0");
                Doc::add(b, "bos_db_interest", "0.5");
                Doc::add(b, "bos_cr_interest", "0.25");
            }
            send(c, d);
            response(c, m.msgnum, "0", "");
            return true;
        }
        if (t == "chg_pwd" || t == "set_internet_pwd" || t == "client_auth") {
            std::unique_lock<std::mutex> lock(mutex);
            std::string& pwd = passwords[account];
            if (t == "chg_pwd" && m.field("old_pwd") != pwd) {
                lock.unlock();
                response(c, m.msgnum, "4001", "old password does not match");
                return true;
            }
            if (t == "client_auth") {
                const bool ok = m.field("pwd") == pwd;
                lock.unlock();
                if (!ok) {
                    response(c, m.msgnum, "4002", "invalid password");
                    return true;
                }
                Doc d("client_auth_response", m.msgnum);
                d.add("client_acc_code", account);
                d.add("last_login_time", "2026-12-16 09:15:30");
                send(c, d);
                response(c, m.msgnum, "0", "");
                return true;
            }
            pwd = t == "chg_pwd" ? m.field("new_pwd") : m.field("pwd");
            lock.unlock();
            response(c, m.msgnum, "0", "");
            return true;
        }
        if (t == "cash_in" || t == "cash_out") {
            const bool ok = std::atof(m.field("amount").c_str()) > 0 && !m.field("ccy").empty();
            response(c, m.msgnum, ok ? "0" : "5001", ok ? "" : "invalid amount or currency");
            return true;
        }
        if (t == "ipo_add" || t == "ipo_cancel") {
            std::unique_lock<std::mutex> lock(mutex);
            const std::string code = m.field("product_code");
            bool listed = false;
            for (const auto& i : ipos) listed = listed || i.code == code;
            if (!listed) {
                lock.unlock();
                response(c, m.msgnum, "6001", "no open issue " + code);
                return true;
            }
            auto it = applications.begin();
            while (it != applications.end() && !(it->account == account && it->code == code)) ++it;
            if (t == "ipo_add") {
                if (it != applications.end()) {
                    lock.unlock();
                    response(c, m.msgnum, "6002", "already applied");
                    return true;
                }
                applications.push_back({account, code, std::atoi(m.field("qty").c_str()), m.field("loan_ratio")});
            } else {
                if (it == applications.end()) {
                    lock.unlock();
                    response(c, m.msgnum, "6003", "no application");
                    return true;
                }
                applications.erase(it);
            }
            lock.unlock();
            response(c, m.msgnum, "0", "");
            return true;
        }
        if (t == "ipo_enq") {
            Doc d("ipo_enq_response", m.msgnum);
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (const auto& a : applications) {
                    if (a.account != account) continue;
                    pugi::xml_node n = d.root.append_child("application");
                    Doc::add(n, "exchange_code", "HKEX");
                    Doc::add(n, "product_code", a.code);
                    Doc::add(n, "qty", std::to_string(a.qty));
                    Doc::add(n, "actual_qty", "0");
                    Doc::add(n, "amount", num(a.qty * 12.8));
                    Doc::add(n, "charge", "100");
                    Doc::add(n, "create_time", "2026-12-17 10:00:00");
                }
            }
            send(c, d);
            response(c, m.msgnum, "0", "");
            return true;
        }
        return false;
    }

    Doc portfolio(const std::string& account, const std::string& msgnum)
    {
        const Account& a = accts[account];
        Doc d("portfolio_response", msgnum);
        double cash = 0, mv = 0;
        for (const Cash& c : a.cash) cash += c.amount * c.rate;
        for (const Holding& h : a.holdings) mv += h.qty * h.price;
        d.add("client_acc_code", account);
        d.add("avail_pp", num(cash * 0.9));
        d.add("os_buy", num(cash * 0.1));
        d.add("total_cash", num(cash));
        d.add("total_mkt_value", num(mv));
        d.add("total_margin_value", num(mv * 0.5));
        pugi::xml_node limits = d.root.append_child("limits");
        pugi::xml_node l = limits.append_child("limit");
        Doc::add(l, "limit_code", "LOAN");
        Doc::add(l, "limit_value", num(500000));
        pugi::xml_node pos = d.root.append_child("product_pos");
        for (const Holding& h : a.holdings) {
            pugi::xml_node n = pos.append_child("product");
            Doc::add(n, "exchange_code", h.exchange);
            Doc::add(n, "product_code", h.code);
            Doc::add(n, "qty", std::to_string(h.qty));
            Doc::add(n, "avail_sell_qty", std::to_string(h.sellable));
            Doc::add(n, "os_sell_qty", "0");
            Doc::add(n, "max_sell_qty", std::to_string(h.sellable));
            Doc::add(n, "uncleared_qty", std::to_string(h.qty - h.sellable));
            Doc::add(n, "avg_cost", num(h.cost));
            Doc::add(n, "margin_value", num(h.qty * h.price * 0.5));
            Doc::add(n, "price", num(h.price));
            Doc::add(n, "pl", num(h.qty * (h.price - h.cost)));
            Doc::add(n, "ccy", h.ccy);
        }
        pugi::xml_node cp = d.root.append_child("cash_pos");
        for (const Cash& c : a.cash) {
            pugi::xml_node n = cp.append_child("cash");
            Doc::add(n, "ccy", c.ccy);
            Doc::add(n, "rate", num(c.rate));
            Doc::add(n, "amt", num(c.amount));
            Doc::add(n, "uncleared_amt", "0");
        }
        return d;
    }

    std::shared_ptr<Order> find(const std::string& orderNo)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& o : orders)
            if (o->orderNo == orderNo) return o;
        return nullptr;
    }

    Doc notification(const char* type, const Order& o)
    {
        Doc d(type, "0");
        orderFields(d.root, o);
        if (std::strcmp(type, "trade_notification") == 0) tradesOf(d.root, o);
        return d;
    }

    void addOrder(const std::shared_ptr<Conn>& c, const Message& m)
    {
        const std::string account = m.field("client_acc_code");
        if (m.field("password") != settings.password) return response(c, m.msgnum, "1002", "wrong trading password");
        if (!accts.count(account)) return response(c, m.msgnum, "2001", "unknown client account " + account);
        const Product* p = findProduct(m.field("exchange_code"), m.field("product_code"));
        if (!p) return response(c, m.msgnum, "4001", "unknown product " + m.field("product_code"));
        const std::string type = m.field("order_type");
        if (type.empty() || (type == "M" && p->exchange != "US"))
            return response(c, m.msgnum, "4002", "order type not accepted");
        auto o = std::make_shared<Order>();
        o->reference = m.field("reference");
        o->account = account;
        o->exchange = p->exchange;
        o->product = p->code;
        o->ccy = p->ccy;
        o->side = m.field("bs_flag");
        o->type = type;
        o->qty = std::atoi(m.field("qty").c_str());
        o->price = std::atof(m.field("price").c_str());
        o->createTime = now();
        if (o->qty <= 0) return response(c, m.msgnum, "4003", "quantity must be positive");
        {
            std::lock_guard<std::mutex> lock(mutex);
            o->orderNo = "V" + std::to_string(100000 + ++orderSeq);
            orders.push_back(o);
        }
        // The exchange refuses a quantity that is not a whole number of lots, after the
        // server took the order.
        const bool oddLot = o->qty % p->lot != 0;
        if (oddLot) {
            o->status = "REJ";
            o->rejectReason = "4010 Quantity is not a multiple of the board lot";
        }
        Doc first = notification("order_notification", *o);
        bool pushFirst;
        {
            std::lock_guard<std::mutex> lock(mutex);
            pushFirst = settings.pushBeforeResponse;
        }
        if (pushFirst) send(c, first);
        response(c, m.msgnum, "0", "", o->orderNo + "," + o->status);
        if (!pushFirst) send(c, first);
        if (settings.autoFill && !oddLot) {
            const int half = o->qty / 2;
            if (half > 0) tradeFor(o, half, o->price);
            tradeFor(o, o->qty - half, o->price);
        }
    }

    void changeOrder(const std::shared_ptr<Conn>& c, const Message& m)
    {
        if (m.field("password") != settings.password) return response(c, m.msgnum, "1002", "wrong trading password");
        std::shared_ptr<Order> o = find(m.field("order_no"));
        if (!o) {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto& x : orders)
                if (x->reference == m.field("reference") && x->account == m.field("client_acc_code")) o = x;
        }
        if (!o || o->account != m.field("client_acc_code")) return response(c, m.msgnum, "3001", "order not found");
        bool working;
        {
            std::lock_guard<std::mutex> lock(mutex);
            working = o->status == "Q" || o->status == "PEX";
            if (working && m.type == "order_action:Cancel") {
                o->status = "CAN";
                o->lastAction = "Cancel";
            } else if (working) {
                o->qty = std::atoi(m.field("qty").c_str());
                o->price = std::atof(m.field("price").c_str());
                o->lastAction = "Update";
            }
        }
        if (!working) return response(c, m.msgnum, "3002", "order is no longer working");
        response(c, m.msgnum, "0", "");
        send(c, notification("order_notification", *o));
    }

    bool tradeFor(const std::shared_ptr<Order>& o, int qty, double price)
    {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (o->status != "Q" && o->status != "PEX") return false;
            o->trades.push_back({"T" + std::to_string(500000 + ++tradeSeq), now(), qty, price});
            o->execQty += qty;
            o->execAmount += qty * price;
            o->status = o->execQty >= o->qty ? "FEX" : "PEX";
            text = notification("trade_notification", *o).text();
            lastTrade[o->orderNo] = text;
        }
        broadcast(frame(deflate(text)));
        return true;
    }
};

VozudServer::VozudServer(Settings settings) : m_impl(new Impl)
{
    m_impl->settings = std::move(settings);
}

VozudServer::~VozudServer()
{
    stop();
}

bool VozudServer::start(uint16_t port)
{
    Impl& s = *m_impl;
    s.listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s.listenFd < 0) return false;
    int one = 1;
    ::setsockopt(s.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s.listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s.listenFd, 16) != 0) {
        ::close(s.listenFd);
        s.listenFd = -1;
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&a), &len);
    s.port = ntohs(a.sin_port);
    s.running = true;
    s.acceptor = std::thread([&s] { s.acceptLoop(); });
    return true;
}

void VozudServer::stop()
{
    Impl& s = *m_impl;
    if (!s.running.exchange(false)) return;
    if (s.acceptor.joinable()) s.acceptor.join();
    std::vector<std::shared_ptr<Impl::Conn>> conns;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        conns = s.conns;
    }
    for (auto& c : conns) {
        s.closeConn(c);
        if (c->reader.joinable()) c->reader.join();
        ::close(c->fd);
    }
    ::close(s.listenFd);
    s.listenFd = -1;
}

uint16_t VozudServer::port() const
{
    return m_impl->port;
}

std::string VozudServer::address() const
{
    return "tcp://127.0.0.1:" + std::to_string(port());
}

std::string VozudServer::tradeAddrs() const
{
    return address() + ";" + address() + ";site=" + m_impl->settings.site + ";station=" + m_impl->settings.station +
           ";reserved=0";
}

std::vector<VozudServer::Message> VozudServer::received() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->received;
}

std::vector<VozudServer::Message> VozudServer::received(const std::string& type) const
{
    std::vector<Message> out;
    for (const Message& m : received())
        if (m.type == type) out.push_back(m);
    return out;
}

void VozudServer::clearReceived()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->received.clear();
}

bool VozudServer::waitFor(const std::string& type, std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] {
        std::size_t n = 0;
        for (const Message& m : m_impl->received) n += m.type == type;
        return n >= count;
    });
}

int VozudServer::connections() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->accepted;
}

int VozudServer::openConnections() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    int n = 0;
    for (auto& c : m_impl->conns) n += c->open ? 1 : 0;
    return n;
}

bool VozudServer::waitForConnections(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->accepted >= count; });
}

void VozudServer::dropLink()
{
    for (auto& c : m_impl->openConns()) m_impl->closeConn(c);
}

void VozudServer::refuse(const std::string& type, const std::string& error)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (error.empty()) m_impl->refusals.erase(type);
    else m_impl->refusals[type] = error;
}

void VozudServer::setIpoIssues(std::vector<VozudIpoIssue> issues)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->ipos = std::move(issues);
}

std::string VozudServer::password(const std::string& account) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto it = m_impl->passwords.find(account);
    return it == m_impl->passwords.end() ? std::string() : it->second;
}

void VozudServer::setSilent(bool silent)
{
    m_impl->silent = silent;
}

void VozudServer::setPushBeforeResponse(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->settings.pushBeforeResponse = on;
}

void VozudServer::sendRaw(const std::string& bytes)
{
    m_impl->broadcast(bytes);
}

void VozudServer::sendMessage(const std::string& xml)
{
    m_impl->broadcast(frame(deflate(xml)));
}

std::string VozudServer::deflate(const std::string& text)
{
    // One stream per thread, reset for each message: setting one up costs more than most
    // messages take to compress.
    struct Stream {
        z_stream z{};
        Stream() { deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); }
        ~Stream() { deflateEnd(&z); }
    };
    thread_local Stream stream;
    z_stream& z = stream.z;
    deflateReset(&z);
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    ::deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    return out;
}

std::string VozudServer::frame(const std::string& body)
{
    const uint32_t n = static_cast<uint32_t>(body.size());
    std::string out(4, '\0');
    std::memcpy(&out[0], &n, 4);
    return out + body;
}

std::vector<std::string> VozudServer::orderNumbers() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::vector<std::string> out;
    for (auto& o : m_impl->orders) out.push_back(o->orderNo);
    return out;
}

bool VozudServer::fill(const std::string& orderNo, int qty, double price)
{
    auto o = m_impl->find(orderNo);
    return o && m_impl->tradeFor(o, qty, price);
}

bool VozudServer::reject(const std::string& orderNo, const std::string& reason)
{
    auto o = m_impl->find(orderNo);
    if (!o) return false;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        o->status = "REJ";
        o->rejectReason = reason;
        text = m_impl->notification("order_notification", *o).text();
    }
    m_impl->broadcast(frame(deflate(text)));
    return true;
}

bool VozudServer::resendLastTrade(const std::string& orderNo)
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        const auto it = m_impl->lastTrade.find(orderNo);
        if (it == m_impl->lastTrade.end()) return false;
        text = it->second;
    }
    m_impl->broadcast(frame(deflate(text)));
    return true;
}

std::string VozudServer::portfolioText(const std::string& account, const std::string& msgnum) const
{
    return m_impl->portfolio(account, msgnum).text();
}

} // namespace Testing
} // namespace QV
