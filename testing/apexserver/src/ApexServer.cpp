#include <QV/Testing/ApexServer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace QV {
namespace Testing {

namespace {

// The server's own writing and reading of the wire (it shares no code with the kit it serves).
using Row = std::vector<std::pair<uint32_t, std::string>>;

void wireU32(std::string& out, uint32_t v)
{
    char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}
void wireText(std::string& out, const std::string& t)
{
    wireU32(out, static_cast<uint32_t>(t.size()));
    out += t;
}
std::string framed(const std::string& body)
{
    std::string out;
    wireU32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}
// kind id code message [table]; the table's columns are those of the first row.
std::string message(char kind, uint32_t id, int32_t code, const std::string& text, const std::vector<Row>* rows)
{
    std::string b(1, kind);
    wireU32(b, id);
    wireU32(b, static_cast<uint32_t>(code));
    wireText(b, text);
    if (rows) {
        const std::size_t columns = rows->empty() ? 0 : rows->front().size();
        wireU32(b, static_cast<uint32_t>(columns));
        for (std::size_t c = 0; c < columns; ++c) wireU32(b, rows->front()[c].first);
        wireU32(b, static_cast<uint32_t>(columns ? rows->size() : 0));
        for (const Row& r : *rows)
            for (std::size_t c = 0; c < columns && columns; ++c) wireText(b, c < r.size() ? r[c].second : std::string());
    }
    return framed(b);
}

struct In {
    const char* p;
    std::size_t left;
    bool u32(uint32_t& v)
    {
        if (left < 4) return false;
        const auto* b = reinterpret_cast<const uint8_t*>(p);
        v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
        p += 4;
        left -= 4;
        return true;
    }
    bool text(std::string& t)
    {
        uint32_t n = 0;
        if (!u32(n) || n > left) return false;
        t.assign(p, n);
        p += n;
        left -= n;
        return true;
    }
};

std::string clockText()
{
    std::time_t t = std::time(nullptr) + 8 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[32];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return b;
}
std::string today()
{
    std::time_t t = std::time(nullptr) + 8 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[32];
    std::snprintf(b, sizeof b, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return b;
}
std::string num(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

struct Order {
    long no = 0;
    std::string customer, market, holder, code, time;
    double price = 0, amount = 0;
    int qty = 0, filled = 0, cancelled = 0;
    long category = 1, type = 0, batch = 0;
    int result = 1; // the declaration result (753)
};
struct Trade {
    long no = 0, orderNo = 0;
    int qty = 0;
    double price = 0;
    std::string time;
};
struct Position {
    std::string market, code;
    int qty = 0;
    double cost = 0;
};
struct Funds {
    double available = 1000000, balance = 1200000;
};
struct FailRule {
    int n = 0, skip = 0;
};

struct Conn {
    int id = 0;
    int fd = -1;
    std::mutex writeMutex;            // taken after the server's mutex, never before
    std::deque<std::string> outgoing; // writeMutex
    std::thread thread;
    bool open = true;                                  // the server's mutex
    std::set<std::pair<long, std::string>> pushes;     // (push code, customer), the server's mutex
};

} // namespace

struct ApexServer::Impl {
    Settings s;
    int listenFd = -1;
    uint16_t port = 0;
    std::thread acceptThread;
    std::atomic<bool> stopping{false};

    mutable std::mutex m;
    std::condition_variable changed;
    std::vector<std::shared_ptr<Conn>> conns;
    int nextConn = 0;
    int signedOn = 0;
    std::vector<Request> requests;
    std::vector<Subscription> subscriptions;
    std::vector<std::string> signOns;
    bool recording = true;

    long nextOrder = 1000;
    long nextTrade = 50000;
    long nextBatch = 700;
    std::vector<Order> orders;
    std::map<long, std::size_t> orderAt;
    std::vector<std::pair<std::string, Trade>> trades; // (customer, trade)
    std::map<std::string, std::vector<Position>> positions;
    std::map<std::string, Funds> funds;

    bool refuseSignOn = false, refuseLogin = false, refuseShareholders = false;
    std::set<long> refusedPushes;
    std::map<long, FailRule> failing;
    bool pushFirst = false, declareOnEntry = true, hold = false, silent = false, refuseConnect = false;
    std::chrono::microseconds serviceTime{0};
    std::vector<std::pair<std::shared_ptr<Conn>, std::string>> held;
    struct EntryFault {
        EntryStage stage;
        EntryAnswer answer;
    };
    std::optional<EntryFault> entryFault;
    std::optional<EntryAnswer> cancelFault;

    const ApexCustomer* customer(const std::string& id) const
    {
        for (const ApexCustomer& c : s.customers)
            if (c.id == id) return &c;
        return nullptr;
    }

    // Messages leave a link in the order they were queued, and they are queued under the
    // server's mutex in the order the book made them; the sending happens outside it, by
    // whichever thread flushes first.
    static void enqueue(const std::shared_ptr<Conn>& c, const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(c->writeMutex);
        c->outgoing.push_back(bytes);
    }
    static void flush(const std::shared_ptr<Conn>& c)
    {
        std::lock_guard<std::mutex> lock(c->writeMutex);
        while (!c->outgoing.empty()) {
            const std::string& bytes = c->outgoing.front();
            std::size_t done = 0;
            while (c->fd >= 0 && done < bytes.size()) {
                const ssize_t n = ::send(c->fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                if (n <= 0) {
                    if (n < 0 && errno == EINTR) continue;
                    ::shutdown(c->fd, SHUT_RDWR); // the reader ends the link
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            c->outgoing.pop_front();
        }
    }
    static void send(const std::shared_ptr<Conn>& c, const std::string& bytes)
    {
        enqueue(c, bytes);
        flush(c);
    }

    // Under m: the links subscribed to the push code for the customer.
    std::vector<std::shared_ptr<Conn>> subscribers(long pushCode, const std::string& cust) const
    {
        std::vector<std::shared_ptr<Conn>> out;
        for (const auto& c : conns)
            if (c->open && c->pushes.count({pushCode, cust})) out.push_back(c);
        return out;
    }

    struct Push {
        std::vector<std::shared_ptr<Conn>> to;
        std::string bytes;
    };
    // Under m: queues the pushes; the links to flush go into `touched`.
    static void queue(const std::vector<Push>& pushes, std::vector<std::shared_ptr<Conn>>& touched)
    {
        for (const Push& p : pushes)
            for (const auto& c : p.to) {
                enqueue(c, p.bytes);
                touched.push_back(c);
            }
    }
    static void flushAll(const std::vector<std::shared_ptr<Conn>>& touched)
    {
        for (const auto& c : touched) flush(c);
    }

    // --- rows (under m) ---
    Row orderPart(const Order& o) const
    {
        return {{605, o.customer},     {571, o.holder},           {599, o.market},
                {511, "RMB"},          {719, o.code},             {720, "A0"},
                {681, std::to_string(o.no)}, {683, std::to_string(o.category)}, {682, num(o.price)},
                {684, std::to_string(o.qty)}, {750, o.time},        {1013, std::to_string(o.type)},
                {886, std::to_string(o.cancelled)}, {755, o.cancelled ? "1" : "0"}};
    }
    Push orderReport(const Order& o) const
    {
        Row r = orderPart(o);
        r.insert(r.end(), {{753, std::to_string(o.result)}, {830, o.result == 3 ? "废单" : ""},
                           {1017, std::to_string(o.batch)}, {764, num(o.price * o.qty)}, {4082, clockText()}});
        std::vector<Row> rows{r};
        return {subscribers(100065, o.customer), message('p', 100065, 1, "", &rows)};
    }
    Push fillReport(const Order& o, const Trade& t) const
    {
        Row r = orderPart(o);
        r.insert(r.end(), {{522, std::to_string(t.no)}, {527, t.time}, {528, std::to_string(t.qty)},
                           {525, num(t.price)}, {524, num(t.price * t.qty)}, {2083, std::to_string(o.filled)},
                           {1053, num(o.amount)}, {647, num(-t.price * t.qty)}});
        std::vector<Row> rows{r};
        return {subscribers(100064, o.customer), message('p', 100064, 1, "", &rows)};
    }
    Push cancelReport(const Order& o) const
    {
        Row r = orderPart(o);
        r.insert(r.end(), {{528, std::to_string(o.filled)}, {764, num(-o.price * o.cancelled)}, {4082, clockText()}});
        std::vector<Row> rows{r};
        return {subscribers(100066, o.customer), message('p', 100066, 1, "", &rows)};
    }

    Order* findOrder(long no)
    {
        auto it = orderAt.find(no);
        return it == orderAt.end() ? nullptr : &orders[it->second];
    }

    long book(Order o)
    {
        o.no = ++nextOrder;
        o.batch = ++nextBatch;
        o.time = clockText();
        orderAt[o.no] = orders.size();
        orders.push_back(o);
        changed.notify_all();
        return o.no;
    }

    std::vector<Push> fillPushes(Order& o, int qty, double price)
    {
        Trade t;
        t.no = ++nextTrade;
        t.orderNo = o.no;
        t.qty = qty;
        t.price = price;
        t.time = clockText();
        o.filled += qty;
        o.amount += qty * price;
        o.result = o.filled == o.qty ? 6 : 5;
        trades.emplace_back(o.customer, t);
        return {fillReport(o, t)};
    }

    // --- requests ---
    struct Outcome {
        std::string answer;
        std::vector<Push> before, after;
        bool hold = false;
    };

    static std::string field(const std::vector<std::pair<long, std::string>>& f, long tag)
    {
        for (auto it = f.rbegin(); it != f.rend(); ++it)
            if (it->first == tag) return it->second;
        return std::string();
    }

    Outcome handle(uint32_t id, long function, const std::vector<std::pair<long, std::string>>& f, bool passwordOk)
    {
        Outcome out;
        auto fail = [&](int32_t code, const std::string& text) {
            const std::vector<Row> none;
            out.answer = message('a', id, code, text, &none);
            return out;
        };
        auto ok = [&](const std::vector<Row>& rows, const std::string& text = "ok") {
            out.answer = message('a', id, 1, text, &rows);
            return out;
        };
        auto rule = failing.find(function);
        if (rule != failing.end() && rule->second.n > 0) {
            if (rule->second.skip > 0) {
                --rule->second.skip;
            } else {
                if (--rule->second.n == 0) failing.erase(rule);
                return fail(-1, "系统繁忙");
            }
        }
        const std::string cust = field(f, 605);
        if (!passwordOk) return fail(-1, "客户号或交易密码错误");
        const ApexCustomer* c = customer(cust);
        switch (function) {
        case 610301:
            if (refuseLogin) return fail(-1, "登录被拒绝");
            return ok({}, "登录成功");
        case 630003: {
            if (refuseShareholders) return fail(-1, "查询股东失败");
            std::vector<Row> rows;
            for (const auto& m : {std::make_pair(std::string("SH"), c->shHolder), std::make_pair(std::string("SZ"), c->szHolder)})
                rows.push_back({{507, "1"}, {508, ""}, {571, m.second}, {574, "0"}, {1532, "0"}, {599, m.first},
                                {691, "0"}, {716, cust}, {727, "1"}, {1007, "0"}, {1257, "0001"}});
            return ok(rows);
        }
        case 630002: {
            const Funds& fu = funds[cust];
            return ok({{{511, "RMB"}, {619, num(fu.available)}, {2086, num(fu.available + 500)}, {2085, "500.000"},
                        {709, num(fu.balance)}, {826, num(fu.balance - fu.available)}, {1255, num(fu.balance * 1.5)},
                        {869, num(fu.balance * 0.5)}, {716, cust}}});
        }
        case 630004:
        case 630005:
        case 630006: return ok(page(function, cust, f));
        case 620001: {
            Order o;
            o.customer = cust;
            o.market = field(f, 599);
            o.holder = field(f, 571);
            o.code = field(f, 719);
            o.price = std::atof(field(f, 682).c_str());
            o.qty = std::atoi(field(f, 684).c_str());
            o.category = std::atol(field(f, 683).c_str());
            o.type = std::atol(field(f, 1013).c_str());
            // What a real service refuses: a market other than Shanghai and Shenzhen, an order
            // category it does not know, no amount, no instrument, another market's account.
            if (o.market != "SH" && o.market != "SZ") return fail(-201, "市场代码错误");
            static const std::set<long> categories = {1, 2, 29, 30, 32, 42, 43, 47, 48, 56};
            if (field(f, 683).empty() || !categories.count(o.category)) return fail(-202, "委托类别错误");
            if (o.qty <= 0) return fail(-203, "委托数量错误");
            if (o.code.empty()) return fail(-204, "证券代码错误");
            if (!o.holder.empty() && o.holder != (o.market == "SH" ? c->shHolder : c->szHolder))
                return fail(-205, "股东代码错误");
            const long no = book(o);
            Order& b = orders[orderAt[no]];
            std::vector<Push> pushes;
            if (declareOnEntry) {
                b.result = 2;
                pushes.push_back(orderReport(b));
                if (s.autoFill) {
                    const int half = b.qty / 2;
                    if (half > 0) for (auto& p : fillPushes(b, half, b.price)) pushes.push_back(p);
                    for (auto& p : fillPushes(b, b.qty - b.filled, b.price)) pushes.push_back(p);
                }
            }
            (pushFirst || hold ? out.before : out.after) = pushes;
            out.hold = hold;
            return ok({{{681, std::to_string(no)}, {1017, std::to_string(b.batch)}}}, "委托成功");
        }
        case 620021: {
            Order* o = findOrder(std::atol(field(f, 681).c_str()));
            if (!o || o->customer != cust) return fail(-1, "委托不存在");
            if (o->filled + o->cancelled >= o->qty) return fail(-1, "委托已完成,不能撤单");
            o->cancelled = o->qty - o->filled;
            o->result = o->filled ? 7 : 8;
            out.after.push_back(cancelReport(*o));
            return ok({{{681, std::to_string(o->no)}}}, "撤单成功");
        }
        default: return fail(-1, "功能号不存在");
        }
    }

    std::vector<Row> page(long function, const std::string& cust, const std::vector<std::pair<long, std::string>>& f)
    {
        const std::string at = field(f, 763);
        long start = at.empty() ? 1 : std::atol(at.c_str());
        if (start < 1) start = 1;
        long count = std::atol(field(f, 9110).c_str());
        if (count <= 0) count = 200;
        if (count > 1000) count = 1000;
        std::vector<Row> rows;
        long index = 0;
        auto take = [&](Row r) {
            ++index;
            if (index < start || static_cast<long>(rows.size()) >= count) return;
            r.insert(r.begin(), {763, std::to_string(index)});
            rows.push_back(std::move(r));
        };
        if (function == 630004) {
            for (const Position& p : positions[cust])
                take({{599, p.market}, {571, p.market == "SH" ? customer(cust)->shHolder : customer(cust)->szHolder},
                      {719, p.code}, {722, "证券" + p.code}, {603, today()}, {724, std::to_string(p.qty)},
                      {757, std::to_string(p.qty)}, {615, std::to_string(p.qty - 100)}, {1235, "100"}, {758, "0"},
                      {1209, num(p.cost)}, {636, num(p.cost - 0.1)}, {511, "RMB"}, {761, num(p.qty * 0.05)}});
        } else if (function == 630005) {
            for (const Order& o : orders) {
                if (o.customer != cust) continue;
                Row r = orderPart(o);
                r.insert(r.end(), {{1216, today()}, {528, std::to_string(o.filled)}, {753, std::to_string(o.result)}});
                take(r);
            }
        } else {
            const std::string code = field(f, 719);
            for (const auto& ct : trades) {
                if (ct.first != cust) continue;
                const Trade& t = ct.second;
                auto it = orderAt.find(t.orderNo);
                Order o = it != orderAt.end() ? orders[it->second] : Order{};
                if (!code.empty() && o.code != code) continue;
                Row r = orderPart(o);
                r.insert(r.end(), {{522, std::to_string(t.no)}, {528, std::to_string(t.qty)}, {525, num(t.price)},
                                   {524, num(t.price * t.qty)}, {527, t.time}});
                take(r);
            }
        }
        return rows;
    }

    // --- links ---
    void serve(const std::shared_ptr<Conn>& c)
    {
        std::string buffer;
        char chunk[65536];
        bool ok = true;
        while (ok && !stopping.load()) {
            pollfd p{c->fd, POLLIN, 0};
            const int r = ::poll(&p, 1, 100);
            if (r < 0 && errno != EINTR) break;
            if (r <= 0) continue;
            const ssize_t n = ::recv(c->fd, chunk, sizeof chunk, 0);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
            if (n < 0) continue;
            buffer.append(chunk, static_cast<std::size_t>(n));
            std::size_t used = 0;
            while (ok && buffer.size() - used >= 4) {
                const auto* b = reinterpret_cast<const uint8_t*>(buffer.data() + used);
                const uint32_t len = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
                if (len == 0 || len > 16u * 1024u * 1024u) {
                    ok = false;
                    break;
                }
                if (buffer.size() - used - 4 < len) break;
                ok = frameIn(c, buffer.data() + used + 4, len);
                used += 4 + len;
            }
            buffer.erase(0, used);
        }
        {
            std::lock_guard<std::mutex> lock(c->writeMutex);
            ::close(c->fd);
            c->fd = -1;
        }
        std::lock_guard<std::mutex> lock(m);
        c->open = false;
        changed.notify_all();
    }

    bool frameIn(const std::shared_ptr<Conn>& c, const char* data, std::size_t size)
    {
        In in{data + 1, size - 1};
        switch (data[0]) {
        case 'C': {
            std::string t[8];
            for (std::string& x : t)
                if (!in.text(x)) return false;
            bool accepted;
            {
                std::lock_guard<std::mutex> lock(m);
                accepted = !refuseSignOn && t[0] == s.user && t[1] == s.password;
                signOns.push_back(t[0] + " " + t[2] + " " + t[3] + " " + t[4] + " " + t[5] + " " + t[6] + " " + t[7]);
                if (accepted) ++signedOn;
                changed.notify_all();
            }
            send(c, message('c', static_cast<uint32_t>(s.handleCap), accepted ? 1 : -1,
                            accepted ? "签到成功" : "用户名或密码错误", nullptr));
            return true;
        }
        case 'S': {
            uint32_t id = 0, code = 0;
            std::string text, cust, password;
            if (!in.u32(id) || !in.u32(code) || !in.text(text) || !in.text(cust) || !in.text(password)) return false;
            bool accepted;
            {
                std::lock_guard<std::mutex> lock(m);
                const ApexCustomer* k = customer(cust);
                accepted = k && decode(password) == k->tradePassword && !refusedPushes.count(code) &&
                           (code == 100064 || code == 100065 || code == 100066);
                if (accepted) c->pushes.insert({static_cast<long>(code), cust});
                subscriptions.push_back({c->id, static_cast<long>(code), cust, accepted});
                changed.notify_all();
            }
            send(c, message('s', id, accepted ? 1 : -1, accepted ? "订阅成功" : "订阅失败", nullptr));
            return true;
        }
        case 'R': {
            uint32_t id = 0, function = 0, count = 0;
            std::string node;
            if (!in.u32(id) || !in.u32(function) || !in.text(node) || !in.u32(count) || count > in.left / 8) return false;
            std::vector<std::pair<long, std::string>> fields;
            std::string password;
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t tag = 0;
                std::string value;
                if (!in.u32(tag) || !in.text(value)) return false;
                if (tag == 598)
                    password = value;
                else
                    fields.emplace_back(static_cast<long>(tag), value);
            }
            std::chrono::microseconds wait{0};
            bool passwordOk = false;
            std::optional<EntryFault> fault;
            {
                std::lock_guard<std::mutex> lock(m);
                const ApexCustomer* k = customer(field(fields, 605));
                passwordOk = k && decode(password) == k->tradePassword;
                if (recording) requests.push_back({c->id, static_cast<long>(function), node, fields, passwordOk});
                changed.notify_all();
                if (silent) return true;
                if (function == 620001) fault.swap(entryFault);
                if (function == 620021 && cancelFault) {
                    fault = EntryFault{EntryStage::AfterBooking, *cancelFault};
                    cancelFault.reset();
                }
                wait = serviceTime;
            }
            if (wait.count() > 0) std::this_thread::sleep_for(wait);
            std::vector<std::shared_ptr<Conn>> touched;
            {
                std::lock_guard<std::mutex> lock(m);
                if (fault) {
                    lostEntry(*fault, c, id, function, fields, passwordOk, touched);
                } else {
                    Outcome out = handle(id, function, fields, passwordOk);
                    queue(out.before, touched);
                    if (out.hold) {
                        held.emplace_back(c, out.answer);
                    } else {
                        enqueue(c, out.answer);
                        touched.push_back(c);
                    }
                    queue(out.after, touched);
                }
            }
            flushAll(touched);
            // The link goes once what was to leave has left.
            return !fault;
        }
        default: return false;
        }
    }

    // Under m: an order entry or cancel whose link is lost (loseNextEntryLink,
    // loseNextCancelLink); its pushes go before whatever leaves of its answer.
    void lostEntry(const EntryFault& fault, const std::shared_ptr<Conn>& c, uint32_t id, long function,
                   const std::vector<std::pair<long, std::string>>& fields, bool passwordOk,
                   std::vector<std::shared_ptr<Conn>>& touched)
    {
        std::string answer;
        if (fault.stage == EntryStage::BeforeBooking) {
            const std::vector<Row> none;
            answer = message('a', id, -1, "系统繁忙", &none);
        } else {
            const bool declare = declareOnEntry;
            if (fault.stage == EntryStage::WhileBooking) declareOnEntry = false;
            Outcome out = handle(id, function, fields, passwordOk);
            declareOnEntry = declare;
            queue(out.before, touched);
            queue(out.after, touched);
            answer = out.answer;
            if (fault.answer == EntryAnswer::WithoutNumber) {
                const std::vector<Row> none;
                answer = message('a', id, 1, "委托成功", &none);
            }
        }
        std::string bytes;
        switch (fault.answer) {
        case EntryAnswer::Lost: break;
        case EntryAnswer::Cut: bytes = answer.substr(0, answer.size() / 2); break;
        case EntryAnswer::Empty: bytes = framed(std::string()); break;
        case EntryAnswer::Whole:
        case EntryAnswer::WithoutNumber: bytes = answer; break;
        }
        if (!bytes.empty()) {
            enqueue(c, bytes);
            touched.push_back(c);
        }
    }

    static std::string decode(const std::string& encoded)
    {
        std::string t = encoded;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const unsigned char ch = static_cast<unsigned char>(t[i]);
            if (ch < 0x21 || ch > 0x7E) continue;
            const unsigned shift = (7 + 13 * i) % 94;
            t[i] = static_cast<char>(0x21 + (ch - 0x21 + 94 - shift) % 94);
        }
        return t;
    }

    void acceptLoop()
    {
        while (!stopping.load()) {
            pollfd p{listenFd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> lock(m);
            if (refuseConnect || stopping.load()) {
                ::close(fd);
                continue;
            }
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto c = std::make_shared<Conn>();
            c->id = ++nextConn;
            c->fd = fd;
            conns.push_back(c);
            c->thread = std::thread([this, c] { serve(c); });
            changed.notify_all();
        }
    }
};

std::string ApexServer::Request::field(long tag) const { return Impl::field(fields, tag); }

bool ApexServer::Request::has(long tag) const
{
    for (const auto& f : fields)
        if (f.first == tag) return true;
    return false;
}

ApexServer::ApexServer(Settings settings) : m_impl(new Impl)
{
    m_impl->s = std::move(settings);
    for (const ApexCustomer& c : m_impl->s.customers) {
        m_impl->funds[c.id];
        m_impl->positions[c.id] = {{"SH", "600000", 10000, 10.5}, {"SZ", "000001", 5000, 12.25}};
    }
}

ApexServer::~ApexServer() { stop(); }

bool ApexServer::start(uint16_t port)
{
    Impl& d = *m_impl;
    d.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (d.listenFd < 0) return false;
    int one = 1;
    ::setsockopt(d.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(d.listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(d.listenFd, 64) != 0 ||
        ::getsockname(d.listenFd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
        ::close(d.listenFd);
        d.listenFd = -1;
        return false;
    }
    d.port = ntohs(a.sin_port);
    d.acceptThread = std::thread([&d] { d.acceptLoop(); });
    return true;
}

void ApexServer::stop()
{
    Impl& d = *m_impl;
    if (d.stopping.exchange(true)) return;
    if (d.acceptThread.joinable()) d.acceptThread.join();
    if (d.listenFd >= 0) ::close(d.listenFd);
    d.listenFd = -1;
    std::vector<std::shared_ptr<Conn>> conns;
    {
        std::lock_guard<std::mutex> lock(d.m);
        conns = d.conns;
    }
    for (auto& c : conns)
        if (c->thread.joinable()) c->thread.join();
}

uint16_t ApexServer::port() const { return m_impl->port; }
std::string ApexServer::tradeAddrs() const { return "tcp://127.0.0.1:" + std::to_string(m_impl->port); }

std::vector<ApexServer::Request> ApexServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    return m_impl->requests;
}

std::vector<ApexServer::Request> ApexServer::requests(long function) const
{
    std::vector<Request> out;
    for (const Request& r : requests())
        if (r.function == function) out.push_back(r);
    return out;
}

std::vector<ApexServer::Subscription> ApexServer::subscriptions() const
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    return m_impl->subscriptions;
}

std::vector<std::string> ApexServer::signOns() const
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    return m_impl->signOns;
}

void ApexServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->requests.clear();
}

int ApexServer::connections() const
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    return m_impl->signedOn;
}

int ApexServer::openConnections() const
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    int n = 0;
    for (const auto& c : m_impl->conns) n += c->open;
    return n;
}

bool ApexServer::waitForRequests(long function, std::size_t n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_impl->m);
    return m_impl->changed.wait_for(lock, timeout, [&] {
        std::size_t k = 0;
        for (const Request& r : m_impl->requests) k += function == 0 || r.function == function;
        return k >= n;
    });
}

bool ApexServer::waitForSubscriptions(std::size_t n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_impl->m);
    return m_impl->changed.wait_for(lock, timeout, [&] {
        std::size_t k = 0;
        for (const Subscription& s : m_impl->subscriptions) k += s.accepted;
        return k >= n;
    });
}

bool ApexServer::waitForOpenConnections(int n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_impl->m);
    return m_impl->changed.wait_for(lock, timeout, [&] {
        int k = 0;
        for (const auto& c : m_impl->conns) k += c->open;
        return k == n;
    });
}

std::string ApexServer::decodePassword(const std::string& encoded) { return Impl::decode(encoded); }

void ApexServer::setOrderNumberBase(long base)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->nextOrder = base;
}

long ApexServer::lastOrderNo() const
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    return m_impl->orders.empty() ? 0 : m_impl->orders.back().no;
}

std::size_t ApexServer::orderCount() const
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    return m_impl->orders.size();
}

bool ApexServer::waitForOrders(std::size_t n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_impl->m);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->orders.size() >= n; });
}

bool ApexServer::declare(long orderNo)
{
    std::vector<std::shared_ptr<Conn>> touched;
    {
        std::lock_guard<std::mutex> lock(m_impl->m);
        Order* o = m_impl->findOrder(orderNo);
        if (!o) return false;
        o->result = 2;
        Impl::queue({m_impl->orderReport(*o)}, touched);
    }
    Impl::flushAll(touched);
    return true;
}

bool ApexServer::refuse(long orderNo)
{
    std::vector<std::shared_ptr<Conn>> touched;
    {
        std::lock_guard<std::mutex> lock(m_impl->m);
        Order* o = m_impl->findOrder(orderNo);
        if (!o) return false;
        o->result = 3;
        o->cancelled = o->qty - o->filled;
        Impl::queue({m_impl->orderReport(*o)}, touched);
    }
    Impl::flushAll(touched);
    return true;
}

bool ApexServer::fill(long orderNo, int qty, double price)
{
    std::vector<std::shared_ptr<Conn>> touched;
    {
        std::lock_guard<std::mutex> lock(m_impl->m);
        Order* o = m_impl->findOrder(orderNo);
        if (!o || qty <= 0 || o->filled + o->cancelled + qty > o->qty) return false;
        Impl::queue(m_impl->fillPushes(*o, qty, price), touched);
    }
    Impl::flushAll(touched);
    return true;
}

bool ApexServer::cancel(long orderNo)
{
    std::vector<std::shared_ptr<Conn>> touched;
    {
        std::lock_guard<std::mutex> lock(m_impl->m);
        Order* o = m_impl->findOrder(orderNo);
        if (!o || o->filled + o->cancelled >= o->qty) return false;
        o->cancelled = o->qty - o->filled;
        o->result = o->filled ? 7 : 8;
        Impl::queue({m_impl->cancelReport(*o)}, touched);
    }
    Impl::flushAll(touched);
    return true;
}

long ApexServer::enterElsewhere(const std::string& customer, const std::string& market, const std::string& code,
                                int qty, double price)
{
    std::vector<std::shared_ptr<Conn>> touched;
    long no;
    {
        std::lock_guard<std::mutex> lock(m_impl->m);
        const ApexCustomer* c = m_impl->customer(customer);
        if (!c) return 0;
        Order o;
        o.customer = customer;
        o.market = market;
        o.holder = market == "SH" ? c->shHolder : c->szHolder;
        o.code = code;
        o.qty = qty;
        o.price = price;
        o.result = 2;
        no = m_impl->book(o);
        Impl::queue({m_impl->orderReport(*m_impl->findOrder(no))}, touched);
    }
    Impl::flushAll(touched);
    return no;
}

void ApexServer::addPositions(const std::string& customer, int n, const std::string& firstCode)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    const long first = std::atol(firstCode.c_str());
    for (int i = 0; i < n; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%06ld", first + i);
        m_impl->positions[customer].push_back({first + i >= 600000 ? "SH" : "SZ", code, 100 * (i + 1), 10 + i * 0.01});
    }
}

void ApexServer::addOrders(const std::string& customer, int n)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    const ApexCustomer* c = m_impl->customer(customer);
    for (int i = 0; i < n && c; ++i) {
        Order o;
        o.customer = customer;
        o.market = "SH";
        o.holder = c->shHolder;
        o.code = "600000";
        o.qty = 100 + i;
        o.price = 10.0 + i * 0.01;
        o.result = 2;
        m_impl->book(o);
    }
}

void ApexServer::addTrades(const std::string& customer, int n, const std::string& code)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    const ApexCustomer* c = m_impl->customer(customer);
    for (int i = 0; i < n && c; ++i) {
        Order o;
        o.customer = customer;
        o.market = !code.empty() && (code[0] == '2' || code[0] == '6') ? "SH" : "SZ";
        o.holder = o.market == "SH" ? c->shHolder : c->szHolder;
        o.code = code;
        o.qty = 100;
        o.price = 10.0;
        const long no = m_impl->book(o);
        m_impl->fillPushes(*m_impl->findOrder(no), 100, 10.0);
    }
}

void ApexServer::setFunds(const std::string& customer, double available, double balance)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->funds[customer] = {available, balance};
}

void ApexServer::refuseSignOn(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->refuseSignOn = on;
}
void ApexServer::refuseLogin(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->refuseLogin = on;
}
void ApexServer::refuseShareholders(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->refuseShareholders = on;
}
void ApexServer::refuseSubscription(long pushCode, bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    if (on)
        m_impl->refusedPushes.insert(pushCode);
    else
        m_impl->refusedPushes.erase(pushCode);
}
void ApexServer::failRequests(long function, int n, int skip)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->failing[function] = {n, skip};
}
void ApexServer::pushBeforeAnswer(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->pushFirst = on;
}
void ApexServer::autoDeclare(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->declareOnEntry = on;
}
void ApexServer::holdEntryAnswers(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->hold = on;
}
void ApexServer::releaseEntryAnswers()
{
    std::vector<std::shared_ptr<Conn>> touched;
    {
        std::lock_guard<std::mutex> lock(m_impl->m);
        for (auto& h : m_impl->held) {
            Impl::enqueue(h.first, h.second);
            touched.push_back(h.first);
        }
        m_impl->held.clear();
    }
    Impl::flushAll(touched);
}
void ApexServer::loseNextEntryLink(EntryStage stage, EntryAnswer answer)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->entryFault = Impl::EntryFault{stage, answer};
}
void ApexServer::loseNextCancelLink(EntryAnswer answer)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->cancelFault = answer;
}
void ApexServer::setSilent(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->silent = on;
}
void ApexServer::dropLinks()
{
    std::vector<std::shared_ptr<Conn>> conns;
    {
        std::lock_guard<std::mutex> lock(m_impl->m);
        conns = m_impl->conns;
    }
    // The link's own thread closes it once it sees the end.
    for (auto& c : conns) {
        std::lock_guard<std::mutex> lock(c->writeMutex);
        if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
    }
}
void ApexServer::refuseConnects(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->refuseConnect = on;
}
void ApexServer::setServiceTime(std::chrono::microseconds time)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->serviceTime = time;
}
void ApexServer::setRecording(bool on)
{
    std::lock_guard<std::mutex> lock(m_impl->m);
    m_impl->recording = on;
}

} // namespace Testing
} // namespace QV
