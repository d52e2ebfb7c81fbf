// The bridge agents' record packages: every size and offset of their layouts, the member-by-
// member codec, and the checks a received package must pass.
#include <QV/Agent/AgentDocuments.h>
#include <QV/Agent/RecordPackage.h>
#include <QV/Base/Adapter/TextField.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace QV::Base::Adapter;

TEST(AgentRecordLayout, HasTheBridgeAgentsRecordSizes)
{
    const std::vector<std::pair<AgentRecord, std::size_t>> sizes = {
        {AgentRecord::UserLoginReq, 232},   {AgentRecord::UserLoginRsp, 164},
        {AgentRecord::UserLogoutRsp, 27},   {AgentRecord::RspInfo, 136},
        {AgentRecord::OrderInsert, 304},    {AgentRecord::OrderCancel, 240},
        {AgentRecord::OrderRtn, 456},       {AgentRecord::TradeRtn, 360},
        {AgentRecord::OrderQryReq, 252},    {AgentRecord::TradeQryReq, 260},
        {AgentRecord::PositionQryReq, 220}, {AgentRecord::PositionDetailsQryReq, 184},
        {AgentRecord::AccountQryReq, 68},   {AgentRecord::OrderQryRsp, 560},
        {AgentRecord::TradeQryRsp, 464},    {AgentRecord::PositionQryRsp, 288},
        {AgentRecord::PositionDetailsQryRsp, 304}, {AgentRecord::AccountQryRsp, 312},
    };
    for (const auto& s : sizes) {
        const AgentRecordDesc& desc = agentRecordDesc(s.first);
        EXPECT_EQ(s.second, agentWireSize(desc)) << desc.name;
    }
    // Members that land at the alignment boundaries.
    EXPECT_EQ(192, agentWireOffset(agentRecordDesc(AgentRecord::OrderInsert), "m_price"));
    EXPECT_EQ(272, agentWireOffset(agentRecordDesc(AgentRecord::OrderInsert), "m_triggerPrice"));
    EXPECT_EQ(104, agentWireOffset(agentRecordDesc(AgentRecord::OrderQryRsp), "m_orderRtn"));
    EXPECT_EQ(320, agentWireOffset(agentRecordDesc(AgentRecord::OrderRtn), "m_averageFilledPrice"));
    EXPECT_EQ(136, agentWireOffset(agentRecordDesc(AgentRecord::PositionStatics), "m_openCost"));
    EXPECT_EQ(216, agentWireOffset(agentRecordDesc(AgentRecord::AccountInfo), "m_totalMV"));
}

TEST(AgentPackageLayout, SendsRequestsOfTheTablesLengths)
{
    const std::vector<std::pair<int32_t, std::size_t>> lengths = {
        {3003, 240}, {3001, 312}, {3002, 248}, {3004, 264}, {3005, 272}, {3006, 232}, {3007, 196}, {3008, 80}};
    for (const auto& l : lengths) {
        const AgentPackageLayout* layout = agentRequestLayout(l.first);
        ASSERT_NE(nullptr, layout) << l.first;
        EXPECT_EQ(l.second, layout->size) << l.first;
    }
    EXPECT_EQ(nullptr, agentRequestLayout(3009));
}

TEST(AgentPackageLayout, ReadsAnswersAtTheTablesOffsets)
{
    struct Row {
        int32_t type;
        std::size_t rspInfo, isLast, size;
    };
    const std::vector<Row> rows = {
        {3001, 312, 0, 448},      {3002, 248, 0, 384},      {3009, 0, 0, 464},        {3010, 0, 0, 368},
        {3011, 172, 0, 308},      {3012, 35, 0, 171},       {3013, 568, 704, 705},    {3014, 472, 608, 609},
        {3015, 296, 432, 433},    {3016, 312, 448, 449},    {3017, 320, 456, 457},
    };
    for (const auto& r : rows) {
        const AgentPackageLayout* layout = agentAnswerLayout(r.type);
        ASSERT_NE(nullptr, layout) << r.type;
        EXPECT_EQ(r.rspInfo, layout->rspInfoOffset) << r.type;
        EXPECT_EQ(r.isLast, layout->isLastOffset) << r.type;
        EXPECT_EQ(r.size, layout->size) << r.type;
    }
    for (int32_t type : {3003, 3004, 3005, 3006, 3007, 3008, 3018, 0, -1}) EXPECT_EQ(nullptr, agentAnswerLayout(type)) << type;
}

TEST(AgentPackageCodec, WritesMembersAtTheirOffsetsLittleEndian)
{
    UserLoginReq login{};
    setText(login.m_brokerID, "9999");
    setText(login.m_accountID, "A0001");
    setText(login.m_password, "pw");
    login.m_tradingDay = 20240105;
    const std::vector<char> p = encodeAgentRequest(*agentRequestLayout(3003), &login, 0);
    ASSERT_EQ(240u, p.size());
    EXPECT_EQ(3003, readLE32(p.data()));
    EXPECT_EQ(240, readLE32(p.data() + 4));
    EXPECT_STREQ("", p.data() + 8);          // the user text
    EXPECT_STREQ("A0001", p.data() + 8 + 32); // the account text
    EXPECT_EQ(20240105, readLE32(p.data() + 8 + 64));
    EXPECT_STREQ("9999", p.data() + 8 + 68);
    EXPECT_STREQ("pw", p.data() + 8 + 79);

    PositionDetailsQryReq q{};
    q.m_requestID = 0x01020304;
    q.m_queryFlag = 2;
    const std::vector<char> qp = encodeAgentRequest(*agentRequestLayout(3007), &q, 77);
    ASSERT_EQ(196u, qp.size());
    EXPECT_EQ(4, qp[8 + 176]);
    EXPECT_EQ(1, qp[8 + 179]);
    EXPECT_EQ(2, readLE32(qp.data() + 8 + 180));
    EXPECT_EQ(77, readLE32(qp.data() + 8 + 184));
}

TEST(AgentPackageCodec, ReadsBackEveryRecordItWrote)
{
    for (int k = 0; k < static_cast<int>(AgentRecord::Count); ++k) {
        const AgentRecordDesc& desc = agentRecordDesc(static_cast<AgentRecord>(k));
        std::vector<char> record(agentRecordSize(static_cast<AgentRecord>(k)), 0);
        // Every member through its document: distinct numbers and texts.
        for (std::size_t i = 0; i < desc.count; ++i) {
            const AgentFieldDesc& f = desc.fields[i];
            if (f.kind == AgentFieldKind::Int32) {
                const int32_t v = 100 + static_cast<int32_t>(i);
                std::memcpy(record.data() + f.offset, &v, 4);
            } else if (f.kind == AgentFieldKind::Double) {
                const double v = 0.5 + static_cast<double>(i);
                std::memcpy(record.data() + f.offset, &v, 8);
            } else if (f.kind == AgentFieldKind::Text) {
                std::strncpy(record.data() + f.offset, f.key, std::min(f.size, f.wireWidth) - 1);
            }
        }
        std::vector<char> wire(agentWireSize(desc));
        encodeAgentRecord(desc, record.data(), wire.data());
        std::vector<char> back(record.size(), 0);
        decodeAgentRecord(desc, wire.data(), back.data());
        bson::BSONObjBuilder a, b;
        toBson(a, "r", desc, record.data());
        toBson(b, "r", desc, back.data());
        EXPECT_TRUE(a.obj().binaryEqual(b.obj())) << desc.name;
    }
}

TEST(AgentPackageCodec, CutsAWireTextLongerThanOurMember)
{
    // A wire text without its terminator is read up to our member's width less one: the
    // system name fills all 44 bytes on the wire, ours keeps 43.
    const AgentRecordDesc& desc = agentRecordDesc(AgentRecord::UserLoginRsp);
    std::vector<char> wire(agentWireSize(desc), 0);
    std::memset(wire.data() + agentWireOffset(desc, "m_systemName"), 'n', 44);
    UserLoginRsp rsp{};
    decodeAgentRecord(desc, wire.data(), &rsp);
    EXPECT_EQ(std::string(sizeof rsp.m_systemName - 1, 'n'), std::string(rsp.m_systemName));
}

TEST(AgentPackageCheck, DropsPackagesThatDoNotHoldTheirLayout)
{
    auto make = [](int32_t type, int32_t length, std::size_t size) {
        std::vector<char> p(std::max<std::size_t>(size, 8), 0);
        writeLE32(p.data(), type);
        writeLE32(p.data() + 4, length);
        p.resize(size);
        return p;
    };
    struct Case {
        const char* what;
        std::vector<char> package;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"whole order report", make(3009, 464, 464), true},
        {"report with bytes beyond its layout", make(3009, 470, 470), true},
        {"length field 0", make(3009, 0, 464), false},
        {"negative length field", make(3009, -464, 464), false},
        {"length field larger than the body", make(3009, 465, 464), false},
        {"length field smaller than the body", make(3009, 463, 464), false},
        {"body shorter than its type needs", make(3013, 704, 704), false},
        {"head only", make(3011, 8, 8), false},
        {"shorter than a head", make(3011, 4, 4), false},
        {"request type from a bridge agent", make(3005, 272, 272), false},
        {"login request from a bridge agent", make(3003, 240, 240), false},
        {"unknown type", make(4000, 600, 600), false},
    };
    for (const auto& c : cases) {
        std::string why;
        const AgentPackageLayout* layout = checkAgentAnswer(c.package.data(), c.package.size(), why);
        EXPECT_EQ(c.accepted, layout != nullptr) << c.what << ": " << why;
        if (!c.accepted) {
            EXPECT_FALSE(why.empty()) << c.what;
        }
    }
    std::string why;
    EXPECT_EQ(nullptr, checkAgentAnswer(nullptr, 0, why));
}

} // namespace
