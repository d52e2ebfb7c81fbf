#include <QV/Base/Rpc/NetConnectionSettings.h>

namespace QV {
namespace Base {
namespace Rpc {

NetConnectionSettings NetConnectionSettings::framework()
{
    return NetConnectionSettings();
}

NetConnectionSettings NetConnectionSettings::tradeGate()
{
    NetConnectionSettings s;
    s.heartbeatInterval = std::chrono::seconds(10);
    s.timeoutInterval = std::chrono::seconds(60);
    s.intervalsAtStart = false;
    s.heartbeatOnlyWhenIdle = true;
    s.timeoutFactor = 1;
    s.flowStats = false;
    s.shrinkWaitingBuffer = true;
    s.followPeerCompression = true;
    s.queueLimit = 256ll * 1024 * 1024;
    s.logTexts = LogTexts::TradeGate;
    return s;
}

} // namespace Rpc
} // namespace Base
} // namespace QV
