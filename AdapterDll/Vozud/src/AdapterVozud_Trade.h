#pragma once

#include "OrderVozud.h"
#include "VozudClient.h"
#include "VozudDeflate.h"

#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace pugi {
class xml_node;
}

namespace QV {
namespace Base {
namespace Adapter {

// Intervals and the clock of the adapter; tests shorten them.
struct VozudTiming {
    std::chrono::milliseconds reconnectDelay{5000};
    // Above zero: the keep-alive interval instead of the "/syncTimeout" seconds.
    std::chrono::milliseconds heartbeat{0};
    // The Beijing time as yyyymmddhhmmssmmm; empty: the real clock.
    std::function<int64_t()> beijingNow;
};

// The trade adapter of the Vozud trading server: the framework's trade requests as
// compressed XML messages, the server's answers and pushes back as adapter records.
// Requests: any thread. Answers and reports are raised one at a time on one strand of the
// adapter's application engine, in the order they were posted. Received messages are
// handled one at a time on the receive engine's single application thread.
class AdapterVozud_Trade : public TradeAdapter {
public:
    enum Status : int { STOPPED = 0, STARTING = 1, READY = 2, CLOSING = 3 };

    explicit AdapterVozud_Trade(const AdapterParams& params, VozudTiming timing = VozudTiming{});
    ~AdapterVozud_Trade() override;

    // False when "/tradeAddrs" is not the five items the adapter needs; such an adapter
    // never starts.
    bool configured() const { return m_configured; }

    int start() override;
    int stop() override;
    int join() override;

    int reqOrderInsert(const OrderInsert* req, int requestId) override;
    int reqOrderUpdate(const OrderUpdate* req, int requestId) override;
    int reqOrderCancel(const OrderCancel* req, int requestId) override;
    int reqQryOrder(const OrderQryReq* req, int requestId) override;
    int reqQryTrade(const TradeQryReq* req, int requestId) override;
    int reqQryTransferSerial(const TransferSerialReq* req, int requestId) override;
    int reqQryTransferInstrument(const TransferInstrumentReq* req, int requestId) override;
    int reqQryPosition(const PositionQryReq* req, int requestId) override;
    int reqQryPositionDetails(const PositionDetailsQryReq* req, int requestId) override;
    int reqQryTradingAccount(const AccountQryReq* req, int requestId) override;
    int reqReleaseHoldOrder(const ReleaseHoldOrderReq* req, int requestId) override;
    int reqSettlementAccount(const SettlementAccountQryReq* req, int requestId) override;
    int reqChangePassword(const ChangePasswordReq* req, int requestId) override;
    int reqSetPassword(const ChangePasswordReq* req, int requestId) override;
    int reqAuthenticate(const AuthenticateReq* req, int requestId) override;
    int reqFundTransfer(const FundTransferReq* req, int requestId) override;
    int reqQryIPOList(const IPOListQryReq* req, int requestId) override;
    int reqIPOApply(const IPOApplyReq* req, int requestId) override;
    int reqIPOCancel(const IPOCancel* req, int requestId) override;
    int reqQryIPOOrder(const IPOOrderQryReq* req, int requestId) override;

    int status() const { return m_vstatus.load(); }
    const std::string& site() const { return m_site; }
    const std::string& station() const { return m_station; }
    const std::string& serverAddrs() const { return m_serverAddrs; }
    int heartbeatInterval() const { return m_heartbeatInterval; }
    // A copy of the currency table and of the order table; any thread.
    VozudCurrencyTable currencies() const;
    std::map<std::string, OrderVozud> orders() const;
    std::size_t pendingCount() const;

    // --- called by the client, on its network threads ---
    void onRspFrontConnected(const std::string& a, const std::string& b);
    void onRspFrontDisconnected(const std::string& a, const std::string& b, int reason);
    // One frame's body, valid during the call: inflated here, handled on the receive thread.
    void onPackage(const void* body, unsigned int length);
    // Any thread: compresses, frames and queues one message; false when it could not.
    bool sendData(const std::string& text);

    // The next number of the one numbering of outgoing messages; never 1, the keep-alive's.
    int64_t nextMsgNum();

    // The receive thread's work on one message (public for the fuzz target and benchmark,
    // which drive it without a connection).
    // `received`: the length of the frame's body as it arrived (for the log).
    void dispatchMessage(const std::string& text, unsigned int received = 0);
    // Enters a request of kind `kind` (0 to 22, the order of Kind) as if it had been sent
    // and gives its msgnum: the fuzz target and the benchmark answer it without a link.
    std::string expectAnswer(int kind, int requestId, const std::string& key = std::string());

private:
    enum class Kind {
        Login,
        Currency,
        OwnOsOrder,
        Insert,
        Update,
        Cancel,
        QryOrder,
        QryTrade,
        QryTradeEnq,
        QryPosition,
        QryAccount,
        TransferSerial,
        TransferInstrument,
        ReleaseHold,
        SettlementAcc,
        ChangePwd,
        SetPwd,
        Authenticate,
        FundTransfer,
        IPOList,
        IPOApply,
        IPOCancel,
        IPOOrder,
    };
    // A request sent and not answered yet, under the msgnum it went with.
    struct Pending {
        Kind kind = Kind::Login;
        int requestId = 0;
        std::string key; // local reference, amendment key or order number
        std::shared_ptr<OrderInsert> insert;
        std::shared_ptr<OrderUpdate> update;
        std::shared_ptr<OrderCancel> cancel;
        // The account services: who asked, and what the answer record repeats.
        std::string user, account, localRef, sysRef;
        InstrumentKey instrument{};
        int dir = 0;
    };

    bool parseAddresses();
    void setStatus(int status);
    int64_t beijingNow() const;
    boost::shared_ptr<VozudClient> client() const;
    void createClient();

    // Enters the request under a new msgnum, builds and sends its message; on a failed
    // send the entry goes again and -1 is returned.
    int sendRequest(const char* type, const VozudFields& fields, Pending pending);
    bool takePending(const std::string& msgnum, const std::function<bool(const Pending&)>& which, Pending& out);
    // The one failure answer of a request that will get no other.
    void failRequest(const Pending& p, const std::string& why);
    void failAllPending(const std::string& why);
    void post(std::function<void()> task);
    static std::shared_ptr<RspInfo> rspInfo(int requestId, int errorId, const std::string& message);

    // Answers by signal kind; a null record stands for "no row".
    template <class Record>
    void answerList(boost::signals2::signal<void(const Record*, const RspInfo*, bool)>& signal,
                    std::vector<Record> rows, int requestId);
    template <class Record>
    void failList(boost::signals2::signal<void(const Record*, const RspInfo*, bool)>& signal, int requestId,
                  const std::string& why);

    // Handlers, on the receive thread.
    void responsePackage(const pugi::xml_node& root, const std::string& msgnum, const std::string& status,
                         const std::string& error);
    void loginPackage(const Pending& p, const std::string& msgnum, const std::string& status,
                      const std::string& error);
    void placeOrderPackage(const Pending& p, const pugi::xml_node& root, const std::string& status,
                           const std::string& error);
    void cancelOrderPackage(const Pending& p, const std::string& status, const std::string& error);
    void updateOrderPackage(const Pending& p, const std::string& status, const std::string& error);
    void transferPackage(const Pending& p, const std::string& status, const std::string& error);
    void portfolioPackage(const pugi::xml_node& root, const std::string& msgnum);
    void order_enqresponse(const pugi::xml_node& root, const std::string& msgnum, const std::string& error);
    void multi_order_response(const pugi::xml_node& root, const std::string& msgnum, const std::string& error);
    void order_trades_enq_response(const pugi::xml_node& root, const std::string& msgnum, const std::string& error);
    void osOrderPackage(const pugi::xml_node& root, const std::string& msgnum);
    void orderNotificationPackage(const pugi::xml_node& root);
    void tradeNotificationPackage(const pugi::xml_node& root);
    void cash_io_response(const pugi::xml_node& root, const std::string& msgnum);
    void product_io_response(const pugi::xml_node& root, const std::string& msgnum);
    void ccy_enq_response(const pugi::xml_node& root, const std::string& msgnum);
    // The account services' "response" (status-only answers) and data answers.
    void accountServicePackage(const Pending& p, const std::string& status, const std::string& error);
    void cashBalancePackage(const pugi::xml_node& root, const std::string& msgnum);
    void client_auth_response(const pugi::xml_node& root, const std::string& msgnum);
    void ipo_master_response(const pugi::xml_node& root, const std::string& msgnum);
    void ipo_enq_response(const pugi::xml_node& root, const std::string& msgnum);
    // A refused account-service request: its one answer, raised with `record` or none.
    void failAccountService(Kind kind, int requestId, const std::string& why, const Pending* from = nullptr);
    // The first day of a one-day order or trade enquiry: the US session began the evening before.
    int usSessionStart(int day) const;
    // A body that did not inflate: its request, when its msgnum can still be read, fails.
    void brokenMessage(const std::string& partialText, const std::string& why);
    OrderRtn readOrderRtn(const pugi::xml_node& root, bool tradeReport) const;

    VozudTiming m_timing;
    bool m_configured = false;
    bool m_started = false; // between start and stop; under the base's lock
    std::atomic<int> m_vstatus{STOPPED};
    std::string m_site;
    std::string m_station;
    std::string m_clientAccCode; // the account of the adapter's own enquiries
    std::string m_clientIpAddress;
    std::atomic<bool> m_osOrderLoaded{false};
    std::string m_serverAddrs;
    int m_heartbeatInterval = 16;
    std::atomic<int> qryOrderNum{0}, qryTradeNum{0}, qryAccNum{0}, qryPosNum{0}, qryTransferSerialNum{0},
        qryTransferInstrumentNum{0}, qrySettlementAccNum{0}, authenticateNum{0}, qryIPOListNum{0},
        qryIPOOrderNum{0};

    boost::shared_ptr<Rpc::RpcEngine> m_appEngine;
    boost::shared_ptr<Rpc::RpcEngine::Strand> m_appStrand;
    boost::shared_ptr<Rpc::RpcEngine> m_netEngine;
    boost::shared_ptr<Rpc::RpcEngine> m_recvEngine;
    mutable std::mutex m_clientMutex;
    boost::shared_ptr<VozudClient> m_VozudClient;

    mutable std::mutex m_pendingMutex;
    std::map<std::string, Pending> m_pending;
    mutable std::mutex m_orderMutex;
    std::map<std::string, OrderVozud> m_orders;
    std::mutex m_msgNumMutex;
    int64_t m_msgNum = 0;
    mutable std::mutex m_currencyMutex;
    VozudCurrencyTable m_currencies;
    // Trade ids already reported: a notification the server sends twice is raised once.
    // The oldest are forgotten beyond kTradeIdsKept. Receive thread only.
    static constexpr std::size_t kTradeIdsKept = 200000;
    std::unordered_set<std::string> m_tradeIds;
    std::deque<std::string> m_tradeIdOrder;

    std::mutex m_sendMutex;
    VozudDeflate m_sendDeflate;
    std::string m_sendBuffer;
    std::mutex m_recvMutex;
    VozudDeflate m_recvDeflate;
    std::string m_recvBuffer;
};

template <class Record>
void AdapterVozud_Trade::answerList(boost::signals2::signal<void(const Record*, const RspInfo*, bool)>& signal,
                                    std::vector<Record> rows, int requestId)
{
    auto info = rspInfo(requestId, 0, "");
    if (rows.empty()) {
        post([&signal, info] { signal(nullptr, info.get(), true); });
        return;
    }
    auto all = std::make_shared<std::vector<Record>>(std::move(rows));
    // One task raises every row, so no other answer comes between them.
    post([&signal, info, all] {
        for (std::size_t i = 0; i < all->size(); ++i) signal(&(*all)[i], info.get(), i + 1 == all->size());
    });
}

template <class Record>
void AdapterVozud_Trade::failList(boost::signals2::signal<void(const Record*, const RspInfo*, bool)>& signal,
                                  int requestId, const std::string& why)
{
    auto info = rspInfo(requestId, -1, why);
    post([&signal, info] { signal(nullptr, info.get(), true); });
}

} // namespace Adapter
} // namespace Base
} // namespace QV
