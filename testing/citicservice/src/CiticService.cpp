#include <QV/Testing/CiticService.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace QV {
namespace Testing {

namespace {

using citic_wire::OutRow;
using citic_wire::Row;

std::string today()
{
    std::time_t t = std::time(nullptr) + 8 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[48];
    std::snprintf(b, sizeof b, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return b;
}

std::string nowTime()
{
    std::time_t t = std::time(nullptr) + 8 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[48];
    std::snprintf(b, sizeof b, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return b;
}

std::string num(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

// The service's texts are GBK: the book and the tests write UTF-8, converted on the way out.
std::vector<OutRow> inGbk(std::vector<OutRow> rows)
{
    for (auto& r : rows)
        for (auto& c : r.cells) {
            c.first = citic_wire::utf8ToGbk(c.first);
            c.second = citic_wire::utf8ToGbk(c.second);
        }
    return rows;
}

enum class Kind { Stock, Option, Credit };

struct Order {
    std::string entrustNo, batchNo, code, exchangeType, bs, prop = "0", oc, covered, entrustType, cashgroup;
    Kind kind = Kind::Stock;
    bool etf = false;
    int amount = 0, business = 0, withdrawn = 0;
    double price = 0;
    std::string status = "2", date, time;
};

struct Fill {
    std::string entrustNo, businessNo, code, exchangeType, bs, time;
    Kind kind = Kind::Stock;
    int amount = 0;
    double price = 0;
};

struct Position {
    std::string exchangeType, code;
    int amount = 0, enable = 0;
};

enum class FaultKind { Refuse, Drop, Set, Unreachable, NoRows };

struct Fault {
    FaultKind kind;
    int funcId = 0;
    int code = 0;
    std::string a, b;
    int index = 0;
};

struct Conn {
    int fd = -1;
    int id = 0;
    std::mutex writeMutex;
    std::atomic<bool> done{false};
    int issueType = 0; // subscribed kind, 0 for none
    std::thread thread;
};

} // namespace

struct CiticService::Impl {
    Settings settings;
    int listenFd = -1;
    uint16_t port = 0;
    std::thread acceptThread;
    std::atomic<bool> running{false};

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::shared_ptr<Conn>> conns;
    int connectionCount = 0;
    std::vector<Request> requests;
    std::size_t answered = 0;
    std::map<int, std::size_t> answeredBy;
    std::vector<Order> orders;
    std::vector<Fill> fills;
    std::vector<Position> positions;
    std::vector<Fault> faults;
    long nextEntrust = 1001;
    long nextBusiness = 1;
    bool fillFirst = false;
    std::chrono::microseconds serviceTime{0};

    // ---- links
    void acceptLoop();
    void serve(std::shared_ptr<Conn> c);
    bool write(Conn& c, const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(c.writeMutex);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(c.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    void pushToSubscribers(int issueType, const std::string& frame)
    {
        std::vector<std::shared_ptr<Conn>> to;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto& c : conns)
                if (!c->done && c->issueType == issueType) to.push_back(c);
        }
        for (auto& c : to) write(*c, frame);
    }

    // ---- requests (under `mutex` unless said otherwise)
    bool takeFault(int funcId, FaultKind kind, Fault& out)
    {
        for (auto it = faults.begin(); it != faults.end(); ++it)
            if (it->funcId == funcId && it->kind == kind) {
                out = *it;
                faults.erase(it);
                return true;
            }
        return false;
    }
    Order* findBy(const std::string& key, bool byBatch)
    {
        for (auto& o : orders)
            if ((byBatch ? o.batchNo : o.entrustNo) == key) return &o;
        return nullptr;
    }
    Row pushRow(const Order& o, const std::string& realType, const std::string& realStatus) const
    {
        Row r{{"fund_account", settings.account}, {"batch_no", o.batchNo}, {"entrust_no", o.entrustNo},
              {o.kind == Kind::Option ? "option_code" : "stock_code", o.code}, {"exchange_type", o.exchangeType},
              {"entrust_bs", o.bs}, {"entrust_prop", o.prop}, {"entrust_status", o.status},
              {"real_type", realType}, {"real_status", realStatus}};
        return r;
    }
    std::string fillLocked(Order& o, int qty, double price, std::vector<OutRow>& rows)
    {
        qty = std::min(qty, o.amount - o.business - o.withdrawn);
        if (qty <= 0) return std::string();
        o.business += qty;
        o.status = o.business + o.withdrawn >= o.amount ? "8" : "7";
        Fill f;
        f.entrustNo = o.entrustNo;
        f.businessNo = "B" + std::to_string(nextBusiness++);
        f.code = o.code;
        f.exchangeType = o.exchangeType;
        f.bs = o.bs;
        f.kind = o.kind;
        f.amount = qty;
        f.price = price;
        f.time = nowTime();
        fills.push_back(f);
        Row r = pushRow(o, "0", "0");
        r.push_back({"business_no", f.businessNo});
        r.push_back({"business_amount", std::to_string(qty)});
        r.push_back({"business_price", num(price)});
        r.push_back({"business_time", f.time});
        rows.push_back(OutRow{r, true});
        if (o.etf) {
            // The fund's component codes come in the same message, with the opposite side.
            for (const char* code : {"600036", "601318"}) {
                Row c = pushRow(o, "0", "0");
                for (auto& cell : c)
                    if (cell.first == "stock_code") cell.second = code;
                    else if (cell.first == "entrust_bs") cell.second = o.bs == "1" ? "2" : "1";
                c.push_back({"business_no", "B" + std::to_string(nextBusiness++)});
                c.push_back({"business_amount", std::to_string(qty * 10)});
                c.push_back({"business_price", "0"});
                c.push_back({"business_time", f.time});
                rows.push_back(OutRow{c, true});
            }
        }
        return f.businessNo;
    }
    static int issueOf(Kind k) { return k == Kind::Option ? 33011 : 12; }

    void handle(Conn& c, uint32_t reqNo, int funcId, const std::string& text);
    std::vector<OutRow> page(const std::vector<Row>& all, const Request& r, bool paged);
};

CiticService::CiticService(Settings settings) : m_impl(new Impl)
{
    m_impl->settings = std::move(settings);
    m_impl->positions = {{"1", "600000", 1000, 800}, {"2", "000001", 500, 500}};
}

CiticService::~CiticService() { stop(); }

bool CiticService::parseText(const std::string& text, std::vector<std::pair<std::string, std::string>>& fields)
{
    return citic_wire::parseText(text, fields);
}

std::string CiticService::Request::field(const std::string& name) const
{
    std::string v;
    for (const auto& f : fields)
        if (f.first == name) v = f.second;
    return v;
}

bool CiticService::Request::has(const std::string& name) const
{
    for (const auto& f : fields)
        if (f.first == name) return true;
    return false;
}

bool CiticService::start(uint16_t port)
{
    Impl& d = *m_impl;
    if (d.running) return true;
    d.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (d.listenFd < 0) return false;
    int one = 1;
    ::setsockopt(d.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

void CiticService::stop()
{
    Impl& d = *m_impl;
    if (!d.running.exchange(false)) return;
    ::shutdown(d.listenFd, SHUT_RDWR);
    d.acceptThread.join();
    ::close(d.listenFd);
    d.listenFd = -1;
    std::vector<std::shared_ptr<Conn>> conns;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        conns.swap(d.conns);
    }
    for (auto& c : conns) ::shutdown(c->fd, SHUT_RDWR);
    for (auto& c : conns) {
        if (c->thread.joinable()) c->thread.join();
        ::close(c->fd);
    }
}

uint16_t CiticService::port() const { return m_impl->port; }

bool CiticService::writeConfig(const std::string& path) const
{
    std::ofstream out(path);
    out << "# stand-in helper configuration\nserver=127.0.0.1:" << m_impl->port << "\n";
    return static_cast<bool>(out);
}

void CiticService::Impl::acceptLoop()
{
    while (running) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_shared<Conn>();
        c->fd = fd;
        std::vector<std::shared_ptr<Conn>> finished;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!running) {
                ::close(fd);
                return;
            }
            c->id = ++connectionCount;
            // Links that ended are joined here, so a long run keeps no dead threads.
            for (auto it = conns.begin(); it != conns.end();) {
                if ((*it)->done) {
                    finished.push_back(*it);
                    it = conns.erase(it);
                } else {
                    ++it;
                }
            }
            conns.push_back(c);
            c->thread = std::thread([this, c] { serve(c); });
        }
        for (auto& f : finished) {
            f->thread.join();
            ::close(f->fd);
        }
        changed.notify_all();
    }
}

void CiticService::Impl::serve(std::shared_ptr<Conn> c)
{
    std::string inbox;
    char buf[65536];
    for (;;) {
        while (inbox.size() >= 4) {
            const uint32_t n = citic_wire::getU32(reinterpret_cast<const unsigned char*>(inbox.data()));
            if (n > citic_wire::kMaxFrame) goto end;
            if (inbox.size() < 4u + n) break;
            uint32_t reqNo = 0;
            int32_t funcId = 0, callType = 0;
            std::string text, why;
            if (!citic_wire::decodeRequest(reinterpret_cast<const unsigned char*>(inbox.data() + 4), n, reqNo, funcId,
                                           callType, text, why))
                goto end;
            inbox.erase(0, 4u + n);
            handle(*c, reqNo, funcId, text);
        }
        const ssize_t got = ::recv(c->fd, buf, sizeof buf, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        inbox.append(buf, static_cast<std::size_t>(got));
    }
end:
    {
        std::lock_guard<std::mutex> lock(mutex);
        c->done = true;
        c->issueType = 0;
    }
    changed.notify_all();
}

std::vector<OutRow> CiticService::Impl::page(const std::vector<Row>& all, const Request& r, bool paged)
{
    std::size_t from = 0;
    const std::string pos = paged ? r.field("position_str") : std::string();
    if (!pos.empty()) from = static_cast<std::size_t>(std::atol(pos.c_str()));
    std::size_t count = all.size();
    if (paged && !r.field("request_num").empty()) count = static_cast<std::size_t>(std::max(0L, std::atol(r.field("request_num").c_str())));
    std::vector<OutRow> out;
    for (std::size_t i = from; i < all.size() && out.size() < count; ++i) {
        Row row = all[i];
        char p[24];
        std::snprintf(p, sizeof p, "%08zu", i + 1);
        row.insert(row.begin(), {"position_str", p});
        out.push_back(OutRow{row, true});
    }
    return out;
}

void CiticService::Impl::handle(Conn& c, uint32_t reqNo, int funcId, const std::string& textGbk)
{
    Request req;
    req.connection = c.id;
    req.funcId = funcId;
    req.text = textGbk;
    req.parsed = parseText(textGbk, req.fields);
    if (serviceTime.count() > 0) std::this_thread::sleep_for(serviceTime); // a service's own time, not a wait
    std::vector<OutRow> rows;
    std::vector<std::pair<int, std::string>> pushes; // (issue type, frame) sent before or after the answer
    bool pushFirst = false;
    int code = 0;
    std::string error;
    {
        std::unique_lock<std::mutex> lock(mutex);
        requests.push_back(req);
        const auto& s = settings;
        auto refuse = [&](int n, const std::string& text) {
            code = n;
            error = citic_wire::utf8ToGbk(text);
        };
        Fault fault;
        const bool accountOk = req.field("fund_account") == s.account && req.field("password") == s.password;
        if (!req.parsed) {
            refuse(-51, "请求格式错误");
        } else if (takeFault(funcId, FaultKind::Refuse, fault)) {
            refuse(fault.code, fault.a);
        } else if (funcId == 331100) {
            if (req.field("account_content") != s.account || req.field("password") != s.password)
                refuse(-61, "客户密码错误");
            else
                rows.push_back(OutRow{{{"branch_no", s.branchNo}, {"sysnode_id", s.sysnodeId},
                                       {"client_id", s.clientId}, {"asset_prop", s.assetProp},
                                       {"user_token", s.userToken}, {"client_name", "测试客户"}}});
        } else if (funcId == 620001) {
            const std::string issue = req.field("issue_type");
            if (req.field("acc_info") != s.branchNo + "~" + s.account || (issue != "12" && issue != "33011")) {
                refuse(-71, "订阅参数错误");
            } else {
                c.issueType = std::atoi(issue.c_str());
                rows.push_back(OutRow{{{"subscibe_result", "1"}}});
            }
        } else if (funcId == 333002 || funcId == 333012 || funcId == 333013 || funcId == 335002 ||
                   funcId == 335511 || funcId == 338011) {
            if (!accountOk) {
                refuse(-62, "资金账号或密码错误");
            } else {
                Order o;
                o.kind = funcId == 338011 ? Kind::Option : (funcId >= 335000 ? Kind::Credit : Kind::Stock);
                o.entrustNo = std::to_string(nextEntrust++);
                o.batchNo = req.field("batch_no");
                o.code = req.field(o.kind == Kind::Option ? "option_code" : "stock_code");
                o.exchangeType = req.field("exchange_type");
                o.bs = req.field("entrust_bs");
                o.prop = req.has("entrust_prop") ? req.field("entrust_prop") : "0";
                o.oc = req.field("entrust_oc");
                o.covered = req.field("covered_flag");
                o.entrustType = req.field("entrust_type");
                o.cashgroup = req.field("cashgroup_prop");
                o.etf = funcId == 333012 || funcId == 333013;
                o.amount = std::atoi(req.field("entrust_amount").c_str());
                o.price = std::atof(req.field(o.kind == Kind::Option ? "opt_entrust_price" : "entrust_price").c_str());
                o.date = today();
                o.time = nowTime();
                if (o.amount <= 0 || o.code.empty() || (o.exchangeType != "1" && o.exchangeType != "2")) {
                    refuse(-63, "委托参数错误");
                } else {
                    orders.push_back(o);
                    rows.push_back(OutRow{{{"entrust_no", o.entrustNo}, {"batch_no", o.batchNo},
                                           {"init_date", o.date}, {"entrust_time", o.time}}});
                    Order& in = orders.back();
                    std::vector<OutRow> confirm{OutRow{pushRow(in, "1", "0")}};
                    pushes.emplace_back(issueOf(in.kind), citic_wire::encodePush(0, 620003, 0, issueOf(in.kind), 0, "", true, confirm));
                    if (fillFirst || settings.autoFill) {
                        const int first = fillFirst ? in.amount : in.amount / 2;
                        for (int part : {first, in.amount - first}) {
                            std::vector<OutRow> f;
                            if (part > 0 && !fillLocked(in, part, in.price, f).empty())
                                pushes.emplace_back(issueOf(in.kind), citic_wire::encodePush(0, 620003, 0, issueOf(in.kind), 0, "", true, f));
                        }
                        pushFirst = fillFirst;
                        fillFirst = false;
                    }
                }
            }
        } else if (funcId == 333017 || funcId == 335004 || funcId == 338012) {
            Order* o = accountOk ? findBy(req.field("entrust_no"), req.field("batch_flag") == "1") : nullptr;
            if (!accountOk) {
                refuse(-62, "资金账号或密码错误");
            } else if (!o || req.field("entrust_no").empty()) {
                refuse(-64, "委托不存在");
            } else if (o->status == "8" || o->status == "6" || o->status == "5") {
                refuse(-65, "委托已成交或已撤单，不能撤单");
            } else {
                o->withdrawn = o->amount - o->business;
                o->status = o->business > 0 ? "5" : "6";
                rows.push_back(OutRow{{{"entrust_no", o->entrustNo}}});
                std::vector<OutRow> p{OutRow{pushRow(*o, "2", "0")}};
                pushes.emplace_back(issueOf(o->kind), citic_wire::encodePush(0, 620003, 0, issueOf(o->kind), 0, "", true, p));
            }
        } else if (!accountOk && funcId != 0) {
            refuse(-62, "资金账号或密码错误");
        } else if (funcId == 332255 || funcId == 335504 || funcId == 338022) {
            rows.push_back(OutRow{{{"enable_balance", "100000.50"}, {"fetch_balance", "90000.25"},
                                   {"frozen_balance", "1500.00"}, {"market_value", "250000.00"},
                                   {"enable_bail_balance", "300"}, {"fund_asset", "1000"},
                                   {"dyna_market_value", "5000"}, {"total_asset", "6000"},
                                   {"used_bail_balance", "700"}, {"net_asset", "180000"},
                                   {"total_debit", "70000"}, {"fin_enable_quota", "50000"},
                                   {"slo_enable_quota", "20000"}, {"fin_compact_interest", "12.5"},
                                   {"slo_compact_interest", "3.25"}, {"slo_sell_balance", "8000"}}});
        } else if (funcId == 333104 || funcId == 335102 || funcId == 338023) {
            std::vector<Row> all;
            const std::string code = req.field("stock_code");
            const std::string ex = req.field("exchange_type");
            if (funcId == 338023) {
                all.push_back({{"exchange_type", "1"}, {"option_code", "10002001"}, {"hold_amount", "10"},
                               {"enable_amount", "8"}, {"uncome_buy_amount", "0"}, {"income_balance", "120.5"},
                               {"opt_cost_price", "0.2150"}, {"cost_balance", "2150"}, {"opthold_type", "0"},
                               {"option_type", "C"}});
                all.push_back({{"exchange_type", "1"}, {"option_code", "10002002"}, {"hold_amount", "5"},
                               {"enable_amount", "5"}, {"uncome_buy_amount", "0"}, {"income_balance", "-30"},
                               {"opt_cost_price", "0.1000"}, {"cost_balance", "500"}, {"opthold_type", "1"},
                               {"option_type", "P"}});
            } else {
                for (const auto& p : positions) {
                    if (!code.empty() && p.code != code) continue;
                    if (!ex.empty() && p.exchangeType != ex) continue;
                    all.push_back({{"exchange_type", p.exchangeType}, {"stock_code", p.code},
                                   {"current_amount", std::to_string(p.amount)},
                                   {"enable_amount", std::to_string(p.enable)}, {"real_buy_amount", "300"},
                                   {"entrust_sell_amount", "200"}, {"real_sell_amount", "50"},
                                   {"uncome_buy_amount", "100"}, {"income_balance", "1234.5"}});
                }
            }
            rows = page(all, req, funcId == 335102);
        } else if (funcId == 335505) {
            std::vector<Row> all{{{"fund_account", s.account}, {"stock_code", "600000"}, {"exchange_type", "1"},
                                  {"open_date", "20260105"}, {"entrust_no", "C7001"}, {"compact_type", "0"},
                                  {"compact_source", "0"}, {"real_compact_amount", "1000"},
                                  {"business_price", "10.5"}, {"business_balance", "10500"}, {"money_type", "0"}},
                                 {{"fund_account", s.account}, {"stock_code", "000001"}, {"exchange_type", "2"},
                                  {"open_date", "20260106"}, {"entrust_no", "C7002"}, {"compact_type", "1"},
                                  {"compact_source", "1"}, {"real_compact_amount", "300"},
                                  {"business_price", "10.25"}, {"business_balance", "3075"}, {"money_type", "2"}}};
            rows = page(all, req, true);
        } else if (funcId == 333101 || funcId == 339303 || funcId == 335103 || funcId == 339313 ||
                   funcId == 338020 || funcId == 339800) {
            const Kind kind = (funcId == 338020 || funcId == 339800) ? Kind::Option
                              : (funcId == 335103 || funcId == 339313) ? Kind::Credit : Kind::Stock;
            const std::string code = req.field("stock_code");
            std::vector<Row> all;
            for (const auto& o : orders) {
                if (o.kind != kind || (!code.empty() && o.code != code)) continue;
                Row r{{"entrust_no", o.entrustNo}, {"exchange_type", o.exchangeType},
                      {kind == Kind::Option ? "option_code" : "stock_code", o.code}, {"entrust_price", num(o.price)},
                      {"entrust_amount", std::to_string(o.amount)}, {"business_amount", std::to_string(o.business)},
                      {"withdraw_amount", std::to_string(o.withdrawn)}, {"entrust_time", o.time},
                      {"entrust_date", o.date}, {"entrust_status", o.status}, {"entrust_bs", o.bs},
                      {"entrust_prop", o.prop}, {"batch_no", o.batchNo}};
                if (kind == Kind::Option) {
                    r.push_back({"entrust_oc", o.oc});
                    r.push_back({"covered_flag", o.covered});
                }
                if (kind == Kind::Credit) {
                    r.push_back({"entrust_type", o.entrustType});
                    r.push_back({"cashgroup_prop", o.cashgroup});
                }
                all.push_back(r);
            }
            rows = page(all, req, true);
        } else if (funcId == 333102 || funcId == 339304 || funcId == 335104 || funcId == 338021 || funcId == 339801) {
            const Kind kind = (funcId == 338021 || funcId == 339801) ? Kind::Option
                              : funcId == 335104 ? Kind::Credit : Kind::Stock;
            std::vector<Row> all;
            for (const auto& f : fills) {
                if (f.kind != kind) continue;
                Row r{{"entrust_no", f.entrustNo}, {"exchange_type", f.exchangeType},
                      {kind == Kind::Option ? "option_code" : "stock_code", f.code},
                      {"business_price", num(f.price)}, {"business_amount", std::to_string(f.amount)},
                      {"business_time", f.time}, {"date", today()}, {"init_date", today()},
                      {"serial_no", f.businessNo}, {"business_no", f.businessNo}, {"entrust_bs", f.bs},
                      {"entrust_prop", "0"}, {"real_type", kind == Kind::Credit ? "9" : "0"}};
                all.push_back(r);
            }
            rows = page(all, req, true);
        } else {
            refuse(-99, "功能号不存在");
        }
        if (code == 0) {
            // The one-shot row faults of this function.
            if (takeFault(funcId, FaultKind::NoRows, fault)) rows.clear();
            while (takeFault(funcId, FaultKind::Drop, fault))
                for (auto& r : rows)
                    r.cells.erase(std::remove_if(r.cells.begin(), r.cells.end(),
                                                 [&](const std::pair<std::string, std::string>& cell) {
                                                     return cell.first == fault.a;
                                                 }),
                                  r.cells.end());
            while (takeFault(funcId, FaultKind::Set, fault))
                for (auto& r : rows) {
                    bool found = false;
                    for (auto& cell : r.cells)
                        if (cell.first == fault.a) {
                            cell.second = fault.b;
                            found = true;
                        }
                    if (!found) r.cells.push_back({fault.a, fault.b});
                }
            if (takeFault(funcId, FaultKind::Unreachable, fault) && !rows.empty()) {
                const std::size_t i = fault.index < 0 ? rows.size() - 1 : static_cast<std::size_t>(fault.index);
                if (i < rows.size()) rows[i].reachable = false;
            }
        }
    }
    const std::string answer = citic_wire::encodeAnswer(reqNo, code, error, code == 0 ? inGbk(rows) : std::vector<OutRow>{});
    if (pushFirst)
        for (auto& p : pushes) pushToSubscribers(p.first, p.second);
    write(c, answer);
    if (!pushFirst)
        for (auto& p : pushes) pushToSubscribers(p.first, p.second);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++answered;
        ++answeredBy[funcId];
    }
    changed.notify_all();
}

std::vector<CiticService::Request> CiticService::requests() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->requests;
}

std::vector<CiticService::Request> CiticService::requests(int funcId) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::vector<Request> out;
    for (const auto& r : m_impl->requests)
        if (r.funcId == funcId) out.push_back(r);
    return out;
}

void CiticService::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->requests.clear();
    m_impl->answered = 0;
    m_impl->answeredBy.clear();
}

bool CiticService::waitRequests(int funcId, std::size_t n, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, limit, [&] {
        return (funcId == 0 ? m_impl->answered : m_impl->answeredBy[funcId]) >= n;
    });
}

int CiticService::connections() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->connectionCount;
}

int CiticService::openConnections() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    int n = 0;
    for (const auto& c : m_impl->conns) n += c->done ? 0 : 1;
    return n;
}

bool CiticService::waitOpenConnections(int n, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, limit, [&] {
        int k = 0;
        for (const auto& c : m_impl->conns) k += c->done ? 0 : 1;
        return k == n;
    });
}

int CiticService::subscribers() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    int n = 0;
    for (const auto& c : m_impl->conns) n += (!c->done && c->issueType != 0) ? 1 : 0;
    return n;
}

bool CiticService::waitSubscribers(int n, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, limit, [&] {
        int k = 0;
        for (const auto& c : m_impl->conns) k += (!c->done && c->issueType != 0) ? 1 : 0;
        return k >= n;
    });
}

std::string CiticService::lastEntrustNo() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->orders.empty() ? std::string() : m_impl->orders.back().entrustNo;
}

std::string CiticService::entrustNoOf(const std::string& batchNo) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Order* o = m_impl->findBy(batchNo, true);
    return o ? o->entrustNo : std::string();
}

std::string CiticService::fill(const std::string& entrustNo, int qty, double price)
{
    std::vector<OutRow> rows;
    std::string no;
    int issue = 12;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        Order* o = m_impl->findBy(entrustNo, false);
        if (!o) return std::string();
        no = m_impl->fillLocked(*o, qty, price, rows);
        issue = Impl::issueOf(o->kind);
    }
    if (!no.empty()) m_impl->pushToSubscribers(issue, citic_wire::encodePush(0, 620003, 0, issue, 0, "", true, rows));
    return no;
}

CiticService::Row CiticService::orderRow(const std::string& entrustNo, const std::string& realType,
                                         const std::string& realStatus) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Order* o = m_impl->findBy(entrustNo, false);
    return o ? m_impl->pushRow(*o, realType, realStatus) : Row{};
}

void CiticService::push(const std::vector<OutRow>& rows, int issueType, int flags, int errorNo,
                        const std::string& errorText, bool hasData)
{
    m_impl->pushToSubscribers(issueType, citic_wire::encodePush(flags, 620003, 0, issueType, errorNo,
                                                                citic_wire::utf8ToGbk(errorText), hasData, inGbk(rows)));
}

void CiticService::addPosition(const std::string& exchangeType, const std::string& code, int amount, int enable)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->positions.push_back({exchangeType, code, amount, enable});
}

void CiticService::addOrders(int n, const std::string& code)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    for (int i = 0; i < n; ++i) {
        Order o;
        o.entrustNo = std::to_string(m_impl->nextEntrust++);
        o.batchNo = "Q" + o.entrustNo;
        o.code = code;
        o.exchangeType = "1";
        o.bs = "1";
        o.amount = 100;
        o.price = 10;
        o.date = today();
        o.time = nowTime();
        m_impl->orders.push_back(o);
    }
}

void CiticService::refuse(int funcId, int code, const std::string& textUtf8)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->faults.push_back(Fault{FaultKind::Refuse, funcId, code, textUtf8, std::string(), 0});
}

void CiticService::dropColumn(int funcId, const std::string& column)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->faults.push_back(Fault{FaultKind::Drop, funcId, 0, column, std::string(), 0});
}

void CiticService::setColumn(int funcId, const std::string& column, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->faults.push_back(Fault{FaultKind::Set, funcId, 0, column, value, 0});
}

void CiticService::unreachableRow(int funcId, int index)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->faults.push_back(Fault{FaultKind::Unreachable, funcId, 0, std::string(), std::string(), index});
}

void CiticService::noRows(int funcId)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->faults.push_back(Fault{FaultKind::NoRows, funcId, 0, std::string(), std::string(), 0});
}

void CiticService::fillBeforeAnswer()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->fillFirst = true;
}

void CiticService::setServiceTime(std::chrono::microseconds t)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->serviceTime = t;
}

} // namespace Testing
} // namespace QV
