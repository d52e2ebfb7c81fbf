#pragma once

#include "LtsL2Convert.h"

#include <QV/AdapterDll/Common/RawTickRecorder.h>
#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/sdk/lts/SecurityFtdcL2MDUserApi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// Level-2 snapshots, indexes, orders and trades of Shanghai and Shenzhen from the LTS
// level-2 kit. Status: 1 from start to a good login and after a lost link, 2 logged in, 0
// stopped. At every login it subscribes the instruments given by setInstruments (or, when
// none were given, those of the exchanges' list files of the day), the keys the host
// subscribed itself, each once, and the order and trade streams. The kit's thread only
// copies each record into a pooled block; four worker threads (one strand per kind, so each
// kind stays in order) convert it, raise it when its exchange time lies in 09:14:58.000 to
// 15:05:00.000 and hand it to the raw tick files (recordFile), whatever its time.
// A stop is final for its run: records still queued are dropped, and when stop returns no
// signal of that run is being raised (except by the receiver that called stop).
// Operations: any host thread, stop also from a receiver of the adapter's records; the
// adapter must not be destroyed from one of its receivers.
class AdapterLTSL2_Quote : public _LTS_::CSecurityFtdcL2MDUserSpi, public QuoteAdapter {
public:
    using UtcClock = std::function<int64_t()>; // microseconds since 1970

    explicit AdapterLTSL2_Quote(const AdapterParams& params);
    ~AdapterLTSL2_Quote() override;

    int start() override;
    int stop() override;
    int subscribeMD(const InstrumentKey& key) override;
    int unsubscribeMD(const InstrumentKey& key) override;
    int subscribeIndex(const InstrumentKey& key) override;
    int unsubscribeIndex(const InstrumentKey& key) override;
    int subscribeL2OrderAndTrade() override;
    int unsubscribeL2OrderAndTrade() override;
    std::map<std::string, std::string> report() override;

    // Before start (tests): the clock that names the day's list files and raw tick files,
    // the clock of adapterDate and adapterTime, and the folder of the list files (".").
    void setUtcClock(UtcClock clock);
    void setLocalClock(LtsL2Convert::LocalClock clock) { m_convert.setLocalClock(std::move(clock)); }
    void setListFolder(const std::string& folder);

    int status() const { return __atomic_load_n(&m_status, __ATOMIC_SEQ_CST); }
    const AdapterDll::RawTickRecorder& recorder() const { return m_recorder; }
    // Records of each kind queued on the workers and not yet converted.
    int pending() const;

    // The kit's callbacks (its thread).
    void OnFrontConnected() override;
    void OnFrontDisconnected(int nReason) override;
    void OnHeartBeatWarning(int nTimeLapse) override;
    void OnRspError(_LTS_::CSecurityFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRspUserLogin(_LTS_::CSecurityFtdcUserLoginField* pUserLogin, _LTS_::CSecurityFtdcRspInfoField* pRspInfo,
                        int nRequestID, bool bIsLast) override;
    void OnRtnL2MarketData(_LTS_::CSecurityFtdcL2MarketDataField* pL2MarketData) override;
    void OnRtnL2Index(_LTS_::CSecurityFtdcL2IndexField* pL2Index) override;
    void OnRtnL2Order(_LTS_::CSecurityFtdcL2OrderField* pL2Order) override;
    void OnRtnL2Trade(_LTS_::CSecurityFtdcL2TradeField* pL2Trade) override;

    // Within the trading window: later than 09:14:57.999, at most 15:05:00.000.
    static bool inWindow(int32_t hhmmssmmm) { return hhmmssmmm > 91457999 && hhmmssmmm <= 150500000; }

private:
    struct Workers;
    enum Kind { Tick, Index, Order, Trade, KindCount };

    bool allowed(const InstrumentKey& key) const;
    int change(std::set<InstrumentKey>& keys, const InstrumentKey& key, bool subscribe, bool index);
    void subscribeAtLogin();
    bool readList(const std::string& path, bool xml, const char* what, const char* exchange,
                  std::vector<InstrumentKey>& keys);
    template <typename Source, typename Target>
    void enqueue(Kind kind, const Source* record);
    template <typename Source, typename Target>
    void convert(Kind kind, Source* block, uint64_t run);
    void raise(const L2Tick& r) { sigL2Tick(&r); }
    void raise(const L2Index& r) { sigL2Index(&r); }
    void raise(const L2Order& r) { sigL2Order(&r); }
    void raise(const L2Trade& r) { sigL2Trade(&r); }
    void record(const L2Tick& r) { m_recorder.writeTick(r, sizeof r); }
    void record(const L2Index& r) { m_recorder.writeIndex(r); }
    void record(const L2Order& r) { m_recorder.writeOrder(r); }
    void record(const L2Trade& r) { m_recorder.writeTrade(r); }
    bool toTarget(const _LTS_::CSecurityFtdcL2MarketDataField& s, L2Tick& t) { return m_convert.OriginInfoToL2Tick(s, t); }
    bool toTarget(const _LTS_::CSecurityFtdcL2IndexField& s, L2Index& t) { return m_convert.OriginInfoToL2Index(s, t); }
    bool toTarget(const _LTS_::CSecurityFtdcL2OrderField& s, L2Order& t) { return m_convert.OriginInfoToL2Order(s, t); }
    bool toTarget(const _LTS_::CSecurityFtdcL2TradeField& s, L2Trade& t) { return m_convert.OriginInfoToL2Trade(s, t); }
    void setStatus(int status) { __atomic_store_n(&m_status, status, __ATOMIC_SEQ_CST); }
    int64_t utcNow();
    void waitForTasks();

    std::mutex m_lifecycle; // start and stop, one at a time
    std::atomic<bool> m_stopping{false};
    _LTS_::CSecurityFtdcL2MDUserApi* m_api = nullptr; // m_mutex; from start to stop
    std::atomic<bool> m_active{false};                // from start to stop
    std::atomic<uint64_t> m_run{0};                   // changed by start and at the beginning of stop

    LtsL2Convert m_convert;
    std::mutex m_clockMutex;
    UtcClock m_utcClock;
    std::string m_listFolder = ".";

    std::atomic<int> m_pending[KindCount] = {};
    std::atomic<uint64_t> m_raised[KindCount] = {};
    std::atomic<uint64_t> m_outside[KindCount] = {}; // converted, outside the trading window
    std::atomic<uint64_t> m_dropped[KindCount] = {}; // not converted (exchange) or of a stopped run

    // Tasks of the current run between their run check and their end; stop waits for them.
    std::atomic<int> m_inFlight{0};
    std::atomic<bool> m_stopWaiting{false};
    std::mutex m_flightMutex;
    std::condition_variable m_flightDone;

    AdapterDll::RawTickRecorder m_recorder;
    std::atomic<bool> m_recording{false};

    std::unique_ptr<Workers> m_workers; // last: its threads use the members above
};

} // namespace Adapter
} // namespace Base
} // namespace QV
