// The market data centre's push handlers fed with decoded records built from the input: the
// first byte of each step picks the handler, the following bytes the key (one of a few known
// instruments or an unknown one), counts (negative, zero, fewer than the rows that came) and
// the values (prices and volumes of any sign and size). Pushes arrive decoded from the quote
// client, whose own targets cover the wire; here the records' counts and values are the input.
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

struct StockDataCenterTestPeer {
    static void run(StockDataCenter& c, const std::uint8_t* data, std::size_t size);
};

namespace {

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t byte()
    {
        if (!n) return 0;
        --n;
        return *p++;
    }
    template <typename T>
    T value()
    {
        T v{};
        unsigned char raw[sizeof(T)] = {};
        for (auto& b : raw) b = byte();
        std::memcpy(&v, raw, sizeof v);
        return v;
    }
};

const char* const kCodes[] = {"00001", "00700", "AAPL", "600000", "NOPE"};
const int kExchanges[] = {7, 7, 9, 5, 7};

Market::Quote::InstrumentKey keyOf(Reader& r)
{
    const int i = r.byte() % 5;
    Market::Quote::InstrumentKey k;
    k.exchange = kExchanges[i];
    k.setCode(kCodes[i], std::strlen(kCodes[i]));
    return k;
}

template <typename Record, typename Row, typename Fill>
Market::QuoteDef::CountedPtr<Record> counted(Reader& r, Fill fill)
{
    const std::size_t rows = r.byte() % 9;
    auto rec = Market::QuoteDef::makeCounted<Record, Row>(rows);
    // The declared count never claims more rows than came; it may claim fewer or be negative.
    const int declared = static_cast<int>(r.byte()) - 128;
    rec->count = declared < 0 ? declared : static_cast<int>(declared % (rows + 1));
    for (std::size_t i = 0; i < rows; ++i) fill(rec->rows()[i]);
    return rec;
}

} // namespace

void StockDataCenterTestPeer::run(StockDataCenter& c, const std::uint8_t* data, std::size_t size)
{
    using namespace Market::QuoteDef;
    Reader r{data, size};
    while (r.n) {
        c.setCurrentModel(r.byte() % 12);
        switch (r.byte() % 12) {
        case 0: {
            L1TickEx t;
            t.key = keyOf(r);
            t.last = r.value<double>();
            t.preClose = r.value<double>();
            t.volume = r.value<std::int64_t>();
            c.tcpSubSnapshotL1(&t);
            c.tcpSubQuote10L1(&t);
            c.brokerSubTick(&t);
            c.brokerSubQuote10(&t);
            break;
        }
        case 1: {
            L2TickEx t;
            t.key = keyOf(r);
            t.bidLevelCount = r.value<std::int32_t>();
            t.askLevelCount = r.value<std::int32_t>();
            t.last = r.value<double>();
            c.tcpSubSnapshotL2(&t);
            c.tcpSubQuote10L2(&t);
            break;
        }
        case 2:
        case 3: {
            auto list = counted<RespGetSnapshotList, SnapshotSimple>(r, [&](SnapshotSimple& s) {
                s.key = keyOf(r);
                s.last = r.value<double>();
                s.volume = r.value<std::int64_t>();
            });
            if (r.byte() & 1) c.tcpGetSortColumn(list.get());
            else c.tcpOptionSnapshotList(list.get());
            break;
        }
        case 4: {
            auto list = counted<RtnSmallBasicList, NewSmallBasic>(r, [&](NewSmallBasic& s) { s.key = keyOf(r); });
            c.tcpSmipleOptionSnapshotList(list.get());
            c.tcpPositionsList(list.get());
            c.tcpPushIndexMent(list.get());
            break;
        }
        case 5: {
            auto push = counted<RespPCTimer, TimeLine>(r, [&](TimeLine& t) {
                t.date = r.value<std::int32_t>();
                t.time = r.value<std::int32_t>();
                t.price = r.value<double>();
            });
            push->key = keyOf(r);
            c.tcpPushTimer(push.get());
            break;
        }
        case 6: {
            auto push = counted<RespPCKLine, KLine>(r, [&](KLine& k) {
                k.date = 20240528 + r.byte() % 3;
                k.time = r.value<std::int32_t>();
                k.close = r.value<double>();
            });
            push->key = keyOf(r);
            c.tcpPushKLine(push.get());
            break;
        }
        case 7: {
            auto push = counted<RespTransaction, Transaction>(r, [&](Transaction& t) {
                t.order = r.value<std::int32_t>();
                t.time = r.value<std::int32_t>();
            });
            push->key = keyOf(r);
            c.tcpPushTransaction(push.get());
            break;
        }
        case 8: {
            auto push = counted<RespTimerTransaction, TimeSharingTrade>(r, [&](TimeSharingTrade& t) {
                t.order = r.value<std::int32_t>();
            });
            push->key = keyOf(r);
            c.tcpPushTimerTransaction(push.get());
            break;
        }
        case 9: {
            RespPreClosePrice p;
            p.key = keyOf(r);
            p.preClose = r.value<double>();
            c.tcpPreClosePriceChanged(&p);
            break;
        }
        case 10: {
            char text[64];
            for (char& ch : text) ch = static_cast<char>(r.byte());
            text[63] = '\0';
            c.onCloseQuotation(keyOf(r), text);
            break;
        }
        default: {
            CloseQuote q;
            q.market = r.byte();
            c.tcpCloseQuotation(q);
            break;
        }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static StockDataCenter* centre = [] {
        StockDataCenter* c = StockDataCenter::getInstance();
        for (int i = 0; i < 4; ++i) {
            StockSearch s;
            s.code = kCodes[i];
            s.exchange = kExchanges[i];
            c->setOptionStockInformation(s);
        }
        return c;
    }();
    StockDataCenterTestPeer::run(*centre, data, size);
    return 0;
}
