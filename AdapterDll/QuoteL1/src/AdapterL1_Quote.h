#pragma once

#include <QV/Base/Adapter/QuoteAdapter.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

class QuoteL1Client;

// The level-1 quote hub: instrument list first, then the subscription of `subSource`;
// snapshots completed with the instruments' reference prices, the source stamped into every
// record. Status 2 from start until stop, through reconnects. The hub's link is plain TCP
// without authentication, by its protocol.
// start/stop: host threads (under the adapter's lock); records: the engine's threads.
class AdapterL1_Quote : public QuoteAdapter {
public:
    explicit AdapterL1_Quote(const AdapterParams& params);
    ~AdapterL1_Quote() override;

    int start() override;
    int stop() override;

    void setReconnectDelay(std::chrono::milliseconds delay) { m_reconnectDelay = delay; }
    int szTickLevel() const { return m_szTickLevel; }
    const std::vector<std::string>& parserSettings() const { return m_parserSettings; }
    boost::shared_ptr<QuoteL1Client> client() const { return m_client; }
    // 2 when the address's query sets szTickLevel=2, else 1.
    static int tickLevelOf(const std::string& address);

private:
    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    boost::shared_ptr<QuoteL1Client> m_client;
    std::vector<std::string> m_parserSettings;
    int m_szTickLevel = 1;
    std::chrono::milliseconds m_reconnectDelay{5000};
};

} // namespace Adapter
} // namespace Base
} // namespace QV
