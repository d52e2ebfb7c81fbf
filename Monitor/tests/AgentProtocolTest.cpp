#include <QV/Monitor/AgentProtocol.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace QV::Monitor;

namespace {

// A small BSON writer of the test's own, from the format's published layout, so the codec is
// checked against bytes it did not produce.
std::string le32(std::int32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff);
    return s;
}
std::string cstr(const std::string& name) { return name + std::string(1, '\0'); }
std::string eInt(const std::string& name, std::int32_t v) { return "\x10" + cstr(name) + le32(v); }
std::string eBin(const std::string& name, const std::string& data)
{
    return "\x05" + cstr(name) + le32(static_cast<std::int32_t>(data.size())) + std::string(1, '\0') + data;
}
std::string eDoc(const std::string& name, const std::string& doc) { return "\x03" + cstr(name) + doc; }
std::string doc(const std::string& elements)
{
    return le32(static_cast<std::int32_t>(elements.size() + 5)) + elements + std::string(1, '\0');
}
// A whole message body whose "root" record holds these elements.
std::string body(std::int32_t id, const std::string& elements)
{
    const std::string d = doc(eDoc("root", doc(elements)));
    return le32(id) + le32(static_cast<std::int32_t>(8 + d.size())) + d;
}

LibInfo sampleInfo()
{
    LibInfo i;
    i.m_type = 1;
    i.m_minorVersion = 2;
    i.m_linkType = 1;
    i.m_machineId = "m1";
    i.m_belongId = "a1";
    i.m_libId = "lib";
    i.m_alias = "lib";
    i.m_pid = 4242;
    i.m_pname = "host";
    i.m_path = "/opt/host";
    return i;
}

std::string sampleInfoBytes()
{
    return doc(eInt("m_type", 1) + eInt("m_majorVersion", 0) + eInt("m_minorVersion", 2) + eInt("m_linkType", 1) +
               eBin("m_machineId", "m1") + eBin("m_belongId", "a1") + eBin("m_libId", "lib") + eBin("m_alias", "lib") +
               eInt("m_pid", 4242) + eBin("m_pname", "host") + eBin("m_path", "/opt/host"));
}

} // namespace

TEST(AgentProtocol, WritesTheCacheReplyByteForByteWithMapInKeyOrder)
{
    GetLibCacheRsp reply;
    reply.m_libInfo = sampleInfo();
    reply.m_requestId = 7;
    reply.m_cache = {{"b", "2"}, {"a", "1"}};
    const std::string expected =
        body(4110, eDoc("m_libInfo", sampleInfoBytes()) + eInt("m_requestId", 7) + eInt("m_localDate", 0) +
                       eInt("m_localTime", 0) + eInt("m_errCode", 0) +
                       eDoc("m_cache", doc(eInt("len", 2) + eBin("k_0", "a") + eBin("v_0", "1") + eBin("k_1", "b") +
                                           eBin("v_1", "2"))));
    EXPECT_EQ(encodeMessage(reply), expected);
}

TEST(AgentProtocol, WritesListsAndEmptyListsAsLenThenIndexedItems)
{
    ConnectedData hello;
    hello.m_info = sampleInfo();
    EXPECT_EQ(encodeMessage(hello),
              body(4101, eDoc("m_info", sampleInfoBytes()) + eDoc("m_paths", doc(eInt("len", 0)))));

    GetCmdRsp reply;
    reply.m_libInfo = sampleInfo();
    reply.m_requestId = 3;
    reply.m_localDate = 20261216;
    reply.m_localTime = 93000123;
    reply.m_rspData = {"help a", "help b"};
    EXPECT_EQ(encodeMessage(reply),
              body(4116, eDoc("m_libInfo", sampleInfoBytes()) + eInt("m_requestId", 3) + eInt("m_localDate", 20261216) +
                             eInt("m_localTime", 93000123) + eInt("m_errCode", 0) +
                             eDoc("m_rspData", doc(eInt("len", 2) + eBin("0", "help a") + eBin("1", "help b")))));
}

TEST(AgentProtocol, ExecReplyAndCustomDataFieldsInOrder)
{
    ExecCmdRsp reply;
    reply.m_libInfo = sampleInfo();
    reply.m_requestId = 9;
    reply.m_cmd = "f,1";
    reply.m_errCode = -1;
    reply.m_rspData = "no";
    EXPECT_EQ(encodeMessage(reply),
              body(4108, eDoc("m_libInfo", sampleInfoBytes()) + eInt("m_requestId", 9) + eBin("m_cmd", "f,1") +
                             eInt("m_localDate", 0) + eInt("m_localTime", 0) + eInt("m_errCode", -1) +
                             eBin("m_rspData", "no")));

    std::string data;
    ASSERT_TRUE(buildCustomDocument({{"cpu", "12"}}, data));
    EXPECT_EQ(data, doc("\x02" + cstr("cpu") + le32(3) + cstr("12")));
    LibCustomData custom;
    custom.m_info = sampleInfo();
    custom.m_bsonData = data;
    EXPECT_EQ(encodeMessage(custom), body(4001, eDoc("m_info", sampleInfoBytes()) + eInt("m_localDate", 0) +
                                                    eInt("m_localTime", 0) + eBin("m_bsonData", data)));
}

TEST(AgentProtocol, TextsWithZeroBytesRoundTrip)
{
    ExecCmdReq request;
    request.m_libInfo = sampleInfo();
    request.m_libInfo.m_machineId = std::string("a\0b", 3);
    request.m_requestId = 11;
    request.m_cmd = std::string("run\0x", 5);
    request.m_paths = {std::string("\0", 1), "p"};
    const std::string bytes = encodeMessage(request);

    AgentBody split;
    ASSERT_TRUE(splitAgentBody(bytes.data(), bytes.size(), split));
    EXPECT_EQ(split.msgId, EXEC_CMD_REQ);
    ExecCmdReq back;
    ASSERT_TRUE(decodeRecord(split.root, back));
    EXPECT_EQ(back.m_cmd, request.m_cmd);
    EXPECT_EQ(back.m_libInfo.m_machineId, request.m_libInfo.m_machineId);
    EXPECT_EQ(back.m_paths, request.m_paths);
    EXPECT_EQ(back.m_requestId, 11);
}

TEST(AgentProtocol, RefusesBodiesThatDisagreeWithTheirLengths)
{
    CmdReq request;
    request.m_requestId = 1;
    const std::string good = encodeMessage(request, GET_CMD_REQ);
    std::string longer = good + "xx";
    std::string lengthFieldLies = good;
    lengthFieldLies[4] = static_cast<char>(lengthFieldLies[4] + 1);
    std::string docLengthLies = good;
    docLengthLies[8] = static_cast<char>(docLengthLies[8] - 1);
    std::string hugeDocLength = good;
    hugeDocLength.replace(8, 4, le32(0x7ffffff0));
    auto raw = [](const std::string& d) { return le32(GET_CMD_REQ) + le32(static_cast<std::int32_t>(8 + d.size())) + d; };
    const std::string noRoot = raw(doc(eInt("other", 1)));
    const std::string rootNotDoc = raw(doc(eInt("root", 1)));

    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than the prefix", good.substr(0, 7)},
        {"cut document", good.substr(0, good.size() - 3)},
        {"trailing bytes", longer},
        {"length field lies", lengthFieldLies},
        {"document length lies", docLengthLies},
        {"huge document length", hugeDocLength},
        {"no root", noRoot},
        {"root is not a document", rootNotDoc},
    };
    for (const auto& c : cases) {
        AgentBody out;
        std::string why;
        EXPECT_FALSE(splitAgentBody(c.bytes.data(), c.bytes.size(), out, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    AgentBody out;
    EXPECT_TRUE(splitAgentBody(good.data(), good.size(), out));
}

TEST(AgentProtocol, RecordsWithMissingOrMistypedFieldsAreNotRead)
{
    const std::string info = sampleInfoBytes();
    const std::string paths = eDoc("m_paths", doc(eInt("len", 1) + eBin("0", "x")));
    struct Case {
        const char* name;
        std::string record;
        bool readable;
    } cases[] = {
        {"complete", eDoc("m_libInfo", info) + eInt("m_requestId", 5) + paths, true},
        {"missing request id", eDoc("m_libInfo", info) + paths, false},
        {"request id as a double", eDoc("m_libInfo", info) + "\x01" + cstr("m_requestId") + std::string(8, '\0') + paths,
         false},
        {"list shorter than its len", eDoc("m_libInfo", info) + eInt("m_requestId", 5) +
                                          eDoc("m_paths", doc(eInt("len", 1000000))),
         false},
        {"negative len", eDoc("m_libInfo", info) + eInt("m_requestId", 5) + eDoc("m_paths", doc(eInt("len", -1))),
         false},
        {"text as an int", eDoc("m_libInfo", doc(eInt("m_type", 2) + eInt("m_machineId", 3))) +
                               eInt("m_requestId", 5) + paths,
         false},
    };
    for (const auto& c : cases) {
        const std::string bytes = body(GET_CMD_REQ, c.record);
        AgentBody split;
        ASSERT_TRUE(splitAgentBody(bytes.data(), bytes.size(), split)) << c.name;
        CmdReq out;
        EXPECT_EQ(decodeRecord(split.root, out), c.readable) << c.name;
    }
}

TEST(AgentProtocol, NamesAndTextForms)
{
    EXPECT_STREQ(agentMsgName(0), "NA");
    EXPECT_STREQ(agentMsgName(4116), "GET_CMD_RSP");
    EXPECT_STREQ(agentMsgName(4106), "");
    EXPECT_STREQ(agentMsgName(4103), "FLUSH_AGENT_REQ");
    EXPECT_EQ(toText(std::vector<std::string>{"a", "b"}), "list:[a,b,]");

    ExecCmdReq request;
    request.m_libInfo = sampleInfo();
    request.m_requestId = 4;
    request.m_cmd = "f";
    request.m_paths = {"a"};
    EXPECT_EQ(toText(request),
              "m_type:1, m_majorVersion:0, m_minorVersion:2, m_linkType:1, m_machineId:m1, m_belongId:a1, "
              "m_libId:lib, m_alias:lib, m_pid:4242, m_pname:host, m_path:/opt/host,4,f,list:[a,],");
}

TEST(AgentProtocol, CustomDocumentRefusesKeysWithZeroBytes)
{
    std::string out;
    EXPECT_FALSE(buildCustomDocument({{std::string("a\0b", 3), "v"}}, out));
    ASSERT_TRUE(buildCustomDocument({}, out));
    EXPECT_EQ(out, doc(""));
}

TEST(AgentProtocol, LocalDateAndTimeSplitTheBeijingStamp)
{
    std::int32_t date = 0, time = 0;
    agentLocalDateTime(date, time);
    EXPECT_GE(date, 20200101);
    EXPECT_LE(date, 29991231);
    EXPECT_GE(time, 0);
    EXPECT_LT(time, 240000000);
}
