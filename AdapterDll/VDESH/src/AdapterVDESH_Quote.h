#pragma once

#include <QV/Base/Adapter/QuoteAdapter.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace QV {
namespace Feeds {
class VdeClient;
}
namespace Base {
namespace Adapter {

// Shanghai level-2 data from a VDE feed server. The feed client connects, subscribes with
// the configured text, raises every block and (with parseSource) the decoded records; this
// adapter stamps its source (and its own date and time on decoded records) and passes them
// on. Status: 1 from start until the client reports the link, 2 while linked, 0 after a
// loss or a stop. Plain TCP without authentication, by the feed's protocol.
// start/stop: any host thread; the records arrive on the client's threads.
class AdapterVDESH_Quote : public QuoteAdapter {
public:
    explicit AdapterVDESH_Quote(const AdapterParams& params);
    ~AdapterVDESH_Quote() override;

    int start() override;
    int stop() override;

    // Before start: the wait between a lost link and the next attempt (5 s by default).
    void setReconnectDelay(std::chrono::milliseconds delay);
    int status() const { return __atomic_load_n(&m_status, __ATOMIC_SEQ_CST); }

    void onStatusChanged(bool connected);
    void forwardL2Index(L2Index* record);
    void forwardL2Tick(L2Tick* record);
    void forwardL2Order(L2Order* record);
    void forwardL2Trade(L2Trade* record);
    void forwardRawMD(RawMD* record);

private:
    void setStatus(int status) { __atomic_store_n(&m_status, status, __ATOMIC_SEQ_CST); }
    void stamp(BaseMD& record);

    std::unique_ptr<Feeds::VdeClient> m_client;
    // True from start to stop: a report of the client counts only then, so a late report
    // cannot make a stopped adapter look online.
    std::atomic<bool> m_running{false};
};

} // namespace Adapter
} // namespace Base
} // namespace QV
