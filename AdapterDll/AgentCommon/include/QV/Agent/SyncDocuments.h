#pragma once

// The documents of the synchronous agent protocol (TradeAdapterEx records): the same rules
// as the asynchronous ones (AgentDocuments.h), one description per record, and the answer
// wrappers {"m_rspHeader": RspInfo, "m_rspBody": record or list, "m_isLast": bool (paged
// queries only)}. A failed read raises bson::BSONException naming the key.

#include <QV/Agent/AgentDocuments.h>
#include <QV/Base/Adapter/SyncTradeRecords.h>

#include <list>

namespace QV {
namespace Base {
namespace Adapter {

enum class SyncRecord {
    InstrumentKey,
    RspInfo,
    ClientDevice, // "DeviceInfo" in documents
    UserInfo,
    QryRange,
    UserLoginReqEx,
    UserLoginRspEx,
    OrderInsertEx,
    OrderUpdateEx,
    OrderCancelEx,
    OrderInsertReduced, // the order inside a queried order or fill report: no identity, no user
    OrderRtnEx,
    TradeRtnEx,
    OrderQryReqEx,
    OrderQryRspEx,
    TradeQryReqEx,
    TradeQryRspEx,
    PositionQryReqEx,
    BaseBusinessOfPosition, // "m_baseBusiness" of a position: the row's own user and account
    PositionStaticsEx,
    PositionQryRspEx,
    AccountQryReqEx,
    BaseBusinessOfAccount, // the same of an account row
    AccountInfoEx, // "m_accountInfo" of an account row, kept flat in the row
    AccountQryRspEx,
    BankInfoQryReq,
    BankInfoQryRsp,
    BankTransferQryReq,
    BankTransferQryRsp,
    BankTransferReq,
    BankTransferRsp,
    CollateralTransferReq,
    CollateralTransferRsp,
    RepaymentReq,
    RepaymentRsp,
    ChangePasswordReqEx,
    ChangePasswordRspEx,
    FundTransferReqEx,
    FundTransferRspEx,
    MaxBuyCountQryReq,
    MaxBuyCountQryRsp,
    IPOApplyReqEx,
    IPOApplyRspEx,
    IPOCancelEx,
    IPOListQryReqEx,
    IPOListQryRspEx,
    IPOOrderQryReqEx,
    IPOOrderQryRspEx,
    NewStockListQryReq,
    NewStockListQryRsp,
    NewStockQuotaQryReq,
    NewStockQuotaQryRsp,
    NewStockMatchQryReq,
    NewStockMatchQryRsp,
    NewStockHitQryReq,
    NewStockHitQryRsp,
    SettlementQryReq,
    SettlementQryRsp,
    TransferSerialReqEx,
    TransferSerialRspEx,
    ReleaseHoldOrderReqEx,
    ReleaseHoldOrderRspEx,
    Count
};

const AgentRecordDesc& syncRecordDesc(SyncRecord record);

// Each record's description, by its type (overloads, so templates can find them).
#define QV_SYNC_DOCUMENT(Type)                                                                        \
    inline const AgentRecordDesc& syncDesc(const Type*) { return syncRecordDesc(SyncRecord::Type); }   \
    inline void toBson(bson::BSONObjBuilder& builder, const std::string& key, const Type& record)     \
    {                                                                                                 \
        toBson(builder, key, syncRecordDesc(SyncRecord::Type), &record);                              \
    }                                                                                                 \
    inline void fromBson(const bson::BSONElement& element, Type& record)                              \
    {                                                                                                 \
        fromBson(element, syncRecordDesc(SyncRecord::Type), &record);                                 \
    }

QV_SYNC_DOCUMENT(UserInfo)
QV_SYNC_DOCUMENT(QryRange)
QV_SYNC_DOCUMENT(UserLoginReqEx)
QV_SYNC_DOCUMENT(UserLoginRspEx)
QV_SYNC_DOCUMENT(OrderInsertEx)
QV_SYNC_DOCUMENT(OrderUpdateEx)
QV_SYNC_DOCUMENT(OrderCancelEx)
QV_SYNC_DOCUMENT(OrderQryReqEx)
QV_SYNC_DOCUMENT(OrderQryRspEx)
QV_SYNC_DOCUMENT(TradeQryReqEx)
QV_SYNC_DOCUMENT(TradeQryRspEx)
QV_SYNC_DOCUMENT(PositionQryReqEx)
QV_SYNC_DOCUMENT(PositionStaticsEx)
QV_SYNC_DOCUMENT(PositionQryRspEx)
QV_SYNC_DOCUMENT(AccountQryReqEx)
QV_SYNC_DOCUMENT(AccountQryRspEx)
QV_SYNC_DOCUMENT(BankInfoQryReq)
QV_SYNC_DOCUMENT(BankInfoQryRsp)
QV_SYNC_DOCUMENT(BankTransferQryReq)
QV_SYNC_DOCUMENT(BankTransferQryRsp)
QV_SYNC_DOCUMENT(BankTransferReq)
QV_SYNC_DOCUMENT(BankTransferRsp)
QV_SYNC_DOCUMENT(CollateralTransferReq)
QV_SYNC_DOCUMENT(CollateralTransferRsp)
QV_SYNC_DOCUMENT(RepaymentReq)
QV_SYNC_DOCUMENT(RepaymentRsp)
QV_SYNC_DOCUMENT(ChangePasswordReqEx)
QV_SYNC_DOCUMENT(ChangePasswordRspEx)
QV_SYNC_DOCUMENT(FundTransferReqEx)
QV_SYNC_DOCUMENT(FundTransferRspEx)
QV_SYNC_DOCUMENT(MaxBuyCountQryReq)
QV_SYNC_DOCUMENT(MaxBuyCountQryRsp)
QV_SYNC_DOCUMENT(IPOApplyReqEx)
QV_SYNC_DOCUMENT(IPOApplyRspEx)
QV_SYNC_DOCUMENT(IPOCancelEx)
QV_SYNC_DOCUMENT(IPOListQryReqEx)
QV_SYNC_DOCUMENT(IPOListQryRspEx)
QV_SYNC_DOCUMENT(IPOOrderQryReqEx)
QV_SYNC_DOCUMENT(IPOOrderQryRspEx)
QV_SYNC_DOCUMENT(NewStockListQryReq)
QV_SYNC_DOCUMENT(NewStockListQryRsp)
QV_SYNC_DOCUMENT(NewStockQuotaQryReq)
QV_SYNC_DOCUMENT(NewStockQuotaQryRsp)
QV_SYNC_DOCUMENT(NewStockMatchQryReq)
QV_SYNC_DOCUMENT(NewStockMatchQryRsp)
QV_SYNC_DOCUMENT(NewStockHitQryReq)
QV_SYNC_DOCUMENT(NewStockHitQryRsp)
QV_SYNC_DOCUMENT(SettlementQryReq)
QV_SYNC_DOCUMENT(SettlementQryRsp)
QV_SYNC_DOCUMENT(TransferSerialReqEx)
QV_SYNC_DOCUMENT(TransferSerialRspEx)
QV_SYNC_DOCUMENT(ReleaseHoldOrderReqEx)
QV_SYNC_DOCUMENT(ReleaseHoldOrderRspEx)

#undef QV_SYNC_DOCUMENT
inline const AgentRecordDesc& syncDesc(const ClientDevice*) { return syncRecordDesc(SyncRecord::ClientDevice); }

// A wrapper with one record as its body.
template <class Body>
struct WithHeader {
    RspInfo m_rspHeader{};
    Body m_rspBody{};
};
// A wrapper with a list of rows; `m_isLast` travels only for the paged queries.
template <class Row>
struct ListWithHeader {
    RspInfo m_rspHeader{};
    std::list<Row> m_rspBody;
    bool m_isLast = false;
};

using UserLoginRspExWithHeader = WithHeader<UserLoginRspEx>;
using OrderInsertExWithHeader = WithHeader<OrderInsertEx>;
using OrderUpdateExWithHeader = WithHeader<OrderUpdateEx>;
using OrderCancelExWithHeader = WithHeader<OrderCancelEx>;
using OrderQryRspExWithHeader = ListWithHeader<OrderQryRspEx>;
using TradeQryRspExWithHeader = ListWithHeader<TradeQryRspEx>;
using PositionQryRspExWithHeader = ListWithHeader<PositionQryRspEx>;
using AccountQryRspExWithHeader = ListWithHeader<AccountQryRspEx>;
using BankInfoQryRspWithHeader = ListWithHeader<BankInfoQryRsp>;
using BankTransferQryRspWithHeader = ListWithHeader<BankTransferQryRsp>;
using BankTransferRspWithHeader = WithHeader<BankTransferRsp>;
using SettlementQryRspWithHeader = ListWithHeader<SettlementQryRsp>;
using NewStockListQryRspWithHeader = ListWithHeader<NewStockListQryRsp>;
using NewStockQuotaQryRspWithHeader = ListWithHeader<NewStockQuotaQryRsp>;
using NewStockMatchQryRspWithHeader = ListWithHeader<NewStockMatchQryRsp>;
using NewStockHitQryRspWithHeader = ListWithHeader<NewStockHitQryRsp>;
using CollateralTransferRspWithHeader = WithHeader<CollateralTransferRsp>;
using MaxBuyCountQryRspWithHeader = WithHeader<MaxBuyCountQryRsp>;
using RepaymentRspWithHeader = WithHeader<RepaymentRsp>;
using IPOListQryRspExWithHeader = ListWithHeader<IPOListQryRspEx>;
using IPOApplyRspExWithHeader = WithHeader<IPOApplyRspEx>;
using IPOCancelExWithHeader = WithHeader<IPOCancelEx>;
using IPOOrderQryRspExWithHeader = ListWithHeader<IPOOrderQryRspEx>;
using ChangePasswordRspExWithHeader = WithHeader<ChangePasswordRspEx>;
using FundTransferRspExWithHeader = WithHeader<FundTransferRspEx>;
using TransferSerialRspExWithHeader = ListWithHeader<TransferSerialRspEx>;
using ReleaseHoldOrderRspExWithHeader = WithHeader<ReleaseHoldOrderRspEx>;

// The wrapper document under `element` (must be an embedded document).
bson::BSONObj syncWrapperDocument(const bson::BSONElement& element);
// A key of a wrapper, which must be present.
bson::BSONElement syncWrapperKey(const bson::BSONObj& wrapper, const char* key);

template <class Body>
void fromBsonWrapper(const bson::BSONElement& element, WithHeader<Body>& out)
{
    const bson::BSONObj doc = syncWrapperDocument(element);
    fromBson(syncWrapperKey(doc, "m_rspHeader"), out.m_rspHeader);
    fromBson(syncWrapperKey(doc, "m_rspBody"), syncDesc(static_cast<const Body*>(nullptr)), &out.m_rspBody);
}

// Rows are appended one by one after their entry was found; a "len" beyond the document's
// entries fails at once (agentListDocument). "m_isLast" is read for the paged queries only.
template <class Row>
void fromBsonWrapper(const bson::BSONElement& element, ListWithHeader<Row>& out, bool paged)
{
    const bson::BSONObj doc = syncWrapperDocument(element);
    fromBson(syncWrapperKey(doc, "m_rspHeader"), out.m_rspHeader);
    int length = 0;
    const bson::BSONObj list = agentListDocument(syncWrapperKey(doc, "m_rspBody"), length);
    const AgentRecordDesc& desc = syncDesc(static_cast<const Row*>(nullptr));
    AgentListWalk walk(list);
    for (int i = 0; i < length; ++i) {
        const bson::BSONElement entry = walk.entry(i);
        out.m_rspBody.emplace_back();
        try {
            fromBson(entry, desc, &out.m_rspBody.back());
        } catch (...) {
            out.m_rspBody.pop_back(); // no half-read row
            throw;
        }
    }
    if (paged) {
        const bson::BSONElement last = doc.getField("m_isLast");
        if (last.eoo()) throw bson::BSONException("key m_isLast: missing");
        if (last.type() != bson::Bool) throw bson::BSONException("key m_isLast: not a boolean");
        out.m_isLast = last.Bool();
    }
}

// The agent's side: wrappers as the agent writes them.
template <class Body>
void toBsonWrapper(bson::BSONObjBuilder& builder, const std::string& key, const RspInfo& header, const Body& body)
{
    bson::BSONObjBuilder doc;
    toBson(doc, "m_rspHeader", header);
    toBson(doc, "m_rspBody", syncDesc(static_cast<const Body*>(nullptr)), &body);
    builder.append(key, doc.obj());
}
template <class Rows>
void toBsonListWrapper(bson::BSONObjBuilder& builder, const std::string& key, const RspInfo& header, const Rows& rows,
                       const bool* isLast)
{
    bson::BSONObjBuilder doc;
    toBson(doc, "m_rspHeader", header);
    bson::BSONObjBuilder list;
    list.append("len", static_cast<int>(rows.size()));
    int i = 0;
    for (const auto& r : rows) toBson(list, std::to_string(i++), syncDesc(&r), &r);
    doc.append("m_rspBody", list.obj());
    if (isLast) doc.append("m_isLast", *isLast);
    builder.append(key, doc.obj());
}

} // namespace Adapter
} // namespace Base
} // namespace QV
