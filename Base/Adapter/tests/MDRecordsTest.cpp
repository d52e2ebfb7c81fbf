#include <QV/Base/Adapter/AdapterParams.h>
#include <QV/Base/Adapter/MDRecords.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

using namespace QV::Base::Adapter;

TEST(MDRecords, BatchOfTwoL2TicksPlacesSecondItemAfterFirstLength)
{
    std::vector<char> block(sizeof(BatchMsg) + 2 * sizeof(L2Tick));
    auto* batch = reinterpret_cast<BatchMsg*>(block.data());
    batch->m_type = MsgType::Batch;
    batch->m_length = static_cast<int32_t>(block.size());
    batch->m_msgType = MsgType::L2Tick;
    batch->m_count = 2;
    for (int i = 0; i < 2; ++i) {
        L2Tick tick{};
        tick.m_type = MsgType::L2Tick;
        tick.m_length = sizeof(L2Tick);
        tick.m_bidLevels[0].m_price = 10.5 + i;
        std::memcpy(batch->m_data + i * sizeof(L2Tick), &tick, sizeof(tick));
    }
    EXPECT_EQ(16 + 2 * 721, batch->m_length);
    const char* second = batch->m_data + reinterpret_cast<const BaseMD*>(batch->m_data)->m_length;
    EXPECT_EQ(737, second - block.data());
    double price;
    std::memcpy(&price, second + 313, sizeof(price));
    EXPECT_EQ(11.5, price);
}

TEST(MDRecords, SourceOfEightCharactersHasNoClosingNul)
{
    BaseMD header{};
    std::memset(&header.m_instrumentKey, 'x', 1); // the byte after the source stays as it was
    setSource(header.m_source, "ABCDEFGHIJ");
    EXPECT_EQ(0, std::memcmp(header.m_source, "ABCDEFGH", 8));
    EXPECT_EQ('x', reinterpret_cast<const char*>(&header)[16]);
    setSource(header.m_source, "SH");
    EXPECT_STREQ("SH", header.m_source);
}

TEST(MDRecords, TimestampSplitsIntoDateAndTime)
{
    int32_t date = 0, time = 0;
    splitTimestamp(20240105093015250LL, date, time);
    EXPECT_EQ(20240105, date);
    EXPECT_EQ(93015250, time);
}

TEST(MDRecords, KeysOrderByExchangeThenCodeAsUnsignedBytes)
{
    auto key = [](Exchange e, const char* code) {
        InstrumentKey k{};
        k.m_exchangeID = e;
        std::strncpy(k.m_instrumentID, code, sizeof(k.m_instrumentID));
        return k;
    };
    EXPECT_LT(key(Exchange::SSE, "zzz"), key(Exchange::SZSE, "000001"));
    EXPECT_LT(key(Exchange::SSE, "600000"), key(Exchange::SSE, "600001"));
    EXPECT_LT(key(Exchange::SSE, "A"), key(Exchange::SSE, "\xE4"));
    EXPECT_EQ(key(Exchange::SSE, "600000"), key(Exchange::SSE, "600000"));
    EXPECT_EQ("m_exchangeID:5, m_instrumentID:600000", key(Exchange::SSE, "600000").toString());

    // A code that fills the whole array is compared and printed within it.
    InstrumentKey full{};
    std::memset(full.m_instrumentID, '9', sizeof(full.m_instrumentID));
    EXPECT_EQ(std::string(32, '9'), full.toString().substr(full.toString().size() - 32));
    std::map<InstrumentKey, int> map{{full, 1}, {key(Exchange::NA, "1"), 2}};
    EXPECT_EQ(1, map[full]);
}

TEST(MDRecords, NameLookupsAreExactAndCaseSensitive)
{
    EXPECT_EQ(Exchange::US, toExchange("MAX"));
    EXPECT_EQ(Exchange::US, toExchange("US"));
    EXPECT_STREQ("US", toName(Exchange::US));
    EXPECT_EQ(Exchange::NA, toExchange(""));
    EXPECT_EQ(Exchange::NA, toExchange("nasdaq"));
    EXPECT_EQ(Exchange::NA, toExchange(nullptr));
    EXPECT_EQ(Exchange::NASDAQ, toExchange("NASDAQ"));
    EXPECT_STREQ("BullBearPut", toName(static_cast<InstrumentType>(0x80001)));
    EXPECT_EQ(static_cast<InstrumentType>(0x80000), toInstrumentType("Put"));
    // Combined bits are not composed into a name.
    EXPECT_STREQ("", toName(static_cast<SubDataType>(3)));
    EXPECT_STREQ("InsStatus", toName(SubDataType::InsStatus));
    EXPECT_EQ(SubFlowType::BATCH, toSubFlowType("BATCH"));
    EXPECT_EQ(MsgType::RawOMD, toMsgType("RawOMD"));
    EXPECT_STREQ("AccountQryRsp", toName(static_cast<MsgType>(3017)));
    EXPECT_STREQ("", toName(static_cast<MsgType>(3018)));
    EXPECT_EQ(TradingStatus::Fuse, toTradingStatus("Fuse"));
    EXPECT_EQ(TradingStatus::NA, toTradingStatus("fuse"));
}

TEST(AdapterParams, QuoteExchangeListTrimsDropsEmptyAndMapsUnknownToZero)
{
    struct Case {
        const char* text;
        std::set<Exchange> expected;
    } cases[] = {
        {" SSE , SZSE ,, HKEX ", {Exchange::SSE, Exchange::SZSE, Exchange::HKEX}},
        {"SSE,sse", {Exchange::NA, Exchange::SSE}},
        {"US,MAX", {Exchange::US}},
        {"", {}},
        {" , ", {}},
    };
    for (const Case& c : cases) {
        AdapterParams params;
        params.setQuoteExchanges(c.text);
        EXPECT_EQ(c.expected, params.m_quoteExchanges) << c.text;
    }
}

TEST(AdapterParams, CopyKeepsEveryFieldIncludingTheLibraryHandle)
{
    AdapterParams params;
    int library = 0;
    params.m_adapterID = "ve";
    params.m_passwordT = "secret";
    params.m_quoteExchanges = {Exchange::SSE};
    params.m_library = &library;
    params.m_tickFreq = 3;
    AdapterParams copy(params);
    EXPECT_EQ(params, copy);
    EXPECT_EQ(&library, copy.m_library);
    const AdapterParams& same = copy;
    copy = same;
    EXPECT_EQ(params, copy);
    EXPECT_NE(AdapterParams(), copy);
}
