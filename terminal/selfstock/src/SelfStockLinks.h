#pragma once

#include <SarvikCommon/HandlerGate.h>

#include <SarvikBLL/MarketTypes.h>

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

// What the panel holds beside its widgets: the market-data connections, the gate its other
// threads pass, and the calls that leave the process (replaced by the tests).
struct SelfStockLinks {
    std::shared_ptr<HandlerGate> gate = std::make_shared<HandlerGate>();
    std::vector<boost::signals2::scoped_connection> connections;
    std::function<void(const std::vector<Market::Quote::InstrumentKey>&)> subscribe;
    std::function<void()> unsubscribe;
    // The reset-order question; 1 when the user confirms.
    std::function<int(const QString& title, const QString& text, int fontSize, QWidget* parent)> confirm;
    // Counters the tests read.
    std::atomic<int> queuedRefreshes{0};
    std::atomic<int> sortFetches{0};
};
