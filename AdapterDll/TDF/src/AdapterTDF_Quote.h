#pragma once

#include "TaskTimer.h"
#include "TdfConvert.h"

#include <QV/AdapterDll/Common/RawTickRecorder.h>
#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/sdk/tdf/TDFAPI.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// Shanghai and Shenzhen level-2 data through the TDF kit: one kit connection per start for
// the markets and data kinds of `reserved` ("SH;SZ|1;2|1": markets, data-kind numbers, market
// snapshots on or off). Snapshots, indices, trades and orders are raised on the kit's thread
// and, with recordFile set, written to the raw tick files. After 14:30 each market-close
// notice removes its market a while later; the adapter stops itself when none is left.
// Status: 1 from start to the kit's login result, 2 after a good one, 0 after a refused one
// or a stop. A stop is final for its run: kit messages, timers and an open still under way
// for that run are dropped.
// start/stop/replayDate: any host thread; records arrive on the kit's or the timer's thread.
class AdapterTDF_Quote : public QuoteAdapter {
public:
    // date yyyymmdd and time HHMMSSmmm of the local clock.
    using LocalClock = std::function<void(int32_t& date, int32_t& time)>;

    explicit AdapterTDF_Quote(const AdapterParams& params);
    ~AdapterTDF_Quote() override;

    int start() override;
    int stop() override;
    void replayDate(int date, double speed) override;
    std::map<std::string, std::string> report() override;

    // Before start (tests): the clock, the wait between failed opens (3 s) and between a
    // market's close notice and its removal (15 s).
    void setLocalClock(LocalClock clock);
    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }
    void setCloseDelay(std::chrono::milliseconds delay) { m_closeDelay = delay; }
    int status() const { return __atomic_load_n(&m_status, __ATOMIC_SEQ_CST); }
    std::set<std::string> markets();
    std::string recordPath(const char* kindPart) const { return m_recorder.path(kindPart); }

    // Splits `reserved`; the snapshot flag keeps its value when the text has not three parts.
    static void parseSubscription(const std::string& reserved, std::string& markets, uint32_t& flags, bool& snapshot);

    // The kit's callbacks: they find their adapter by the message's connection id.
    static void RecvSys(THANDLE handle, TDF_MSG* msg);
    static void RecvData(THANDLE handle, TDF_MSG* msg);

private:
    void setStatus(int status) { __atomic_store_n(&m_status, status, __ATOMIC_SEQ_CST); }
    void doStart(uint64_t run, int32_t connectionID, std::shared_ptr<const std::string> kitMarkets);
    void onSystem(uint64_t run, const TDF_MSG& msg);
    void onData(uint64_t run, const TDF_MSG& msg);
    void onMarketClose(uint64_t run, const TDF_MARKET_CLOSE& item);
    void removeMarket(uint64_t run, const std::string& market);
    void replayNext(uint64_t replay, double speed);
    void localNow(int32_t& date, int32_t& time);

    std::mutex m_lifecycle; // start and stop, one at a time
    std::atomic<uint64_t> m_run{0};
    bool m_running = false;           // from start to stop (lifecycle lock)
    THANDLE m_handle = nullptr;       // m_mutex
    std::shared_ptr<const std::set<std::string>> m_markets; // m_mutex; replaced, never changed
    std::shared_ptr<const std::string> m_kitMarkets;          // text the kit keeps for the connection
    std::atomic<bool> m_snapshots{true};
    std::atomic<int32_t> m_connectionID{-1};
    std::chrono::milliseconds m_retryDelay{3000};
    std::chrono::milliseconds m_closeDelay{15000};
    std::mutex m_clockMutex;
    LocalClock m_clock;

    std::mutex m_waitMutex; // the open loop's pause, cut short by stop
    std::condition_variable m_wake;
    struct Opener {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Opener> m_openers; // lifecycle lock; joined at destruction

    AdapterDll::RawTickRecorder m_recorder;
    std::atomic<bool> m_recording{false};

    std::recursive_mutex m_replayMutex;
    std::ifstream m_replay;
    TdfConvert::ReplayState m_replayState;
    uint64_t m_replayGeneration = 0;

    std::unique_ptr<TaskTimer> m_timer; // last member: its tasks use the others
};

} // namespace Adapter
} // namespace Base
} // namespace QV
