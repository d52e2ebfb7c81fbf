#pragma once

#include <SarvikBLL/Export.h>

#include <ordersystem/TradeGate/TradeGate.h>
#include <ordersystem/TradeGate/TradeSpi.h>

#include <boost/signals2/signal.hpp>

#include <QReadWriteLock>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// The terminal's one connection to the broker's order-management system: owns the TradeGate
// API object, numbers every request, keeps the connection state and the credentials of the
// automatic re-login, and re-raises every answer and push as a boost.signals2 signal.
//
// Threads: the request operations may be called from any thread; the TradeSpi callbacks run on
// TradeGate's dispatch thread, except the reply a request answers itself while not connected,
// which runs on the requesting thread. startOMS, stopOMS and delInstance: the GUI thread, never
// from a callback or a slot.
class SARVIKBLL_API OMSManager : public QV::TradeSpi {
public:
    // Runs `task` after `delay` on some thread other than the caller's; the re-login back-off
    // of answer 6 goes through it so that tests can drive it without waiting.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;

    boost::signals2::signal<void()> m_sigRtnForcedUserLogout;
    boost::signals2::signal<void()> m_sigDisconnected;
    boost::signals2::signal<void(const QV::RspInfoField&)> m_sigRspUserLogin;
    // The request id travels along so that the channel can name the order that was refused.
    boost::signals2::signal<void(int, const QV::RspInfoField&)> m_sigRspOrderInsert;
    boost::signals2::signal<void(const QV::RspInfoField&)> m_sigRspOrderUpdate;
    boost::signals2::signal<void(const QV::RspInfoField&)> m_sigRspOrderCancel;
    // The same answers with the order id of the request they answer (empty when unknown) and
    // its sequence number, so that an answer reaches the order and the request it belongs to,
    // whatever was sent after it.
    boost::signals2::signal<void(const std::string&, int requestId, const QV::RspInfoField&)> m_sigRspOrderUpdateOf;
    boost::signals2::signal<void(const std::string&, int requestId, const QV::RspInfoField&)> m_sigRspOrderCancelOf;
    boost::signals2::signal<void(const QV::RspInfoField&, const std::vector<QV::OrderField>&)> m_sigRspQryOrder;
    boost::signals2::signal<void(const QV::OrderField&)> m_sigRtnOrder;
    boost::signals2::signal<void(const QV::TradeField&)> m_sigRtnTrade;
    boost::signals2::signal<void(const QV::RspInfoField&, const std::vector<QV::PositionField>&)> m_sigRspQryPosition;
    boost::signals2::signal<void(const QV::RspInfoField&, const std::vector<QV::AccountField>&)> m_sigRspQryAccount;
    boost::signals2::signal<void(const QV::RspInfoField&, const std::vector<QV::TradeField>&)> m_sigRspQryTrade;
    boost::signals2::signal<void(const QV::RspInfoField&)> m_sigRspCondOrderInsert;
    boost::signals2::signal<void(const QV::RspInfoField&)> m_sigRspCondOrderUpdate;
    boost::signals2::signal<void(const QV::RspInfoField&)> m_sigRspCondOrderCancel;
    boost::signals2::signal<void(const QV::RspInfoField&, const std::vector<QV::ConditionOrderDetail*>&)>
        m_sigRspQueryCondOrderDetail;
    boost::signals2::signal<void(const QV::ConditionOrderDetail&)> m_sigRtnConditionOrderDetail;
    boost::signals2::signal<void(const QV::RspInfoField&)> m_sigRspStockLoanOrderInsert;
    // A loan order refused by a push of its own (the request as sent, with the error): the
    // client order id names the request.
    boost::signals2::signal<void(const QV::StockLoanOrderInsertError&)> m_sigRtnStockLoanOrderInsertError;
    boost::signals2::signal<void(const QV::RspInfoField&)> m_sigRspStockLoanOrderCancel;
    boost::signals2::signal<void(const QV::RspInfoField&, const std::vector<QV::StockLoanOrder>&)>
        m_sigRspQueryStockLoanOrder;
    boost::signals2::signal<void(const QV::StockLoanOrder&)> m_sigRtnStockLoanOrder;
    boost::signals2::signal<void(const QV::RspInfoField&, const std::vector<QV::StockLoanPosition>&)>
        m_sigRspQueryStockLoanPosition;
    boost::signals2::signal<void(const QV::StockLoanPosition&)> m_sigRtnStockLoanPosition;
    // The answer of a condition-order, condition-change, condition-cancel, loan-order or
    // loan-cancel request under its sequence number (after the signal of its kind).
    boost::signals2::signal<void(int requestId, const QV::RspInfoField&)> m_sigRequestAnswered;

    static OMSManager* getInstance();
    static void delInstance();

    ~OMSManager() override;

    // --- Life of the connection (GUI thread) ------------------------------------------------
    bool isStartOms();
    bool startOMS();
    void stopOMS();
    // Any thread.
    void setUserId(const QString& userId);
    bool isConnected();
    int login(const char* user, const char* password, QV::BoolType flag);
    void logout();
    int sendAllQryRequest();
    int sendQryPositionAndAccountRequest();

    // --- Requests (any thread) ---------------------------------------------------------------
    int reqOrder(QV::OrderInsertField* record);
    // The same under a sequence number the caller drew with getNewSequenceId.
    int reqOrder(QV::OrderInsertField* record, int sequence);
    int reqOrderUpdate(QV::OrderUpdateField* record);
    int reqOrderCancel(QV::OrderCancelField* record);
    // The same under a sequence number the caller took (getNewSequenceId); its answer, also the
    // one given while not connected, comes under it.
    int reqOrderUpdate(QV::OrderUpdateField* record, int sequence);
    int reqOrderCancel(QV::OrderCancelField* record, int sequence);
    int reqQryOrder(QV::QryOrderField* record);
    // The request id of the order list whose answer is being given (while m_sigRspQryOrder
    // runs, on the dispatch thread); 0 before any.
    int orderListAnswering() const { return m_orderListAnswering.load(); }
    int reqQryPosition(QV::QryPositionField* record);
    int reqQryTrade(QV::QryTradeField* record);
    int reqQryAccount(QV::QryAccountField* record);
    int reqCondOrder(QV::ReqCondOrderInsert* record);
    // The same under a sequence number the caller drew with getNewSequenceId.
    int reqCondOrder(QV::ReqCondOrderInsert* record, int sequence);
    int reqCondOrderCancel(QV::RespCondOrderInsert* record);
    // The same under a sequence number the caller drew with getNewSequenceId.
    int reqCondOrderCancel(QV::RespCondOrderInsert* record, int sequence);
    int reqCondOrderUpdate(QV::ReqCondOrderInsert* record);
    // The same under a sequence number the caller drew with getNewSequenceId.
    int reqCondOrderUpdate(QV::ReqCondOrderInsert* record, int sequence);
    int reqQueryCondOrderDetail(QV::ReqQueryCondOrderDetail* record);
    int reqInsertStockLoanOrder(QV::ReqStockLoanOrderInsert* record);
    // The same under a sequence number the caller drew with getNewSequenceId.
    int reqInsertStockLoanOrder(QV::ReqStockLoanOrderInsert* record, int sequence);
    int reqCancelStockLoanOrder(QV::ReqStockLoanOrderCancel* record);
    // The same under a sequence number the caller drew with getNewSequenceId.
    int reqCancelStockLoanOrder(QV::ReqStockLoanOrderCancel* record, int sequence);
    int reqQueryLoanStockOrder(QV::ReqQueryStockLoanOrder* record);
    int reqQueryLoanStockPosition(QV::ReqQueryStockLoanPosition* record);

    int getNewSequenceId();

    // --- Seams and inspection -----------------------------------------------------------------
    // Replaces the scheduler of the re-login back-off (null: the manager's own timer thread).
    void setScheduler(Scheduler scheduler);
    // The funds refresh after order events waits this long, so that a burst of events asks
    // once; `scheduler` runs it (null: the manager's own timer thread).
    static constexpr int kFundsRefreshDelayMs = 500;
    void setFundsRefresh(Scheduler scheduler, std::chrono::milliseconds delay);
    // Multi-row queries whose last row has not arrived yet.
    size_t pendingQueries();
    // The delay before the n-th consecutive re-login after answer 6 (n from 1); 0 past the bound.
    static std::chrono::milliseconds reloginDelay(int attempt);
    // How many consecutive answers 6 are retried before the refusal is passed on.
    static constexpr int kMaxRelogins = 6;

    // --- TradeSpi ---------------------------------------------------------------------------
    void onConnected() override;
    void onDisconnected(int reason) override;
    void onRspError(int requestId, bool isLast, QV::RspInfoField* info) override;
    void onRspUserLogin(int requestId, bool isLast, QV::RspUserLoginField* rsp, QV::RspInfoField* info) override;
    void onRspUserLogout(int requestId, bool isLast, QV::UserLogoutField* rsp, QV::RspInfoField* info) override;
    void onRspQryAccount(int requestId, bool isLast, QV::AccountField* row, QV::RspInfoField* info) override;
    void onRspQryPosition(int requestId, bool isLast, QV::PositionField* row, QV::RspInfoField* info) override;
    void onRspQryOrder(int requestId, bool isLast, QV::OrderField* row, QV::RspInfoField* info) override;
    void onRspOrderInsert(int requestId, bool isLast, QV::OrderInsertField* rsp, QV::RspInfoField* info) override;
    void onRspOrderUpdate(int requestId, bool isLast, QV::OrderUpdateField* rsp, QV::RspInfoField* info) override;
    void onRspOrderCancel(int requestId, bool isLast, QV::OrderCancelField* rsp, QV::RspInfoField* info) override;
    void onRspQryTrade(int requestId, bool isLast, QV::TradeField* row, QV::RspInfoField* info) override;
    void onRtnForcedUserLogout(QV::ForcedUserLogout* push) override;
    void onRtnOrder(QV::OrderField* push) override;
    void onRtnTrade(QV::TradeField* push) override;
    void onRtnIPOOrder(QV::IPOOrderField* push) override;
    void onRspCondOrderInsert(int requestId, const QV::RspInfoField* info, const QV::RespCondOrderInsert* rsp) override;
    void onRspCondOrderCancel(int requestId, const QV::RspInfoField* info, const QV::RespCondOrderInsert* rsp) override;
    void onRspCondOrderUpdate(int requestId, const QV::RspInfoField* info, const QV::RespCondOrderInsert* rsp) override;
    void onRspQueryCondOrderDetail(int requestId, const QV::RspInfoField* info,
                                   const std::vector<QV::ConditionOrderDetail*>& rows) override;
    void onRtnConditionOrderDetail(const QV::ConditionOrderDetail* push) override;
    void onRspStockLoanOrderInsert(int requestId, bool isLast, const QV::RespStockLoanOrderInsert* rsp,
                                   const QV::RspInfoField* info) override;
    void onRspStockLoanOrderCancel(int requestId, bool isLast, const QV::RespStockLoanOrderCancel* rsp,
                                   const QV::RspInfoField* info) override;
    void onRspQueryStockLoanOrder(int requestId, bool isLast, const QV::StockLoanOrder* row,
                                  const QV::RspInfoField* info) override;
    void onRtnStockLoanOrder(const QV::StockLoanOrder* push) override;
    void onRspQueryStockLoanPosition(int requestId, bool isLast, const QV::StockLoanPosition* row,
                                     const QV::RspInfoField* info) override;
    void onRtnStockLoanPosition(const QV::StockLoanPosition* push) override;
    void onRtnStockLoanOrderInsertError(const QV::StockLoanOrderInsertError* push) override;
    void onRtnStockLoanOrderCancelError(const QV::StockLoanOrderCancelError* push) override;

private:
    OMSManager();
    OMSManager(const OMSManager&) = delete;
    OMSManager& operator=(const OMSManager&) = delete;

    template <class Row>
    struct RowMap {
        QReadWriteLock lock;
        std::map<int, std::vector<Row>> rows;
    };
    struct QueryTexts;
    class Timer;

    void loginReConnected();
    // False (and logs) when no API object is held; the caller returns -4.
    bool hasApi(const char* failText);
    // The not-connected answer: error -2 with user-interface text 85.
    static QV::RspInfoField notConnectedInfo();
    QV::TradeGate* api();
    std::string storedUser();
    template <size_t N>
    void writeUser(char (&field)[N]);
    template <class Row, class Signal>
    void collect(RowMap<Row>& map, Signal& signal, const QueryTexts& texts, int requestId, bool isLast,
                 const Row* row, const QV::RspInfoField* info);
    template <class Row>
    size_t dropPending(RowMap<Row>& map, const char* what);
    void scheduleRelogin();
    // An answer to a request older than one already answered: its figures are older than
    // those shown, and it is dropped. `newest` holds the request id of the newest answer.
    static bool superseded(std::atomic<int>& newest, int requestId);
    template <class Row>
    void dropSuperseded(RowMap<Row>& map, const char* what, int requestId);
    std::atomic<int> m_newestAccountAnswer{0};
    std::atomic<int> m_newestPositionAnswer{0};
    // A login or a logout starts a new session at its request id; the answers to requests
    // sent before it belong to the session it ended and are dropped.
    void beginSession(int requestId);
    bool earlierSession(int requestId) const;
    static void dropLog(const char* what, int requestId);

    static OMSManager* m_pInstance;

    QV::TradeGate* m_pTradeGate = nullptr;
    bool m_bConnected = false;
    QReadWriteLock m_lock;
    std::string m_host;
    int m_port = 0;
    std::atomic<int> m_sequenceId{0};
    std::atomic<int> m_orderListAnswering{0};
    std::atomic<int> m_sessionFirstId{0}; // request id of the last login or logout
    char m_userId[32] = {};
    char m_password[41] = {};
    int m_relogins = 0; // consecutive answers 6, under m_lock
    RowMap<QV::OrderField> m_orderRows;
    RowMap<QV::PositionField> m_positionRows;
    RowMap<QV::AccountField> m_accountRows;
    RowMap<QV::TradeField> m_tradeRows;
    RowMap<QV::StockLoanOrder> m_loanOrderRows;
    RowMap<QV::StockLoanPosition> m_loanPositionRows;
    std::mutex m_schedulerMutex;
    Scheduler m_scheduler;
    Timer* m_timer = nullptr; // the default scheduler's thread, made on first use
    // Funds refreshes after pushes: at most one in flight and one more queued.
    std::mutex m_fundsMutex;
    // Order id of each change or cancel still unanswered, by request id (bounded).
    std::mutex m_orderIdsMutex;
    std::map<int, std::string> m_orderIdsOfRequests;
    void rememberOrderId(int requestId, const char* orderId, size_t size);
    std::string takeOrderId(int requestId, const char* echoed, size_t size);
    int m_fundsInFlight = 0;
    std::chrono::steady_clock::time_point m_fundsSentAt;
    bool m_fundsQueued = false;
    bool m_fundsArmed = false; // a refresh waits for its delay
    Scheduler m_fundsScheduler;
    std::chrono::milliseconds m_fundsDelay{kFundsRefreshDelayMs};
    static constexpr std::chrono::seconds kFundsAnswerLimit{10};
    void fundsAnswered(int requestId);
    int m_fundsGeneration = 0; // counts the sessions, under m_fundsMutex
    void armFundsRefresh();
    void fundsRefreshDue(int generation);
    void endFundsRefresh();
    int sendFundsQuery();
};
