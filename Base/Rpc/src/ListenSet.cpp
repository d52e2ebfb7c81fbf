#include "ListenSet.h"
#include "NetUtil.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/AddressList.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <exception>
#include <set>

namespace QV {
namespace Base {
namespace Rpc {

using boost::asio::ip::tcp;
using namespace boost::placeholders;

namespace {
const char* const kLogger = NetUtil::kLogger;
}

ListenSet::ListenSet(boost::asio::io_context& io, Style style)
    : m_io(io)
    , m_style(style)
    , m_stopped(false)
    , m_retryDelay(30000)
{
}

boost::shared_ptr<ListenSet> ListenSet::create(boost::asio::io_context& io, Style style, const std::string& host,
                                               int port)
{
    auto set = boost::make_shared<ListenSet>(io, style);
    set->add(host, port);
    set->bindAll();
    return set;
}

boost::shared_ptr<ListenSet> ListenSet::create(boost::asio::io_context& io, Style style, const std::string& text)
{
    auto set = boost::make_shared<ListenSet>(io, style);
    set->addFromText(text);
    set->bindAll();
    return set;
}

void ListenSet::add(const std::string& host, int port)
{
    Entry e;
    e.host = host;
    e.port = static_cast<unsigned short>(port);
    e.strand = boost::make_shared<boost::asio::io_context::strand>(m_io);
    e.acceptor = boost::make_shared<tcp::acceptor>(m_io);
    e.acceptTimer = boost::make_shared<boost::asio::steady_timer>(m_io);
    e.listenTimer = boost::make_shared<boost::asio::steady_timer>(m_io);
    m_entries.push_back(e);
}

void ListenSet::addFromText(const std::string& text)
{
    // Duplicates collapse; the pieces are taken in the set's (byte) order.
    const auto pieces = AddressList::split(text);
    const std::set<std::string> ordered(pieces.begin(), pieces.end());
    for (const std::string& piece : ordered) {
        std::string host;
        int port = 0;
        if (AddressList::parseEntry(piece, host, port)) add(host, port);
    }
}

void ListenSet::bindAll()
{
    for (int i = 0; i < size(); ++i) {
        if (bindAttempt(i, false) && m_style == Style::Framed)
            QV_LOG_INFO(kLogger, "TcpServer, bind and listen OK on %s:%d", m_entries[i].host.c_str(), m_entries[i].port);
    }
}

bool ListenSet::bindAttempt(int index, bool retry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry& e = m_entries[index];
    tcp::acceptor& acceptor = *e.acceptor;
    boost::system::error_code ec;
    const char* what = "";
    do {
        std::string text = e.host;
        if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
        const auto address = boost::asio::ip::make_address(text, ec);
        if (ec) {
            what = "address";
            break;
        }
        const tcp::endpoint endpoint(address, e.port);
        acceptor.open(endpoint.protocol(), ec);
        if (ec) {
            what = "open";
            break;
        }
        // The framed server sets its options on every attempt and fails on them; the raw
        // server sets them at construction only and ignores their failure.
        if (m_style == Style::Framed || !retry) {
            boost::system::error_code optionError;
            acceptor.set_option(tcp::acceptor::reuse_address(true), optionError);
            if (!optionError) acceptor.set_option(boost::asio::socket_base::keep_alive(true), optionError);
            if (optionError && m_style == Style::Framed) {
                ec = optionError;
                what = "set_option";
                break;
            }
        }
        acceptor.bind(endpoint, ec);
        if (ec) {
            what = "bind";
            break;
        }
        acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
        if (ec) what = "listen";
    } while (false);
    if (!ec) return true;

    boost::system::error_code ignored;
    acceptor.close(ignored);
    if (m_style == Style::Framed) {
        const bool addressError = std::string(what) == "address";
        if (!retry) {
            if (addressError)
                QV_LOG_WARN(kLogger, "TcpServer1, bind and listen Fail on %s:%d, error:%d-%s", e.host.c_str(), e.port,
                            ec.value(), ec.message().c_str());
            else
                QV_LOG_WARN(kLogger, "TcpServer2, bind and listen Fail on %s:%d, error:%d-%s", e.host.c_str(), e.port,
                            ec.value(), boost::system::system_error(ec, what).what());
        } else {
            if (addressError)
                QV_LOG_WARN(kLogger, "onListenTimer1, bind and listen Fail on %s:%d, error:%d-%s", e.host.c_str(),
                            e.port, ec.value(), ec.message().c_str());
            else
                QV_LOG_WARN(kLogger, "onListenTimer2, bind and listen Fail on %s:%d, error:%d-%s", e.host.c_str(),
                            e.port, ec.value(), boost::system::system_error(ec, what).what());
        }
    } else if (retry) {
        QV_LOG_ERROR(kLogger, "TcpServer, bind or listen failed on %s:%d, errorID:%d,errormsg:%s", e.host.c_str(), e.port,
                     ec.value(), ec.message().c_str());
    }
    return false;
}

int ListenSet::boundPort(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= size() || !m_entries[index].acceptor->is_open()) return -1;
    boost::system::error_code ec;
    const auto ep = m_entries[index].acceptor->local_endpoint(ec);
    return ec ? -1 : ep.port();
}

bool ListenSet::isListening(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return index >= 0 && index < size() && m_entries[index].acceptor->is_open();
}

void ListenSet::start(CreateFn create, AcceptedFn accepted)
{
    m_create = std::move(create);
    m_accepted = std::move(accepted);
    for (int i = 0; i < size(); ++i) {
        if (!isListening(i)) {
            auto self = shared_from_this();
            boost::asio::post(*m_entries[i].strand, [self, i] { self->armListenTimer(i); });
        } else {
            boost::asio::post(*m_entries[i].strand, boost::bind(&ListenSet::startAccept, shared_from_this(), i));
        }
    }
}

void ListenSet::stop()
{
    m_stopped = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Entry& e : m_entries) {
            boost::system::error_code ec;
            e.acceptor->cancel(ec);
            e.acceptor->close(ec);
        }
    }
    // Timers are touched on their strand only.
    for (int i = 0; i < size(); ++i) {
        auto self = shared_from_this();
        boost::asio::post(*m_entries[i].strand, [self, i] {
            boost::system::error_code ec;
            self->m_entries[i].acceptTimer->cancel(ec);
            self->m_entries[i].listenTimer->cancel(ec);
        });
    }
}

void ListenSet::armListenTimer(int index)
{
    if (m_stopped) return;
    Entry& e = m_entries[index];
    e.listenTimer->expires_after(m_retryDelay);
    e.listenTimer->async_wait(e.strand->wrap(boost::bind(&ListenSet::onListenTimer, shared_from_this(), _1, index)));
}

void ListenSet::onListenTimer(const boost::system::error_code& ec, int index)
{
    if (ec || m_stopped || isListening(index)) return;
    if (!bindAttempt(index, true)) {
        armListenTimer(index);
        return;
    }
    if (m_style == Style::Framed)
        QV_LOG_INFO(kLogger, "onListenTimer, bind and listen OK on %s:%d", m_entries[index].host.c_str(),
                    m_entries[index].port);
    startAccept(index);
}

void ListenSet::startAccept(int index)
{
    if (m_stopped || !m_create) return;
    Target target;
    try {
        target = m_create();
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLogger, "creating a connection for %s:%d raised: %s", m_entries[index].host.c_str(),
                     m_entries[index].port, e.what());
    } catch (...) {
        QV_LOG_ERROR(kLogger, "creating a connection for %s:%d raised an unknown exception",
                     m_entries[index].host.c_str(), m_entries[index].port);
    }
    if (!target.holder || !target.socket) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry& e = m_entries[index];
    if (!e.acceptor->is_open()) return;
    e.acceptor->async_accept(*target.socket, e.strand->wrap(boost::bind(&ListenSet::handleAccept, shared_from_this(),
                                                                        _1, target.holder, index)));
}

void ListenSet::handleAccept(const boost::system::error_code& ec, const boost::shared_ptr<void>& holder, int index)
{
    if (!ec) {
        // Accepted after a stop: the connection is dropped (its socket closes with it).
        if (m_stopped) return;
        try {
            m_accepted(holder);
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kLogger, "accepting on %s:%d raised: %s", m_entries[index].host.c_str(), m_entries[index].port,
                         e.what());
        } catch (...) {
            QV_LOG_ERROR(kLogger, "accepting on %s:%d raised an unknown exception", m_entries[index].host.c_str(),
                         m_entries[index].port);
        }
        startAccept(index);
        return;
    }
    if (!m_stopped && isListening(index)) {
        Entry& e = m_entries[index];
        e.acceptTimer->expires_after(m_retryDelay);
        e.acceptTimer->async_wait(e.strand->wrap(boost::bind(&ListenSet::onAcceptTimer, shared_from_this(), _1, index)));
    }
}

void ListenSet::onAcceptTimer(const boost::system::error_code& ec, int index)
{
    if (!ec) startAccept(index);
}

} // namespace Rpc
} // namespace Base
} // namespace QV
