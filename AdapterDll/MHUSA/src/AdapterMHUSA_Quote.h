#pragma once

#include "MHUSAConverter.h"

#include <QV/Base/Adapter/QuoteAdapter.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <memory>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

class MHUSAClient;
class MHEOD_Quote;

// US stock quotes and trades from the US stock feed (source "MHUSA"): every code the feed
// announces is delivered; subscriptions are not supported. The previous closes come from
// the previous day's "afterTrading.csv" under recordFile, whose lines are also raised as
// end-of-day ticks every day at the time of day in `reserved` (HH:MM:SS). Status 2 from start (connecting)
// until stop, through reconnects; start after stop builds a new engine and client. The
// feed's link is plain TCP without authentication, by its protocol.
// start/stop: host threads (under the adapter's lock); records: the connection's thread.
class AdapterMHUSA_Quote : public QuoteAdapter {
public:
    explicit AdapterMHUSA_Quote(const AdapterParams& params);
    ~AdapterMHUSA_Quote() override;

    int start() override;
    int stop() override;
    std::map<std::string, std::string> report() override;

    // Before start: the wait between a lost link and the next attempt, and the local clock.
    void setReconnectDelay(std::chrono::milliseconds delay) { m_reconnectDelay = delay; }
    void setClock(MHUSAConverter::Clock clock) { m_clock = std::move(clock); }
    boost::shared_ptr<MHUSAClient> client() const { return m_client; }
    MHEOD_Quote* endOfDay() const { return m_eod.get(); }

private:
    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    boost::shared_ptr<MHUSAClient> m_client;
    // Made anew on each start's engine, so its signal is connected once per run.
    std::unique_ptr<MHEOD_Quote> m_eod;
    std::chrono::milliseconds m_reconnectDelay{5000};
    MHUSAConverter::Clock m_clock;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
