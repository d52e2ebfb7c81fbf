// The readers of the synchronous agent's answer wrappers: the first byte picks the wrapper,
// the rest is the "ret" document, checked by the BSON library first as every received
// document is. Hostile list lengths and index keys come in through the list bodies.
#include <QV/Agent/SyncDocuments.h>

#include <cstdint>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    if (!bson::BSONObj::validate(data + 1, size - 1)) return 0;
    try {
        const bson::BSONObj doc = bson::BSONObj::fromBuffer(data + 1, size - 1);
        bson::BSONObjBuilder b;
        b.append("ret", doc);
        const bson::BSONObj outer = b.obj();
        const bson::BSONElement ret = outer.getField("ret");
        switch (data[0] % 4) {
        case 0: { UserLoginRspExWithHeader w; fromBsonWrapper(ret, w, SyncRecord::UserLoginRspEx); break; }
        case 1: { OrderInsertExWithHeader w; fromBsonWrapper(ret, w, SyncRecord::OrderInsertEx); break; }
        case 2: { OrderCancelExWithHeader w; fromBsonWrapper(ret, w, SyncRecord::OrderCancelEx); break; }
        default: { OrderQryRspExWithHeader w; fromBsonWrapper(ret, w, SyncRecord::OrderQryRspEx, true); break; }
        }
    } catch (const bson::BSONException&) {
    }
    return 0;
}
