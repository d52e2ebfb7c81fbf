#pragma once

#include <QV/Base/Adapter/QuoteAdapter.h>

#include <boost/shared_ptr.hpp>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
} // namespace Base
} // namespace QV

class USIndexServer;

// US index values from a source that connects to this adapter (source "USINDEX"): it
// listens on the first address of `quoteAddrs` and admits only the peers of `allowedPeers`
// (";"-separated addresses; loopback only when empty). Status 2 from start until stop;
// start after stop listens again.
// start/stop: host threads (under the adapter's lock); records: the engine's threads.
class AdapterUSIndex_Quote : public QV::Base::Adapter::QuoteAdapter {
public:
    explicit AdapterUSIndex_Quote(const QV::Base::Adapter::AdapterParams& params);
    ~AdapterUSIndex_Quote() override;

    int start() override;
    int stop() override;
    boost::shared_ptr<USIndexServer> server() const { return m_server; }

private:
    boost::shared_ptr<QV::Base::Rpc::RpcEngine> m_engine;
    boost::shared_ptr<USIndexServer> m_server;
};
