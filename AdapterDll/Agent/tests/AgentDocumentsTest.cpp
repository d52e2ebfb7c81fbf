// The documents of the agent protocol, driven by one table of every record's keys, element
// types and text widths as the agent expects them.
#include <QV/Agent/AgentDocuments.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace QV::Base::Adapter;

// "key:type" in writing order; i int32, d double, s<N> text of N bytes, @Record nested.
const std::map<std::string, std::vector<std::string>> kDocuments = {
    {"InstrumentKey", {"m_exchangeID:i", "m_instrumentID:s32"}},
    {"BaseBusiness", {"m_userID:s32", "m_accountID:s32"}},
    {"UserLoginReq",
     {"m_tradingDay:i", "m_brokerID:s11", "m_password:s41", "m_userProductInfo:s11", "m_interfaceProductInfo:s11",
      "m_protocolInfo:s11", "m_macAddress:s21", "m_oneTimePassword:s41", "m_clientIPAddress:s16"}},
    {"UserLoginRsp",
     {"m_tradingDay:i", "m_loginTime:s9", "m_brokerID:s11", "m_systemName:s44", "m_frontID:i", "m_sessionID:i",
      "m_maxOrderRef:s14", "m_HKTime:s9"}},
    {"UserLogoutRsp", {"m_brokerID:s11", "m_userID:s16"}},
    {"RspInfo", {"m_requestID:i", "m_errorID:i", "m_errorMsg:s128"}},
    {"OrderInsert",
     {"m_instrumentKey:@InstrumentKey", "m_tradingDay:i", "m_insertTime:i", "m_frontID:i", "m_sessionID:i",
      "m_orderLocalRef:s32", "m_orderSysRef:s32", "m_offsetFlag:i", "m_hedgeFlag:i", "m_direction:i", "m_price:d",
      "m_volume:i", "m_minVolume:i", "m_stopPrice:d", "m_orderType:i", "m_orderAttr:i", "m_txt:s32", "m_gtdDate:i",
      "m_gtdTime:i", "m_condType:i", "m_triggerPrice:d", "m_spreadPrice:d", "m_condDate:i", "m_condTime:i",
      "m_currency:i"}},
    {"OrderCancel",
     {"m_instrumentKey:@InstrumentKey", "m_frontID:i", "m_sessionID:i", "m_orderLocalRef:s32", "m_actionLocalRef:s32",
      "m_orderSysID:s32", "m_txt:s32", "m_direction:i"}},
    {"OrderUpdate",
     {"m_instrumentKey:@InstrumentKey", "m_tradingDay:i", "m_insertTime:i", "m_frontID:i", "m_sessionID:i",
      "m_orderLocalRef:s32", "m_orderSysRef:s32", "m_offsetFlag:i", "m_hedgeFlag:i", "m_direction:i", "m_price:d",
      "m_volume:i", "m_stopPrice:d", "m_orderType:i", "m_orderAttr:i", "m_txt:s32"}},
    {"OrderRtn",
     {"m_orderInsert:@OrderInsert", "m_remainVolume:i", "m_tradeVolume:i", "m_status:i", "m_updateTime:i",
      "m_averageFilledPrice:d", "m_statusInfo:s64", "m_conditionContext:s64"}},
    {"TradeRtn",
     {"m_orderInsert:@OrderInsert", "m_tradePrice:d", "m_tradeVolume:i", "m_tradeID:s32", "m_tradeDay:i",
      "m_tradeTime:i"}},
    {"OrderQryReq", {"m_requestID:i", "m_instrumentKey:@InstrumentKey", "m_orderSysRef:s32", "m_queryFlag:i"}},
    {"TradeQryReq",
     {"m_requestID:i", "m_instrumentKey:@InstrumentKey", "m_orderSysRef:s32", "m_queryFlag:i", "m_tradeMode:i",
      "m_status:i"}},
    {"PositionQryReq", {"m_requestID:i", "m_queryFlag:i", "m_instrumentKey:@InstrumentKey"}},
    {"PositionDetailsQryReq", {"m_requestID:i", "m_queryFlag:i"}},
    {"AccountQryReq", {"m_requestID:i"}},
    {"OrderQryRsp", {"m_posiStr:s100", "m_orderRtn:@OrderRtn"}},
    {"TradeQryRsp", {"m_posiStr:s100", "m_tradeRtn:@TradeRtn"}},
    {"PositionQryRsp", {"m_posiStr:s100", "m_positionStatics:@PositionStatics"}},
    {"PositionDetailsQryRsp", {"m_posiStr:s100", "m_positionDetail:@PositionDetail"}},
    {"AccountQryRsp", {"m_accountInfo:@AccountInfo"}},
    {"PositionStatics",
     {"m_instrumentKey:@InstrumentKey", "m_baseBusiness:@BaseBusiness", "m_tradingDay:i", "m_direction:i",
      "m_hedgeFlag:i", "m_oldPosition:i", "m_position:i", "m_canCloseVol:i", "m_frozenVol:i", "m_onRoadVol:i",
      "m_openCost:d", "m_openPrice:d", "m_currency:i", "m_positionProfit:d", "m_instrumentType:i", "m_marginValue:d"}},
    {"PositionDetail",
     {"m_instrumentKey:@InstrumentKey", "m_baseBusiness:@BaseBusiness", "m_tradingDay:i", "m_openDate:i",
      "m_tradeID:s24", "m_direction:i", "m_hedgeFlag:i", "m_oldPosition:i", "m_position:i", "m_openPrice:d",
      "m_openCost:d", "m_currency:i", "m_lastPrice:d", "m_instrumentType:i", "m_marginValue:d"}},
    {"AccountInfo",
     {"m_baseBusiness:@BaseBusiness", "m_tradingDay:i", "m_preBalance:d", "m_preMargin:d", "m_premiumIncome:d",
      "m_premiumPay:d", "m_available:d", "m_fetch:d", "m_balance:d", "m_margin:d", "m_closeProfit:d",
      "m_positionProfit:d", "m_dynamicRights:d", "m_frozenMoney:d", "m_frozenFee:d", "m_fee:d", "m_frozenPremium:d",
      "m_deposit:d", "m_withdraw:d", "m_currency:i", "m_totalMV:d", "m_stockMV:d", "m_fundMV:d", "m_reverseRepoMV:d",
      "m_debt:d", "m_exchangeRate:d", "m_marginTradeEnableQuota:d", "m_shortSellEnableQuota:d",
      "m_marginTradeInterest:d", "m_shortSellInterest:d", "m_shortSellBalance:d", "m_marginValue:d"}},
};

// A record of every kind filled with distinct values, member by member, so a member read
// into the wrong place shows.
std::vector<char> filled(const AgentRecordDesc& desc, std::size_t size, int seed)
{
    std::vector<char> record(size, 0);
    std::function<void(const AgentRecordDesc&, char*, int&)> fill = [&](const AgentRecordDesc& d, char* base, int& n) {
        for (std::size_t i = 0; i < d.count; ++i) {
            const AgentFieldDesc& f = d.fields[i];
            char* at = base + f.offset;
            ++n;
            switch (f.kind) {
            case AgentFieldKind::Int32: {
                const int32_t v = seed * 1000 + n;
                std::memcpy(at, &v, 4);
                break;
            }
            case AgentFieldKind::Int64: {
                const int64_t v = seed * 100000LL + n;
                std::memcpy(at, &v, 8);
                break;
            }
            case AgentFieldKind::Double: {
                const double v = seed + n / 8.0;
                std::memcpy(at, &v, 8);
                break;
            }
            case AgentFieldKind::Bool: *at = 1; break;
            case AgentFieldKind::Text: {
                const std::string t = std::string(f.key + 2) + std::to_string(seed);
                std::strncpy(at, t.c_str(), f.size - 1);
                break;
            }
            case AgentFieldKind::Nested: fill(*f.nested, at, n); break;
            case AgentFieldKind::Int32List:
            case AgentFieldKind::DoubleList: break; // not in these records
            }
        }
    };
    int n = 0;
    fill(desc, record.data(), n);
    return record;
}

bson::BSONObj document(const AgentRecordDesc& desc, const void* record)
{
    bson::BSONObjBuilder b;
    toBson(b, "doc", desc, record);
    return b.obj().getOwned();
}

bson::BSONElement element(const bson::BSONObj& holder) { return holder.getField("doc"); }

// The outer document rebuilt with `key` changed by `change` (or left out when it returns false).
bson::BSONObj rebuilt(const bson::BSONObj& outer, const std::string& key,
                      const std::function<bool(bson::BSONObjBuilder&, const bson::BSONElement&)>& change)
{
    bson::BSONObjBuilder inner;
    bson::BSONObjIterator it(outer.getField("doc").embeddedObject());
    while (it.more()) {
        const bson::BSONElement e = it.next();
        if (key == e.fieldName())
            change(inner, e);
        else
            inner.append(e);
    }
    bson::BSONObjBuilder b;
    b.append("doc", inner.obj());
    return b.obj().getOwned();
}

// Checks a document against the table, nested records by their own entries.
void expectShape(const std::string& record, const bson::BSONObj& doc)
{
    SCOPED_TRACE(record);
    const auto& keys = kDocuments.at(record);
    bson::BSONObjIterator it(doc);
    for (const std::string& entry : keys) {
        ASSERT_TRUE(it.more()) << "missing " << entry;
        const bson::BSONElement e = it.next();
        const std::string key = entry.substr(0, entry.find(':'));
        const std::string type = entry.substr(entry.find(':') + 1);
        EXPECT_EQ(key, e.fieldName());
        switch (type[0]) {
        case 'i': EXPECT_EQ(bson::NumberInt, e.type()) << key; break;
        case 'd': EXPECT_EQ(bson::NumberDouble, e.type()) << key; break;
        case 's': EXPECT_EQ(bson::String, e.type()) << key; break;
        case '@':
            ASSERT_EQ(bson::Object, e.type()) << key;
            expectShape(type.substr(1), e.embeddedObject());
            break;
        }
    }
    EXPECT_FALSE(it.more()) << "more keys than the table lists";
}

class AgentDocumentTest : public ::testing::TestWithParam<int> {
protected:
    AgentRecord kind() const { return static_cast<AgentRecord>(GetParam()); }
    const AgentRecordDesc& desc() const { return agentRecordDesc(kind()); }
    std::size_t size() const { return agentRecordSize(kind()); }
};

TEST_P(AgentDocumentTest, WritesTheTablesKeysAndTypesInOrder)
{
    const auto record = filled(desc(), size(), 3);
    expectShape(desc().name, element(document(desc(), record.data())).embeddedObject());
}

// The same document appended member by member through the general builder (libbson), the
// reference for the bytes a peer receives.
bson::BSONObj builtByLibbson(const AgentRecordDesc& d, const char* base)
{
    bson::BSONObjBuilder b;
    for (std::size_t i = 0; i < d.count; ++i) {
        const AgentFieldDesc& f = d.fields[i];
        const char* at = base + f.offset;
        switch (f.kind) {
        case AgentFieldKind::Int32: {
            int32_t v;
            std::memcpy(&v, at, 4);
            b.append(f.key, static_cast<int>(v));
            break;
        }
        case AgentFieldKind::Int64: {
            int64_t v;
            std::memcpy(&v, at, 8);
            b.append(f.key, static_cast<long long>(v));
            break;
        }
        case AgentFieldKind::Double: {
            double v;
            std::memcpy(&v, at, 8);
            b.append(f.key, v);
            break;
        }
        case AgentFieldKind::Bool: b.appendBool(f.key, *at != 0); break;
        case AgentFieldKind::Text: b.append(f.key, std::string(at, strnlen(at, f.size))); break;
        case AgentFieldKind::Nested: b.append(f.key, builtByLibbson(*f.nested, at)); break;
        case AgentFieldKind::Int32List:
        case AgentFieldKind::DoubleList: break; // not in these records
        }
    }
    return b.obj().getOwned();
}

TEST_P(AgentDocumentTest, WritesTheBytesLibbsonWrites)
{
    // Full-width texts too: no terminator inside the member.
    for (bool full : {false, true}) {
        auto record = filled(desc(), size(), 4);
        if (full) {
            std::function<void(const AgentRecordDesc&, char*)> fillTexts = [&](const AgentRecordDesc& d, char* base) {
                for (std::size_t i = 0; i < d.count; ++i) {
                    const AgentFieldDesc& f = d.fields[i];
                    if (f.kind == AgentFieldKind::Text) std::memset(base + f.offset, 'x', f.size);
                    if (f.kind == AgentFieldKind::Nested) fillTexts(*f.nested, base + f.offset);
                }
            };
            fillTexts(desc(), record.data());
        }
        const bson::BSONObj ours = element(document(desc(), record.data())).embeddedObject();
        const bson::BSONObj reference = builtByLibbson(desc(), record.data());
        EXPECT_TRUE(ours.binaryEqual(reference)) << (full ? "full texts: " : "") << ours.toString() << "\n"
                                                 << reference.toString();
    }
}

TEST_P(AgentDocumentTest, ReadsBackWhatItWrote)
{
    const auto record = filled(desc(), size(), 5);
    const bson::BSONObj doc = document(desc(), record.data());
    std::vector<char> back(size(), 0);
    fromBson(element(doc), desc(), back.data());
    EXPECT_TRUE(document(desc(), back.data()).binaryEqual(doc));
}

TEST_P(AgentDocumentTest, ReadsKeysInAnyOrderAndIgnoresUnknownOnes)
{
    const auto record = filled(desc(), size(), 7);
    const bson::BSONObj doc = document(desc(), record.data());
    std::vector<bson::BSONElement> elements;
    bson::BSONObjIterator it(element(doc).embeddedObject());
    while (it.more()) elements.push_back(it.next());
    bson::BSONObjBuilder reversed;
    reversed.append("m_notInTheTable", 42);
    for (auto e = elements.rbegin(); e != elements.rend(); ++e) reversed.append(*e);
    bson::BSONObjBuilder outer;
    outer.append("doc", reversed.obj());
    const bson::BSONObj shuffled = outer.obj();
    std::vector<char> back(size(), 0);
    fromBson(shuffled.getField("doc"), desc(), back.data());
    EXPECT_TRUE(document(desc(), back.data()).binaryEqual(doc));
}

TEST_P(AgentDocumentTest, FailsOnEveryMissingKeyNamingIt)
{
    const auto record = filled(desc(), size(), 9);
    const bson::BSONObj doc = document(desc(), record.data());
    for (std::size_t i = 0; i < desc().count; ++i) {
        const std::string key = desc().fields[i].key;
        const bson::BSONObj without = rebuilt(doc, key, [](bson::BSONObjBuilder&, const bson::BSONElement&) { return false; });
        std::vector<char> back(size(), 0);
        try {
            fromBson(element(without), desc(), back.data());
            ADD_FAILURE() << key << " left out was read";
        } catch (const bson::BSONException& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(key)) << e.what();
        }
    }
}

TEST_P(AgentDocumentTest, FailsOnEveryKeyOfAnotherType)
{
    const auto record = filled(desc(), size(), 11);
    const bson::BSONObj doc = document(desc(), record.data());
    for (std::size_t i = 0; i < desc().count; ++i) {
        const std::string key = desc().fields[i].key;
        // int32 as double, double as int32, text as int32, nested record as text.
        const bson::BSONObj wrong = rebuilt(doc, key, [](bson::BSONObjBuilder& b, const bson::BSONElement& e) {
            switch (e.type()) {
            case bson::NumberInt: b.append(e.fieldName(), static_cast<double>(e.Int())); break;
            case bson::NumberDouble: b.append(e.fieldName(), static_cast<int>(e.Double())); break;
            case bson::String: b.append(e.fieldName(), 1); break;
            default: b.append(e.fieldName(), "not a record"); break;
            }
            return true;
        });
        std::vector<char> back(size(), 0);
        EXPECT_THROW(fromBson(element(wrong), desc(), back.data()), bson::BSONException) << key;
    }
}

std::string kindName(const ::testing::TestParamInfo<int>& info)
{
    return agentRecordDesc(static_cast<AgentRecord>(info.param)).name;
}

INSTANTIATE_TEST_SUITE_P(EveryRecord, AgentDocumentTest,
                         ::testing::Range(0, static_cast<int>(AgentRecord::Count)), kindName);

TEST(AgentDocumentTexts, KeepsEmptyAndFullTextsAndCutsLongerOnesAtACharacterBoundary)
{
    struct Case {
        std::string sent;
        std::string read;
    };
    const std::string full(31, 'x');
    // 30 ASCII characters and a two-byte character: the character would need bytes 31 and 32.
    const std::string split = std::string(30, 'a') + "\xC3\xA9";
    const std::vector<Case> cases = {
        {"", ""},
        {full, full},
        {full + "yz", full},
        {split, std::string(30, 'a')},
        {std::string(29, 'a') + "\xE4\xB8\xAD", std::string(29, 'a')},
        {std::string("ab\0cd", 5), "ab"},
    };
    for (const auto& c : cases) {
        InstrumentKey key{};
        bson::BSONObjBuilder inner;
        inner.append("m_exchangeID", 5);
        inner.append("m_instrumentID", c.sent);
        bson::BSONObjBuilder outer;
        outer.append("k", inner.obj());
        const bson::BSONObj doc = outer.obj();
        fromBson(doc.getField("k"), key);
        EXPECT_EQ(c.read, std::string(key.m_instrumentID)) << c.sent.size();
        bson::BSONObjBuilder again;
        toBson(again, "k", key);
        EXPECT_EQ(c.read, again.obj().getField("k").embeddedObject().getStringField("m_instrumentID"));
    }
}

TEST(AgentDocumentTexts, LeavesThePasswordsOutOfTheLoginTextForm)
{
    UserLoginReq req{};
    std::strcpy(req.m_brokerID, "9999");
    std::strcpy(req.m_password, "secret-one");
    std::strcpy(req.m_oneTimePassword, "secret-two");
    const std::string text = toText(req);
    EXPECT_NE(std::string::npos, text.find("m_brokerID:9999"));
    EXPECT_EQ(std::string::npos, text.find("secret"));
    EXPECT_EQ(std::string::npos, text.find("m_password"));
    RspInfo info{};
    info.m_requestID = 7;
    EXPECT_EQ("m_requestID:7, m_errorID:0, m_errorMsg:", toText(info));
}

TEST(AgentDocumentTexts, ANestedRecordSentAsAnotherTypeFailsTheRead)
{
    bson::BSONObjBuilder inner;
    inner.append("m_orderInsert", "text");
    bson::BSONObjBuilder outer;
    outer.append("rtn", inner.obj());
    const bson::BSONObj doc = outer.obj();
    OrderRtn rtn{};
    EXPECT_THROW(fromBson(doc.getField("rtn"), rtn), bson::BSONException);
    EXPECT_THROW(fromBson(doc.getField("absent"), rtn), bson::BSONException);
}

} // namespace

namespace {

bson::BSONObj listDoc(const std::function<void(bson::BSONObjBuilder&)>& fill)
{
    bson::BSONObjBuilder inner;
    fill(inner);
    bson::BSONObjBuilder outer;
    outer.append("l", inner.obj());
    return outer.obj().getOwned();
}

TEST(AgentListDocuments, AppendLenElementsAndLookNoFurther)
{
    struct Case {
        const char* what;
        bson::BSONObj doc;
        std::size_t appended;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"len 0", listDoc([](bson::BSONObjBuilder& b) { b.append("len", 0); b.append("0", 5); }), 0, false},
        {"negative len", listDoc([](bson::BSONObjBuilder& b) { b.append("len", -3); }), 0, false},
        {"len 2 of 3 entries",
         listDoc([](bson::BSONObjBuilder& b) { b.append("len", 2); b.append("0", 1); b.append("1", 2); b.append("2", 3); }), 2,
         false},
        {"len 3 without entry 2",
         listDoc([](bson::BSONObjBuilder& b) { b.append("len", 3); b.append("0", 1); b.append("1", 2); }), 0, true},
        {"len of a billion", listDoc([](bson::BSONObjBuilder& b) { b.append("len", 1000000000); b.append("0", 1); }), 0,
         true},
        {"entry of another type",
         listDoc([](bson::BSONObjBuilder& b) { b.append("len", 1); b.append("0", 1.5); }), 0, true},
        {"len as a double", listDoc([](bson::BSONObjBuilder& b) { b.append("len", 1.0); b.append("0", 1); }), 0, true},
        {"no len", listDoc([](bson::BSONObjBuilder& b) { b.append("0", 1); }), 0, true},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> list{99};
        bool failed = false;
        try {
            fromBson(c.doc.getField("l"), list);
        } catch (const bson::BSONException&) {
            failed = true;
        }
        EXPECT_EQ(c.fails, failed) << c.what;
        ASSERT_EQ(c.appended + 1, list.size()) << c.what << ": appends to what the list held";
    }
}

TEST(AgentListDocuments, RoundTripRecordsAndNumbers)
{
    std::vector<InstrumentKey> keys(2);
    keys[0].m_exchangeID = Exchange::SSE;
    std::strcpy(keys[1].m_instrumentID, "600000");
    std::vector<double> prices{1.5, -2.25};
    bson::BSONObjBuilder b;
    toBson(b, "keys", keys);
    toBson(b, "prices", prices);
    const bson::BSONObj doc = b.obj();
    std::vector<InstrumentKey> keysBack;
    std::vector<double> pricesBack;
    fromBson(doc.getField("keys"), keysBack);
    fromBson(doc.getField("prices"), pricesBack);
    ASSERT_EQ(2u, keysBack.size());
    EXPECT_EQ(Exchange::SSE, keysBack[0].m_exchangeID);
    EXPECT_STREQ("600000", keysBack[1].m_instrumentID);
    EXPECT_EQ(prices, pricesBack);
}

} // namespace
