#pragma once

// The documents of the agent protocol: one record is one embedded BSON document whose keys
// are the record's member names, written in member order with every member present, and
// read by key with exactly the element type of the member (no conversions). A failed read
// raises bson::BSONException naming the key; members read before it keep their new values.
// A received text longer than its member is cut to the member's width less one, at a UTF-8
// character boundary. Stateless: any thread.

#include <QV/Agent/AgentRecordDesc.h>
#include <QV/Base/Adapter/TradeRecords.h>

#include <qvbson/bson.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// Generic forms over a record's description; `record` points at our record of that kind.
void toBson(bson::BSONObjBuilder& builder, const std::string& key, const AgentRecordDesc& desc, const void* record);
void fromBson(const bson::BSONElement& element, const AgentRecordDesc& desc, void* record);
// "m_requestID:7, m_errorID:0, m_errorMsg:" (passwords left out).
std::string toText(const AgentRecordDesc& desc, const void* record);

// List documents: "len" (int32) and one entry per element under its index in decimal ("0",
// "1", ...). Reading appends each element once its entry was read; a "len" of 0 or less
// appends nothing, entries at "len" or above are not looked at, a "len" above the entries
// present fails before anything is appended, and a missing or mistyped entry fails the read
// with the elements so far kept.
void fromBson(const bson::BSONElement& element, std::vector<int32_t>& list);
void fromBson(const bson::BSONElement& element, std::vector<double>& list);
void toBson(bson::BSONObjBuilder& builder, const std::string& key, const std::vector<int32_t>& list);
void toBson(bson::BSONObjBuilder& builder, const std::string& key, const std::vector<double>& list);
// The list document under `element`: its "len" and the document itself.
bson::BSONObj agentListDocument(const bson::BSONElement& element, int& length);
// The checked "len" of a list document (0 or less: no entries).
int agentListLength(const bson::BSONObj& doc);

// The entries of a list document by index: writers send them in order, so each is usually
// the next element; any other order falls back to a search.
class AgentListWalk {
public:
    explicit AgentListWalk(const bson::BSONObj& doc) : m_doc(doc), m_it(doc) {}
    bson::BSONElement entry(int index);

private:
    bson::BSONObj m_doc;
    bson::BSONObjIterator m_it;
};

template <class Record>
void fromBsonList(const bson::BSONElement& element, std::vector<Record>& list, const AgentRecordDesc& desc)
{
    int length = 0;
    const bson::BSONObj doc = agentListDocument(element, length);
    AgentListWalk walk(doc);
    for (int i = 0; i < length; ++i) {
        Record row{};
        fromBson(walk.entry(i), desc, &row);
        list.push_back(row);
    }
}

template <class Record>
void toBsonList(bson::BSONObjBuilder& builder, const std::string& key, const std::vector<Record>& list,
                const AgentRecordDesc& desc)
{
    bson::BSONObjBuilder doc;
    doc.append("len", static_cast<int>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) toBson(doc, std::to_string(i), desc, &list[i]);
    builder.append(key, doc.obj());
}

// Writes up to size - 1 bytes of `text` (cut back to a character boundary) and the terminator.
void copyTextCut(char* out, std::size_t size, const char* text, std::size_t length);

#define QV_AGENT_DOCUMENT(Type)                                                                       \
    inline void toBson(bson::BSONObjBuilder& builder, const std::string& key, const Type& record)     \
    {                                                                                                 \
        toBson(builder, key, agentRecordDesc(AgentRecord::Type), &record);                            \
    }                                                                                                 \
    inline void fromBson(const bson::BSONElement& element, Type& record)                              \
    {                                                                                                 \
        fromBson(element, agentRecordDesc(AgentRecord::Type), &record);                               \
    }                                                                                                 \
    inline std::string toText(const Type& record) { return toText(agentRecordDesc(AgentRecord::Type), &record); } \
    inline void fromBson(const bson::BSONElement& element, std::vector<Type>& list)                   \
    {                                                                                                 \
        fromBsonList(element, list, agentRecordDesc(AgentRecord::Type));                              \
    }                                                                                                 \
    inline void toBson(bson::BSONObjBuilder& builder, const std::string& key, const std::vector<Type>& list) \
    {                                                                                                 \
        toBsonList(builder, key, list, agentRecordDesc(AgentRecord::Type));                           \
    }

QV_AGENT_DOCUMENT(InstrumentKey)
QV_AGENT_DOCUMENT(UserLoginReq)
QV_AGENT_DOCUMENT(UserLoginRsp)
QV_AGENT_DOCUMENT(UserLogoutRsp)
QV_AGENT_DOCUMENT(RspInfo)
QV_AGENT_DOCUMENT(OrderInsert)
QV_AGENT_DOCUMENT(OrderCancel)
QV_AGENT_DOCUMENT(OrderUpdate)
QV_AGENT_DOCUMENT(OrderRtn)
QV_AGENT_DOCUMENT(TradeRtn)
QV_AGENT_DOCUMENT(OrderQryReq)
QV_AGENT_DOCUMENT(TradeQryReq)
QV_AGENT_DOCUMENT(PositionQryReq)
QV_AGENT_DOCUMENT(PositionDetailsQryReq)
QV_AGENT_DOCUMENT(AccountQryReq)
QV_AGENT_DOCUMENT(OrderQryRsp)
QV_AGENT_DOCUMENT(TradeQryRsp)
QV_AGENT_DOCUMENT(PositionQryRsp)
QV_AGENT_DOCUMENT(PositionDetailsQryRsp)
QV_AGENT_DOCUMENT(AccountQryRsp)
QV_AGENT_DOCUMENT(PositionStatics)
QV_AGENT_DOCUMENT(PositionDetail)
QV_AGENT_DOCUMENT(AccountInfo)

#undef QV_AGENT_DOCUMENT

} // namespace Adapter
} // namespace Base
} // namespace QV
