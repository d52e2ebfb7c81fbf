#pragma once

#include "OMSRpc/OMSClient.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace kelmos {

// The order-system client as a quote client: checks the address, and raises the connection
// events and the quote and trade pushes as signals. Signals are raised on the network thread.
class QuoteClient : public OMSClient {
public:
    explicit QuoteClient(std::string name);

    // Throws std::invalid_argument "MD Server ip is empty" for an empty host.
    void init(const std::string& host, unsigned short port);

    boost::signals2::signal<void(const NetConnectionPtr&)> sigConnected;
    boost::signals2::signal<void(const boost::system::error_code&, const NetConnectionPtr&)> sigDisconnected;
    boost::signals2::signal<void(const std::shared_ptr<QuoteData>&)> sigQuote;
    boost::signals2::signal<void(const std::shared_ptr<TradeData>&)> sigTrade;

    void onPushRtnQuoteData(const std::shared_ptr<QuoteData>& record) override;
    void onPushRtnTradeData(const std::shared_ptr<TradeData>& record) override;

protected:
    void onConnected(const NetConnectionPtr& conn) override;
    void onDisconnected(const boost::system::error_code& ec, const NetConnectionPtr& conn) override;
};

} // namespace kelmos
