#include "QuoteClient.h"

#include <QV/Base/Common/LogMacros.h>

#include <ordersystem/Comm/QuoteRecordTexts.h>

#include <ctime>
#include <stdexcept>

namespace kelmos {

QuoteClient::QuoteClient(std::string name) : OMSClient(std::move(name)) {}

void QuoteClient::init(const std::string& host, unsigned short port)
{
    if (host.empty()) throw std::invalid_argument("MD Server ip is empty");
    OMSClient::init(host, port);
}

void QuoteClient::onConnected(const NetConnectionPtr& conn) { sigConnected(conn); }

void QuoteClient::onDisconnected(const boost::system::error_code& ec, const NetConnectionPtr& conn)
{
    sigDisconnected(ec, conn);
}

void QuoteClient::setSinks(QuoteSink quote, TradeSink trade)
{
    m_quoteSink = std::move(quote);
    m_tradeSink = std::move(trade);
}

bool QuoteClient::pushLogging()
{
    // The coarse clock costs a memory read, the logger's look-up a good part of a record.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    const int64_t now = static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    if (now - m_debugCheckedMs >= 10 || now < m_debugCheckedMs) {
        m_debug = QV::Base::Common::Log::isDebugEnabled("");
        m_debugCheckedMs = now;
    }
    return m_debug;
}

void QuoteClient::onPushRtnQuoteData(const std::shared_ptr<QuoteData>& record)
{
    if (pushLogging())
        QV_LOG_DEBUG("", "--> [%s] [RECV-PUSH] [QUOTE] - { %s }", name().c_str(), toText(*record).c_str());
    if (m_quoteSink)
        m_quoteSink(*record);
    else
        sigQuote(record);
}

void QuoteClient::onPushRtnTradeData(const std::shared_ptr<TradeData>& record)
{
    if (pushLogging())
        QV_LOG_DEBUG("", "--> [%s] [RECV-PUSH] [TRADE] - { %s }", name().c_str(), toText(*record).c_str());
    if (m_tradeSink)
        m_tradeSink(*record);
    else
        sigTrade(record);
}

} // namespace kelmos
