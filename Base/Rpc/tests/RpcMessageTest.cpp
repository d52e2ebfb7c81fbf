#include <QV/Base/Rpc/RpcMessage.h>

#include <QV/Base/Rpc/NetPackageHeader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QV::Base::Rpc;

namespace {
std::vector<char> bytesOf(const BSONObj& o)
{
    return std::vector<char>(o.objdata(), o.objdata() + o.objsize());
}

BSONObj arrayParams()
{
    bson::BSONObjBuilder arr;
    arr.append("0", 5).append("1", "x");
    bson::BSONObjBuilder b;
    b.appendArray("params", arr.obj()).append("status", 0);
    return b.obj();
}

BSONObj nullParams(const char* key, int status)
{
    bson::BSONObjBuilder b;
    b.appendNull("params").append(key, status);
    return b.obj();
}
} // namespace

TEST(RpcMessageTest, EncodesFieldsInWireOrder)
{
    BSONObj params = BSON("a" << 1);
    EXPECT_EQ("{ cmd: \"login\", params: { a: 1 } }", RpcMessage::encodeRequest("login", params).toString());
    EXPECT_EQ("{ params: { a: 1 }, status: 0 }", RpcMessage::encodeResponse(ANSWER_OK, params).toString());
    EXPECT_EQ("{ status: 1, params: { a: 1 } }", RpcMessage::encodeStatusFirst(ANSWER_ERROR, params).toString());
}

struct DecodeCase {
    const char* name;
    std::uint8_t type;
    BSONObj body;
    RpcMessage::Outcome outcome;
    const char* params; // text form when decoded
};

TEST(RpcMessageTest, DecodesBodiesByFieldNameAndType)
{
    std::vector<DecodeCase> cases = {
        {"request", NetPackageHeader::REQUEST, RpcMessage::encodeRequest("q", BSON("x" << 2)), RpcMessage::DECODED,
         "{ x: 2 }"},
        {"response, status first", NetPackageHeader::RESPONSE, RpcMessage::encodeStatusFirst(1, BSON("e" << 1)),
         RpcMessage::DECODED, "{ e: 1 }"},
        {"push", NetPackageHeader::PUSH, RpcMessage::encodePush("tick", BSONObj()), RpcMessage::DECODED, "{}"},
        {"null params read as empty", NetPackageHeader::RESPONSE, nullParams("status", 0), RpcMessage::DECODED, "{}"},
        {"array params read as document", NetPackageHeader::RESPONSE, arrayParams(), RpcMessage::DECODED,
         "{ 0: 5, 1: \"x\" }"},
        {"request without cmd", NetPackageHeader::REQUEST, BSON("params" << BSONObj()), RpcMessage::DROPPED, ""},
        {"response without status", NetPackageHeader::RESPONSE, BSON("params" << BSONObj()), RpcMessage::DROPPED, ""},
        {"plain type", NetPackageHeader::PLAIN, RpcMessage::encodeRequest("q", BSONObj()), RpcMessage::DROPPED, ""},
        {"push without cmd", NetPackageHeader::PUSH, BSON("params" << BSONObj()), RpcMessage::MALFORMED, ""},
        {"cmd not a string", NetPackageHeader::REQUEST, BSON("cmd" << 3 << "params" << BSONObj()),
         RpcMessage::MALFORMED, ""},
        {"status a double", NetPackageHeader::RESPONSE, BSON("params" << BSONObj() << "status" << 0.0),
         RpcMessage::MALFORMED, ""},
        {"status an int64", NetPackageHeader::RESPONSE, BSON("params" << BSONObj() << "status" << 0LL),
         RpcMessage::MALFORMED, ""},
        {"params missing", NetPackageHeader::REQUEST, BSON("cmd" << "q"), RpcMessage::MALFORMED, ""},
        {"params a string", NetPackageHeader::PUSH, BSON("cmd" << "q" << "params" << "x"), RpcMessage::MALFORMED, ""},
    };
    for (const DecodeCase& c : cases) {
        std::vector<char> body = bytesOf(c.body);
        RpcMessage msg;
        std::string why;
        EXPECT_EQ(c.outcome, RpcMessage::decode(c.type, body.data(), body.size(), msg, &why)) << c.name;
        if (c.outcome == RpcMessage::DECODED) {
            EXPECT_EQ(c.params, msg.params.toString()) << c.name;
        }
        if (c.outcome == RpcMessage::MALFORMED) {
            EXPECT_FALSE(why.empty()) << c.name;
        }
    }
}

TEST(RpcMessageTest, ReadsCommandAndStatus)
{
    std::vector<char> req = bytesOf(RpcMessage::encodeRequest("Login", BSONObj()));
    RpcMessage msg;
    ASSERT_EQ(RpcMessage::DECODED, RpcMessage::decode(NetPackageHeader::REQUEST, req.data(), req.size(), msg));
    EXPECT_EQ("Login", msg.cmd);
    std::vector<char> rsp = bytesOf(RpcMessage::encodeResponse(2, BSONObj()));
    ASSERT_EQ(RpcMessage::DECODED, RpcMessage::decode(NetPackageHeader::RESPONSE, rsp.data(), rsp.size(), msg));
    EXPECT_EQ(2, msg.status);
}

TEST(RpcMessageTest, RejectsDocumentLongerThanBody)
{
    std::vector<char> body = bytesOf(RpcMessage::encodeRequest("q", BSON("x" << 1)));
    RpcMessage msg;
    // Cut short: the declared length now exceeds what arrived.
    EXPECT_EQ(RpcMessage::MALFORMED,
              RpcMessage::decode(NetPackageHeader::REQUEST, body.data(), body.size() - 1, msg));
    // A declared length far beyond the body (and the cap) with only a few bytes present.
    std::vector<char> lying = {'\xff', '\xff', '\xff', '\x7f', 0};
    EXPECT_EQ(RpcMessage::MALFORMED, RpcMessage::decode(NetPackageHeader::PUSH, lying.data(), lying.size(), msg));
    EXPECT_EQ(RpcMessage::MALFORMED, RpcMessage::decode(NetPackageHeader::PUSH, nullptr, 0, msg));
}
