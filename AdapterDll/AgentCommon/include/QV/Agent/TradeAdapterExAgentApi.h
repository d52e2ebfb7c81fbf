#pragma once

// The client of a remote trade agent for the synchronous adapter: every request is one
// blocking RPC call whose answer is read into its result wrapper. A failed call (RPC error,
// no "ret" in the answer, an answer that cannot be read) fills *err with a document that
// names the command and leaves the result zero; *err stays untouched on success. Request
// methods: any thread but the engine's; connection signals: raised on a network thread.

#include <QV/Agent/SyncDocuments.h>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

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

    // Starts connecting (and reconnecting after every loss); 0 on success.
    int start();
    // Ends the connection and the reconnecting; waiting calls fail. Not from a signal's slot.
    void stop();

    UserLoginRspExWithHeader login(const UserLoginReqEx* req, bson::BSONObj* err);
    OrderInsertExWithHeader reqOrderInsert(const OrderInsertEx* req, bson::BSONObj* err);
    OrderCancelExWithHeader reqOrderCancel(const OrderCancelEx* req, bson::BSONObj* err);
    OrderQryRspExWithHeader reqQryOrder(const OrderQryReqEx* req, bson::BSONObj* err);
    TransferSerialRspExWithHeader reqQryTransferSerial(const TransferSerialReqEx* req, bson::BSONObj* err);
    ReleaseHoldOrderRspExWithHeader reqReleaseHoldOrder(const ReleaseHoldOrderReqEx* req, bson::BSONObj* err);

    boost::signals2::signal<void()> sigConnected;
    boost::signals2::signal<void()> sigDisconnected;

    // The keys of request documents that hold secrets; masked in error documents.
    static bson::BSONObj maskSecrets(const bson::BSONObj& doc);

private:
    // One call: the request document under `key`, the answer's "ret" handed to `read`.
    bool call(const char* cmd, const char* key, const std::function<void(bson::BSONObjBuilder&)>& write,
              const std::function<void(const bson::BSONElement&)>& read, bson::BSONObj* err);

    boost::shared_ptr<Impl> m_impl;
    std::unordered_map<std::string, std::function<void(const bson::BSONObj&)>> m_pushHandlers;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
