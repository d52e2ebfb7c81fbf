#pragma once

#include "PhillipFields.h"

#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/sdk/phillip/PMPClientAPI.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// Hong Kong level-2 quotes from the PMP feeder. The instruments are those of the daily list
// file named by `reserved` (its "YYYYMMDD" replaced by the day), read once at construction;
// the entries dated the trading day are subscribed at start. Every update raises the
// instrument's L2Tick (and an L2Trade when it carries a trade volume) on the kit's thread and
// is appended as text to the day's raw data file by a writer thread, in blocks a few
// milliseconds apart (all of it by the end of stop). A failed connection is retried after a
// pause (30 s); a connection the kit closes is reopened at once.
// Status: 2 from start to stop, whether or not connected. A stop is final for its run: a
// pending retry, a restart or a kit event of that run does nothing afterwards; start after
// stop begins a new run.
// start/stop: any host thread, also from a receiver of the adapter's records.
class Impl : public QuoteAdapter, public PMPCPP::PMPClientEvents {
public:
    // Beijing time as yyyymmddhhmmssmmm.
    using Clock = std::function<int64_t()>;

    explicit Impl(const AdapterParams& params);
    ~Impl() override;

    int start() override;
    int stop() override;

    // Before start (tests): the clock and the pause before a new connection attempt.
    void setClock(Clock clock);
    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }
    int status() const { return __atomic_load_n(&m_status, __ATOMIC_SEQ_CST); }
    std::size_t listSize() const { return m_list.size(); }
    std::string rawDataPath() const;

    void OnUserEvent(int a, int b, int64_t c) override;
    void OnOpen(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient> client, const char* text) override;
    void OnOpenning(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient> client, const char* text) override;
    void OnMessage(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient> client,
                   PMPCPP::PMPObjectPtrT<PMPCPP::PMPClientMessage> message) override;
    void OnClose(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient> client, PMPCPP::PMPErrorCodePtr error) override;
    void OnDBSResponse(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient> client,
                       PMPCPP::PMPObjectPtrT<PMPCPP::PMPDBSCommand> command) override;

    // The subscription parameter sent with every topic.
    static const char* fieldList();

private:
    struct Loops;

    int readFile();
    bool initParam();
    bool initFile();
    void implStart(uint64_t run);
    bool initialize();
    bool connectAndSub();
    void closeClient();
    void restart(uint64_t run, PMPCPP::PMPClient* closed);
    void publishTick(L2Tick& tick);
    void armFlush();
    void writePending(bool fromTimer);
    bool isTodayInstrument(const char* code) const;
    void onMessage(PMPCPP::PMPClientMessage& message);
    int64_t now();
    void setStatus(int s) { __atomic_store_n(&m_status, s, __ATOMIC_SEQ_CST); }

    std::string m_serverAddress, m_userName, m_password, m_recordFolder;
    std::atomic<int32_t> m_tradingDay{0};
    std::map<std::string, L2Tick, std::less<>> m_topics; // written only while stopped
    std::map<std::string, int32_t> m_list;    // code -> date; read once
    std::set<std::string, std::less<>> m_todayCodes; // padded codes of the run's day; written only while stopped
    std::ofstream m_raw;                      // writer thread while started
    std::string m_text;                       // kit thread: the message being recorded (its first m_textUsed bytes)
    std::size_t m_textUsed = 0;               // kit thread
    std::mutex m_textMutex;
    std::string m_pendingText;  // m_textMutex: recorded text the writer has not taken yet
    uint64_t m_pendingRun = 0;  // m_textMutex: the run of that text
    bool m_writeQueued = false; // m_textMutex: a timed write is armed or being armed
    bool m_writeNowQueued = false; // m_textMutex: an immediate write is posted (much text pending)
    std::string m_writeBlock;   // writer thread
    PhillipFields::TradeScratch m_trade;      // kit thread
    L2Trade m_tradeRecord;                    // kit thread

    PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient> m_client; // connection thread, or stop after the stop flag
    std::atomic<PMPCPP::PMPClient*> m_live{nullptr};   // the client whose events count
    std::atomic<uint64_t> m_run{0};     // changed by start and at the beginning of stop
    std::atomic<uint64_t> m_fileRun{0}; // the run whose text goes into the open file
    bool m_stopFlag = false; // connection thread
    bool m_opened = false;   // connection thread
    std::chrono::milliseconds m_retryDelay{30000};
    std::mutex m_clockMutex;
    Clock m_clock;
    std::unique_ptr<Loops> m_loops; // last: its threads use the members above
};

} // namespace Adapter
} // namespace Base
} // namespace QV
