#include <QV_mAgentClient/MonitorAgentClient.h>

#include <QV/Testing/MonitorAgent.h>

#include <QV/Monitor/AgentProtocol.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace QV::Monitor;
using QV::Testing::MonitorAgent;

namespace {

template <typename Record>
Record read(const MonitorAgent::Message& m)
{
    AgentBody body;
    Record record;
    EXPECT_TRUE(splitAgentBody(m.body.data(), m.body.size(), body));
    EXPECT_TRUE(decodeRecord(body.root, record));
    return record;
}

// The pairs of a LIB_CUSTOM_DATA's data document.
std::map<std::string, std::string> customPairs(const LibCustomData& data)
{
    std::map<std::string, std::string> out;
    const bson::BSONObj doc = bson::BSONObj::fromBuffer(data.m_bsonData.data(), data.m_bsonData.size()).getOwned();
    for (bson::BSONObjIterator it(doc); it.more();) {
        const bson::BSONElement e = it.next();
        EXPECT_EQ(e.type(), bson::String);
        out[e.fieldName()] = e.String();
    }
    return out;
}

class MonitorClientTest : public ::testing::Test {
protected:
    // A client set up against the loopback agent; belongId names the agent it belongs to.
    void setUpClient(const std::string& belongId = "agent-01", int threads = 2, const std::string& separator = ",")
    {
        client = std::make_unique<MonitorAgentClient>();
        client->setReconnectInterval(20);
        ASSERT_EQ(client->setBaseParams(agent.address(), "lib-7", "", belongId, "machine-9"), 0);
        ASSERT_EQ(client->setFunctionParams(threads, separator), 0);
    }

    // Starts and waits until the agent was confirmed (the cache re-send is its sign).
    void startConfirmed()
    {
        const std::size_t before = agent.messages(LIB_CUSTOM_DATA).size();
        ASSERT_EQ(client->start(), 0);
        ASSERT_TRUE(agent.waitForMessages(LIB_CUSTOM_DATA, before + 1));
    }

    template <typename Record>
    Record waitReply(std::int32_t msgId, std::size_t count = 1)
    {
        EXPECT_TRUE(agent.waitForMessages(msgId, count));
        const auto all = agent.messages(msgId);
        return all.empty() ? Record() : read<Record>(all.back());
    }

    MonitorAgent agent;
    std::unique_ptr<MonitorAgentClient> client;
};

} // namespace

TEST(MonitorAgentClientCodes, CallsOutOfOrderAreRefusedWithTheirCodes)
{
    MonitorAgentClient c;
    EXPECT_EQ(c.getCommandSeparator(), ",");
    EXPECT_EQ(c.start(), -11);
    EXPECT_EQ(c.stop(), -11);
    EXPECT_EQ(c.send("k", "v", 0), -11);
    EXPECT_EQ(c.setBaseParams("tcp://127.0.0.1:1", "", "", "", ""), -11);
    EXPECT_EQ(c.setBaseParams("tcp://127.0.0.1:1", "lib", "", "", ""), 0);
    EXPECT_EQ(c.setBaseParams("tcp://127.0.0.1:1", "other", "", "", ""), -15);
    EXPECT_EQ(c.start(), -13);
    EXPECT_EQ(c.addFunction("f", "help f", [](const std::string&, std::int32_t&, std::string&) {}), 0);
    EXPECT_EQ(c.addFunction("f", "again", [](const std::string&, std::int32_t&, std::string&) {}), -11);
    EXPECT_EQ(c.delFunction("nope"), -11);
    EXPECT_EQ(c.setFunctionParams(1, ";"), 0);
    EXPECT_EQ(c.setFunctionParams(1, ","), -11);
    EXPECT_EQ(c.getCommandSeparator(), ";");
    EXPECT_EQ(c.delFunction("f"), 0);
    EXPECT_EQ(c.send(std::string("a\0b", 3), "v", 1), -1);
}

TEST_F(MonitorClientTest, AnnouncesItselfAndResendsTheCacheOnConfirmation)
{
    client = std::make_unique<MonitorAgentClient>();
    client->setReconnectInterval(20);
    // Cached before the library is even set up; reaches the agent after the confirmation.
    EXPECT_EQ(client->send("early", "1", 1), -11);
    ASSERT_EQ(client->setBaseParams(agent.address(), "lib-7", "", "agent-01", "machine-9"), 0);
    ASSERT_EQ(client->setFunctionParams(1, ","), 0);
    startConfirmed();

    const auto hello = read<ConnectedData>(agent.messages(CONNECTED_DATA).at(0));
    EXPECT_EQ(hello.m_info.m_type, 1);
    EXPECT_EQ(hello.m_info.m_majorVersion, 0);
    EXPECT_EQ(hello.m_info.m_minorVersion, 2);
    EXPECT_EQ(hello.m_info.m_linkType, 1);
    EXPECT_EQ(hello.m_info.m_machineId, "machine-9");
    EXPECT_EQ(hello.m_info.m_belongId, "agent-01");
    EXPECT_EQ(hello.m_info.m_libId, "lib-7");
    EXPECT_EQ(hello.m_info.m_alias, "lib-7");
    EXPECT_EQ(hello.m_info.m_pid, static_cast<std::int32_t>(::getpid()));
    EXPECT_EQ(hello.m_info.m_pname, "QV_mAgentClient_tests");
    EXPECT_EQ(hello.m_info.m_path.substr(hello.m_info.m_path.size() - 22), "/QV_mAgentClient_tests");
    EXPECT_TRUE(hello.m_paths.empty());

    const auto resent = read<LibCustomData>(agent.messages(LIB_CUSTOM_DATA).back());
    EXPECT_EQ(resent.m_info.m_belongId, "agent-01");
    EXPECT_EQ(resent.m_info.m_libId, "lib-7");
    EXPECT_EQ(customPairs(resent), (std::map<std::string, std::string>{{"early", "1"}}));

    EXPECT_EQ(client->send({{"b", "2"}, {"a", std::string("x\0y", 3)}}, 0), 0);
    ASSERT_TRUE(agent.waitForMessages(LIB_CUSTOM_DATA, 2));
    const auto data = read<LibCustomData>(agent.messages(LIB_CUSTOM_DATA).back());
    EXPECT_EQ(customPairs(data), (std::map<std::string, std::string>{{"a", std::string("x\0y", 3)}, {"b", "2"}}));
    EXPECT_GT(data.m_localDate, 20200000);
}

TEST_F(MonitorClientTest, ListsAndRunsFunctionsBySeparator)
{
    setUpClient("agent-01", 2, ";,");
    std::string seen;
    client->addFunction("f", "f: echo", [&](const std::string& cmd, std::int32_t& err, std::string& reply) {
        seen = cmd;
        err = 3;
        reply = "done " + cmd;
    });
    client->addFunction("a", "a: first", [](const std::string&, std::int32_t&, std::string&) {});
    startConfirmed();

    ASSERT_TRUE(agent.sendGetCmd(21));
    const auto list = waitReply<GetCmdRsp>(GET_CMD_RSP);
    EXPECT_EQ(list.m_requestId, 21);
    EXPECT_EQ(list.m_errCode, 0);
    EXPECT_EQ(list.m_rspData, (std::vector<std::string>{"a: first", "f: echo", "lib_version"}));
    EXPECT_EQ(list.m_libInfo.m_libId, "lib-7");

    struct Case {
        std::string cmd;
        std::int32_t err;
        std::string reply;
    } cases[] = {
        {"f;a,b", 3, "done f;a,b"},
        {",x", -1, "Can not find the corresponding function from the key[]"},
        {"g", -1, "Can not find the corresponding function from the key[g]"},
    };
    std::size_t n = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(agent.sendExecCmd(100 + static_cast<int>(n), c.cmd));
        const auto reply = waitReply<ExecCmdRsp>(EXEC_CMD_RSP, ++n);
        EXPECT_EQ(reply.m_requestId, 100 + static_cast<int>(n) - 1) << c.cmd;
        EXPECT_EQ(reply.m_cmd, c.cmd);
        EXPECT_EQ(reply.m_errCode, c.err) << c.cmd;
        EXPECT_EQ(reply.m_rspData, c.reply) << c.cmd;
    }
    EXPECT_EQ(seen, "f;a,b");

    ASSERT_TRUE(agent.sendExecCmd(200, "lib_version"));
    const auto version = waitReply<ExecCmdRsp>(EXEC_CMD_RSP, ++n);
    EXPECT_EQ(version.m_errCode, 0);
    EXPECT_EQ(version.m_rspData.rfind("lib_version: majorVersion=0, minorVersion=2, currentDateTime=", 0), 0u);

    EXPECT_EQ(client->delFunction("f"), 0);
    ASSERT_TRUE(agent.sendExecCmd(201, "f;1"));
    EXPECT_EQ(waitReply<ExecCmdRsp>(EXEC_CMD_RSP, ++n).m_errCode, -1);
}

TEST_F(MonitorClientTest, FunctionsMayCallBackIntoTheLibraryAndMayThrow)
{
    setUpClient();
    client->addFunction("reenter", "reenter", [this](const std::string&, std::int32_t& err, std::string& reply) {
        err = client->addFunction("late", "late", [](const std::string&, std::int32_t&, std::string&) {});
        client->send("from-function", "1", 1);
        reply = "ok";
    });
    client->addFunction("boom", "boom", [](const std::string&, std::int32_t&, std::string&) {
        throw std::runtime_error("broken");
    });
    startConfirmed();

    ASSERT_TRUE(agent.sendExecCmd(1, "reenter"));
    const auto reply = waitReply<ExecCmdRsp>(EXEC_CMD_RSP, 1);
    EXPECT_EQ(reply.m_errCode, 0);
    EXPECT_EQ(reply.m_rspData, "ok");

    ASSERT_TRUE(agent.sendExecCmd(2, "boom"));
    const auto failed = waitReply<ExecCmdRsp>(EXEC_CMD_RSP, 2);
    EXPECT_EQ(failed.m_errCode, -1);
    EXPECT_NE(failed.m_rspData.find("broken"), std::string::npos);

    // The library still answers afterwards.
    ASSERT_TRUE(agent.sendGetCmd(3));
    EXPECT_EQ(waitReply<GetCmdRsp>(GET_CMD_RSP).m_rspData.size(), 4u);
}

TEST_F(MonitorClientTest, CacheModesAndTheCacheRequest)
{
    setUpClient();
    // No connection yet: mode 2 keeps nothing, mode 1 keeps the value anyway.
    EXPECT_EQ(client->send("two", "x", 2), -1);
    EXPECT_EQ(client->send("one", "y", 1), -1);
    startConfirmed();
    EXPECT_EQ(client->send("two", "z", 2), 0);
    EXPECT_EQ(client->send("zero", "w", 0), 0);

    ASSERT_TRUE(agent.sendGetLibCache(77));
    const auto cache = waitReply<GetLibCacheRsp>(GET_LIB_CACHE_RSP);
    EXPECT_EQ(cache.m_requestId, 77);
    EXPECT_EQ(cache.m_cache, (std::map<std::string, std::string>{{"one", "y"}, {"two", "z"}}));
}

TEST_F(MonitorClientTest, FailedParentChecksCloseTheLinkAndNothingIsAnswered)
{
    struct Case {
        const char* name;
        std::int32_t type;
        std::vector<std::string> paths;
        std::string belongId;
    } cases[] = {
        {"agent of type 1", 1, {"agent-01"}, "agent-01"},
        {"two paths", 2, {"agent-01", "agent-01"}, "agent-01"},
        {"path is not the agent", 2, {"agent-02"}, ""},
        {"another agent than configured", 2, {"agent-01"}, "agent-99"},
    };
    for (const auto& c : cases) {
        MonitorAgent local;
        local.setConfirmation(c.type, c.paths);
        MonitorAgentClient lib;
        lib.setReconnectInterval(20);
        ASSERT_EQ(lib.setBaseParams(local.address(), "lib", "", c.belongId, "m"), 0);
        ASSERT_EQ(lib.setFunctionParams(1, ","), 0);
        ASSERT_EQ(lib.start(), 0);
        // The closed link makes the client connect and announce itself again.
        EXPECT_TRUE(local.waitForMessages(CONNECTED_DATA, 2)) << c.name;
        local.setAnswerConnected(false);
        ASSERT_TRUE(local.waitFor([&] {
            return local.sendGetCmd(5) && local.sendGetLibCache(6) && local.sendExecCmd(7, "lib_version");
        })) << c.name;
        // Requests from an agent that was never confirmed are refused.
        EXPECT_FALSE(local.waitForMessages(GET_CMD_RSP, 1, std::chrono::milliseconds(200))) << c.name;
        EXPECT_TRUE(local.messages(GET_LIB_CACHE_RSP).empty()) << c.name;
        EXPECT_TRUE(local.messages(EXEC_CMD_RSP).empty()) << c.name;
    }
}

TEST_F(MonitorClientTest, AnyAgentPassesWithAnEmptyBelongId)
{
    setUpClient("");
    startConfirmed();
    EXPECT_EQ(read<LibCustomData>(agent.messages(LIB_CUSTOM_DATA).back()).m_info.m_belongId, "agent-01");
}

TEST_F(MonitorClientTest, ReconnectsAfterLossAndIsConfirmedAgain)
{
    setUpClient();
    client->send("kept", "v", 1);
    startConfirmed();
    ASSERT_EQ(agent.acceptedConnections(), 1);

    // Lost, and the next agent connection stays unconfirmed: data then carries no agent id.
    agent.setAnswerConnected(false);
    agent.dropClients();
    ASSERT_TRUE(agent.waitForConnections(2));
    ASSERT_TRUE(agent.waitForMessages(CONNECTED_DATA, 2));
    const std::size_t before = agent.messages(LIB_CUSTOM_DATA).size();
    ASSERT_TRUE(agent.waitFor([&] { return client->send("now", "1", 0) == 0; }));
    ASSERT_TRUE(agent.waitForMessages(LIB_CUSTOM_DATA, before + 1));
    EXPECT_EQ(read<LibCustomData>(agent.messages(LIB_CUSTOM_DATA).back()).m_info.m_belongId, "");

    // The agent confirms late on the same connection: the cache is sent again.
    ASSERT_TRUE(agent.sendConnected());
    ASSERT_TRUE(agent.waitForMessages(LIB_CUSTOM_DATA, before + 2));
    const auto resent = read<LibCustomData>(agent.messages(LIB_CUSTOM_DATA).back());
    EXPECT_EQ(resent.m_info.m_belongId, "agent-01");
    EXPECT_EQ(customPairs(resent), (std::map<std::string, std::string>{{"kept", "v"}}));
    ASSERT_TRUE(agent.sendGetCmd(1));
    EXPECT_EQ(waitReply<GetCmdRsp>(GET_CMD_RSP).m_requestId, 1);
}

TEST_F(MonitorClientTest, StopClearsTheConfirmedAgent)
{
    setUpClient();
    startConfirmed();
    EXPECT_EQ(client->stop(), 0);
    // Started again, the new connection is confirmed anew (a stale confirmed agent would make
    // the check fail).
    startConfirmed();
    EXPECT_EQ(agent.messages(CONNECTED_DATA).size(), 2u);
}

TEST_F(MonitorClientTest, WithoutFunctionThreadsCommandsAreAnsweredWithAnError)
{
    setUpClient("agent-01", 0);
    startConfirmed();
    ASSERT_TRUE(agent.sendGetCmd(4));
    const auto list = waitReply<GetCmdRsp>(GET_CMD_RSP);
    EXPECT_EQ(list.m_requestId, 4);
    EXPECT_EQ(list.m_errCode, -1);
    ASSERT_TRUE(agent.sendExecCmd(5, "lib_version"));
    EXPECT_EQ(waitReply<ExecCmdRsp>(EXEC_CMD_RSP).m_errCode, -1);
    ASSERT_TRUE(agent.sendGetLibCache(6));
    EXPECT_EQ(waitReply<GetLibCacheRsp>(GET_LIB_CACHE_RSP).m_requestId, 6);
}

TEST_F(MonitorClientTest, BadBodiesAreDroppedAndTheLinkGoesOn)
{
    setUpClient();
    startConfirmed();
    CmdReq request;
    request.m_requestId = 1;
    std::string good = encodeMessage(request, GET_CMD_REQ);
    std::string lengthLies = good;
    lengthLies[4] = static_cast<char>(lengthLies[4] + 4);
    const std::string bodies[] = {
        std::string("\x11\x10", 2),                  // shorter than the prefix
        good.substr(0, good.size() - 4),             // document cut
        good + "tail",                               // overlong
        lengthLies,                                  // length field disagrees
        std::string("\x0b\x10\0\0\x0d\0\0\0\x05\0\0\0\0", 13), // EXEC_CMD_REQ without root
        std::string("\x07\x10\0\0", 4) + std::string(4, '\0'), // FLUSH_AGENT_REQ: unhandled
    };
    for (const auto& b : bodies) ASSERT_TRUE(agent.sendBody(b));
    ASSERT_TRUE(agent.sendGetCmd(9));
    const auto list = waitReply<GetCmdRsp>(GET_CMD_RSP);
    EXPECT_EQ(list.m_requestId, 9);
    EXPECT_EQ(agent.messages(GET_CMD_RSP).size(), 1u);
    EXPECT_EQ(agent.acceptedConnections(), 1);
}

TEST_F(MonitorClientTest, DestroyingAStartedClientClosesItsLink)
{
    setUpClient();
    startConfirmed();
    client.reset();
    MonitorAgentClient second;
    second.setReconnectInterval(20);
    ASSERT_EQ(second.setBaseParams(agent.address(), "lib-8", "alias", "agent-01", "m"), 0);
    ASSERT_EQ(second.setFunctionParams(1, ","), 0);
    ASSERT_EQ(second.start(), 0);
    ASSERT_TRUE(agent.waitForMessages(CONNECTED_DATA, 2));
    EXPECT_EQ(read<ConnectedData>(agent.messages(CONNECTED_DATA).back()).m_info.m_alias, "alias");
}

TEST_F(MonitorClientTest, LostConfirmationMakesTheLibraryAnnounceItselfAgain)
{
    setUpClient();
    client->setConfirmTimeout(50);
    agent.setAnswerConnected(false);
    ASSERT_EQ(client->start(), 0);
    // Unanswered, the link is closed and the library connects and announces itself anew.
    ASSERT_TRUE(agent.waitForConnections(2));
    ASSERT_TRUE(agent.waitForMessages(CONNECTED_DATA, 2));

    // Once an announcement is answered the agent is confirmed and its commands are answered.
    const std::size_t before = agent.messages(LIB_CUSTOM_DATA).size();
    agent.setAnswerConnected(true);
    ASSERT_TRUE(agent.waitForMessages(LIB_CUSTOM_DATA, before + 1));
    const int links = agent.acceptedConnections();
    ASSERT_TRUE(agent.sendGetCmd(3));
    EXPECT_EQ(waitReply<GetCmdRsp>(GET_CMD_RSP).m_requestId, 3);
    // A confirmed link is kept past the time-out.
    EXPECT_FALSE(agent.waitForConnections(links + 1, std::chrono::milliseconds(200)));
}
