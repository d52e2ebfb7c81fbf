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
    ClientDevice,
    UserInfo,
    QryRange,
    UserLoginReqEx,
    UserLoginRspEx,
    OrderInsertEx,
    OrderCancelEx,
    OrderInsertReduced, // the order inside a queried order report: no identity, no user
    OrderRtnEx,
    OrderQryReqEx,
    OrderQryRspEx,
    TransferSerialReqEx,
    TransferSerialRspEx,
    ReleaseHoldOrderReqEx,
    ReleaseHoldOrderRspEx,
    Count
};

const AgentRecordDesc& syncRecordDesc(SyncRecord record);

#define QV_SYNC_DOCUMENT(Type)                                                                        \
    inline void toBson(bson::BSONObjBuilder& builder, const std::string& key, const Type& record)     \
    {                                                                                                 \
        toBson(builder, key, syncRecordDesc(SyncRecord::Type), &record);                              \
    }                                                                                                 \
    inline void fromBson(const bson::BSONElement& element, Type& record)                              \
    {                                                                                                 \
        fromBson(element, syncRecordDesc(SyncRecord::Type), &record);                                 \
    }

QV_SYNC_DOCUMENT(UserInfo)
QV_SYNC_DOCUMENT(UserLoginReqEx)
QV_SYNC_DOCUMENT(UserLoginRspEx)
QV_SYNC_DOCUMENT(OrderInsertEx)
QV_SYNC_DOCUMENT(OrderCancelEx)
QV_SYNC_DOCUMENT(OrderQryReqEx)
QV_SYNC_DOCUMENT(OrderQryRspEx)
QV_SYNC_DOCUMENT(TransferSerialReqEx)
QV_SYNC_DOCUMENT(TransferSerialRspEx)
QV_SYNC_DOCUMENT(ReleaseHoldOrderReqEx)
QV_SYNC_DOCUMENT(ReleaseHoldOrderRspEx)

#undef QV_SYNC_DOCUMENT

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
using OrderCancelExWithHeader = WithHeader<OrderCancelEx>;
using OrderQryRspExWithHeader = ListWithHeader<OrderQryRspEx>;
using TransferSerialRspExWithHeader = ListWithHeader<TransferSerialRspEx>;
using ReleaseHoldOrderRspExWithHeader = WithHeader<ReleaseHoldOrderRspEx>;

// The wrapper document under `element` (must be an embedded document).
bson::BSONObj syncWrapperDocument(const bson::BSONElement& element);
// A key of a wrapper, which must be present.
bson::BSONElement syncWrapperKey(const bson::BSONObj& wrapper, const char* key);

template <class Body>
void fromBsonWrapper(const bson::BSONElement& element, WithHeader<Body>& out, SyncRecord body)
{
    const bson::BSONObj doc = syncWrapperDocument(element);
    fromBson(syncWrapperKey(doc, "m_rspHeader"), out.m_rspHeader);
    fromBson(syncWrapperKey(doc, "m_rspBody"), syncRecordDesc(body), &out.m_rspBody);
}

// Rows are appended one by one after their entry was found; a "len" beyond the document's
// entries fails at once (agentListDocument).
template <class Row>
void fromBsonWrapper(const bson::BSONElement& element, ListWithHeader<Row>& out, SyncRecord row, bool paged)
{
    const bson::BSONObj doc = syncWrapperDocument(element);
    fromBson(syncWrapperKey(doc, "m_rspHeader"), out.m_rspHeader);
    int length = 0;
    const bson::BSONObj list = agentListDocument(syncWrapperKey(doc, "m_rspBody"), length);
    const AgentRecordDesc& desc = syncRecordDesc(row);
    for (int i = 0; i < length; ++i) {
        const bson::BSONElement entry = list.getField(std::to_string(i));
        Row r{};
        fromBson(entry, desc, &r);
        out.m_rspBody.push_back(r);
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
void toBsonWrapper(bson::BSONObjBuilder& builder, const std::string& key, const RspInfo& header, const Body& body,
                   SyncRecord bodyKind)
{
    bson::BSONObjBuilder doc;
    toBson(doc, "m_rspHeader", header);
    toBson(doc, "m_rspBody", syncRecordDesc(bodyKind), &body);
    builder.append(key, doc.obj());
}
template <class Row, class Rows>
void toBsonListWrapper(bson::BSONObjBuilder& builder, const std::string& key, const RspInfo& header, const Rows& rows,
                       SyncRecord rowKind, const bool* isLast)
{
    bson::BSONObjBuilder doc;
    toBson(doc, "m_rspHeader", header);
    bson::BSONObjBuilder list;
    list.append("len", static_cast<int>(rows.size()));
    int i = 0;
    for (const Row& r : rows) toBson(list, std::to_string(i++), syncRecordDesc(rowKind), &r);
    doc.append("m_rspBody", list.obj());
    if (isLast) doc.append("m_isLast", *isLast);
    builder.append(key, doc.obj());
}

} // namespace Adapter
} // namespace Base
} // namespace QV
