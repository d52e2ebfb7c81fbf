// Checks arbitrary bytes as a document, then reads every element of what passed.
#include <qvbson/bson.h>

#include <cstddef>
#include <cstdint>

namespace {
void walk(const bson::BSONObj& obj, int depth)
{
    bson::BSONObjIterator it(obj);
    while (it.more()) {
        bson::BSONElement e = it.next();
        (void)e.numberLong();
        (void)e.str();
        int len = 0;
        (void)e.binData(len);
        if (e.isABSONObj() && depth < 200) walk(e.embeddedObject(), depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::size_t docLen = 0;
    if (!bson::BSONObj::validate(data, size, &docLen)) return 0;
    bson::BSONObj obj(reinterpret_cast<const char*>(data));
    walk(obj, 0);
    (void)obj.toString();
    bson::BSONObjBuilder b;
    b.appendElements(obj);
    bson::BSONObj again = b.obj();
    if (!again.binaryEqual(obj) && !obj.isEmpty()) __builtin_trap();
    return 0;
}
