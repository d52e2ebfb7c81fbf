#include <QV/Testing/IAsiaServer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

namespace QV {
namespace Testing {

namespace {

std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return f;
}

std::string join(const std::vector<std::string>& f)
{
    std::string s;
    for (std::size_t i = 0; i < f.size(); ++i) s += (i ? "\t" : "") + f[i];
    return s + "\r\n";
}

std::string now14()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &tm);
    return text;
}

std::string money(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

int listenOn(uint16_t port, uint16_t& bound)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return -1;
    }
    bound = ntohs(a.sin_port);
    return fd;
}

struct Trade {
    std::string id, ref, sysID, code, side, time;
    double price = 0;
    int qty = 0, orderQty = 0;
    std::string status;
};
} // namespace

struct IAsiaServer::Impl {
    struct Conn {
        int fd = -1;
        bool push = false;
        std::mutex writeMutex;
        std::thread reader;
        std::atomic<bool> open{true};
        // The reader has closed the socket and is about to end: its thread can be joined.
        std::atomic<bool> done{false};
        bool signedOn = false, loggedIn = false;
    };

    Settings settings;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::atomic<bool> running{false};
    int apiFd = -1, pushFd = -1;
    uint16_t apiPort = 0, pushPort = 0;
    std::thread acceptor;
    std::vector<std::shared_ptr<Conn>> conns;
    std::vector<Line> lines;
    int accepted = 0;
    bool silent = false, omitEnd = false, dropInAnswer = false, holdPushes = false;
    std::vector<std::string> held;
    std::string tag = "7";
    std::map<std::string, Order> book;
    std::vector<std::string> bookOrder;
    std::vector<Trade> trades;
    int nextSys = 100000, nextTrade = 500000;

    // Joins the readers of connections that have ended, so a long run of short links keeps
    // neither their threads nor their entries.
    void reapEnded()
    {
        std::vector<std::shared_ptr<Conn>> ended;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto it = conns.begin(); it != conns.end();) {
                if ((*it)->done) {
                    ended.push_back(*it);
                    it = conns.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& c : ended)
            if (c->reader.joinable()) c->reader.join();
    }

    void acceptLoop()
    {
        while (running) {
            reapEnded();
            pollfd p[2] = {{apiFd, POLLIN, 0}, {pushFd, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & POLLIN)) continue;
                const int fd = ::accept(p[i].fd, nullptr, nullptr);
                if (fd < 0) continue;
                auto c = std::make_shared<Conn>();
                c->fd = fd;
                c->push = i == 1;
                std::lock_guard<std::mutex> lock(mutex);
                ++accepted;
                conns.push_back(c);
                c->reader = std::thread([this, c] { readLoop(c); });
                changed.notify_all();
            }
        }
    }

    void readLoop(const std::shared_ptr<Conn>& c)
    {
        std::string buffer;
        char chunk[4096];
        while (running && c->open) {
            pollfd p{c->fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(c->fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            std::size_t at;
            while ((at = buffer.find("\r\n")) != std::string::npos) {
                const std::string line = buffer.substr(0, at);
                buffer.erase(0, at + 2);
                handle(c, split(line));
            }
        }
        // The peer closed, or the link was dropped: the socket goes now, under the write lock
        // so no answer is written to it (or to a descriptor that reuses its number).
        {
            std::lock_guard<std::mutex> lock(c->writeMutex);
            c->open = false;
            ::close(c->fd);
            c->fd = -1;
        }
        std::lock_guard<std::mutex> lock(mutex);
        c->done = true;
        changed.notify_all();
    }

    void write(const std::shared_ptr<Conn>& c, const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(c->writeMutex);
        if (!c->open) return;
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(c->fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    std::vector<std::shared_ptr<Conn>> open(bool push)
    {
        std::vector<std::shared_ptr<Conn>> out;
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& c : conns)
            if (c->open && c->push == push) out.push_back(c);
        return out;
    }

    void toAll(bool push, const std::string& bytes)
    {
        for (auto& c : open(push)) write(c, bytes);
    }

    void close(const std::shared_ptr<Conn>& c)
    {
        std::lock_guard<std::mutex> lock(c->writeMutex);
        if (c->open.exchange(false)) ::shutdown(c->fd, SHUT_RDWR);
    }

    // Called with `mutex` held.
    std::string pushFor(const Order& o, const std::string& status, int fillQty, const std::string& tradeId)
    {
        return IAsiaServer::pushLine(settings.user, o, status, fillQty, tradeId);
    }

    void sendOrPark(const std::string& line)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (holdPushes) {
                held.push_back(line);
                return;
            }
        }
        toAll(true, line);
    }

    bool fill(const std::string& ref, int qty)
    {
        std::string line;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto it = book.find(ref);
            if (it == book.end() || qty <= 0) return false;
            Order& o = it->second;
            o.filled += qty;
            o.status = o.filled >= o.qty ? "Filled" : "Partially Filled";
            Trade t{std::to_string(++nextTrade), ref, o.sysID, o.code, o.side, now14(), o.price, qty, o.qty, o.status};
            trades.push_back(t);
            line = pushFor(o, o.status, qty, t.id);
        }
        sendOrPark(line);
        return true;
    }

    // A line is recorded once it has been acted on, so a test that saw it can rely on its effect.
    void handle(const std::shared_ptr<Conn>& c, const std::vector<std::string>& f)
    {
        bool quiet;
        {
            std::lock_guard<std::mutex> lock(mutex);
            quiet = silent;
        }
        if (!quiet && !f.empty()) act(c, f);
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(Line{c->push, f});
        changed.notify_all();
    }

    void act(const std::shared_ptr<Conn>& c, const std::vector<std::string>& f)
    {
        auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
        if (f[0] == "-1") {
            write(c, "-1\tHeartBeat\r\n");
            return;
        }
        if (f[0] == "SignOn") {
            const bool ok = field(1) == settings.broker && field(2) == settings.signOnPassword;
            {
                std::lock_guard<std::mutex> lock(mutex);
                c->signedOn = ok;
                changed.notify_all();
            }
            write(c, join({"SignOn", field(1), ok ? "Y" : "N"}));
            return;
        }
        if (c->push) return;
        if (f.size() >= 8 && field(2) == "Login") {
            const std::string t = f[0].substr(0, f[0].size() - 1);
            std::string code = settings.loginCode;
            if (code == "Y" && (field(4) != settings.user || field(5) != settings.password)) code = "N";
            {
                std::lock_guard<std::mutex> lock(mutex);
                tag = t;
                c->loggedIn = code == "Y";
            }
            write(c, join({t + "A", field(4), code}));
            return;
        }
        const std::string& k = field(2);
        if (k == "Connect Start") {
            write(c, join({f[0], "1", "All Load"}));
            {
                std::lock_guard<std::mutex> lock(mutex);
                changed.notify_all();
            }
            return;
        }
        if (k == "New") return newOrder(c, f);
        if (k == "Cancel") return cancel(f);
        if (k == "NewCurrReq") {
            write(c, join({f[0], f[1], "NewCurr", settings.user,
                           "100000~0~80000~0~0~20000~0~0~0~1~HKD", "5000~0~4000~0~0~1000~0~0~0~7.8~USD",
                           "9000~0~9000~0~0~0~0~0~0~0.92~CNY"}));
            return;
        }
        if (k == "MoneyReq") {
            std::vector<std::string> m(22, "0");
            m[0] = f[0];
            m[1] = f[1];
            m[2] = "Money";
            m[3] = settings.user;
            m[5] = "100000.00";
            m[6] = "20000.00";
            m[13] = "1000.00";
            m[15] = "HKD";
            m[16] = "81000.00";
            write(c, join(m));
            return;
        }
        if (k == "StockReq") {
            std::vector<std::string> rows;
            for (int i = 0; i < settings.positionRows; ++i) {
                std::vector<std::string> r(20, "0");
                r[0] = f[0];
                r[1] = f[1];
                r[2] = "Stock";
                r[4] = settings.user;
                char code[16];
                std::snprintf(code, sizeof code, "%05d", 700 + i);
                r[5] = std::string("HK;H;") + code;
                r[6] = "1000";
                r[8] = "200";
                r[9] = "100";
                r[10] = "350.5";
                r[11] = "368.2";
                r[12] = "300";
                r[13] = "17700";
                r[15] = "HKD";
                rows.push_back(join(r));
            }
            return answer(c, f, "Stock", rows);
        }
        if (k == "Load OrderReq") {
            std::vector<std::string> rows;
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (const std::string& ref : bookOrder) {
                    const Order& o = book[ref];
                    std::vector<std::string> r = split(pushFor(o, o.status, 0, "").substr(0));
                    r.back().resize(r.back().size() - 2);
                    r[0] = f[0];
                    r[1] = f[1];
                    r[3] = settings.user;
                    r[4] = o.sysID;
                    r[11] = std::to_string(o.filled);
                    rows.push_back(join(r));
                }
            }
            return answer(c, f, "Load Order", rows);
        }
        if (k == "Load DetailsReq") {
            std::vector<std::string> rows;
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (const Trade& t : trades) {
                    if (!field(3).empty() && field(3) != " " && field(3) != t.sysID) continue;
                    rows.push_back(join({f[0], f[1], "Load Details", t.sysID, t.id, settings.user, t.time, t.code,
                                         t.side, money(t.price), std::to_string(t.orderQty), std::to_string(t.qty), "",
                                         t.status, t.ref, ""}));
                }
            }
            return answer(c, f, "Load Details", rows);
        }
    }

    void answer(const std::shared_ptr<Conn>& c, const std::vector<std::string>& f, const std::string& kind,
                const std::vector<std::string>& rows)
    {
        bool omit, drop;
        {
            std::lock_guard<std::mutex> lock(mutex);
            omit = omitEnd;
            drop = dropInAnswer;
        }
        const std::string word = kind == "Stock" ? "Stock" : kind;
        write(c, join({f[0], f[1], word + " Start"}));
        for (const std::string& r : rows) {
            write(c, r);
            if (drop) {
                close(c);
                return;
            }
        }
        if (!omit) write(c, join({f[0], f[1], word + " End"}));
    }

    void newOrder(const std::shared_ptr<Conn>& c, const std::vector<std::string>& f)
    {
        if (f.size() < 12) return;
        Order o;
        o.ref = f[1];
        o.code = f[5];
        o.side = f[6];
        o.price = std::atof(f[7].c_str());
        o.qty = std::atoi(f[8].c_str());
        o.status = "Waiting";
        std::string waiting;
        {
            std::lock_guard<std::mutex> lock(mutex);
            o.sysID = std::to_string(++nextSys);
            if (!book.count(o.ref)) bookOrder.push_back(o.ref);
            book[o.ref] = o;
            waiting = pushFor(o, "Waiting", 0, "");
        }
        std::vector<std::string> a(19, "");
        a[0] = f[0];
        a[1] = o.ref;
        a[2] = "New";
        a[3] = o.sysID;
        a[4] = settings.user;
        a[6] = o.code;
        a[7] = o.side;
        a[8] = money(o.price);
        a[9] = std::to_string(o.qty);
        write(c, join(a));
        sendOrPark(waiting);
        if (settings.autoFill) {
            const int half = o.qty / 2;
            if (half > 0) fill(o.ref, half);
            fill(o.ref, o.qty - half);
        }
    }

    void cancel(const std::vector<std::string>& f)
    {
        std::string line;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto it = book.find(f[1]);
            if (it == book.end() || it->second.sysID != f[3]) return;
            Order& o = it->second;
            if (o.status != "Waiting" && o.status != "In Market" && o.status != "Partially Filled") return;
            o.status = "Cancel";
            line = pushFor(o, "Cancel", 0, "");
        }
        sendOrPark(line);
    }
};

IAsiaServer::IAsiaServer(Settings settings) : m_impl(new Impl)
{
    m_impl->settings = std::move(settings);
}

IAsiaServer::~IAsiaServer()
{
    stop();
}

bool IAsiaServer::start(uint16_t apiPort, uint16_t pushPort)
{
    Impl& s = *m_impl;
    s.apiFd = listenOn(apiPort, s.apiPort);
    s.pushFd = listenOn(pushPort, s.pushPort);
    if (s.apiFd < 0 || s.pushFd < 0) return false;
    s.running = true;
    s.acceptor = std::thread([&s] { s.acceptLoop(); });
    return true;
}

void IAsiaServer::stop()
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
        s.close(c);
        if (c->reader.joinable()) c->reader.join(); // the reader closes the socket as it ends
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.conns.clear();
    }
    ::close(s.apiFd);
    ::close(s.pushFd);
}

uint16_t IAsiaServer::apiPort() const { return m_impl->apiPort; }
uint16_t IAsiaServer::pushPort() const { return m_impl->pushPort; }

std::string IAsiaServer::tradeAddrs() const
{
    return "tcp://127.0.0.1:" + std::to_string(apiPort()) + ";tcp://127.0.0.1:" + std::to_string(pushPort()) + ";X1";
}

std::vector<IAsiaServer::Line> IAsiaServer::received() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->lines;
}

std::vector<IAsiaServer::Line> IAsiaServer::received(const std::string& keyword) const
{
    std::vector<Line> out;
    for (const Line& l : received())
        if (l.field(2) == keyword || l.field(0) == keyword) out.push_back(l);
    return out;
}

bool IAsiaServer::waitFor(const std::string& keyword, std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] {
        std::size_t n = 0;
        for (const Line& l : m_impl->lines)
            if (l.field(2) == keyword || l.field(0) == keyword) ++n;
        return n >= count;
    });
}

int IAsiaServer::connections() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->accepted;
}

bool IAsiaServer::waitForConnections(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->accepted >= count; });
}

bool IAsiaServer::waitForOpenConnections(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] {
        int open = 0;
        for (auto& c : m_impl->conns) open += c->done ? 0 : 1;
        return open == count;
    });
}

bool IAsiaServer::waitForReady(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] {
        bool push = false, api = false;
        for (auto& c : m_impl->conns) {
            if (!c->open) continue;
            if (c->push && c->signedOn) push = true;
            if (!c->push && c->loggedIn) api = true;
        }
        return push && api;
    });
}

void IAsiaServer::dropLink()
{
    for (bool push : {false, true})
        for (auto& c : m_impl->open(push)) m_impl->close(c);
}

void IAsiaServer::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->silent = silent;
}

void IAsiaServer::setOmitEnd(bool omit)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->omitEnd = omit;
}

void IAsiaServer::setDropInAnswer(bool drop)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->dropInAnswer = drop;
}

void IAsiaServer::setHoldPushes(bool hold)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->holdPushes = hold;
}

void IAsiaServer::releaseHeld()
{
    std::vector<std::string> held;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->holdPushes = false;
        held.swap(m_impl->held);
    }
    for (const std::string& l : held) m_impl->toAll(true, l);
}

void IAsiaServer::sendApi(const std::string& bytes) { m_impl->toAll(false, bytes); }
void IAsiaServer::sendPush(const std::string& bytes) { m_impl->toAll(true, bytes); }

std::vector<IAsiaServer::Order> IAsiaServer::orders() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::vector<Order> out;
    for (const std::string& ref : m_impl->bookOrder) out.push_back(m_impl->book.at(ref));
    return out;
}

bool IAsiaServer::push(const std::string& ref, const std::string& status, int fillQty, const std::string& tradeId)
{
    std::string line;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        const auto it = m_impl->book.find(ref);
        if (it == m_impl->book.end()) return false;
        it->second.filled += fillQty;
        it->second.status = status;
        line = m_impl->pushFor(it->second, status, fillQty, tradeId);
    }
    m_impl->toAll(true, line);
    return true;
}

bool IAsiaServer::fill(const std::string& ref, int qty)
{
    return m_impl->fill(ref, qty);
}

std::string IAsiaServer::pushLine(const std::string& account, const Order& o, const std::string& status, int fillQty,
                                  const std::string& tradeId)
{
    std::vector<std::string> f(28, "");
    f[0] = "P";
    f[1] = "0";
    f[2] = "Load Order";
    f[3] = o.sysID;
    f[4] = tradeId;
    f[5] = account;
    f[6] = now14();
    f[7] = o.code;
    f[8] = o.side;
    f[9] = money(o.price);
    f[10] = std::to_string(o.qty);
    f[11] = std::to_string(fillQty);
    f[12] = std::to_string(o.qty - o.filled < 0 ? 0 : o.qty - o.filled);
    f[13] = status;
    f[14] = status == "Reject" ? "price out of range" : "";
    f[21] = o.ref;
    return join(f);
}

} // namespace Testing
} // namespace QV
