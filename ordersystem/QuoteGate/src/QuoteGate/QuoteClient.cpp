#include "QuoteClient.h"

#include <QV/Base/Common/LogMacros.h>

#include <ordersystem/Comm/QuoteRecordTexts.h>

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

void QuoteClient::onPushRtnQuoteData(const std::shared_ptr<QuoteData>& record)
{
    QV_LOG_DEBUG("", "--> [%s] [RECV-PUSH] [QUOTE] - { %s }", name().c_str(), toText(*record).c_str());
    sigQuote(record);
}

void QuoteClient::onPushRtnTradeData(const std::shared_ptr<TradeData>& record)
{
    QV_LOG_DEBUG("", "--> [%s] [RECV-PUSH] [TRADE] - { %s }", name().c_str(), toText(*record).c_str());
    sigTrade(record);
}

} // namespace kelmos
