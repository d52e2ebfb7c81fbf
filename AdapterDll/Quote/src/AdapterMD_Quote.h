#pragma once

#include <QV/Base/Adapter/QuoteAdapter.h>

#include <boost/shared_ptr.hpp>

#include <chrono>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

class MDClient;

// The quote hub at full depth: every record the hub pushes is raised on the signal of its
// kind, batches as a whole (and item by item with parseBatch), raw exchange blocks as
// RawMD (and decoded with parseSource); with recordFile set, level-1 (with index),
// level-2, order and trade records also go to daily CSV files. The subscription is fixed by
// the configuration. Status 2 from start (connecting) until stop, through reconnects. The
// hub's link is plain TCP without authentication, by its protocol.
// start/stop: host threads (under the adapter's lock); records: the engine's network thread.
class AdapterMD_Quote : public QuoteAdapter {
public:
    explicit AdapterMD_Quote(const AdapterParams& params);
    ~AdapterMD_Quote() override;

    int start() override;
    int stop() override;
    int subscribeMD(const InstrumentKey& key) override;
    int unsubscribeMD(const InstrumentKey& key) override;
    int subscribeIndex(const InstrumentKey& key) override;
    int unsubscribeIndex(const InstrumentKey& key) override;
    std::map<std::string, std::string> report() override;

    // Before start: the wait between a lost link and the next attempt (5 s by default).
    void setReconnectDelay(std::chrono::milliseconds delay) { m_reconnectDelay = delay; }
    // "a|b|c|d" from the four subscription settings.
    static std::string subscriptionText(const AdapterParams& params);
    boost::shared_ptr<MDClient> client() const { return m_client; }

private:
    friend class MDClient;

    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    boost::shared_ptr<MDClient> m_client;
    std::chrono::milliseconds m_reconnectDelay{5000};
};

} // namespace Adapter
} // namespace Base
} // namespace QV
