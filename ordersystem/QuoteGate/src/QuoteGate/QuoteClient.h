#pragma once

#include "OMSRpc/OMSClient.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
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

    // Before start. A pushed record goes to its sink instead of the signal when one is set:
    // the one consumer of every record (the exported interface) is called directly, without
    // a signal's locking and bookkeeping per record.
    using QuoteSink = std::function<void(const QuoteData&)>;
    using TradeSink = std::function<void(const TradeData&)>;
    void setSinks(QuoteSink quote, TradeSink trade);

    void onPushRtnQuoteData(const std::shared_ptr<QuoteData>& record) override;
    void onPushRtnTradeData(const std::shared_ptr<TradeData>& record) override;

protected:
    void onConnected(const NetConnectionPtr& conn) override;
    void onDisconnected(const boost::system::error_code& ec, const NetConnectionPtr& conn) override;

private:
    // Whether pushes are logged: the root logger's DEBUG switch, looked up at most every
    // 10 ms instead of per record (network thread only).
    bool pushLogging();

    int64_t m_debugCheckedMs = -1000000;
    bool m_debug = false;
    QuoteSink m_quoteSink;
    TradeSink m_tradeSink;
};

} // namespace kelmos
