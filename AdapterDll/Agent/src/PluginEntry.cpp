// The plug-in's entry points: the adapter factory's create function, and two hooks the
// tests reach with dlsym (shorter intervals; the port a server-mode adapter listens on).
#include "AdapterAgent_Trade.h"

#include <boost/make_shared.hpp>

namespace QV {
namespace Base {
namespace Adapter {

boost::shared_ptr<TradeAdapter> TradeAdapter::createTradeAdapter(const AdapterParams& params)
{
    return boost::make_shared<AdapterAgent_Trade>(params);
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapter, &QV::Base::Adapter::TradeAdapter::createTradeAdapter)

extern "C" {

__attribute__((visibility("default"))) void QV_Agent_setTimesMs(long answerTimeout, long queryTimeout,
                                                                  long reconnectDelay, long reloginPause,
                                                                  long connectWait)
{
    using std::chrono::milliseconds;
    QV::Base::Adapter::AgentTimes t;
    t.client.answerTimeout = milliseconds(answerTimeout);
    t.client.queryTimeout = milliseconds(queryTimeout);
    t.client.reconnectDelay = milliseconds(reconnectDelay);
    t.reloginPause = milliseconds(reloginPause);
    t.connectWait = milliseconds(connectWait);
    QV::Base::Adapter::setAgentDefaultTimes(t);
}

__attribute__((visibility("default"))) int QV_Agent_serverPort(QV::Base::Adapter::TradeAdapter* adapter)
{
    auto* agent = static_cast<QV::Base::Adapter::AdapterAgent_Trade*>(adapter);
    return agent ? agent->serverPort() : -1;
}
}
