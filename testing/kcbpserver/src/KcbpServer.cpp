#include <QV/Testing/KcbpServer.h>

#include <arpa/inet.h>
#include <iconv.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace QV {
namespace Testing {

namespace {

// The server's own writing of the wire (it shares no code with the kit it serves).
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
uint32_t wireGetU32(const char* p)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

std::string utf8ToGbk(const std::string& text)
{
    struct Converter {
        iconv_t cd = iconv_open("GBK", "UTF-8");
        ~Converter()
        {
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        }
    };
    thread_local Converter converter;
    iconv_t cd = converter.cd;
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* o = &out[0];
    std::size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    out.resize(out.size() - outLeft);
    return out;
}

// "%.4f" (the numbers of a page are many: printf's exact decimal conversion showed in its cost).
std::string fmtDouble(double v)
{
    const double a = std::fabs(v);
    if (!(a < 1e12)) {
        char b[400];
        std::snprintf(b, sizeof b, "%.4f", v);
        return b;
    }
    const long long scaled = std::llround(a * 10000.0);
    char frac[6] = {'.', char('0' + scaled / 1000 % 10), char('0' + scaled / 100 % 10), char('0' + scaled / 10 % 10),
                    char('0' + scaled % 10), '\0'};
    return (std::signbit(v) ? "-" : "") + std::to_string(scaled / 10000) + frac;
}

std::string today()
{
    std::time_t t = std::time(nullptr) + 8 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[48];
    std::snprintf(b, sizeof b, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return b;
}

using Row = std::vector<std::pair<std::string, std::string>>;

enum class FaultKind {
    Break,
    Close,
    Open100,
    Error,
    NoStatus,
    NoData,
    NoSets,
    SetColumn,
    DropColumn,
    Duplicate,
    Delay,
    DropAfter,
    CutAfter
};

struct Fault {
    FaultKind kind = FaultKind::Break;
    std::string funcid;
    int code = 0;
    std::string a, b;
    int skip = 0; // matching requests to let pass first
};

// An order's query row as last written for the wire (its position excepted), with what it
// was written from that can change: rewritten only when one of those has.
struct OrderWire {
    bool valid = false;
    std::string status, operway;
    int matchqty = 0, cancelqty = 0;
    double matchamt = 0;
    std::string bytes;
};

struct Order {
    std::string ordersno, date, market, secuid, stkcode, bsflag, status = "2";
    double price = 0, matchamt = 0;
    int qty = 0, matchqty = 0, cancelqty = 0, hiddenFor = 0, autoStep = 0;
    int reporttime = 93000;
    OrderWire wire;
};

struct Fill {
    std::string ordersno, matchcode;
    int qty = 0;
    double price = 0;
    int time = 93001;
};

struct Position {
    std::string market, stkcode;
    int qty = 0, avl = 0;
    double cost = 0;
};

// A set names its columns once (every column any row has, in the order first seen); each row
// then gives a text per column, or marks the column absent.
void encodeSet(std::string& out, const std::vector<Row>& rows)
{
    std::vector<const std::string*> names;
    for (const auto& r : rows) {
        for (std::size_t j = 0; j < r.size(); ++j) {
            if (j < names.size() && *names[j] == r[j].first) continue; // the usual case: known, in place
            bool known = false;
            for (const auto* n : names)
                if (*n == r[j].first) known = true;
            if (!known) names.push_back(&r[j].first);
        }
    }
    out.reserve(out.size() + rows.size() * names.size() * 12 + 64);
    wireU32(out, static_cast<uint32_t>(names.size()));
    for (const auto* n : names) wireText(out, *n);
    wireU32(out, static_cast<uint32_t>(rows.size()));
    for (const auto& r : rows) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Rows mostly hold the columns in the set's order: look there first.
            const std::string* value = nullptr;
            if (i < r.size() && r[i].first == *names[i]) {
                value = &r[i].second;
            } else {
                for (const auto& c : r)
                    if (c.first == *names[i]) {
                        value = &c.second;
                        break;
                    }
            }
            if (value)
                wireText(out, *value);
            else
                wireU32(out, 0xFFFFFFFFu);
        }
    }
}

// The columns of an order row in an order query, handed one by one to `put(name, text)`;
// the first is the row's position ("poststr"), the only one that is not the order's own.
struct OrderPage {
    std::string custid, fundid, custname, stkname, operway, orgid;
};
template <class Put>
void orderColumns(const Order& o, std::size_t at, const OrderPage& page, Put&& put)
{
    put("poststr", std::to_string(at + 1));
    put("orderdate", o.date);
    put("ordersno", o.ordersno);
    put("Ordergroup", std::string("0"));
    put("custid", page.custid);
    put("custname", page.custname);
    put("fundid", page.fundid);
    put("moneytype", std::string("0"));
    put("orgid", page.orgid);
    put("secuid", o.secuid);
    put("bsflag", o.bsflag);
    put("orderid", std::string("X" + o.ordersno));
    put("reporttime", std::to_string(o.reporttime));
    put("opertime", std::string("93000"));
    put("market", o.market);
    put("stkcode", o.stkcode);
    put("stkname", page.stkname);
    put("prodcode", std::string(""));
    put("prodname", std::string(""));
    put("orderprice", fmtDouble(o.price));
    put("orderqty", std::to_string(o.qty));
    put("orderfrzamt", std::string("0"));
    put("matchqty", std::to_string(o.matchqty));
    put("matchamt", fmtDouble(o.matchamt));
    put("cancelqty", std::to_string(o.cancelqty));
    put("orderstatus", o.status);
    put("seat", std::string("S1"));
    put("cancelflag", std::string("F"));
    put("operdate", o.date);
    put("bondintr", std::string("0"));
    put("operway", page.operway);
    put("remark", std::string(""));
}

} // namespace

std::string KcbpServer::Request::field(const std::string& name) const
{
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->first == name) return it->second;
    return std::string();
}

bool KcbpServer::Request::has(const std::string& name) const
{
    for (const auto& f : fields)
        if (f.first == name) return true;
    return false;
}

struct KcbpServer::Impl {
    Settings settings;
    int listenFd = -1;
    uint16_t port = 0;
    std::atomic<bool> running{false};
    std::thread acceptThread;
    mutable std::mutex mutex;
    std::vector<std::thread> links;
    std::vector<int> linkFds;
    int accepted = 0;
    int open = 0;
    bool refuse = false;
    std::vector<Request> requests;
    std::vector<Fault> faults;
    std::vector<Order> orders;
    std::unordered_map<std::string, std::size_t> orderAt; // order number -> its place in `orders`
    std::vector<Fill> fills;
    std::vector<Position> positions;
    double balance = 100000, available = 80000;
    long orderBase = 0;
    int hideNext = 0;
    std::atomic<int> serviceUs{0};
    int matchSeq = 0;

    bool takeFault(const std::string& funcid, FaultKind kind, Fault& out)
    {
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (it->kind == kind && (it->funcid.empty() || it->funcid == funcid)) {
                if (it->skip > 0) {
                    --it->skip;
                    return false;
                }
                out = *it;
                faults.erase(it);
                return true;
            }
        }
        return false;
    }

    Order* find(const std::string& no)
    {
        auto it = orderAt.find(no);
        return it == orderAt.end() ? nullptr : &orders[it->second];
    }

    void addOrder(Order o)
    {
        orderAt.emplace(o.ordersno, orders.size());
        orders.push_back(std::move(o));
    }

    bool doFill(Order& o, int qty, double price)
    {
        if (qty <= 0 || o.matchqty + qty > o.qty) return false;
        o.matchqty += qty;
        o.matchamt += qty * price;
        o.status = o.matchqty == o.qty ? "8" : "7";
        Fill f;
        f.ordersno = o.ordersno;
        f.matchcode = "M" + std::to_string(++matchSeq);
        f.qty = qty;
        f.price = price;
        fills.push_back(f);
        for (auto& p : positions) {
            if (p.stkcode == o.stkcode) {
                p.qty += o.bsflag == "S" ? -qty : qty;
                p.cost += o.bsflag == "S" ? -qty * price : qty * price;
                p.avl = p.qty;
                return true;
            }
        }
        positions.push_back(Position{o.market, o.stkcode, qty, qty, qty * price});
        return true;
    }

    void acceptLoop();
    void serve(int fd, int id);
    bool readFrame(int fd, std::string& body);
    // `after`: what becomes of the answer once the request is served (0 sent, 1 never sent,
    // 2 cut in the middle); the link is closed in both faults.
    std::string handleExecute(const Request& req, int& breakCode, bool& close, int& delayMs, int& after);
    // The data rows of an answer and its status row. `direct`, when given, may take the data
    // set already written for the wire (left empty when the rows are returned instead).
    std::vector<Row> rowsFor(const Request& req, Row& status, std::string* direct = nullptr);
};

bool KcbpServer::Impl::readFrame(int fd, std::string& body)
{
    auto readN = [&](char* out, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            ssize_t ready = ::recv(fd, out + done, n - done, MSG_DONTWAIT);
            if (ready > 0) {
                done += static_cast<std::size_t>(ready);
                continue;
            }
            if (ready == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
            if (!running) return false;
            pollfd p{fd, POLLIN, 0};
            int r = ::poll(&p, 1, 100);
            if (!running) return false;
            if (r <= 0) continue;
            ssize_t got = ::recv(fd, out + done, n - done, 0);
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    };
    char head[4];
    if (!readN(head, 4)) return false;
    uint32_t n = wireGetU32(head);
    if (n > 16u * 1024u * 1024u) return false;
    body.resize(n);
    return n == 0 || readN(&body[0], n);
}

void KcbpServer::Impl::acceptLoop()
{
    while (running) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex);
        int id = ++accepted;
        ++open;
        linkFds.push_back(fd);
        links.emplace_back([this, fd, id] { serve(fd, id); });
    }
}

void KcbpServer::Impl::serve(int fd, int id)
{
    auto sendAll = [fd](const std::string& body) {
        std::string out;
        wireU32(out, static_cast<uint32_t>(body.size()));
        out += body;
        std::size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::send(fd, out.data() + done, out.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    bool connected = false;
    std::string body;
    while (running && readFrame(fd, body)) {
        if (body.empty()) break;
        // Parse texts after the type byte.
        std::vector<std::string> texts;
        std::size_t pos = 1;
        bool ok = true;
        auto text = [&](std::string& t) {
            if (body.size() - pos < 4) return ok = false;
            uint32_t n = wireGetU32(body.data() + pos);
            pos += 4;
            if (n > body.size() - pos) return ok = false;
            t.assign(body, pos, n);
            pos += n;
            return true;
        };
        if (body[0] == 'C') {
            std::string server, user, pwd;
            text(server) && text(user) && text(pwd);
            std::string reply = "c";
            bool good;
            {
                std::lock_guard<std::mutex> lock(mutex);
                good = ok && !refuse && user == settings.user && pwd == settings.password;
            }
            wireU32(reply, good ? 0u : 1u);
            connected = good;
            if (!sendAll(reply)) break;
            continue;
        }
        if (body[0] != 'X' || !connected) break;
        Request req;
        req.connection = id;
        uint32_t count = 0;
        if (!text(req.funcid) || !text(req.sysparam) || body.size() - pos < 4) break;
        count = wireGetU32(body.data() + pos);
        pos += 4;
        for (uint32_t i = 0; i < count && ok; ++i) {
            std::pair<std::string, std::string> f;
            if (text(f.first) && text(f.second)) req.fields.push_back(std::move(f));
        }
        if (!ok) break;
        int breakCode = 0, delayMs = 0, after = 0;
        bool close = false;
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(req);
            reply = handleExecute(req, breakCode, close, delayMs, after);
        }
        if (close || after == 1) break;
        if (after == 2) {
            // The frame's head promises the whole answer; half of it comes.
            std::string whole;
            wireU32(whole, static_cast<uint32_t>(reply.size()));
            whole += reply;
            ::send(fd, whole.data(), whole.size() / 2, MSG_NOSIGNAL);
            break;
        }
        if (breakCode) {
            std::string n = "n";
            wireU32(n, static_cast<uint32_t>(breakCode));
            sendAll(n);
            break;
        }
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        if (serviceUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(serviceUs.load()));
        if (!sendAll(reply)) break;
    }
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& f : linkFds) {
        if (f == fd) {
            ::close(fd);
            f = -1;
        }
    }
    --open;
}

std::string KcbpServer::Impl::handleExecute(const Request& req, int& breakCode, bool& close, int& delayMs, int& after)
{
    Fault f;
    if (takeFault(req.funcid, FaultKind::Break, f)) {
        breakCode = f.code;
        return std::string();
    }
    if (takeFault(req.funcid, FaultKind::Close, f)) {
        close = true;
        return std::string();
    }
    if (takeFault(req.funcid, FaultKind::Delay, f)) delayMs = f.code;
    static const std::string success = utf8ToGbk("成功");
    Row status{{"CODE", "0"}, {"LEVEL", "0"}, {"MSG", success}};
    // With no fault waiting to change the rows, a large page goes straight onto the wire.
    std::string direct;
    std::vector<Row> rows = rowsFor(req, status, faults.empty() ? &direct : nullptr);
    if (takeFault(req.funcid, FaultKind::Error, f)) {
        status = Row{{"CODE", f.a}, {"LEVEL", "1"}, {"MSG", utf8ToGbk(f.b)}};
        rows.clear();
    }
    while (takeFault(req.funcid, FaultKind::SetColumn, f)) {
        for (auto& r : rows) {
            bool set = false;
            for (auto& c : r)
                if (c.first == f.a) c.second = f.b, set = true;
            if (!set) r.emplace_back(f.a, f.b);
        }
    }
    while (takeFault(req.funcid, FaultKind::DropColumn, f)) {
        for (auto& r : rows)
            for (auto it = r.begin(); it != r.end();)
                it = it->first == f.a ? r.erase(it) : it + 1;
    }
    if (takeFault(req.funcid, FaultKind::Duplicate, f)) {
        std::vector<Row> twice;
        for (auto& r : rows) twice.push_back(r), twice.push_back(r);
        rows = twice;
    }
    if (takeFault(req.funcid, FaultKind::DropAfter, f)) after = 1;
    if (takeFault(req.funcid, FaultKind::CutAfter, f)) after = 2;
    int open = takeFault(req.funcid, FaultKind::Open100, f) ? 100 : 0;
    std::vector<std::vector<Row>> sets(2);
    sets[0].push_back(std::move(status));
    sets[1] = std::move(rows);
    if (takeFault(req.funcid, FaultKind::NoStatus, f)) sets[0].clear();
    if (takeFault(req.funcid, FaultKind::NoData, f)) sets[1].clear();
    if (takeFault(req.funcid, FaultKind::NoSets, f)) sets.clear();
    std::string out = "x";
    wireU32(out, 0);
    wireU32(out, static_cast<uint32_t>(open));
    wireU32(out, static_cast<uint32_t>(sets.size()));
    out.reserve(direct.size() + 1024);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (i == 1 && !direct.empty())
            out += direct;
        else
            encodeSet(out, sets[i]);
    }
    return out;
}

std::vector<Row> KcbpServer::Impl::rowsFor(const Request& req, Row& status, std::string* direct)
{
    auto fail = [&](const std::string& code, const std::string& msg) {
        status = Row{{"CODE", code}, {"LEVEL", "1"}, {"MSG", utf8ToGbk(msg)}};
        return std::vector<Row>();
    };
    const std::string& fn = req.funcid;
    std::string pwd = req.field("trdpwd");
    bool pwdOk = decodePassword(pwd, settings.loginFunction) == settings.tradePassword ||
                 decodePassword(pwd, settings.custid) == settings.tradePassword;
    if (fn == settings.loginFunction) {
        if (req.field("inputid") != settings.fundAccount || !pwdOk) return fail("-100", "资金账号或密码错误");
        return {Row{{"market", "1"}, {"secuid", settings.shSecuid}, {"custid", settings.custid}},
                Row{{"market", "0"}, {"secuid", settings.szSecuid}, {"custid", settings.custid}}};
    }
    if (!pwdOk || req.field("custid") != settings.custid) return fail("-101", "未登录");
    if (req.field("fundid") != settings.fundAccount) return fail("-102", "资金账号不符");
    auto page = [&](std::vector<Row>&& all) {
        std::size_t start = static_cast<std::size_t>(std::atol(req.field("poststr").c_str()));
        long count = std::atol(req.field("count").c_str());
        std::vector<Row> out;
        for (std::size_t i = start; i < all.size() && (count <= 0 || static_cast<long>(out.size()) < count); ++i) {
            all[i].insert(all[i].begin(), {"poststr", std::to_string(i + 1)});
            out.push_back(std::move(all[i]));
        }
        return out;
    };
    if (fn == "410411") {
        std::string market = req.field("market");
        std::string bsflag = req.field("bsflag");
        int qty = std::atoi(req.field("qty").c_str());
        if (market != "1" && market != "0") return fail("-201", "市场代码错误");
        if (bsflag.empty()) return fail("-202", "买卖类别错误");
        if (qty <= 0) return fail("-203", "委托数量错误");
        Order o;
        o.ordersno = std::to_string(orderBase + static_cast<long>(orders.size()) + 1);
        o.date = today();
        o.market = market;
        o.secuid = req.field("secuid");
        o.stkcode = req.field("stkcode");
        o.bsflag = bsflag;
        o.price = std::atof(req.field("price").c_str());
        o.qty = qty;
        o.hiddenFor = hideNext;
        hideNext = 0;
        addOrder(o);
        return {Row{{"ordersno", o.ordersno}, {"orderid", "X" + o.ordersno}, {"ordergroup", "0"}}};
    }
    if (fn == "410413") {
        Order* o = find(req.field("ordersno"));
        if (!o) return fail("-301", "委托不存在");
        if (o->status == "8" || o->status == "6" || o->status == "5" || o->status == "9")
            return fail("-302", "委托不可撤");
        o->cancelqty = o->qty - o->matchqty;
        o->status = o->matchqty > 0 ? "5" : "6";
        return {Row{{"ordersno", o->ordersno}}};
    }
    if (fn == "410510" || fn == "410511") {
        std::string no = req.field("ordersno");
        const std::size_t first = static_cast<std::size_t>(std::atol(req.field("poststr").c_str()));
        const long want = std::atol(req.field("count").c_str());
        std::vector<Row> out;
        std::size_t index = 0;
        const OrderPage shared{settings.custid,         settings.fundAccount,       utf8ToGbk("测试客户"),
                             utf8ToGbk("浦发银行"), req.field("operway"), settings.fundAccount.substr(0, 4)};
        // Straight onto the wire when asked (a page of a thousand rows), as rows otherwise.
        std::size_t directRows = 0, countAt = 0;
        if (direct) {
            direct->clear();
            direct->reserve(static_cast<std::size_t>(want > 0 ? want : static_cast<long>(orders.size())) * 400 + 1024);
            std::vector<std::string> names;
            orderColumns(Order{}, 0, shared, [&names](const char* name, const std::string&) { names.push_back(name); });
            wireU32(*direct, static_cast<uint32_t>(names.size()));
            for (const auto& n : names) wireText(*direct, n);
            countAt = direct->size();
            wireU32(*direct, 0);
        }
        // A query for one order number (the tracker's poll) looks at that order alone.
        Order* only = no.empty() ? nullptr : find(no);
        if (!no.empty() && !only) {
            if (direct) direct->clear();
            return out;
        }
        for (std::size_t i = only ? static_cast<std::size_t>(only - orders.data()) : 0; i < orders.size(); ++i) {
            Order& o = orders[i];
            if (only && &o != only) break;
            if (o.hiddenFor > 0) {
                --o.hiddenFor;
                continue;
            }
            if (settings.autoFill && (o.status == "2" || o.status == "7") && o.autoStep < 2) {
                ++o.autoStep;
                doFill(o, o.autoStep == 1 ? o.qty / 2 : o.qty - o.matchqty, o.price);
            }
            // Rows outside the page asked for are only counted (their positions stay).
            const std::size_t at = index++;
            if (at < first || (want > 0 && at >= first + static_cast<std::size_t>(want))) continue;
            if (direct) {
                OrderWire& w = o.wire;
                if (!w.valid || w.status != o.status || w.matchqty != o.matchqty || w.cancelqty != o.cancelqty ||
                    w.matchamt != o.matchamt || w.operway != shared.operway) {
                    w.bytes.clear();
                    bool position = true;
                    orderColumns(o, at, shared, [&w, &position](const char*, const std::string& value) {
                        if (!position) wireText(w.bytes, value);
                        position = false;
                    });
                    w.valid = true;
                    w.status = o.status;
                    w.operway = shared.operway;
                    w.matchqty = o.matchqty;
                    w.cancelqty = o.cancelqty;
                    w.matchamt = o.matchamt;
                }
                wireText(*direct, std::to_string(at + 1));
                direct->append(w.bytes);
                ++directRows;
                continue;
            }
            Row r;
            r.reserve(32);
            orderColumns(o, at, shared, [&r](const char* name, std::string value) { r.emplace_back(name, std::move(value)); });
            out.push_back(std::move(r));
        }
        if (direct) {
            if (directRows == 0) {
                direct->clear(); // as rows: an empty set
            } else {
                std::string count;
                wireU32(count, static_cast<uint32_t>(directRows));
                direct->replace(countAt, 4, count);
            }
        }
        return out;
    }
    if (fn == "410512" || fn == "411513") {
        std::string no = req.field("ordersno");
        std::vector<Row> all;
        for (const auto& f : fills) {
            if (!no.empty() && f.ordersno != no) continue;
            const Order* o = find(f.ordersno);
            Row r{{"trddate", today()}, {"cleardate", today()}, {"bizdate", today()},
                  {"secuid", o ? o->secuid : ""}, {"bsflag", o ? o->bsflag : ""},
                  {"ordersno", f.ordersno}, {"orderid", "X" + f.ordersno},
                  {"market", o ? o->market : ""}, {"stkcode", o ? o->stkcode : ""},
                  {"stkname", utf8ToGbk("浦发银行")}, {"prodcode", ""}, {"prodname", ""},
                  {"matchtime", std::to_string(f.time)}, {"matchcode", f.matchcode},
                  {"matchprice", fmtDouble(f.price)}, {"matchqty", std::to_string(f.qty)},
                  {"matchamt", fmtDouble(f.price * f.qty)}, {"matchtype", "0"},
                  {"orderqty", o ? std::to_string(o->qty) : "0"},
                  {"orderprice", o ? fmtDouble(o->price) : "0"}, {"bondintr", "0"}};
            all.push_back(r);
        }
        return page(std::move(all));
    }
    if (fn == "410503") {
        std::vector<Row> all;
        for (const auto& p : positions) {
            all.push_back(Row{{"custid", settings.custid}, {"fundid", settings.fundAccount}, {"market", p.market},
                              {"secuid", p.market == "1" ? settings.shSecuid : settings.szSecuid},
                              {"stkname", utf8ToGbk("浦发银行")}, {"stkcode", p.stkcode},
                              {"orgid", settings.fundAccount.substr(0, 4)}, {"moneytype", "0"},
                              {"stkbal", std::to_string(p.qty)}, {"stkavl", std::to_string(p.avl)},
                              {"buycost", fmtDouble(p.cost)},
                              {"costprice", fmtDouble(p.qty ? p.cost / p.qty : 0)}, {"mktval", "0"},
                              {"income", "0"}, {"proincome", "0"}, {"mtkcalflag", "0"},
                              {"stkqty", std::to_string(p.qty)}, {"lastprice", "0"}, {"stktype", "0"},
                              {"profitcost", "0"}, {"profitprice", "0"}, {"stkbuy", "0"}, {"stksale", "0"},
                              {"stkdiff", "0"}, {"stkfrz", "0"}, {"stktrdfrz", "0"}, {"stktrdunfrz", "0"},
                              {"stkbuysale", "0"}, {"stkuncomebuy", "0"}, {"stkuncomesale", "0"},
                              {"costprice_ex", "0"}});
        }
        return page(std::move(all));
    }
    if (fn == "410502") {
        return {Row{{"custid", settings.custid}, {"fundid", settings.fundAccount},
                    {"orgid", settings.fundAccount.substr(0, 4)}, {"moneytype", "0"},
                    {"fundbal", fmtDouble(balance)}, {"fundavl", fmtDouble(available)},
                    {"marketvalue", fmtDouble(balance + 5000)}, {"fund", "0"}, {"stkvalue", "5000"},
                    {"fundseq", "0"}, {"fundloan", "0"}, {"fundbuy", "0"}, {"fundsale", "0"},
                    {"fundfrz", fmtDouble(balance - available)}, {"fundlastbal", fmtDouble(balance)}}};
    }
    return fail("-999", "功能号不存在");
}

KcbpServer::KcbpServer(Settings settings) : m_impl(new Impl)
{
    m_impl->settings = std::move(settings);
}

KcbpServer::~KcbpServer() { stop(); }

bool KcbpServer::start(uint16_t port)
{
    Impl& d = *m_impl;
    if (d.running) return true;
    d.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (d.listenFd < 0) return false;
    int one = 1;
    ::setsockopt(d.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    socklen_t len = sizeof a;
    if (::bind(d.listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(d.listenFd, 64) != 0 ||
        ::getsockname(d.listenFd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(d.listenFd);
        d.listenFd = -1;
        return false;
    }
    d.port = ntohs(a.sin_port);
    d.running = true;
    d.acceptThread = std::thread([&d] { d.acceptLoop(); });
    return true;
}

void KcbpServer::stop()
{
    Impl& d = *m_impl;
    if (!d.running) return;
    d.running = false;
    d.acceptThread.join();
    std::vector<std::thread> links;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        for (int fd : d.linkFds)
            if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
        links.swap(d.links);
    }
    for (auto& t : links) t.join();
    d.linkFds.clear(); // each link closed its own
    ::close(d.listenFd);
    d.listenFd = -1;
}

uint16_t KcbpServer::port() const { return m_impl->port; }
std::string KcbpServer::address() const { return "tcp://127.0.0.1:" + std::to_string(m_impl->port); }

std::vector<KcbpServer::Request> KcbpServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->requests;
}

std::vector<KcbpServer::Request> KcbpServer::requests(const std::string& funcid) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::vector<Request> out;
    for (const auto& r : m_impl->requests)
        if (r.funcid == funcid) out.push_back(r);
    return out;
}

void KcbpServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->requests.clear();
}

int KcbpServer::connections() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->accepted;
}

int KcbpServer::openConnections() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->open;
}

std::string KcbpServer::decodePassword(const std::string& encoded, const std::string& key)
{
    if (encoded.size() % 2 != 0) return std::string();
    std::string out;
    for (std::size_t i = 0; i < encoded.size() / 2; ++i) {
        unsigned v = 0;
        if (std::sscanf(encoded.c_str() + 2 * i, "%2X", &v) != 1) return std::string();
        unsigned char k = key.empty() ? 0 : static_cast<unsigned char>(key[i % key.size()]);
        out += static_cast<char>(static_cast<unsigned char>(v) ^ k ^ static_cast<unsigned char>(0x5A + 7 * i));
    }
    return out;
}

void KcbpServer::setOrderNumberBase(long base)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->orderBase = base;
}

std::string KcbpServer::lastOrderNo() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->orders.empty() ? std::string() : m_impl->orders.back().ordersno;
}

bool KcbpServer::fill(const std::string& ordersno, int qty, double price)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Order* o = m_impl->find(ordersno);
    return o && m_impl->doFill(*o, qty, price);
}

bool KcbpServer::reject(const std::string& ordersno) { return setStatus(ordersno, "9"); }

bool KcbpServer::setStatus(const std::string& ordersno, const std::string& status)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Order* o = m_impl->find(ordersno);
    if (o) o->status = status;
    return o != nullptr;
}

void KcbpServer::addOrders(int n, const std::string& stkcode)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    for (int i = 0; i < n; ++i) {
        Order o;
        o.ordersno = std::to_string(m_impl->orderBase + static_cast<long>(m_impl->orders.size()) + 1);
        o.date = today();
        o.market = "1";
        o.secuid = m_impl->settings.shSecuid;
        o.stkcode = stkcode;
        o.bsflag = "B";
        o.price = 10.5;
        o.qty = 100 + i;
        m_impl->addOrder(std::move(o));
    }
}

void KcbpServer::addPosition(const std::string& market, const std::string& stkcode, int qty, int avl, double cost)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->positions.push_back(Position{market, stkcode, qty, avl, cost});
}

void KcbpServer::setFunds(double balance, double available)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->balance = balance;
    m_impl->available = available;
}

namespace {
void addFault(std::mutex& m, std::vector<Fault>& faults, FaultKind kind, const std::string& funcid, int code = 0,
              const std::string& a = std::string(), const std::string& b = std::string(), int skip = 0)
{
    std::lock_guard<std::mutex> lock(m);
    Fault f;
    f.kind = kind;
    f.funcid = funcid;
    f.code = code;
    f.a = a;
    f.b = b;
    f.skip = skip;
    faults.push_back(std::move(f));
}
} // namespace

#define KCBP_FAULT(...) addFault(m_impl->mutex, m_impl->faults, __VA_ARGS__)
void KcbpServer::breakLinkOnExecute(int code, const std::string& funcid) { KCBP_FAULT(FaultKind::Break, funcid, code); }
void KcbpServer::closeLinkOnExecute(const std::string& funcid) { KCBP_FAULT(FaultKind::Close, funcid); }
void KcbpServer::openWith100(const std::string& funcid) { KCBP_FAULT(FaultKind::Open100, funcid); }
void KcbpServer::answerError(const std::string& funcid, const std::string& code, const std::string& msg, int skip)
{
    KCBP_FAULT(FaultKind::Error, funcid, 0, code, msg, skip);
}
void KcbpServer::answerWithoutStatusRow(const std::string& funcid) { KCBP_FAULT(FaultKind::NoStatus, funcid); }
void KcbpServer::answerWithoutDataRows(const std::string& funcid) { KCBP_FAULT(FaultKind::NoData, funcid); }
void KcbpServer::answerWithoutAnySet(const std::string& funcid) { KCBP_FAULT(FaultKind::NoSets, funcid); }
void KcbpServer::setColumn(const std::string& funcid, const std::string& column, const std::string& value)
{
    KCBP_FAULT(FaultKind::SetColumn, funcid, 0, column, value);
}
void KcbpServer::dropColumn(const std::string& funcid, const std::string& column)
{
    KCBP_FAULT(FaultKind::DropColumn, funcid, 0, column);
}
void KcbpServer::duplicateRows(const std::string& funcid) { KCBP_FAULT(FaultKind::Duplicate, funcid); }
void KcbpServer::delayAnswer(const std::string& funcid, int milliseconds) { KCBP_FAULT(FaultKind::Delay, funcid, milliseconds); }
void KcbpServer::dropLinkAfterServing(const std::string& funcid) { KCBP_FAULT(FaultKind::DropAfter, funcid); }
void KcbpServer::cutAnswer(const std::string& funcid) { KCBP_FAULT(FaultKind::CutAfter, funcid); }
#undef KCBP_FAULT

void KcbpServer::hideNextOrderForQueries(int n)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->hideNext = n;
}

void KcbpServer::setServiceTime(int microseconds) { m_impl->serviceUs = microseconds; }

void KcbpServer::refuseConnects(bool refuse)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->refuse = refuse;
}

} // namespace Testing
} // namespace QV
