#pragma once

#include "BaseMsgProcessor.h"
#include "RPCClient.h"

#include <ordersystem/Comm/Protocol.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace kelmos {

// A record the quote client carries but never reads: only its size is known.
template <size_t N>
struct OpaqueRecord {
    unsigned char Data[N];
};

template <class T>
using ReplyFunction = std::function<void(const std::shared_ptr<QV::RspInfoField>&, const std::shared_ptr<T>&)>;

// The order-system layer: a handler for every reply and push message id the order system
// sends its clients, the three requests the quote client uses, and the pushed records as
// virtual operations a derived client overrides (the defaults refuse them).
class OMSClient : public RPCClient {
public:
    explicit OMSClient(std::string name);

    // Caller's thread, before start. Throws std::runtime_error "failed to init <name>, error: { ... }".
    void init(const std::string& host, unsigned short port);
    virtual MessageHandlers getMsgHandlers();
    BaseMsgProcessor& processor() { return *m_processor; }

    // Any thread. The reply function runs once per reply package, or once at once (on this
    // thread) with ErrorID 1 when the package cannot be sent. The login copy is wiped after sending.
    void __reqUserLogin(const std::shared_ptr<QV::ReqUserLoginField>& request,
        const ReplyFunction<QV::RspUserLoginField>& reply, const std::shared_ptr<QV::SessionField>& session);
    void __reqSubscribeQuote(const std::shared_ptr<ReqSubscribeQuote>& request,
        const ReplyFunction<RespSubscribeQuote>& reply, const std::shared_ptr<QV::SessionField>& session);
    void __reqUnsubscribeQuote(const std::shared_ptr<ReqUnsubscribeQuote>& request,
        const ReplyFunction<RespUnsubscribeQuote>& reply, const std::shared_ptr<QV::SessionField>& session);

    // Pushes, on the network thread. Each default throws "unsupported push message of func [name]".
    virtual void onPushRtnCondOrderDetail(const std::shared_ptr<QV::ConditionOrderDetail>& record);
    virtual void onPushRtnOrder(const std::shared_ptr<OpaqueRecord<704>>& record);
    virtual void onPushRtnTradeAndOrder(const std::shared_ptr<OpaqueRecord<704>>& record);
    virtual void onPushRtnInstrumentStatus(const std::shared_ptr<OpaqueRecord<40>>& record);
    virtual void onPushRtnIPOOrder(const std::shared_ptr<QV::IPOOrderField>& record);
    virtual void onPushRtnInstrument(const std::shared_ptr<QV::InstrumentField>& record);
    virtual void onPushRtnFundTransfer(const std::shared_ptr<QV::FundTransferDetail>& record);
    virtual void onPushRtnMarketStatus(const std::shared_ptr<MarketStatus>& record);
    virtual void onPushRtnQuoteData(const std::shared_ptr<QuoteData>& record);
    virtual void onPushRtnTradeData(const std::shared_ptr<TradeData>& record);
    virtual void onPushRtnInternalAccount(const std::shared_ptr<OpaqueRecord<208>>& record);
    virtual void onPushRtnInternalIPOInstrument(const std::shared_ptr<OpaqueRecord<304>>& record);
    virtual void onPushRtnErrorOrder(const std::shared_ptr<OpaqueRecord<800>>& record);

protected:
    void onPackage(const void* data, unsigned length, const NetConnectionPtr& conn) override;

private:
    template <class Req, class Rsp>
    void request(int32_t msgId, int32_t replyMsgId, const char* what, const std::shared_ptr<Req>& request,
        const ReplyFunction<Rsp>& reply, const std::shared_ptr<QV::SessionField>& session);
    template <class T>
    void addReply(MessageHandlers& table, int32_t msgId, uint16_t structId, bool list);
    template <class T>
    void addPush(MessageHandlers& table, int32_t msgId, const char* what, uint16_t structId,
        void (OMSClient::*push)(const std::shared_ptr<T>&));

    // A push handler's record for reuse; busy while one thread uses it.
    template <class T>
    struct Spare {
        std::atomic<bool> busy{false};
        std::shared_ptr<T> record;
    };

    std::shared_ptr<BaseMsgProcessor> m_processor;
};

} // namespace kelmos
