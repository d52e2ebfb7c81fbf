#pragma once

#include "CiticRows.h"
#include "RequestText.h"
#include "SerialQueue.h"
#include "WorkerPool.h"

#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/sdk/citic/CITICs_HsT2Hlp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// Trades one stock, option or credit account of the CITIC service through the CITIC helper
// library: requests are key:value texts sent by one worker per send handle, answers are raised
// on the adapter's io thread, and the pushed order and fill events are turned into reports on
// its receive thread. start, stop and join: the host's thread, one at a time.
class AdapterCITIC_Trade : public TradeAdapter {
public:
    explicit AdapterCITIC_Trade(const AdapterParams& params);
    ~AdapterCITIC_Trade() override;

    int start() override;
    int stop() override;
    int join() override;

    int reqOrderInsert(const OrderInsert* req, int requestId) override;
    int reqOrderCancel(const OrderCancel* req, int requestId) override;
    int reqQryOrder(const OrderQryReq* req, int requestId) override;
    int reqQryTrade(const TradeQryReq* req, int requestId) override;
    int reqQryPosition(const PositionQryReq* req, int requestId) override;
    int reqQryPositionDetails(const PositionDetailsQryReq* req, int requestId) override;
    int reqQryTradingAccount(const AccountQryReq* req, int requestId) override;

    // How long the receive thread waits before it subscribes again after a notified error or
    // an abnormal message (default 500 ms). Before start.
    void setResubscribeBackoff(std::chrono::milliseconds backoff) { m_backoff = backoff; }

private:
    struct OrderState {
        OrderRtn rtn;
        std::set<std::string> fills; // business_no of the fills counted
    };
    using OrderPtr = std::shared_ptr<OrderState>;
    using Answer = std::function<void()>;

    int subscribe();
    void receive();
    void receiveLoop();
    void waitBackoff();
    void handlePush(int rowCount, int colCount, LPMSG_CTRL msg);
    void reportPush(const CITIC::CiticOrderPush& order, const std::shared_ptr<CITIC::CiticTradePush>& trade);
    void onLoggedIn();
    void closeHandles(HSHLPHANDLE recv);

    int post(CITIC::WorkerPool::PoolTask task);
    bool postAnswer(Answer answer);
    void rejectOrderInsert(const OrderInsert& order, int errorId, const std::string& text, int requestId);
    bool creditIdentity(const char* op, const char* userID, const char* accountID) const;
    std::string serviceError(HSHLPHANDLE handle, int& errorNo) const;
    CITIC::RequestText head() const; // op_entrust_way and sysnode_id
    // Runs one query call; the answers of every reached row go to `answer(row values, isLast)`,
    // a refusal to `refused(text)`, no row to `none()`.
    template <class Row, class Refused, class None>
    void runQuery(void* handle, int funcId, const std::string& text, const char* logName, Row&& row,
                  Refused&& refused, None&& none);
    template <class Rsp, class Signal, class Fill>
    void runRowQuery(void* handle, int funcId, const std::string& body, const char* logName,
                     const char* failureName, int requestId, Signal& signal, Fill&& fill);

    void orderTask(void* handle, const OrderPtr& order, int funcId, const std::string& text,
                   const std::string& refusal, int requestId);
    void cancelTask(void* handle, const std::shared_ptr<OrderCancel>& req, int funcId, const std::string& text,
                    int requestId);

    // Settings.
    const std::string m_account;
    const std::string m_password;
    const int m_accountType;
    const int m_sessionCount;
    const std::string m_configFile;
    const std::string m_opStation;
    std::chrono::milliseconds m_backoff{500};

    // The login answer.
    char m_branchNo[8];
    char m_clientID[30];
    char m_sysnodeID[4];
    char m_assetProp[4];
    char m_userToken[640];

    HSHLPHANDLE m_hHlpRecv = nullptr;
    std::vector<HSHLPHANDLE> m_sendHandles;

    std::unordered_map<std::string, OrderPtr> m_orders;
    std::mutex m_ordersMutex; // the book and every order record in it
    // Held from taking an order's report to raising it: the insert answer (io thread) and the
    // pushes (receive thread) race, and a report taken earlier must not be raised after a newer one.
    std::recursive_mutex m_reportMutex;

    std::atomic<bool> m_isRunning{false};
    std::mutex m_controlMutex; // start, stop and join
    std::mutex m_runMutex;     // the run's pool and io queue, replaced by each start
    std::shared_ptr<CITIC::WorkerPool> m_pool;
    std::shared_ptr<CITIC::SerialQueue> m_io;
    std::thread m_receiveThread;
    std::atomic<std::thread::id> m_receiveId{};
    std::mutex m_backoffMutex;
    std::condition_variable m_backoffWake;
    bool m_started = false; // a run is open (under m_controlMutex)
};

} // namespace Adapter
} // namespace Base
} // namespace QV
