#include "OmsServerImpl.h"

#include "OmsSession.h"
#include "Records.h"

#include <cstdio>
#include <pthread.h>
#include <stdexcept>
#include <fcntl.h>

namespace QV {
namespace Testing {

namespace asio = boost::asio;
using asio::ip::tcp;

OmsServer::Impl::Impl()
{
    addSessionHandlers(handlers);
    addBookHandlers(handlers);
    addQuoteHandlers(handlers);
    addAccountHandlers(handlers);
    addAccountDayHandlers(handlers);
}

void OmsServer::Impl::start(uint16_t wanted)
{
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), wanted);
    acceptor.open(ep.protocol());
    // Programs a test starts (the terminal) must not inherit the server's sockets.
    ::fcntl(acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    boost::system::error_code ec;
    acceptor.bind(ep, ec);
    if (ec) acceptor.bind(tcp::endpoint(ep.address(), 0)); // taken: any free port
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    accept();
    thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "oms-io");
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
        ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
        socket.set_option(tcp::no_delay(true));
        auto s = std::make_shared<OmsSession>(*this, std::move(socket));
        {
            std::lock_guard<std::mutex> lock(mutex);
            sessions.insert(s);
            cv.notify_all();
        }
        s->start();
        accept();
    });
}

std::set<std::shared_ptr<OmsSession>> OmsServer::Impl::sessionList() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return sessions;
}

std::string OmsServer::Impl::nextId(const char* prefix)
{
    std::lock_guard<std::mutex> lock(mutex);
    return prefix + std::to_string(book.nextId++);
}

int OmsServer::Impl::nextPushNumber(const std::string& account)
{
    auto it = pushNumbers.find(account);
    if (it == pushNumbers.end()) {
        it = pushNumbers.emplace(account, NumberRun()).first;
        if (numbers.isOpen()) it->second.tieTo(numbers, "P" + account);
    }
    return it->second++;
}

bool OmsServer::keepNumbersIn(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.numbers.open(path)) return false;
    d.book.nextId.tieTo(d.numbers, "book");
    for (auto& kv : d.pushNumbers) kv.second.tieTo(d.numbers, "P" + kv.first);
    return true;
}

void OmsServer::Impl::handle(const std::shared_ptr<OmsSession>& s, const proto::Package& pkg)
{
    const Request req{*this, s, pkg, pkg.header->msgId, pkg.requestId};
    const auto it = handlers.find(req.msg);
    const bool known = it != handlers.end();
    if ((!known || it->second.needsLogin) && !s->loggedIn) {
        auto r = replyOf(MSG_ERROR, req.rid);
        r->add(status(OmsServer::kNotLoggedIn, "not logged in"));
        return sendTo(s, *r);
    }
    if (refuse(req)) return;
    if (!known) {
        auto r = replyOf(MSG_ERROR, req.rid);
        r->add(status(OmsServer::kOrderNotFound, "unknown request"));
        return sendTo(s, *r);
    }
    it->second.run(req);
}

void OmsServer::Impl::sendTo(const std::shared_ptr<OmsSession>& s, const Encoder& enc)
{
    int compress;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (silent) return;
        compress = replyCompression;
    }
    if (!s) return;
    if (s->dropAfterPackages == 0) return; // the link is being cut
    s->sendFramed(0, 0, enc.data(), enc.size(), compress);
    if (s->dropAfterPackages > 0 && --s->dropAfterPackages == 0) {
        auto keep = s;
        boost::asio::post(io, [keep] { keep->close(); });
    }
}

void OmsServer::Impl::report(const std::string& user, const Encoder& enc)
{
    std::vector<std::shared_ptr<OmsSession>> to;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& s : sessions)
            if (s->loggedIn && s->user == user) to.push_back(s);
    }
    for (const auto& s : to) sendTo(s, enc);
}

void Request::send(const Encoder& enc) const { server.sendTo(session, enc); }

void Request::report(const Encoder& enc) const
{
    // A session that is not logged in (a refused request) hears of nothing but its answer.
    if (session->loggedIn) return server.report(session->user, enc);
    server.sendTo(session, enc);
}

void Request::fail(int32_t replyMsg, int code, const char* why) const
{
    auto r = replyOf(replyMsg, rid);
    r->add(status(code, why));
    send(*r);
}

} // namespace Testing
} // namespace QV
