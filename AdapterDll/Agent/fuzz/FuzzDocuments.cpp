// fromBson of every record of the agent documents: the first byte picks the record, the rest
// is a BSON document, checked by the BSON library first as every received document is.
#include <QV/Agent/AgentDocuments.h>

#include <cstdint>
#include <vector>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const auto kind = static_cast<AgentRecord>(data[0] % static_cast<int>(AgentRecord::Count));
    if (!bson::BSONObj::validate(data + 1, size - 1)) return 0;
    try {
        const bson::BSONObj doc = bson::BSONObj::fromBuffer(data + 1, size - 1);
        bson::BSONObjBuilder b;
        b.append("d", doc);
        const bson::BSONObj outer = b.obj();
        std::vector<char> record(agentRecordSize(kind), 0);
        fromBson(outer.getField("d"), agentRecordDesc(kind), record.data());
        // What was read must write again.
        bson::BSONObjBuilder again;
        toBson(again, "d", agentRecordDesc(kind), record.data());
        (void)toText(agentRecordDesc(kind), record.data());
    } catch (const bson::BSONException&) {
    }
    return 0;
}
