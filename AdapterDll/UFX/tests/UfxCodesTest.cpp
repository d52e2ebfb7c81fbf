// The code tables, the fields each function declares, the row conversions and the push
// acceptance rules, as tables of cases.
#include "ToString.h"
#include "UfxCodes.h"
#include "UfxPushRules.h"
#include "UfxQueryRecords.h"
#include "UfxRecords.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace QV::Base::Adapter;

namespace {

struct MarketCase {
    int exchange;
    const char* market;
};
class MarketNo : public ::testing::TestWithParam<MarketCase> {};
TEST_P(MarketNo, MapsBothWays)
{
    EXPECT_EQ(GetParam().market, toUfxMarketNo(GetParam().exchange));
    if (GetParam().market[0]) {
        EXPECT_EQ(GetParam().exchange, fromUfxMarketNo(GetParam().market));
    }
}
INSTANTIATE_TEST_SUITE_P(Table, MarketNo,
                         ::testing::Values(MarketCase{1, "4"}, MarketCase{2, "7"}, MarketCase{3, "9"}, MarketCase{4, "3"},
                                           MarketCase{5, "1"}, MarketCase{6, "2"}, MarketCase{0, ""}, MarketCase{7, ""}));

TEST(UfxCodes, UnknownMarketTextsGiveNoExchange)
{
    for (const char* m : {"10", "", "1 "}) EXPECT_EQ(0, fromUfxMarketNo(m)) << m;
}

struct DirectionCase {
    int direction;
    const char* code;
    const char* plain;
    const char* repo;
};
class EntrustDirection : public ::testing::TestWithParam<DirectionCase> {};
TEST_P(EntrustDirection, DependsOnTheReverseRepoCode)
{
    EXPECT_EQ(GetParam().plain, toUfxEntrustDirection(GetParam().direction, isReverseRepoCode(GetParam().code)));
    EXPECT_EQ(GetParam().repo, toUfxEntrustDirection(GetParam().direction, true));
}
INSTANTIATE_TEST_SUITE_P(Table, EntrustDirection,
                         ::testing::Values(DirectionCase{1, "600000", "1", "5"}, DirectionCase{2, "600000", "2", "6"},
                                           DirectionCase{3, "", "26", "26"}, DirectionCase{4, "", "27", "27"},
                                           DirectionCase{7, "", "50", "50"}, DirectionCase{8, "", "51", "51"},
                                           DirectionCase{5, "", "", ""}));

TEST(UfxCodes, ReverseRepoCodesAreWholeTexts)
{
    EXPECT_TRUE(isReverseRepoCode("204001"));
    EXPECT_TRUE(isReverseRepoCode("131810"));
    EXPECT_FALSE(isReverseRepoCode("204001 "));
    EXPECT_FALSE(isReverseRepoCode("600000"));
    EXPECT_EQ(1, fromUfxEntrustDirection("5"));
    EXPECT_EQ(2, fromUfxEntrustDirection("6"));
    EXPECT_EQ(0, fromUfxEntrustDirection("26"));
}

TEST(UfxCodes, PriceTypes)
{
    EXPECT_EQ('0', toUfxPriceType(2, 7));
    EXPECT_EQ('1', toUfxPriceType(1, 3));
    EXPECT_EQ('a', toUfxPriceType(1, 5));
    EXPECT_EQ('C', toUfxPriceType(1, 6));
    EXPECT_EQ(0, toUfxPriceType(1, 7));
    EXPECT_EQ(0, toUfxPriceType(3, 5));
}

struct StateCase {
    char state;
    int status;
    int final; // 1 final, 0 not, -1 outside the set
};
class EntrustState : public ::testing::TestWithParam<StateCase> {};
TEST_P(EntrustState, GivesStatusAndFinality)
{
    EXPECT_EQ(GetParam().status, fromUfxEntrustState(GetParam().state));
    bool known = false;
    const bool final = isFinalUfxEntrustState(GetParam().state, known);
    EXPECT_EQ(GetParam().final >= 0, known);
    EXPECT_EQ(GetParam().final == 1, final);
}
INSTANTIATE_TEST_SUITE_P(Table, EntrustState,
                         ::testing::Values(StateCase{'1', 1, 0}, StateCase{'3', 1, 0}, StateCase{'4', 2, 0},
                                           StateCase{'5', 8, 1}, StateCase{'6', 6, 0}, StateCase{'7', 6, 1},
                                           StateCase{'8', 10, 1}, StateCase{'9', 7, 1}, StateCase{'a', 0, 0},
                                           StateCase{'c', 8, -1}, StateCase{'D', 7, -1}, StateCase{'E', 0, -1}));

std::string declared(const std::vector<PackField>& fields)
{
    std::string s;
    for (const auto& f : fields)
        s += f.name + ":" + f.type + std::to_string(f.width) + "." + std::to_string(f.scale) + "=" + f.value + " ";
    return s;
}

UfxEntrust entrust()
{
    UfxEntrust e;
    std::memset(&e, 0, sizeof e);
    std::strcpy(e.user_token, "T");
    std::strcpy(e.account_code, "A");
    std::strcpy(e.market_no, "1");
    std::strcpy(e.stock_code, "600000");
    std::strcpy(e.entrust_direction, "1");
    std::strcpy(e.report_seat, "S1");
    e.futures_direction = '2';
    e.price_type = '0';
    e.limit_deal_amount = 5;
    std::strcpy(e.third_reff, "R");
    return e;
}

struct FieldCase {
    const char* name;
    std::vector<PackField> fields;
    const char* expected;
};
class RequestFields : public ::testing::TestWithParam<FieldCase> {};
TEST_P(RequestFields, DeclareTypeWidthScaleAndSendCondition) { EXPECT_EQ(GetParam().expected, declared(GetParam().fields)); }

FieldCase stockEntryWithoutAmount()
{
    UfxEntrust e = entrust();
    return {"91001", requestFields(e, 91001),
            "user_token:S512.0=T account_code:S32.0=A report_seat:S6.0=S1 market_no:S3.0=1 stock_code:S16.0=600000 "
            "entrust_direction:S3.0=1 price_type:C1.0=0 entrust_price:D15.4=0 third_reff:S256.0=R "};
}
FieldCase futuresEntry()
{
    UfxEntrust e = entrust();
    e.entrust_amount = 3;
    e.entrust_price = 10.5;
    return {"91004", requestFields(e, 91004),
            "user_token:S512.0=T account_code:S32.0=A market_no:S3.0=1 stock_code:S16.0=600000 entrust_direction:S3.0=1 "
            "futures_direction:C1.0=2 price_type:C1.0=0 entrust_price:D15.4=10.5 entrust_amount:D16.2=3 "
            "limit_deal_amount:D16.2=5 third_reff:S256.0=R "};
}
FieldCase cancelWithoutNumber()
{
    _91101_in in;
    std::memset(&in, 0, sizeof in);
    std::strcpy(in.user_token, "T");
    return {"91101", requestFields(in), "user_token:S512.0=T "};
}
FieldCase orderQuery()
{
    UfxQuery q;
    q.accountCode = "A";
    q.assetNo = "S01";
    q.entrustNo = 77;
    q.requestNum = 9000;
    q.entrustStateList = "1,2";
    return {"32001", queryFields(32001, q),
            "entrust_no:I8.0=77 account_code:S32.0=A asset_no:S16.0=S01 entrust_state_list:S256.0=1,2 "
            "request_num:I8.0=9000 "};
}
FieldCase assetsQuery()
{
    UfxQuery q;
    q.accountCode = "A";
    return {"35011", queryFields(35011, q), "account_code:S32.0=A combi_no:S8.0= "};
}
FieldCase depositQuery()
{
    UfxQuery q;
    q.accountCode = "A";
    return {"34003", queryFields(34003, q), "account_code:S32.0=A "};
}
INSTANTIATE_TEST_SUITE_P(Table, RequestFields,
                         ::testing::Values(stockEntryWithoutAmount(), futuresEntry(), cancelWithoutNumber(), orderQuery(),
                                           assetsQuery(), depositQuery()),
                         [](const ::testing::TestParamInfo<FieldCase>& i) { return std::string("f") + i.param.name; });

TEST(UfxRows, WholeAmountsTruncateAndRefuseWhatDoesNotFit)
{
    EXPECT_EQ(99, wholeOf(99.9));
    EXPECT_EQ(-99, wholeOf(-99.9));
    EXPECT_EQ(2147483647, wholeOf(2147483647.0));
    EXPECT_EQ(0, wholeOf(2147483648.0));
    EXPECT_EQ(0, wholeOf(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(0, wholeOf(1e300));
}

TEST(UfxRows, UnpackRowsCutsTextsAndSwapsACancelsNumbers)
{
    IF2Packer* p = NewPacker(2);
    p->AddRef();
    p->BeginPack();
    p->AddField("ErrorCode", 'I', 8, 0);
    p->AddInt(0);
    p->NewDataset("rows", 0);
    p->AddField("market_no", 'S', 3, 0);
    p->AddField("entrust_no", 'I', 8, 0);
    p->AddField("cancel_entrust_no", 'I', 8, 0);
    p->AddStr("12345"); // wider than the member
    p->AddInt(6001);
    p->AddInt(5001);
    p->AddStr("2");
    p->AddInt(5002);
    p->AddInt(0);
    p->EndPack();
    std::string bytes(static_cast<const char*>(p->GetPackBuf()), std::size_t(p->GetPackLen()));
    PackerGuard guard(p);
    IF2UnPacker* u = NewUnPacker(&bytes[0], static_cast<unsigned int>(bytes.size()));
    ASSERT_NE(nullptr, u);
    u->AddRef();
    const auto rows = UnpackRows<_91101_out>(u);
    ASSERT_EQ(2u, rows.size());
    EXPECT_STREQ("123", rows[0]->market_no);
    EXPECT_EQ(6001, rows[0]->entrust_no);
    u->SetCurrentDatasetByIndex(1);
    u->First();
    const auto cancel = ReadSubscriber(u);
    EXPECT_EQ(5001, cancel->entrust_no); // the order's own number
    EXPECT_EQ(6001, cancel->cancel_entrust_no);
    u->Next();
    const auto plain = ReadSubscriber(u);
    EXPECT_EQ(5002, plain->entrust_no);
    EXPECT_EQ(0, plain->cancel_entrust_no);
    u->Release();
}

// The order as entered: 600000 on market 1, 1,000 shares; `numbered` once its answer gave 5001.
struct AcceptCase {
    const char* name;
    bool numbered;
    int32_t entrustNo;
    int32_t amount;
    const char* market;
    const char* code;
    bool accepted;
};
class PushAcceptance : public ::testing::TestWithParam<AcceptCase> {};
TEST_P(PushAcceptance, ByNumberOnceKnownElseByAmountMarketAndCode)
{
    UfxEntrust e;
    std::memset(&e, 0, sizeof e);
    std::strcpy(e.market_no, "1");
    std::strcpy(e.stock_code, "600000");
    e.entrust_amount = 1000;
    e.entrust_no = GetParam().numbered ? 5001 : 0;
    UfxSubscriber s;
    std::memset(&s, 0, sizeof s);
    s.entrust_no = GetParam().entrustNo;
    s.entrust_amount = GetParam().amount;
    std::strcpy(s.market_no, GetParam().market);
    std::strcpy(s.stock_code, GetParam().code);
    EXPECT_EQ(GetParam().accepted, pushMatchesEntrust(e, s));
}
INSTANTIATE_TEST_SUITE_P(
    Table, PushAcceptance,
    ::testing::Values(AcceptCase{"SameNumber", true, 5001, 1000, "1", "600000", true},
                      AcceptCase{"SameNumberOtherFields", true, 5001, 7, "2", "000001", true},
                      AcceptCase{"OtherNumber", true, 5002, 1000, "1", "600000", false},
                      AcceptCase{"NoNumberInPush", true, 0, 1000, "1", "600000", false},
                      AcceptCase{"UnnumberedAllAgree", false, 5001, 1000, "1", "600000", true},
                      AcceptCase{"UnnumberedOtherAmount", false, 5001, 999, "1", "600000", false},
                      AcceptCase{"UnnumberedZeroAmount", false, 5001, 0, "1", "600000", false},
                      AcceptCase{"UnnumberedOtherMarket", false, 5001, 1000, "2", "600000", false},
                      AcceptCase{"UnnumberedOtherCode", false, 5001, 1000, "1", "600001", false},
                      AcceptCase{"UnnumberedCodePrefix", false, 5001, 1000, "1", "60000", false}),
    [](const ::testing::TestParamInfo<AcceptCase>& i) { return std::string(i.param.name); });

struct ReportCase {
    char msgtype;
    bool finalState;
    bool orderRtn;
    bool tradeRtn;
};
class PushReportKinds : public ::testing::TestWithParam<ReportCase> {};
TEST_P(PushReportKinds, RaiseTheirReports)
{
    const UfxPushReports r = pushReports(GetParam().msgtype, GetParam().finalState);
    EXPECT_EQ(GetParam().orderRtn, r.orderRtn);
    EXPECT_EQ(GetParam().tradeRtn, r.tradeRtn);
}
INSTANTIATE_TEST_SUITE_P(Table, PushReportKinds,
                         ::testing::Values(ReportCase{'a', false, false, false}, ReportCase{'a', true, false, false},
                                           ReportCase{'b', false, true, false}, ReportCase{'c', false, true, false},
                                           ReportCase{'d', false, false, false}, ReportCase{'e', true, true, false},
                                           ReportCase{'f', true, true, false}, ReportCase{'g', false, false, true},
                                           ReportCase{'g', true, true, true}, ReportCase{'h', true, false, false},
                                           ReportCase{0, false, false, false}),
                         [](const ::testing::TestParamInfo<ReportCase>& i) {
                             const char t = i.param.msgtype ? i.param.msgtype : '0';
                             return std::string(1, t) + (i.param.finalState ? "Final" : "Open");
                         });

// An entry is packed straight from its record: the same bytes as its field list packed.
TEST(UfxRecords, EntryPacketIsItsFieldListPacked)
{
    auto bytes = [](IF2Packer* p) {
        std::string out(static_cast<const char*>(p->GetPackBuf()), std::size_t(p->GetPackLen()));
        PackerGuard release(p);
        return out;
    };
    for (const int function : {91001, 91004}) {
        auto e = boost::make_shared<UfxEntrust>(entrust());
        e->batch_no = 2;
        e->entrust_price = 0.1;
        e->entrust_amount = 300;
        e->extsystem_id = 9;
        EXPECT_EQ(bytes(PackFields(requestFields(*e, function))), bytes(PackRequest(e, function))) << function;
    }
}

// The entry's info-log text: the token masked, doubles as "%.17g", unset letters empty.
TEST(UfxRecordText, EntrustTextMasksTheTokenAndSpellsEveryField)
{
    UfxEntrust e;
    std::memset(&e, 0, sizeof e);
    std::strcpy(e.user_token, "TOKEN-SECRET");
    e.batch_no = 3;
    std::strcpy(e.account_code, "A8001");
    std::strcpy(e.asset_no, "S01");
    std::strcpy(e.combi_no, "C1");
    std::strcpy(e.market_no, "1");
    std::strcpy(e.stock_code, "600000");
    std::strcpy(e.entrust_direction, "1");
    e.price_type = '0';
    e.entrust_price = 10.01;
    e.entrust_amount = 100;
    std::strcpy(e.third_reff, "B7");
    e.entrust_no = -5;
    e.entrust_state = '6';
    e.total_deal_amount = 40;
    std::strcpy(e.deal_no, "D9");
    e.deal_price = 1e-7;
    e.deal_amount = 40;
    EXPECT_EQ("user_token=***,batch_no=3,account_code=A8001,asset_no=S01,combi_no=C1,stockholder_id=,report_seat=,"
              "market_no=1,stock_code=600000,entrust_direction=1,futures_direction=,price_type=0,"
              "entrust_price=10.01,entrust_amount=100,limit_deal_amount=0,extsystem_id=0,third_reff=B7,"
              "entrust_no=-5,entrust_state=6,total_deal_amount=40,cancel_amount=0,deal_no=D9,"
              "deal_price=9.9999999999999995e-08,deal_amount=40,\n",
              ToString::of(e));
    e.user_token[0] = 0;
    EXPECT_EQ(0u, ToString::of(e).find("user_token=,batch_no=3,"));
}

} // namespace
