#pragma once

// The client of a remote trade agent for the synchronous adapter: every request is one
// blocking RPC call whose answer is read into its result wrapper. A failed call (RPC error,
// no "ret" in the answer, an answer that cannot be read) fills *err with a document that
// names the command and leaves the result zero; *err stays untouched on success. Request
// methods: any thread but the engine's; connection signals: raised on a network thread.

#include <QV/Agent/SyncDocuments.h>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

class TradeAdapterExAgentApi {
public:
    class Impl;

    // The engine must not be null. Does not connect: start() does.
    TradeAdapterExAgentApi(const boost::shared_ptr<Rpc::RpcEngine>& engine, const std::string& host, uint16_t port,
                           std::chrono::milliseconds answerTimeout = std::chrono::seconds(60));
    ~TradeAdapterExAgentApi();
    TradeAdapterExAgentApi(const TradeAdapterExAgentApi&) = delete;
    TradeAdapterExAgentApi& operator=(const TradeAdapterExAgentApi&) = delete;

    // Starts connecting (and reconnecting after every loss); 0 on success. Calls made before
    // the first attempt has ended wait for it, at most the answer time-out.
    int start();
    // Ends the connection and the reconnecting; waiting calls fail. Not from a signal's slot.
    void stop();
    // The wait before each reconnection (5 s unless set); before start.
    void setReconnectDelay(std::chrono::milliseconds delay);

    // One method per agent command, named after it ("reqChanggePassword" is spelled so).
    UserLoginRspExWithHeader login(const UserLoginReqEx* req, bson::BSONObj* err);
    AccountQryRspExWithHeader reqQryTradingAccount(const AccountQryReqEx* req, bson::BSONObj* err);
    PositionQryRspExWithHeader reqQryPosition(const PositionQryReqEx* req, bson::BSONObj* err);
    OrderInsertExWithHeader reqOrderInsert(const OrderInsertEx* req, bson::BSONObj* err);
    OrderCancelExWithHeader reqOrderCancel(const OrderCancelEx* req, bson::BSONObj* err);
    OrderUpdateExWithHeader reqOrderUpdate(const OrderUpdateEx* req, bson::BSONObj* err);
    TradeQryRspExWithHeader reqQryTrade(const TradeQryReqEx* req, bson::BSONObj* err);
    OrderQryRspExWithHeader reqQryOrder(const OrderQryReqEx* req, bson::BSONObj* err);
    BankInfoQryRspWithHeader reqQryBankInfo(const BankInfoQryReq* req, bson::BSONObj* err);
    BankTransferQryRspWithHeader reqQryBankTransfer(const BankTransferQryReq* req, bson::BSONObj* err);
    BankTransferRspWithHeader reqBankTransfer(const BankTransferReq* req, bson::BSONObj* err);
    SettlementQryRspWithHeader reqQrySettlement(const SettlementQryReq* req, bson::BSONObj* err);
    SettlementQryRspWithHeader reqQryDelivery(const SettlementQryReq* req, bson::BSONObj* err);
    NewStockQuotaQryRspWithHeader reqQryNewStockQuota(const NewStockQuotaQryReq* req, bson::BSONObj* err);
    NewStockListQryRspWithHeader reqQryNewStockList(const NewStockListQryReq* req, bson::BSONObj* err);
    NewStockMatchQryRspWithHeader reqQryNewStockMatch(const NewStockMatchQryReq* req, bson::BSONObj* err);
    NewStockHitQryRspWithHeader reqQryNewStockHit(const NewStockHitQryReq* req, bson::BSONObj* err);
    CollateralTransferRspWithHeader reqCollateralTransfer(const CollateralTransferReq* req, bson::BSONObj* err);
    MaxBuyCountQryRspWithHeader reqQryMaxBuyCount(const MaxBuyCountQryReq* req, bson::BSONObj* err);
    RepaymentRspWithHeader reqRepayment(const RepaymentReq* req, bson::BSONObj* err);
    IPOListQryRspExWithHeader reqQryIPOList(const IPOListQryReqEx* req, bson::BSONObj* err);
    IPOApplyRspExWithHeader reqIPOApply(const IPOApplyReqEx* req, bson::BSONObj* err);
    IPOCancelExWithHeader reqIPOCancel(const IPOCancelEx* req, bson::BSONObj* err);
    IPOOrderQryRspExWithHeader reqQryIPOOrder(const IPOOrderQryReqEx* req, bson::BSONObj* err);
    ChangePasswordRspExWithHeader reqChanggePassword(const ChangePasswordReqEx* req, bson::BSONObj* err);
    FundTransferRspExWithHeader reqFundTransfer(const FundTransferReqEx* req, bson::BSONObj* err);
    ReleaseHoldOrderRspExWithHeader reqReleaseHoldOrder(const ReleaseHoldOrderReqEx* req, bson::BSONObj* err);
    TransferSerialRspExWithHeader reqQryTransferSerial(const TransferSerialReqEx* req, bson::BSONObj* err);

    boost::signals2::signal<void()> sigConnected;
    boost::signals2::signal<void()> sigDisconnected;

    // The keys of request documents that hold secrets; masked in error documents.
    static bson::BSONObj maskSecrets(const bson::BSONObj& doc);

    // The command text, the key its request travels under and whether its answer is paged.
    struct Command {
        const char* name;
        const char* key;
        bool paged;
    };
    static const Command& command(const char* name);

private:
    template <class Wrapper, class Request>
    Wrapper request(const char* cmd, const Request* req, bson::BSONObj* err);
    // One call: the request document under `key`, the answer's "ret" handed to `read`.
    bool call(const char* cmd, const char* key, const std::function<void(bson::BSONObjBuilder&)>& write,
              const std::function<void(const bson::BSONElement&)>& read, bson::BSONObj* err);

    boost::shared_ptr<Impl> m_impl;
    std::chrono::milliseconds m_answerTimeout;
    std::atomic<bool> m_started{false};
    std::unordered_map<std::string, std::function<void(const bson::BSONObj&)>> m_pushHandlers;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
