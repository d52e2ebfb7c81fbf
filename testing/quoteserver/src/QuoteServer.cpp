#include <QV/Testing/QuoteServer.h>
#include <QV/Testing/Universe.h>
#include <QV/Testing/WaitUntil.h>

#include "TickResClass.pb.h"
#include "TickStockDetailPc.pb.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace QV {
namespace Testing {

using boost::asio::ip::tcp;

namespace {

std::string deflate(const std::string& plain)
{
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(plain.data()),
              static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

std::string money(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// The shared instrument list, less what only the web services know.
std::vector<QuoteServer::Instrument> makeInstruments()
{
    std::vector<QuoteServer::Instrument> out;
    for (const Universe::Instrument& i : Universe::instance().instruments())
        if (i.inFiles) out.push_back({i.exchange, i.code, i.preClose});
    return out;
}

// The server's own framing (a varint32 body length, then the body), written apart from the
// client's, so that a framing fault of the client shows in every test that talks to this server.
class FrameReader {
public:
    // The client sends long lists in one frame; a server can take more than the client may.
    static constexpr std::uint64_t kMaxBody = 16u * 1024 * 1024;
    enum class Step { More, Frame, Broken };

    void append(const char* data, std::size_t n)
    {
        if (m_pos > 0 && m_pos == m_buf.size()) {
            m_buf.clear();
            m_pos = 0;
        }
        m_buf.append(data, n);
    }

    // The next whole frame, prefix included, and its body's offset in it.
    Step next(std::string& frame, std::size_t& bodyAt)
    {
        for (;;) {
            std::uint64_t length = 0;
            std::size_t head = 0;
            for (;;) {
                if (m_pos + head >= m_buf.size()) return Step::More;
                const auto b = static_cast<unsigned char>(m_buf[m_pos + head]);
                length |= static_cast<std::uint64_t>(b & 0x7f) << (7 * head);
                ++head;
                if (!(b & 0x80)) break;
                if (head == 5) return Step::Broken;
            }
            if (length == 0) {
                m_pos += head;
                continue;
            }
            if (length > kMaxBody) return Step::Broken;
            if (m_buf.size() - m_pos < head + length) return Step::More;
            frame.assign(m_buf, m_pos, head + static_cast<std::size_t>(length));
            bodyAt = head;
            m_pos += frame.size();
            // Keep the held bytes small: drop what has been handed out once it is most of them.
            if (m_pos > 65536 && m_pos * 2 > m_buf.size()) {
                m_buf.erase(0, m_pos);
                m_pos = 0;
            }
            return Step::Frame;
        }
    }

private:
    std::string m_buf;
    std::size_t m_pos = 0;
};

void appendLength(std::string& out, std::uint32_t value)
{
    while (value >= 0x80) {
        out += static_cast<char>(value | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

} // namespace

struct Session : std::enable_shared_from_this<Session> {
    explicit Session(boost::asio::io_context& io) : socket(io) {}
    tcp::socket socket;
    FrameReader reader;
    std::array<char, 65536> chunk;
    std::deque<std::string> queue;
    bool writing = false;
    bool open = true;
    std::string first;
    std::set<std::string> snapshots; // "EXCHANGE:code"
    // What the client holds, by request kind ("4" … "8") or list ("L" and the list type).
    using Held = std::map<std::string, std::set<std::string>>;
    Held held;
};

struct QuoteServer::Impl : std::enable_shared_from_this<QuoteServer::Impl> {
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    tcp::acceptor acceptor{io};
    boost::asio::steady_timer pushTimer{io};
    std::thread thread;
    std::vector<Instrument> instruments = makeInstruments();
    std::map<std::string, const Instrument*> byKey;

    // Shared with the test's thread.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::string acceptedKey = "test-key";
    bool answerHeartbeats = true;
    bool answerAuthentication = true;
    bool silent = false;
    int pushRate = 0;
    int accepted = 0;
    int authOk = 0;
    int authRefused = 0;
    int heartbeats = 0;
    std::vector<std::string> requests;
    std::vector<std::string> firstFrames;
    std::atomic<std::int64_t> pushes{0};
    std::int64_t sequence = 0;

    // I/O thread only.
    std::set<std::shared_ptr<Session>> sessions;
    bool stopping = false;

    void note()
    {
        changed.notify_all();
    }

    void acceptNext()
    {
        auto session = std::make_shared<Session>(io);
        auto self = shared_from_this();
        acceptor.async_accept(session->socket, [this, self, session](const boost::system::error_code& ec) {
            if (ec || stopping) return;
            boost::system::error_code ignored;
            session->socket.set_option(tcp::no_delay(true), ignored);
            sessions.insert(session);
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++accepted;
                firstFrames.emplace_back();
            }
            note();
            read(session, firstFrames.size() - 1);
            acceptNext();
        });
    }

    void read(const std::shared_ptr<Session>& s, std::size_t index)
    {
        auto self = shared_from_this();
        s->socket.async_read_some(boost::asio::buffer(s->chunk),
                                  [this, self, s, index](const boost::system::error_code& ec, std::size_t n) {
                                      if (ec || !s->open) {
                                          close(s);
                                          return;
                                      }
                                      s->reader.append(s->chunk.data(), n);
                                      std::string frame;
                                      std::size_t bodyAt = 0;
                                      FrameReader::Step r;
                                      while ((r = s->reader.next(frame, bodyAt)) == FrameReader::Step::Frame) {
                                          if (s->first.empty()) {
                                              s->first = frame;
                                              std::lock_guard<std::mutex> lock(mutex);
                                              firstFrames[index] = s->first;
                                          }
                                          handle(s, frame.substr(bodyAt));
                                      }
                                      if (r == FrameReader::Step::Broken) {
                                          close(s);
                                          return;
                                      }
                                      read(s, index);
                                  });
    }

    void close(const std::shared_ptr<Session>& s)
    {
        s->open = false;
        boost::system::error_code ignored;
        s->socket.close(ignored);
        sessions.erase(s);
        note();
    }

    void send(const std::shared_ptr<Session>& s, std::string frame)
    {
        if (!s->open) return;
        s->queue.push_back(std::move(frame));
        if (!s->writing) writeNext(s);
    }

    void writeNext(const std::shared_ptr<Session>& s)
    {
        if (s->queue.empty() || !s->open) {
            s->writing = false;
            return;
        }
        s->writing = true;
        // Everything queued goes out in one write.
        auto batch = std::make_shared<std::string>();
        while (!s->queue.empty()) {
            *batch += s->queue.front();
            s->queue.pop_front();
        }
        auto self = shared_from_this();
        boost::asio::async_write(s->socket, boost::asio::buffer(*batch),
                                 [this, self, s, batch](const boost::system::error_code& ec, std::size_t) {
                                     if (ec) {
                                         close(s);
                                         return;
                                     }
                                     writeNext(s);
                                 });
    }

    bool isSilent()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return silent;
    }

    void handle(const std::shared_ptr<Session>& s, const std::string& body)
    {
        protobufapi::ResMsgStock envelope;
        if (!envelope.ParseFromString(body)) return;
        const int type = std::atoi(envelope.infotype().c_str());
        const bool quiet = isSilent();
        if (type == 1) {
            bool answer;
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++heartbeats;
                answer = answerHeartbeats;
            }
            note();
            if (answer && !quiet) send(s, QuoteServer::frame(1, result("0")));
        } else if (type == 2) {
            protobufapi::TPAuthInfo auth;
            auth.ParseFromString(envelope.content());
            bool ok;
            bool answer;
            {
                std::lock_guard<std::mutex> lock(mutex);
                ok = auth.authkeycode() == acceptedKey;
                ++(ok ? authOk : authRefused);
                answer = answerAuthentication;
            }
            note();
            if (answer && !quiet) send(s, QuoteServer::frame(2, result(ok ? "0" : "1")));
        } else if (type == 3) {
            protobufapi::TPReqMarketMsg request;
            request.ParseFromString(envelope.content());
            {
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(envelope.content());
            }
            note();
            if (!quiet) answerRequest(s, request);
        }
    }

    static std::string result(const char* code)
    {
        protobufapi::TPReqRes res;
        res.set_resresult(code);
        return res.SerializeAsString();
    }

    const Instrument* find(const std::string& exchange, const std::string& code)
    {
        auto it = byKey.find(exchange + ":" + code);
        return it == byKey.end() ? nullptr : it->second;
    }

    std::string snapshot(const Instrument& i, std::int64_t seq)
    {
        protobufapi::PCBasiInfo m;
        auto* market = m.mutable_marketinfo();
        market->set_exchange(i.exchange);
        market->set_code(i.code);
        const double last = i.preClose * (1.0 + 0.001 * static_cast<double>(seq % 50));
        m.set_basidatatimestamp("20261216103000");
        m.set_basipreclosepx(money(i.preClose));
        m.set_basiopenpx(money(i.preClose * 1.002));
        m.set_basihighpx(money(last * 1.01));
        m.set_basilowpx(money(i.preClose * 0.99));
        m.set_basilastpx(money(last));
        m.set_basinumtrades(std::to_string(seq));
        m.set_basitotalvolumetrade(std::to_string(3000000000LL + seq * 100));
        m.set_basitotalvaluetrade(money(last * 3.0e9));
        m.set_basitimestatus("T");
        m.set_basiext("0");
        m.set_basitimeinfo("交易中 10:30:00");
        m.set_basitimeinfous("Trading 10:30:00");
        m.set_handicbuyprice(money(last - 0.01));
        m.set_handicsellprice(money(last + 0.01));
        m.set_handicbuyqty("12000");
        m.set_handicsellqty("8000");
        return m.SerializeAsString();
    }

    void answerRequest(const std::shared_ptr<Session>& s, const protobufapi::TPReqMarketMsg& request)
    {
        send(s, QuoteServer::frame(3, result("0")));
        const bool subscribe = request.reqtype() == "0";
        if (!request.cachedata().empty()) {
            // A list request: the list the server keeps for the list type, answered with the
            // list message of that type.
            const std::string listType = request.cachedata();
            std::set<std::string>& held = s->held["L" + listType];
            std::vector<const Instrument*> rows;
            for (const auto& stock : request.stocklst()) {
                const Instrument* i = find(stock.exchange(), stock.code());
                if (!i) continue;
                const std::string key = i->exchange + ":" + i->code;
                if (subscribe) {
                    held.insert(key);
                    s->snapshots.insert(key);
                    rows.push_back(i);
                } else {
                    held.erase(key);
                    if (!holdsSnapshot(*s, key)) s->snapshots.erase(key);
                }
            }
            if (subscribe) sendList(s, listType, rows);
            note();
            return;
        }
        for (const auto& stock : request.stocklst()) {
            const Instrument* i = find(stock.exchange(), stock.code());
            if (!i || stock.reqinfo_size() == 0) continue;
            const std::string kind = stock.reqinfo(0);
            const std::string key = i->exchange + ":" + i->code;
            if (subscribe) s->held[kind].insert(key);
            else s->held[kind].erase(key);
            if (kind == "4") {
                if (subscribe) {
                    s->snapshots.insert(key);
                    send(s, QuoteServer::frame(4, snapshot(*i, 0)));
                } else if (!holdsSnapshot(*s, key)) {
                    s->snapshots.erase(key);
                }
            }
            note();
            if (!subscribe) continue;
            if (kind == "6") {
                protobufapi::PCHandicapInfo book;
                book.mutable_marketinfo()->set_exchange(i->exchange);
                book.mutable_marketinfo()->set_code(i->code);
                for (int l = 0; l < 10; ++l) {
                    auto* bid = book.add_handicarrbidpricelevels();
                    bid->set_price(money(i->preClose - 0.01 * (l + 1)));
                    bid->set_orderqty(std::to_string(1000 * (l + 1)));
                    bid->set_ordercount(l + 1);
                    auto* ask = book.add_handicarrofferpricelevels();
                    ask->set_price(money(i->preClose + 0.01 * (l + 1)));
                    ask->set_orderqty(std::to_string(900 * (l + 1)));
                    ask->set_ordercount(l + 2);
                }
                send(s, QuoteServer::frame(6, book.SerializeAsString()));
            } else if (kind == "5") {
                protobufapi::PCTimerInfo point;
                point.mutable_marketinfo()->set_exchange(i->exchange);
                point.mutable_marketinfo()->set_code(i->code);
                point.set_timerdatatimestamp("20261216103100");
                point.set_timerlastpx(money(i->preClose));
                point.set_timeravgpriceforchat(money(i->preClose * 0.999));
                point.set_timertotalvolumetrade("4500000000");
                point.set_timertotalvaluetrade("98000000000");
                send(s, QuoteServer::frame(5, point.SerializeAsString()));
            } else if (kind == "8") {
                protobufapi::PCKlineInfo bar;
                bar.mutable_marketinfo()->set_exchange(i->exchange);
                bar.mutable_marketinfo()->set_code(i->code);
                bar.set_klinedate("20261216");
                bar.set_klinetime("103000");
                bar.set_klineopenpx(money(i->preClose));
                bar.set_klinehighpx(money(i->preClose * 1.02));
                bar.set_klinelowpx(money(i->preClose * 0.98));
                bar.set_klineclosepx(money(i->preClose * 1.01));
                bar.set_klinetotalvolumetrade("123456789");
                bar.set_klinetotalvaluetrade("987654321");
                send(s, QuoteServer::frame(8, bar.SerializeAsString()));
            } else if (kind == "7") {
                protobufapi::PCTrustInfoLst deals;
                deals.mutable_marketinfo()->set_exchange(i->exchange);
                deals.mutable_marketinfo()->set_code(i->code);
                for (int d = 0; d < 5; ++d) {
                    auto* deal = deals.add_trustlst();
                    deal->set_order(std::to_string(100 + d));
                    deal->set_date("20261216");
                    deal->set_time("103000");
                    deal->set_price(money(i->preClose));
                    deal->set_orderqty("20");
                    deal->set_tag(d % 2 ? "S" : "B");
                }
                send(s, QuoteServer::frame(7, deals.SerializeAsString()));
            }
        }
    }

    // Snapshots keep coming while any single or list subscription names the instrument.
    static bool holdsSnapshot(const Session& s, const std::string& key)
    {
        for (const auto& h : s.held)
            if ((h.first == "4" || h.first[0] == 'L') && h.second.count(key)) return true;
        return false;
    }

    // The list message of a list type: sorted snapshots for block lists and sorted windows,
    // snapshots and short rows for the watch list, positions, components.
    void sendList(const std::shared_ptr<Session>& s, const std::string& listType,
                  const std::vector<const Instrument*>& rows)
    {
        protobufapi::PCBasiLst list;
        protobufapi::PCBasiLst shortRows;
        for (const Instrument* i : rows) {
            if (listType == "1" || listType == "2" || listType == "5") list.add_basilst()->ParseFromString(snapshot(*i, 0));
            if (listType == "5") {
                auto* o = shortRows.add_optionlst();
                o->mutable_marketinfo()->set_exchange(i->exchange);
                o->mutable_marketinfo()->set_code(i->code);
                o->set_basilastpx(money(i->preClose * 1.01));
                o->set_basipreclosepx(money(i->preClose));
                o->set_basidatatimestamp("20261216103000");
            } else if (listType == "4") {
                auto* c = list.add_componentlst();
                c->mutable_marketinfo()->set_exchange(i->exchange);
                c->mutable_marketinfo()->set_code(i->code);
                c->set_basilastpx(money(i->preClose));
                c->set_basipreclosepx(money(i->preClose));
                c->set_basidatatimestamp("20261216103000");
            } else if (listType != "1" && listType != "2") {
                auto* row = list.add_positionlst();
                row->mutable_marketinfo()->set_exchange(i->exchange);
                row->mutable_marketinfo()->set_code(i->code);
                row->set_basilastpx(money(i->preClose));
                row->set_basidatatimestamp("20261216103000");
                row->set_basiext("0");
                row->set_basitimestatus("1");
            }
        }
        const std::string body = deflate(list.SerializeAsString());
        if (listType == "1" || listType == "2") send(s, QuoteServer::frame(20, body));
        else if (listType == "5") {
            send(s, QuoteServer::frame(14, body));
            send(s, QuoteServer::frame(23, deflate(shortRows.SerializeAsString())));
        } else if (listType == "4") send(s, QuoteServer::frame(22, body));
        else send(s, QuoteServer::frame(13, body));
    }

    void pushRound(int budget)
    {
        for (const auto& s : sessions) {
            if (s->snapshots.empty()) continue;
            for (int n = 0; n < budget;) {
                for (const auto& key : s->snapshots) {
                    if (n++ >= budget) break;
                    auto it = byKey.find(key);
                    if (it == byKey.end()) continue;
                    send(s, QuoteServer::frame(4, snapshot(*it->second, ++sequence)));
                    ++pushes;
                }
            }
        }
    }

    void armPush()
    {
        auto self = shared_from_this();
        pushTimer.expires_after(std::chrono::milliseconds(10));
        pushTimer.async_wait([this, self](const boost::system::error_code& ec) {
            if (ec || stopping) return;
            int rate;
            {
                std::lock_guard<std::mutex> lock(mutex);
                rate = silent ? 0 : pushRate;
            }
            if (rate > 0) pushRound(std::max(1, rate / 100));
            armPush();
        });
    }
};

QuoteServer::QuoteServer(std::uint16_t port) : m_impl(std::make_shared<Impl>())
{
    for (const auto& i : m_impl->instruments) m_impl->byKey[i.exchange + ":" + i.code] = &i;
    tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.set_option(tcp::acceptor::reuse_address(true));
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen();
    m_impl->acceptNext();
    m_impl->armPush();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->io.run(); });
}

QuoteServer::~QuoteServer()
{
    auto impl = m_impl;
    boost::asio::post(impl->io, [impl] {
        impl->stopping = true;
        boost::system::error_code ignored;
        impl->acceptor.close(ignored);
        impl->pushTimer.cancel();
        for (const auto& s : std::set<std::shared_ptr<Session>>(impl->sessions)) impl->close(s);
        impl->work.reset();
    });
    impl->thread.join();
}

int QuoteServer::port() const
{
    return m_impl->acceptor.local_endpoint().port();
}

std::string QuoteServer::address() const
{
    return "tcp://127.0.0.1:" + std::to_string(port());
}

void QuoteServer::setAcceptedKey(const std::string& keyCode)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->acceptedKey = keyCode;
}

void QuoteServer::setAnswerHeartbeats(bool answer)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->answerHeartbeats = answer;
}

void QuoteServer::setAnswerAuthentication(bool answer)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->answerAuthentication = answer;
}

void QuoteServer::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->silent = silent;
}

const std::vector<QuoteServer::Instrument>& QuoteServer::instruments() const
{
    return m_impl->instruments;
}

void QuoteServer::setPushRate(int perSecond)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->pushRate = perSecond;
    }
    // A round started at the old rate finishes before this returns, so pushesSent() is final
    // once the rate is 0.
    if (std::this_thread::get_id() == m_impl->thread.get_id()) return;
    std::promise<void> passed;
    boost::asio::post(m_impl->io, [&passed] { passed.set_value(); });
    passed.get_future().wait();
}

void QuoteServer::pushSnapshotsNow()
{
    auto impl = m_impl;
    boost::asio::post(impl->io, [impl] {
        for (const auto& s : impl->sessions)
            for (const auto& key : s->snapshots) {
                auto it = impl->byKey.find(key);
                if (it != impl->byKey.end()) {
                    impl->send(s, frame(4, impl->snapshot(*it->second, ++impl->sequence)));
                    ++impl->pushes;
                }
            }
    });
}

void QuoteServer::sendFrame(const std::string& bytes)
{
    auto impl = m_impl;
    boost::asio::post(impl->io, [impl, bytes] {
        for (const auto& s : impl->sessions) impl->send(s, bytes);
    });
}

void QuoteServer::sendEnvelope(int type, const std::string& content)
{
    sendFrame(frame(type, content));
}

void QuoteServer::sendServerCommand(const std::string& command)
{
    protobufapi::PCResOper message;
    message.set_restype(command);
    sendEnvelope(10, message.SerializeAsString());
}

void QuoteServer::dropClients()
{
    auto impl = m_impl;
    boost::asio::post(impl->io, [impl] {
        for (const auto& s : std::set<std::shared_ptr<Session>>(impl->sessions)) impl->close(s);
    });
}

int QuoteServer::acceptedConnections() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->accepted;
}

int QuoteServer::authentications(bool accepted) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return accepted ? m_impl->authOk : m_impl->authRefused;
}

int QuoteServer::heartbeatsReceived() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->heartbeats;
}

std::vector<std::string> QuoteServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->requests;
}

std::vector<std::string> QuoteServer::snapshotSubscriptions() const
{
    std::promise<std::vector<std::string>> result;
    auto impl = m_impl;
    boost::asio::post(impl->io, [impl, &result] {
        std::vector<std::string> out;
        for (const auto& s : impl->sessions) out.insert(out.end(), s->snapshots.begin(), s->snapshots.end());
        result.set_value(out);
    });
    return result.get_future().get();
}

std::vector<QuoteServer::Held> QuoteServer::held() const
{
    std::promise<std::vector<Held>> result;
    auto impl = m_impl;
    boost::asio::post(impl->io, [impl, &result] {
        std::vector<Held> out;
        for (const auto& s : impl->sessions) {
            Held h;
            for (const auto& kind : s->held)
                if (!kind.second.empty()) h[kind.first] = kind.second;
            out.push_back(h);
        }
        result.set_value(out);
    });
    return result.get_future().get();
}

void QuoteServer::pushHeldNow()
{
    auto impl = m_impl;
    boost::asio::post(impl->io, [impl] {
        for (const auto& s : impl->sessions) {
            const Session::Held heldNow = s->held; // answering may add to it
            for (const auto& kind : heldNow) {
                if (kind.first.empty() || kind.second.empty()) continue;
                if (kind.first[0] == 'L') {
                    std::vector<const Instrument*> rows;
                    for (const auto& key : kind.second)
                        if (auto it = impl->byKey.find(key); it != impl->byKey.end()) rows.push_back(it->second);
                    impl->sendList(s, kind.first.substr(1), rows);
                    continue;
                }
                for (const auto& key : kind.second) {
                    auto it = impl->byKey.find(key);
                    if (it == impl->byKey.end()) continue;
                    protobufapi::TPReqMarketMsg again;
                    again.set_reqtype("0");
                    auto* stock = again.add_stocklst();
                    stock->add_reqinfo(kind.first);
                    stock->set_exchange(it->second->exchange);
                    stock->set_code(it->second->code);
                    impl->answerRequest(s, again);
                }
            }
        }
    });
}

std::vector<std::string> QuoteServer::firstFrames() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->firstFrames;
}

std::int64_t QuoteServer::pushesSent() const
{
    return m_impl->pushes.load();
}

bool QuoteServer::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const
{
    return waitUntil(m_impl->mutex, m_impl->changed, condition, timeout);
}

std::string QuoteServer::frame(int type, const std::string& content)
{
    protobufapi::ResMsgStock envelope;
    envelope.set_infotype(std::to_string(type));
    envelope.set_content(content);
    const std::string body = envelope.SerializeAsString();
    std::string out;
    appendLength(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

} // namespace Testing
} // namespace QV
