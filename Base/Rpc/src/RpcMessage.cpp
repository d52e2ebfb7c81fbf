#include <QV/Base/Rpc/RpcMessage.h>

#include <QV/Base/Rpc/NetPackageHeader.h>

namespace QV {
namespace Base {
namespace Rpc {

namespace {
RpcMessage::Outcome malformed(std::string* why, const std::string& text)
{
    if (why) *why = text;
    return RpcMessage::MALFORMED;
}

// "params": a document, an array read as a document, or null read as the empty document.
bool readParams(const BSONObj& doc, BSONObj& out)
{
    bson::BSONElement e = doc.getField("params");
    if (e.isABSONObj()) {
        out = e.embeddedObject();
        return true;
    }
    if (e.isNull()) {
        out = BSONObj();
        return true;
    }
    return false;
}
} // namespace

RpcMessage::Outcome RpcMessage::decode(std::uint8_t type, const void* body, std::size_t len, RpcMessage& out,
                                       std::string* why)
{
    if (type != NetPackageHeader::REQUEST && type != NetPackageHeader::RESPONSE && type != NetPackageHeader::PUSH)
        return DROPPED;
    std::string reason;
    if (!BSONObj::validate(body, len, nullptr, &reason)) return malformed(why, "invalid document: " + reason);
    BSONObj doc(static_cast<const char*>(body));
    out.type = type;

    if (type == NetPackageHeader::RESPONSE) {
        bson::BSONElement status = doc.getField("status");
        if (status.eoo()) return DROPPED;
        if (status.type() != bson::NumberInt) return malformed(why, "\"status\" is not an int32");
        if (!readParams(doc, out.params)) return malformed(why, "\"params\" missing or not a document");
        out.status = status.Int();
        out.cmd.clear();
        return DECODED;
    }

    bson::BSONElement cmd = doc.getField("cmd");
    if (cmd.eoo()) {
        if (type == NetPackageHeader::REQUEST) return DROPPED;
        return malformed(why, "push without \"cmd\"");
    }
    if (cmd.type() != bson::String) return malformed(why, "\"cmd\" is not a string");
    if (!readParams(doc, out.params)) return malformed(why, "\"params\" missing or not a document");
    out.cmd.assign(cmd.valuestr(), static_cast<std::size_t>(cmd.valuestrsize()));
    out.status = 0;
    return DECODED;
}

BSONObj RpcMessage::encodeRequest(const std::string& cmd, const BSONObj& params)
{
    bson::BSONObjBuilder b;
    b.append("cmd", cmd).append("params", params);
    return b.obj();
}

BSONObj RpcMessage::encodePush(const std::string& cmd, const BSONObj& params)
{
    return encodeRequest(cmd, params);
}

BSONObj RpcMessage::encodeResponse(unsigned int status, const BSONObj& params)
{
    bson::BSONObjBuilder b;
    b.append("params", params).append("status", static_cast<int>(status));
    return b.obj();
}

BSONObj RpcMessage::encodeStatusFirst(unsigned int status, const BSONObj& params)
{
    bson::BSONObjBuilder b;
    b.append("status", static_cast<int>(status)).append("params", params);
    return b.obj();
}

} // namespace Rpc
} // namespace Base
} // namespace QV
