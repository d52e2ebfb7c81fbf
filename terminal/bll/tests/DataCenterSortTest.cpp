#include "DataCenterFixture.h"

#include <SarvikBLL/datacenter/MarketWeb.h>
#include <SarvikBLL/datacenter/QuoteSort.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/TransportCode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using Market::QuoteDef::QuoteInstrumentInfo;
using Peer = StockDataCenterTestPeer;
using Model = boost::shared_ptr<StockInformation>;

namespace {

struct Row {
    const char* code;
    const char* name;
    double preClose, last, bid, ask;
    std::int64_t bidQty, askQty, volume;
    double turnover, open, high, low;
    int levels;
};

Model model(const Row& r)
{
    QuoteInstrumentInfo rec;
    rec.setInt(QuoteInstrumentInfo::ExchangeAt, 7);
    rec.setText(QuoteInstrumentInfo::CodeAt, 32, r.code);
    rec.setText(QuoteInstrumentInfo::NameAt, QuoteInstrumentInfo::nameRoom, r.name);
    rec.setDouble(QuoteInstrumentInfo::PriceTickAt, 0.001);
    rec.setDouble(QuoteInstrumentInfo::PreCloseAt, r.preClose);
    Model m(new StockInformation());
    m->setQuoteInstrumentInfo(rec);
    Market::QuoteDef::SnapshotSimple s;
    s.key.exchange = 7;
    s.key.setCode(r.code, std::strlen(r.code));
    s.last = r.last;
    s.bidPrice = r.bid;
    s.askPrice = r.ask;
    s.bidVolume = static_cast<double>(r.bidQty);
    s.askVolume = static_cast<double>(r.askQty);
    s.volume = r.volume;
    s.amount = static_cast<std::int64_t>(r.turnover);
    s.open = r.open;
    s.high = r.high;
    s.low = r.low;
    m->updateSnapSimple(s);
    if (r.levels == 0) {
        // A side without levels: an L2 image with no levels, same values.
        Market::QuoteDef::L2TickEx t;
        t.key = s.key;
        t.last = r.last;
        t.volume = r.volume;
        t.amount = r.turnover;
        t.open = r.open;
        t.high = r.high;
        t.low = r.low;
        t.bid[0].price = r.bid;
        t.ask[0].price = r.ask;
        m->updateSnapShotL2(&t);
    }
    return m;
}

// The reference: each row's value computed plainly, ordered by value then code (or by text).
std::int64_t refScaled(double v)
{
    return std::isfinite(v) ? static_cast<std::int64_t>(v * 10000.0) : 0;
}

std::vector<std::string> reference(const std::vector<Row>& rows, int by, bool ascending)
{
    struct Item {
        long double value;
        std::string text, code;
    };
    std::vector<Item> items;
    for (const Row& r : rows) {
        Item it{0, "", r.code};
        const bool hasPre = r.preClose > 0.0005 && r.last > 0.0005;
        switch (by) {
        case 1: it.text = r.code; break;
        case 2: it.text = r.name; break;
        case 3: it.value = refScaled(r.last); break;
        case 4: it.value = hasPre ? refScaled(r.last - r.preClose) : 0; break;
        case 5: it.value = hasPre ? refScaled((r.last - r.preClose) / r.preClose) : 0; break;
        case 6: it.value = r.levels ? refScaled(r.bid) : 0; break;
        case 7: it.value = r.levels ? refScaled(r.ask) : 0; break;
        case 8: it.value = r.levels ? r.bidQty : 0; break;
        case 9: it.value = r.levels ? r.askQty : 0; break;
        case 10: it.value = static_cast<long double>(r.volume); break;
        case 11: it.value = static_cast<std::int64_t>(r.turnover); break;
        case 12: it.value = refScaled(r.open); break;
        case 13: it.value = refScaled(r.high); break;
        case 14: it.value = refScaled(r.low); break;
        case 21: it.value = refScaled(r.preClose); break;
        }
        items.push_back(it);
    }
    const bool textual = by == 1 || by == 2;
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        auto less = [&](const Item& x, const Item& y) {
            if (textual) return x.text < y.text;
            return x.value != y.value ? x.value < y.value : x.code < y.code;
        };
        return ascending ? less(a, b) : less(b, a);
    });
    std::vector<std::string> out;
    for (const Item& it : items) out.push_back(textual ? it.text : it.code);
    return out;
}

class DataCenterSortTest : public DataCenterFixture {
protected:
    void TearDown() override
    {
        MarketWeb::reset();
        DataCenterFixture::TearDown();
    }
};

} // namespace

TEST_F(DataCenterSortTest, EveryColumnMatchesAPlainSortOfTheSameKeys)
{
    const std::vector<Row> rows = {
        // code   name    pre      last       bid      ask   bidQty askQty volume              turnover  open     high     low  levels
        {"S2", "Beta", 10.0, 10.5, 10.4, 10.6, 500, 700, 1000, 1.0e4, 10.00009, 11.0, 9.0, 1},
        {"S1", "Alpha", 10.0, 10.5, 10.4, 10.6, 500, 900, 1000, 2.0e4, 10.00011, 11.0, 9.5, 1},
        {"S3", "Gamma", 0.0, 9.8, 9.7, 9.9, 800, 100, 4000000000000000LL, 3.0e15, 9.8, 9.9, 9.7, 1},
        {"S4", "Alpha", 10.0, 10.00004, 0.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0},
        {"S5", "Delta", 10.0, 10.00001, 10.0, 10.1, 3000000000LL, 1, 7, 70.0, 10.0, 10.1, 9.9, 1},
        {"S6", "Eps", 400000.0, 512345.67, 512345.6, 512345.8, 1, 1, 2, 1.0e6, 500000.0, 520000.0, 490000.0, 1},
        {"S7", "Zeta", 10.0, 0.0, 0.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 1},
    };
    for (int by : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 21}) {
        for (int direct : {1, 2}) {
            std::vector<Model> models;
            for (const Row& r : rows) models.push_back(model(r));
            const bool priced = Peer::sortStocks(*centre, models, by, direct);
            EXPECT_EQ(priced, by >= 3 && by <= 14) << by;
            std::vector<std::string> got;
            for (const Model& m : models) {
                const auto rec = m->getInstrumentInfo();
                got.push_back(by == 2 ? rec.name() : rec.code());
            }
            EXPECT_EQ(got, reference(rows, by, direct == 1)) << "column " << by << " direction " << direct;
        }
    }
}

// Hundreds of rows drawn from few values: long runs of ties, codes and names that share their
// first 16 bytes or more, negative changes, missing levels and values.
TEST_F(DataCenterSortTest, LongListsWithManyTiesMatchAPlainSort)
{
    const char* const names[] = {"Alpha", "Alpha Holdings Group A", "Alpha Holdings Group B", "Beta", "", "Alpha"};
    const double pres[] = {0.0, 10.0, 10.5, 512000.0};
    const double lasts[] = {0.0, 9.8, 10.0, 10.5, 10.00004, 512345.67};
    const std::int64_t quantities[] = {0, 1, 500, 3000000000LL};
    const std::int64_t volumes[] = {0, 7, 4000000000000000LL};
    const double turnovers[] = {0.0, 70.0, 3.0e15};
    std::vector<Row> rows;
    std::vector<std::string> codes;
    std::uint32_t seed = 12345;
    auto pick = [&](std::size_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::size_t>((seed >> 16) % n);
    };
    for (int i = 0; i < 300; ++i) {
        // Every third code shares its first 20 bytes with others.
        codes.push_back(i % 3 == 0 ? "OPTIONCONTRACT2024MAR" + std::to_string(1000 - i) : "S" + std::to_string(i * 7 % 300));
    }
    for (int i = 0; i < 300; ++i) {
        const double last = lasts[pick(6)];
        rows.push_back({codes[static_cast<std::size_t>(i)].c_str(), names[pick(6)], pres[pick(4)], last,
                        last - 0.01 * static_cast<double>(pick(2)), last + 0.01, quantities[pick(4)], quantities[pick(4)],
                        volumes[pick(3)], turnovers[pick(3)], lasts[pick(6)], lasts[pick(6)], lasts[pick(6)],
                        static_cast<int>(pick(4) != 0)});
    }
    std::vector<Model> models;
    for (const Row& r : rows) models.push_back(model(r));
    for (int by : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 21}) {
        for (int direct : {1, 2}) {
            std::vector<Model> sorted = models;
            Peer::sortStocks(*centre, sorted, by, direct);
            std::vector<std::string> got;
            for (const Model& m : sorted) {
                const auto rec = m->getInstrumentInfo();
                got.push_back(by == 2 ? rec.name() : rec.code());
            }
            EXPECT_EQ(got, reference(rows, by, direct == 1)) << "column " << by << " direction " << direct;
        }
    }
}

// A sort reads each model's values from one image even while pushes replace it: every image
// here has a change of exactly 5, so a value read from two images would break the code order.
TEST_F(DataCenterSortTest, SortsSeeWholeImagesWhilePushesGoOn)
{
    std::vector<Row> rows;
    std::vector<std::string> codes;
    for (int i = 0; i < 64; ++i) codes.push_back("C" + std::to_string(100 + i));
    for (const std::string& c : codes) rows.push_back({c.c_str(), "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    std::vector<Model> models;
    for (const Row& r : rows) models.push_back(model(r));
    auto push = [&](const Model& m, const std::string& code, double last) {
        Market::QuoteDef::SnapshotSimple s;
        s.key.exchange = 7;
        s.key.setCode(code.data(), code.size());
        s.last = last;
        s.preClose = last - 5.0;
        m->updateSnapSimple(s);
    };
    for (std::size_t i = 0; i < models.size(); ++i) push(models[i], codes[i], 10.0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (bool high = true; !done.load(); high = !high) {
            for (std::size_t i = 0; i < models.size(); ++i) push(models[i], codes[i], high ? 20.0 : 10.0);
        }
    });
    int broken = 0;
    for (int round = 0; round < 600; ++round) {
        std::vector<Model> sorted = models;
        Peer::sortStocks(*centre, sorted, SortByChange, round % 2 ? SortAscending : SortDescending);
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const std::size_t expected = round % 2 ? i : sorted.size() - 1 - i;
            if (sorted[i] != models[expected]) ++broken;
        }
    }
    done = true;
    writer.join();
    EXPECT_EQ(broken, 0);
}

TEST_F(DataCenterSortTest, TiesGoByCodeBothWaysAndUnorderedTypesKeepTheList)
{
    std::vector<Model> models = {model({"S2", "", 10, 10.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
                                 model({"S1", "", 10, 10.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
                                 model({"S3", "", 10, 9.8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})};
    auto codes = [&] {
        std::string s;
        for (const Model& m : models) s += m->getInstrumentInfo().code();
        return s;
    };
    Peer::sortStocks(*centre, models, SortByLast, SortAscending);
    EXPECT_EQ(codes(), "S3S1S2");
    for (int direct : {2, 0, 3}) {
        Peer::sortStocks(*centre, models, SortByLast, direct);
        EXPECT_EQ(codes(), "S2S1S3") << direct;
    }
    for (int by : {0, 15, 20, 99}) {
        EXPECT_FALSE(Peer::sortStocks(*centre, models, by, SortAscending));
        EXPECT_EQ(codes(), "S2S1S3");
    }
}

TEST_F(DataCenterSortTest, ServerColumnsOfTheSortTypes)
{
    const std::map<int, int> table = {{0, 0},  {1, 0},  {2, 0},   {3, 1},   {4, 14},  {5, 15}, {6, 9},
                                      {7, 10}, {8, 11}, {9, 12},  {10, 5},  {11, 6},  {12, 2}, {13, 3},
                                      {14, 4}, {15, 0}, {20, 0},  {21, 13}, {-1, 0}};
    for (const auto& row : table) EXPECT_EQ(Peer::snapshotCol(row.first), row.second) << row.first;
}

TEST_F(DataCenterSortTest, BlockMembersByPath)
{
    std::vector<Market::Quote::InstrumentKey> out{key(7, "00001")};
    Peer::blockContracts(*centre, "A|B", out);
    EXPECT_EQ(out.size(), 1u); // no tree yet: untouched

    auto root = std::make_shared<BlockItem>();
    root->m_Contracts = {key(7, "00005")};
    auto a = std::make_shared<BlockItem>();
    a->m_BlockName = "A";
    auto b = std::make_shared<BlockItem>();
    b->m_BlockName = "B";
    b->m_Contracts = {key(7, "00002"), key(7, "00001")};
    a->m_Childs.push_back(b);
    root->m_Childs.push_back(a);
    Peer::setBlockRoot(*centre, root);

    const struct {
        const char* path;
        std::vector<std::string> codes;
    } cases[] = {{"A|B", {"00002", "00001"}}, {" A | | B ", {"00002", "00001"}}, {"A|C", {}},
                 {"", {"00005"}},             {"a|B", {}},                       {"|", {"00005"}}};
    for (const auto& c : cases) {
        out = {key(7, "99999")};
        Peer::blockContracts(*centre, c.path, out);
        std::vector<std::string> codes;
        for (const auto& k : out) codes.push_back(k.code);
        EXPECT_EQ(codes, c.codes) << "'" << c.path << "'";
    }
}

TEST_F(DataCenterSortTest, WatchListByChangeRateTextAndCachedRepeats)
{
    int requests = 0;
    struct W {
        const char* code;
        const char* rate;
    };
    std::vector<W> list = {{"A1", "+2.00%"}, {"B1", "-1.50%"}, {"C1", "0.00%"}, {"D1", "-3.10%"},
                           {"E1", "+0.50%"}, {"F1", "-1.00%"}, {"F0", "-1.00%"}, {"G0", "+1.00%"},
                           {"G1", "+1.00%"}};
    MarketWeb web;
    web.watchList = [&](const SendOptionStockData&, MarketWeb::WatchListAnswer& answer) {
        ++requests;
        transportCode(answer) = 0;
        answer.header.response_code = 0;
        for (const W& w : list) {
            ReceiveOptionStockData row;
            row.stock_info.code = w.code;
            row.stock_info.exchange = "HKEX";
            row.rise_and_fall_rate = w.rate;
            answer.data.append(row);
        }
    };
    MarketWeb::install(web);
    std::vector<std::string> got;
    connections.emplace_back(centre->sortedWatchList.connect([&](std::vector<Market::Quote::InstrumentKey>& keys) {
        got.clear();
        for (const auto& k : keys) got.push_back(k.code);
    }));
    centre->getselfstockSort(0, 3, SortByChangeRate, SortAscending, 0);
    const std::vector<std::string> ascending = {"D1", "B1", "F1", "F0", "C1", "E1", "G0", "G1", "A1"};
    EXPECT_EQ(got, ascending);
    centre->getselfstockSort(0, 3, SortByChangeRate, SortDescending, 0);
    EXPECT_EQ(got, std::vector<std::string>(ascending.rbegin(), ascending.rend()));
    EXPECT_EQ(requests, 2);
    // The same request again: the cached list, no web request; after a change, asked again.
    centre->getselfstockSort(0, 3, SortByChangeRate, SortDescending, 0);
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(got.front(), "A1");
    centre->setSelfupdated(true);
    centre->getselfstockSort(0, 3, SortByChangeRate, SortDescending, 0);
    EXPECT_EQ(requests, 3);
    // Columns the list is not sorted by keep the server's order; a failed answer publishes nothing.
    centre->getselfstockSort(0, 3, 15, SortAscending, 0);
    EXPECT_EQ(got.front(), "A1");
    EXPECT_EQ(got.back(), "G1");
    got.clear();
    web.watchList = [&](const SendOptionStockData&, MarketWeb::WatchListAnswer& answer) { transportCode(answer) = -1; };
    MarketWeb::install(web);
    centre->getselfstockSort(0, 3, SortByLast, SortAscending, 0);
    EXPECT_TRUE(got.empty());
}

TEST(QuoteSortTest, CompareValueCodeAndQuickSort)
{
    EXPECT_LT(compareValueCode(1, 2, "B", "A"), 0);
    EXPECT_GT(compareValueCode(5LL, 5LL, "B", "A"), 0);
    EXPECT_EQ(compareValueCode(1.5, 1.5, "A", "A"), 0);
    for (int n : {0, 1, 2, 3, 4, 17, 1000}) {
        std::vector<int> v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = (i * 7919) % 13; // many equal values
        std::vector<int> expected = v;
        std::sort(expected.begin(), expected.end());
        quickSort(v.begin(), v.end(), [](int a, int b) { return a < b; });
        EXPECT_EQ(v, expected) << n;
    }
}
