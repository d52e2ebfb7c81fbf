#pragma once

#include "CICCConfig.h"

#include <QV/Base/Adapter/TradeAdapter.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

namespace FIX {
class DataDictionary;
class FileLogFactory;
class FileStoreFactory;
class Message;
class SessionID;
class SessionSettings;
class SocketInitiator;
} // namespace FIX

namespace QV {
namespace Base {
namespace Adapter {

class CICCApplication;

// Intervals of the adapter; tests shorten them.
struct CICCTiming {
    // A query the gateway has not answered in full by then ends with a failure.
    std::chrono::milliseconds queryTimeout{30000};
    // How long stop waits for the gateway's logout before it closes the link.
    std::chrono::milliseconds logoutWait{5000};
    int heartbeatSeconds = 20;
    int reconnectSeconds = 60;
};

// The trade adapter of the CICC FIX 4.2 gateway: one QuickFIX initiator session with a file
// store and a file log. Requests: any thread; they return -1 while the session is not logged
// on. Answers and reports are raised on QuickFIX's session thread (query time-outs on the
// adapter's watch thread). Session callbacks carry the run (one start to its stop) they belong
// to; when stop returns no callback of its run runs.
class AdapterCICC : public TradeAdapter {
public:
    enum Status : int { STOPPED = 0, READY = 2 };

    explicit AdapterCICC(const AdapterParams& params, CICCTiming timing = CICCTiming{});
    ~AdapterCICC() override;

    int start() override;
    int stop() override;
    int join() override;

    int reqOrderInsert(const OrderInsert* req, int requestId) override;
    int reqOrderCancel(const OrderCancel* req, int requestId) override;
    int reqQryTradingAccount(const AccountQryReq* req, int requestId) override;
    int reqQryPosition(const PositionQryReq* req, int requestId) override;

    const CICCConfig& config() const { return m_config; }
    bool loggedOn() const { return m_loggedOn.load(); }
    std::size_t openQueries() const;

    // One application message as the session hands it over (tests, fuzz target): the FIX text
    // is read with the data dictionary of the configuration. False when it does not parse.
    bool handleMessageText(const std::string& fixText);
    // Enters a query as if it had been sent (tests, fuzz target).
    void expectQuery(int requestId, bool positions);

private:
    friend class CICCApplication;
    enum class QueryKind { Funds, Positions };
    struct Query {
        QueryKind kind;
        std::chrono::steady_clock::time_point deadline;
    };

    bool current(unsigned run) const { return run != 0 && run == m_run.load(); }
    int send(FIX::Message& message, const char* what);
    int sendQuery(const char* msgType, QueryKind kind, int requestId);
    bool isOpen(int requestId) const;
    bool takeQuery(int requestId, Query& q);
    void failQuery(QueryKind kind, int requestId, const std::string& message);
    void failAllQueries(const std::string& message);
    void watch();
    // An ExecID not seen before in this adapter's life (a bounded memory).
    bool freshExecID(const std::string& execID);

    // --- the session's callbacks, on QuickFIX's thread ---
    void sessionLogon(unsigned run);
    void sessionLogout(unsigned run);
    void dispatch(const FIX::Message& message);
    void executionReport(const FIX::Message& message);
    void cancelReject(const FIX::Message& message);
    void businessResponse(const FIX::Message& message);
    void positionResponse(const FIX::Message& message);

    const CICCTiming m_timing;
    CICCConfig m_config;

    std::mutex m_lifeMutex; // start and stop
    std::atomic<unsigned> m_run{0};
    unsigned m_runs = 0;
    std::atomic<bool> m_loggedOn{false};
    std::mutex m_logonMutex;
    std::condition_variable m_logonChanged;

    std::unique_ptr<FIX::DataDictionary> m_dictionary;
    std::unique_ptr<CICCApplication> m_application;
    std::unique_ptr<FIX::SessionSettings> m_settings;
    std::unique_ptr<FIX::FileStoreFactory> m_storeFactory;
    std::unique_ptr<FIX::FileLogFactory> m_logFactory;
    std::unique_ptr<FIX::SocketInitiator> m_initiator;
    std::unique_ptr<FIX::SessionID> m_sessionID;

    mutable std::mutex m_queryMutex;
    std::condition_variable m_queryChanged;
    std::map<int, Query> m_queries;
    bool m_watching = false;
    std::thread m_watcher;

    std::mutex m_execMutex;
    std::unordered_set<std::string> m_execIDs;
    std::deque<std::string> m_execOrder;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
