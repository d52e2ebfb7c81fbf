// Compiled in C++14: QuickFIX's headers declare functions with old throw(...) lists.
#include <QV/Testing/FixGateway.h>

#include <quickfix/Application.h>
#include <quickfix/Message.h>
#include <quickfix/MessageStore.h>
#include <quickfix/Session.h>
#include <quickfix/SessionSettings.h>
#include <quickfix/SocketAcceptor.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sstream>

namespace QV {
namespace Testing {

namespace {

uint16_t freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

std::string utcNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%Y%m%d-%H:%M:%S", &tm);
    return text;
}

struct Order {
    std::string clOrdID, orderID, symbol, side, exchange;
    int qty = 0, cum = 0;
    double price = 0;
};
} // namespace

struct FixGateway::Impl : public FIX::Application {
    Settings settings;
    uint16_t port = 0;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Message> received;
    std::map<std::string, Order> orders;
    int nextOrder = 800000, nextExec = 900000, logons = 0;
    bool loggedOn = false;
    std::unique_ptr<FIX::SessionID> session;
    std::unique_ptr<FIX::SessionSettings> fixSettings;
    FIX::MemoryStoreFactory store;
    std::unique_ptr<FIX::SocketAcceptor> acceptor;

    void onCreate(const FIX::SessionID& id) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        session.reset(new FIX::SessionID(id));
    }
    void onLogon(const FIX::SessionID&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        loggedOn = true;
        ++logons;
        changed.notify_all();
    }
    void onLogout(const FIX::SessionID&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        loggedOn = false;
        changed.notify_all();
    }
    void toAdmin(FIX::Message&, const FIX::SessionID&) override {}
    void toApp(FIX::Message&, const FIX::SessionID&) throw(FIX::DoNotSend) override {}
    void fromAdmin(const FIX::Message&, const FIX::SessionID&)
        throw(FIX::FieldNotFound, FIX::IncorrectDataFormat, FIX::IncorrectTagValue, FIX::RejectLogon) override
    {
    }
    void fromApp(const FIX::Message& m, const FIX::SessionID&)
        throw(FIX::FieldNotFound, FIX::IncorrectDataFormat, FIX::IncorrectTagValue,
              FIX::UnsupportedMessageType) override
    {
        Message r;
        r.type = m.getHeader().getField(35);
        for (auto it = m.getHeader().begin(); it != m.getHeader().end(); ++it)
            r.fields[it->getTag()] = it->getString();
        for (auto it = m.begin(); it != m.end(); ++it) r.fields[it->getTag()] = it->getString();
        bool quiet;
        {
            std::lock_guard<std::mutex> lock(mutex);
            quiet = settings.silent;
        }
        if (!quiet) {
            try {
                act(r);
            } catch (const std::exception&) {
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        received.push_back(r);
        changed.notify_all();
    }

    bool send(const std::string& type, const Fields& fields)
    {
        FIX::SessionID id;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!session) return false;
            id = *session;
        }
        FIX::Message m;
        m.getHeader().setField(35, type);
        for (const auto& f : fields) m.setField(f.first, f.second);
        try {
            return FIX::Session::sendToTarget(m, id);
        } catch (const std::exception&) {
            return false;
        }
    }

    Fields execution(const Order& o, char execType, char ordStatus, int lastQty, const std::string& execID)
    {
        char price[32];
        std::snprintf(price, sizeof price, "%.3f", o.price);
        Fields f{{37, o.orderID}, {11, o.clOrdID}, {17, execID}, {20, "0"}, {150, std::string(1, execType)},
                 {39, std::string(1, ordStatus)}, {1, "A1"}, {55, o.symbol}, {54, o.side}, {38, std::to_string(o.qty)},
                 {40, "2"}, {44, price}, {151, std::to_string(ordStatus == '4' || ordStatus == '2' ? 0 : o.qty - o.cum)},
                 {14, std::to_string(o.cum)}, {6, price}, {60, utcNow()}};
        if (!o.exchange.empty()) f.push_back({207, o.exchange});
        if (lastQty > 0) {
            f.push_back({32, std::to_string(lastQty)});
            f.push_back({31, price});
        }
        return f;
    }

    bool report(const std::string& clOrdID, char execType, char ordStatus, int lastQty, const std::string& execID)
    {
        Fields f;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto it = orders.find(clOrdID);
            if (it == orders.end()) return false;
            it->second.cum += lastQty;
            f = execution(it->second, execType, ordStatus, lastQty,
                          execID.empty() ? std::to_string(++nextExec) : execID);
        }
        return send("8", f);
    }

    void act(const Message& r)
    {
        if (r.type == "D") {
            Order o;
            o.clOrdID = r.field(11);
            o.symbol = r.field(55);
            o.side = r.field(54);
            o.exchange = r.field(207);
            o.qty = std::atoi(r.field(38).c_str());
            o.price = std::atof(r.field(44).c_str());
            bool fill;
            {
                std::lock_guard<std::mutex> lock(mutex);
                o.orderID = std::to_string(++nextOrder);
                orders[o.clOrdID] = o;
                fill = settings.autoFill;
            }
            report(o.clOrdID, '0', '0', 0, "");
            if (fill) {
                const int half = o.qty / 2;
                if (half > 0) report(o.clOrdID, '1', '1', half, "");
                report(o.clOrdID, '2', '2', o.qty - half, "");
            }
        } else if (r.type == "F") {
            Order o;
            bool reject;
            {
                std::lock_guard<std::mutex> lock(mutex);
                const auto it = orders.find(r.field(41));
                reject = settings.rejectCancels || it == orders.end();
                if (it != orders.end()) o = it->second;
            }
            if (reject) {
                send("9", {{37, o.orderID.empty() ? "NONE" : o.orderID}, {11, r.field(11)}, {41, r.field(41)},
                           {39, "0"}, {434, "1"}, {58, "too late to cancel"}});
            } else {
                Fields f = execution(o, '4', '4', 0, std::to_string(++nextExec));
                f.push_back({41, r.field(41)});
                for (auto& x : f)
                    if (x.first == 11) x.second = r.field(11);
                send("8", f);
            }
        } else if (r.type == "URB") {
            const std::string id = r.field(8088);
            send("UBR", {{8088, id}, {912, "N"}, {1, r.field(1)}, {15, "CNY"}, {8084, "125000.5"}});
            send("UBR", {{8088, id}, {912, "Y"}, {1, r.field(1)}, {15, "HKD"}, {8084, "0"}});
        } else if (r.type == "URP") {
            const std::string id = r.field(8088);
            int rows;
            {
                std::lock_guard<std::mutex> lock(mutex);
                rows = settings.positionRows;
            }
            if (rows == 0) send("UPR", {{8088, id}, {912, "Y"}, {704, "0"}, {705, "0"}});
            for (int i = 0; i < rows; ++i) {
                const bool hk = i % 2 == 1;
                send("UPR", {{8088, id}, {912, i + 1 == rows ? "Y" : "N"}, {1, r.field(1)},
                             {55, hk ? "00700" : std::to_string(600000 + i)}, {207, hk ? "XHKG" : "XSHG"},
                             {15, hk ? "HKD" : "CNY"}, {704, std::to_string(1000 + i)}, {705, "0"}, {6, "10.5"},
                             {151, std::to_string(800 + i)}});
            }
        }
    }
};

FixGateway::FixGateway(Settings settings) : m_impl(new Impl)
{
    m_impl->settings = std::move(settings);
}

FixGateway::~FixGateway()
{
    stop();
}

bool FixGateway::start(uint16_t port)
{
    Impl& s = *m_impl;
    for (int attempt = 0; attempt < 5; ++attempt) {
        s.port = port ? port : freePort();
        std::ostringstream text;
        text << "[DEFAULT]\nBeginString=FIX.4.2\nConnectionType=acceptor\nSocketAcceptPort=" << s.port
             << "\nSocketReuseAddress=Y\nStartTime=00:00:00\nEndTime=23:59:59\nUseDataDictionary=Y\nDataDictionary="
             << s.settings.dictionary << "\nResetOnLogon=Y\nResetOnDisconnect=Y\nValidateUserDefinedFields=Y\n"
             << "[SESSION]\nSenderCompID=" << s.settings.senderCompID << "\nTargetCompID=" << s.settings.targetCompID
             << "\n";
        try {
            std::istringstream in(text.str());
            s.fixSettings.reset(new FIX::SessionSettings(in));
            s.acceptor.reset(new FIX::SocketAcceptor(s, s.store, *s.fixSettings));
            s.acceptor->start();
            return true;
        } catch (const std::exception&) {
            s.acceptor.reset();
            if (port) return false;
        }
    }
    return false;
}

void FixGateway::stop()
{
    if (m_impl->acceptor) {
        m_impl->acceptor->stop(true);
        m_impl->acceptor.reset();
    }
}

uint16_t FixGateway::port() const
{
    return m_impl->port;
}

bool FixGateway::waitForLogon(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->loggedOn; });
}

bool FixGateway::loggedOn() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->loggedOn;
}

int FixGateway::logons() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->logons;
}

std::vector<FixGateway::Message> FixGateway::received(const std::string& type) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::vector<Message> out;
    for (const Message& m : m_impl->received)
        if (m.type == type) out.push_back(m);
    return out;
}

bool FixGateway::waitFor(const std::string& type, std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] {
        std::size_t n = 0;
        for (const Message& m : m_impl->received)
            if (m.type == type) ++n;
        return n >= count;
    });
}

bool FixGateway::send(const std::string& type, const Fields& fields)
{
    return m_impl->send(type, fields);
}

bool FixGateway::report(const std::string& clOrdID, char execType, char ordStatus, int lastQty,
                        const std::string& execID)
{
    return m_impl->report(clOrdID, execType, ordStatus, lastQty, execID);
}

void FixGateway::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->settings.silent = silent;
}

void FixGateway::logout()
{
    FIX::SessionID id;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        if (!m_impl->session) return;
        id = *m_impl->session;
    }
    if (FIX::Session* s = FIX::Session::lookupSession(id)) s->logout("the gateway closes the session");
}

void FixGateway::allowLogon()
{
    FIX::SessionID id;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        if (!m_impl->session) return;
        id = *m_impl->session;
    }
    if (FIX::Session* s = FIX::Session::lookupSession(id)) s->logon();
}

} // namespace Testing
} // namespace QV
