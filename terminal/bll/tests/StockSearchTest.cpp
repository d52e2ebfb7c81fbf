#include <SarvikBLL/IStockDataCenter.h>
#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>

#include "InstrumentFixtures.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <tuple>
#include <thread>

using fixtures::instrument;
using Market::QuoteDef::QuoteInstrumentInfo;

namespace {

constexpr int SSE = Market::Quote::SSE;
constexpr int SZSE = Market::Quote::SZSE;
constexpr int HKEX = Market::Quote::HKEX;
constexpr int NASDAQ = Market::Quote::NASDAQ;
constexpr int NYSE = Market::Quote::NYSE;
constexpr int BATS = Market::Quote::BATS;

// "code.exchange" of each record, in result order.
QStringList keys(const QList<StockSearch>& list)
{
    QStringList out;
    for (const StockSearch& s : list) out << s.getStock();
    return out;
}

class FakeCentre : public IStockDataCenter {
public:
    std::vector<QuoteInstrumentInfo> records;
    QStringList greyMarket;
    QStringList optionsRegistered;
    void getAllInstrument(std::vector<QuoteInstrumentInfo>& out) override { out = records; }
    bool checkAnPanData(const QString& code, int exchange) override { return exchange == HKEX && greyMarket.contains(code); }
    double setStockPreClose(const QString&, int) override { return 77.5; }
    void setOptionStockInformation(const StockSearch& s) override { optionsRegistered << s.code; }
    bool instrumentType(const Market::Quote::InstrumentKey&, int&) override { return false; }
    void processTimerLine(TimerKLineSendData&, QDateTime&) override {}
    void unsubTimerLine(const Market::Quote::InstrumentKey&) override {}
    void tcpChanged(const std::string&) override {}
    bool isConnection() override { return false; }
};

class FakeWeb : public IWebServices {
public:
    std::atomic<int> tickAsks{0};
    QString userName() override { return QString(); }
    int userId() override { return 0; }
    QString areaCountryCode() override { return QString(); }
    int stockTickClass(const QString&, const QString& exchange) override
    {
        ++tickAsks;
        return exchange == QLatin1String("NYSE") ? 3 : 1;
    }
    int getCurrentUserOptionStockList(const SendOptionStockData&, OptionStockListAnswer&) override { return -1; }
    bool addOrDeleteOptionStock(const QString&, const QString&, int) override { return false; }
    void editOptionStockOrder(RequestEditOptionStockOrderList&) override {}
    void loginOut() override {}
    QString currentLinkName() override { return QString(); }
    void setQuoteServer(const QString&) override {}
    QString quoteServer() override { return QString(); }
};

// A small market that holds each case the ranking rules distinguish.
std::vector<QuoteInstrumentInfo> smallMarket()
{
    std::vector<QuoteInstrumentInfo> r = {
        instrument(SSE, "000001", "\xe4\xb8\x8a\xe8\xaf\x81\xe6\x8c\x87\xe6\x95\xb0", "SZZS", 4),  // SSE index
        instrument(SSE, "600700", "\xe7\x8e\x8b\xe5\xba\x9c", "WF"),
        instrument(SSE, "601318", "\xe4\xb8\xad\xe5\x9b\xbd\xe5\xb9\xb3\xe5\xae\x89", "ZGPA"),
        instrument(SSE, "700123", "\xe6\xb5\x8b\xe8\xaf\x95", "CS"),
        instrument(SZSE, "000001", "\xe5\xb9\xb3\xe5\xae\x89\xe9\x93\xb6\xe8\xa1\x8c", "PAYH"),
        instrument(SZSE, "000700", "\xe6\xa8\xa1\xe5\xa1\x91", "MS"),
        instrument(SZSE, "170088", "\xe5\x86\x85\xe5\x90\xab", "NH"),
        instrument(HKEX, "00700", "\xe8\x85\xbe\xe8\xae\xaf\xe6\x8e\xa7\xe8\x82\xa1", "TENCENT"),
        instrument(HKEX, "02318", "\xe4\xb8\xad\xe5\x9b\xbd\xe5\xb9\xb3\xe5\xae\x89", "PING AN"),
        instrument(HKEX, "70010", "\xe6\x81\x92\xe7\x94\x9f", "HS"),
        instrument(HKEX, "HSI", "\xe6\x81\x92\xe7\x94\x9f\xe6\x8c\x87\xe6\x95\xb0", "HSI", 4),
        instrument(NASDAQ, "AAPL", "APPLE INC", "AAPL"),
        instrument(NASDAQ, "PA", "PAN AMERICAN", "PA"),
        instrument(NYSE, "AAPL", "APPLE NYSE LISTING", "AAPL"),
        instrument(NYSE, "IBM", "INTL BUSINESS MACHINES", "IBM"),
        instrument(BATS, "SPY", "SPDR S&P 500", "SPY"),
    };
    fixtures::sortLikeCentre(r);
    return r;
}

class StockSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IStockDataCenter::install(&centre);
        IWebServices::install(&web);
        centre.records = smallMarket();
        cache->Initialize();
    }
    void TearDown() override
    {
        IStockDataCenter::install(nullptr);
        IWebServices::install(nullptr);
    }
    QStringList search(const QString& text, int scope)
    {
        QList<StockSearch> found;
        cache->matchStockData(text, found, scope);
        return keys(found);
    }
    FakeCentre centre;
    FakeWeb web;
    StockSearchCache* cache = StockSearchCache::getInstance();
};

} // namespace

TEST(StockSearchRecord, KeyTextAndEquality)
{
    StockSearch hk;
    hk.code = "00700";
    hk.exchange = HKEX;
    EXPECT_EQ(hk.getStock(), "00700.7");
    EXPECT_EQ(StockSearch().getStock(), ".0");
    EXPECT_EQ(StockSearch().kind, -1);
    EXPECT_FALSE(StockSearch().name.isNull());

    StockSearch other = hk;
    other.name = "another name";
    EXPECT_TRUE(hk == other);
    other.exchange = SSE;
    EXPECT_FALSE(hk == other);
}

TEST_F(StockSearchTest, DigitsRankSuffixesThenHongKongPrefixesThenAShares)
{
    // 700 ending after nothing but zeros ranks 0 (Hong Kong, inserted later, first); 600700
    // reads 006 backwards; codes starting with 700 follow, Hong Kong first; 170088 holds 700
    // only inside and is not listed.
    EXPECT_EQ(search("700", 0), QStringList({"00700.7", "000700.6", "600700.5", "70010.7", "700123.5"}));
}

TEST_F(StockSearchTest, ScopeOneAddsIndexesAndZeroNever)
{
    EXPECT_EQ(search("000001", 1), QStringList({"000001.5", "000001.6"}));  // the index, inserted later, first
    EXPECT_EQ(search("000001", 0), QStringList({"000001.6"}));
    EXPECT_EQ(search("HSI", 0), QStringList());
    EXPECT_EQ(search("HSI", 1), QStringList({"HSI.7"}));
}

TEST_F(StockSearchTest, LettersRankExactBeforePartialAndIgnoreCase)
{
    EXPECT_EQ(search("pa", 0), search("PA", 0));
    // PAN AMERICAN's code equals "PA", but its name matched first: it ranks as a partial
    // match at 0, by its name, before the A-share PAYH (short name only); ZGPA holds it at 2.
    EXPECT_EQ(search("PA", 0), QStringList({"PA.9", "000001.6", "601318.5"}));
    EXPECT_EQ(search("payh", 0), QStringList({"000001.6"}));
    // An exact code match of a US stock whose name does not contain the text.
    EXPECT_EQ(search("ibm", 0), QStringList({"IBM.10"}));
    // The same code on NASDAQ and NYSE: both found, by the field that matched first (names).
    EXPECT_EQ(search("APPLE", 0), QStringList({"AAPL.9", "AAPL.10"}));
}

TEST_F(StockSearchTest, ASharesAreFoundOnlyByTheirShortName)
{
    EXPECT_EQ(search("ZGPA", 0), QStringList({"601318.5"}));
    // The Hong Kong "PING AN" is found by its short name with a blank, the A-share is not.
    EXPECT_EQ(search("PING", 0), QStringList({"02318.7"}));
}

TEST_F(StockSearchTest, ChineseListsHongKongThenUsThenAShares)
{
    // 中国平安 is the exact name of the A-share, yet the Hong Kong stock comes first.
    EXPECT_EQ(search("\xe4\xb8\xad\xe5\x9b\xbd\xe5\xb9\xb3\xe5\xae\x89", 0), QStringList({"02318.7", "601318.5"}));
    // 平安: names starting with it before names holding it further in, then by code.
    EXPECT_EQ(search("\xe5\xb9\xb3\xe5\xae\x89", 0), QStringList({"02318.7", "000001.6", "601318.5"}));
}

TEST_F(StockSearchTest, TextsOfNoSearchableShapeAppendNothing)
{
    for (const QString& text : {QString(), QString(" 700"), QString("700 "), QString("..."), QString("   "),
                                QString::fromUtf8("\xef\xbc\x97\xef\xbc\x90\xef\xbc\x90")}) {  // full-width 700
        QList<StockSearch> found;
        found.append(StockSearch());
        cache->matchStockData(text, found, 1);
        EXPECT_EQ(found.size(), 1) << text.toStdString();
    }
    // Digits with a letter go to the letter search.
    EXPECT_EQ(search("6A", 0), QStringList());
    EXPECT_EQ(search("SPY", 0), QStringList({"SPY.11"}));
}

TEST_F(StockSearchTest, LookupsByCodeAndExchange)
{
    EXPECT_EQ(cache->quickGet("000001", SSE).instrumentType, 4);    // the SSE index
    EXPECT_EQ(cache->quickGet("000001", SZSE).shortName, "PAYH");    // the SZSE stock
    EXPECT_EQ(cache->quickGet("000001", HKEX).kind, -1);
    EXPECT_EQ(cache->usGet("AAPL").exchange, NASDAQ);
    EXPECT_EQ(cache->usGet("SPY").exchange, BATS);
    EXPECT_EQ(cache->usGet("00700").kind, -1);

    const StockSearch s = cache->quickGet("00700", HKEX);
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.target, 1);
    EXPECT_EQ(s.tradingUnit, 500);
    EXPECT_EQ(s.precision, 3);
    EXPECT_EQ(s.preClose, 10.5);
    EXPECT_FALSE(s.greyMarket);
}

TEST_F(StockSearchTest, GreyMarketStocksTakeThePreCloseOfTheService)
{
    centre.greyMarket << "70010";
    cache->Initialize();
    EXPECT_TRUE(cache->quickGet("70010", HKEX).greyMarket);
    EXPECT_EQ(cache->quickGet("70010", HKEX).preClose, 77.5);
    EXPECT_FALSE(cache->quickGet("00700", HKEX).greyMarket);
}

TEST_F(StockSearchTest, RebuildsReplaceTheirExchangesOnly)
{
    QList<StockSearch> once;
    cache->GetAllStockSearch(once);
    cache->Initialize();
    QList<StockSearch> twice;
    cache->GetAllStockSearch(twice);
    EXPECT_EQ(keys(once), keys(twice));
    ASSERT_EQ(cache->GetAllFuncStock().size(), 8);
    EXPECT_EQ(cache->GetAllFuncStock().at(4).code, ".502");

    // A NASDAQ reload: only exchange 9 changes.
    centre.records = {instrument(NASDAQ, "MSFT", "MICROSOFT", "MSFT")};
    cache->ReInitialize(std::vector<int>{36});
    EXPECT_EQ(keys(cache->GetStocksByExchange(NASDAQ)), QStringList({"MSFT.9"}));
    EXPECT_EQ(cache->GetStocksByExchange(HKEX).size(), 3);
    // Kinds without an exchange change nothing.
    cache->ReInitialize(std::vector<int>{1, 7});
    EXPECT_EQ(keys(cache->GetStocksByExchange(NASDAQ)), QStringList({"MSFT.9"}));
}

// One-character answers are ranked once and handed out shared: a caller's changes stay its
// own, a list that already holds records gets the answer appended, and a rebuild answers anew.
TEST_F(StockSearchTest, OneCharacterAnswersAreSharedSafelyAndFollowRebuilds)
{
    const QStringList m = search("M", 0);
    ASSERT_EQ(m, QStringList({"000700.6", "PA.9", "IBM.10"}));
    QList<StockSearch> found;
    cache->matchStockData("m", found, 0);
    found[0].code = "CHANGED";
    found.removeLast();
    EXPECT_EQ(search("M", 0), m);
    QList<StockSearch> held;
    held.append(StockSearch());
    cache->matchStockData("M", held, 0);
    ASSERT_EQ(held.size(), 4);
    EXPECT_EQ(held.at(0).kind, StockSearch::KindNone);
    EXPECT_EQ(keys(held.mid(1)), m);

    centre.records.push_back(instrument(NASDAQ, "MSFT", "MICROSOFT", "MSFT"));
    fixtures::sortLikeCentre(centre.records);
    cache->Initialize();
    EXPECT_EQ(search("M", 0), QStringList({"MSFT.9", "000700.6", "PA.9", "IBM.10"}));
    EXPECT_EQ(search("7", 0), search("7", 0));
    EXPECT_NE(search("7", 1), QStringList());
}

TEST_F(StockSearchTest, OptionsAreNamedByTheKindLetterAndAskTheirTickClassOnce)
{
    const struct {
        const char* code;
        const char* name;
    } cases[] = {
        {"AAPL@C150", "AAPLCALL"},
        {"CSCO@P50", "CSCOPUT"},    // a C in the underlying does not make a call
        {"AAPL240119C00150000", "AAPL240119C00150000CALL"},
        {"CCL240119P00010000", "CCL240119P00010000PUT"},
    };
    for (const auto& c : cases) EXPECT_EQ(StockSearchCache::optionName(c.code), c.name) << c.code;

    StockSearch record;
    cache->processOptionStock("AAPL@C150", record, false);
    EXPECT_EQ(record.name, "AAPLCALL");
    EXPECT_EQ(record.exchange, NYSE);
    EXPECT_EQ(record.instrumentType, 0x20000);
    EXPECT_EQ(record.precision, 2);
    EXPECT_EQ(record.tradingUnit, 1);
    EXPECT_EQ(record.currency, 3);
    EXPECT_EQ(centre.optionsRegistered, QStringList({"AAPL@C150"}));

    // A second call hands back the stored record; the tick class is asked once.
    StockSearch again;
    again.name = "other";
    cache->processOptionStock("AAPL@C150", again, true);
    EXPECT_EQ(again.name, "AAPLCALL");
    EXPECT_EQ(again.tickClass, 3);
    cache->processOptionStock("AAPL@C150", again, true);
    EXPECT_EQ(web.tickAsks.load(), 1);
    EXPECT_EQ(centre.optionsRegistered.size(), 1);

    // Found by NASDAQ and NYSE lookups, not by others.
    EXPECT_EQ(cache->quickGet("AAPL@C150", NASDAQ).name, "AAPLCALL");
    EXPECT_EQ(cache->usGet("AAPL@C150").name, "AAPLCALL");
    EXPECT_EQ(cache->quickGet("AAPL@C150", HKEX).kind, -1);
    EXPECT_EQ(cache->getOptionStock("nope").kind, -1);
}

// An order's US code the index did not hold yet is completed as an option; once the listing
// loads, every lookup answers the listed stock (its kind, market and lot), not that option.
TEST_F(StockSearchTest, AListedStockWinsOverTheOptionItsCodeWasCompletedAsBeforeTheListingLoaded)
{
    StockSearch completed;
    ASSERT_EQ(cache->usGet("NVDA").kind, -1);
    cache->processOptionStock("NVDA", completed, false);
    ASSERT_EQ(cache->usGet("NVDA").instrumentType, 0x20000);

    centre.records.push_back(instrument(NASDAQ, "NVDA", "NVIDIA", "NVDA"));
    fixtures::sortLikeCentre(centre.records);
    cache->Initialize();
    for (const StockSearch& s : {cache->usGet("NVDA"), cache->quickGet("NVDA", NASDAQ)}) {
        EXPECT_EQ(s.exchange, NASDAQ);
        EXPECT_EQ(s.instrumentType, 1);
        EXPECT_EQ(s.tradingUnit, 100);
        EXPECT_EQ(s.name, "NVIDIA");
    }
    // A lookup on the other US market still finds the completed record, as before the listing.
    EXPECT_EQ(cache->quickGet("NVDA", NYSE).instrumentType, 0x20000);
}

TEST_F(StockSearchTest, ConstituentsAreFiledByMemberExchangeAndRebuiltNotDoubled)
{
    auto members = [] {
        StockSearchCache::IndexMembers m;
        m[1]["000300"] = {{Utility::convertKey("601318", SSE), "2.5"},
                          {Utility::convertKey("000001", SZSE), "1.25"},
                          {Utility::convertKey("999999", SZSE), "9"},  // unknown: skipped
                          {Utility::convertKey("600700", SSE), "x"}};
        return m;
    };
    auto m = members();
    cache->neatenIndex(m);
    EXPECT_TRUE(m.empty());
    QList<MentStock> sse;
    cache->getMentStock(SSE, "000300", sse);
    ASSERT_EQ(sse.size(), 2);
    EXPECT_EQ(sse[0].code, "601318");
    EXPECT_EQ(sse[0].weight, "2.5%");
    EXPECT_EQ(sse[1].weight, "0%");
    QList<MentStock> szse;
    cache->getMentStock(SZSE, "000300", szse);
    ASSERT_EQ(szse.size(), 1);
    EXPECT_EQ(szse[0].precision, 2);

    // Without a new Initialize the members are not found again: nothing changes.
    m = members();
    cache->neatenIndex(m);
    cache->getMentStock(SSE, "000300", sse);
    EXPECT_EQ(sse.size(), 2);
    // After a new Initialize the lists are rebuilt, not appended to.
    cache->Initialize();
    m = members();
    cache->neatenIndex(m);
    cache->getMentStock(SSE, "000300", sse);
    EXPECT_EQ(sse.size(), 2);

    QList<MentStock> untouched{MentStock()};
    cache->getMentStock(HKEX, "000300", untouched);
    EXPECT_EQ(untouched.size(), 1);
}

TEST_F(StockSearchTest, RelatedRowsComeByCategoryInOrder)
{
    auto row = [](int category, const char* text) {
        RTdata r;
        r.numbers[0] = category;
        r.texts[0] = text;
        return r;
    };
    StockSearchCache::RelatedMap map;
    map["00700"][4] = {row(4, "d")};
    map["00700"][2] = {row(2, "b1"), row(2, "b2")};
    map["00700"][1] = {row(1, "a")};
    cache->setRelatedMap(map);

    QList<RTdata> out;
    bool notFound = true;
    cache->getRelated(false, true, true, true, "00700", out, notFound);
    EXPECT_FALSE(notFound);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].texts[0], "b1");
    EXPECT_EQ(out[2].texts[0], "d");
    EXPECT_EQ(out[2].texts[1], "--");

    QList<RTdata> none;
    cache->getRelated(true, true, true, true, "02318", none, notFound);
    EXPECT_TRUE(notFound);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(StockSearchTest, SearchesStaySoundWhileTheIndexIsRebuilt)
{
    centre.records = fixtures::market(3000);
    cache->Initialize();
    std::atomic<bool> stop{false};
    std::thread rebuilder([&] {
        const auto records = fixtures::market(3000);
        while (!stop) cache->Initialize(records);
    });
    int total = 0;
    for (int i = 0; i < 200; ++i) {
        QList<StockSearch> found;
        cache->matchStockData(i % 2 ? QStringLiteral("GOLD") : QStringLiteral("1"), found, 1);
        for (const StockSearch& s : found) total += s.kind == 0;
    }
    stop = true;
    rebuilder.join();
    EXPECT_GT(total, 0);
}

namespace {

bool plainAllDigits(const QString& text)
{
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

long long plainDigits(const QString& digits)
{
    long long v = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
        v = v * 10 + (c.unicode() - '0');
        if (v > INT_MAX) return 0;
    }
    return v;
}

// The ranking rules written out plainly over the records (texts compared as texts, keys built
// for every record), to hold the index's answers against.
QStringList plainSearch(const QString& text, int scope)
{
    QList<StockSearch> all;
    StockSearchCache::getInstance()->GetAllStockSearch(all);
    std::map<int, QList<StockSearch>> stocks, indexes;
    for (const StockSearch& s : all) (s.instrumentType == 4 ? indexes : stocks)[s.exchange].append(s);
    auto visit = [&](std::vector<int> exchanges) {
        std::vector<StockSearch> out;
        for (int e : exchanges)
            for (const StockSearch& s : stocks[e]) out.push_back(s);
        if (scope == 1)
            for (int e : exchanges)
                for (const StockSearch& s : indexes[e]) out.push_back(s);
        return out;
    };
    const std::vector<StockSearch> a = visit({SSE, SZSE}), hk = visit({HKEX}), us = visit({NASDAQ, NYSE, BATS});
    using Key = std::tuple<long long, QString, int>;  // primary, field text, later visit first
    using Hits = std::vector<std::pair<Key, StockSearch>>;
    auto ranked = [](Hits hits) {
        std::stable_sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        QList<StockSearch> out;
        for (const auto& h : hits) out.append(h.second);
        return out;
    };
    QList<StockSearch> found;
    int seq = 0;
    bool latin = false, chinese = false;
    for (QChar c : text) {
        latin = latin || (c.unicode() < 128 && c.isLetter());
        chinese = chinese || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5);
    }
    if (plainAllDigits(text)) {
        Hits suffix, prefixA, prefixHk;
        for (const auto* group : {&a, &hk})
            for (const StockSearch& s : *group) {
                if (s.code.endsWith(text)) {
                    QString head = s.code.left(s.code.size() - text.size());
                    std::reverse(head.begin(), head.end());
                    suffix.push_back({Key(plainDigits(head) * (s.exchange == HKEX ? 10 : 1), QString(), -seq++), s});
                } else if (s.code.startsWith(text)) {
                    (group == &a ? prefixA : prefixHk).push_back({Key(plainDigits(s.code.mid(text.size())), QString(), -seq++), s});
                }
            }
        found << ranked(suffix) << ranked(prefixHk) << ranked(prefixA);
    } else if (latin) {
        const QString upper = text.toUpper();
        Hits exact, partial;
        auto test = [&](const QString& field, const StockSearch& s) {
            const QString f = field.toUpper();
            if (f == upper) exact.push_back({Key(0, field, -seq++), s});
            else if (f.contains(upper)) partial.push_back({Key(f.indexOf(upper), field, -seq++), s});
            else return false;
            return true;
        };
        for (const auto* group : {&hk, &us})
            for (const StockSearch& s : *group)
                if (!test(s.name, s) && !test(s.code, s)) test(s.shortName, s);
        for (const StockSearch& s : a) test(s.shortName, s);
        found << ranked(exact) << ranked(partial);
    } else if (chinese) {
        Hits groups[3];
        int g = 0;
        for (const auto* group : {&a, &us, &hk}) {
            for (const StockSearch& s : *group)
                if (s.name.contains(text)) groups[g].push_back({Key(s.name.indexOf(text), s.code, -seq++), s});
            ++g;
        }
        found << ranked(groups[2]) << ranked(groups[1]) << ranked(groups[0]);
    }
    return keys(found);
}

} // namespace

// Over a realistic market, every kind of text the keyboard wizard sends is answered as the
// plain rules answer it, hit for hit and in the same order.
TEST_F(StockSearchTest, IndexAnswersAsThePlainRulesOverARealisticMarket)
{
    centre.records = fixtures::market(3000);
    // Same names and short names on several exchanges, and a name with a special upper case.
    centre.records.push_back(instrument(NYSE, "ZZZA", "APPLE INC", "AAPL"));
    centre.records.push_back(instrument(HKEX, "09999", "\xe4\xb8\xad\xe5\x9b\xbd\xc3\x9f", "STRASSE"));
    centre.records.push_back(instrument(BATS, "SPX", "S&P 500", "SPX", 4));
    fixtures::sortLikeCentre(centre.records);
    cache->Initialize();
    QStringList texts = {"0", "1", "6", "7", "9", "00", "60", "700", "001", "0001", "600001", "12345678901",
                         "A", "b", "C", "I", "z", "Q", "AP", "apple", "APPLE INC", "INC", " INC", "G1", "6A",
                         "aapl", "ss", "STRASSE", "S&P", "ZG", "ZGPA", "HOLDINGS", "OLD",
                         QString::fromUtf8("\xc3\x9f"),
                         QString::fromUtf8("\xe4\xb8\xad"), QString::fromUtf8("\xe5\x9b\xbd\xe5\xb9\xb3"),
                         QString::fromUtf8("\xe9\x93\xb6\xe8\xa1\x8c"), QString::fromUtf8("\xe4\xb8\xad 1"),
                         QString::fromUtf8("\xe4\xb8\xad\xe5\x9b\xbd\xc3\x9f")};
    for (const char* word : {"MICRO", "GLOBAL", "ENERGY", "BANK", "DATA"}) texts << QString(word).left(3) << QString(word).mid(2);
    for (int scope : {0, 1}) {
        for (const QString& text : texts) {
            const QStringList expected = plainSearch(text, scope);
            EXPECT_EQ(search(text, scope), expected) << text.toStdString() << " scope " << scope;
        }
    }
    EXPECT_GT(plainSearch("A", 1).size(), 1000);
}

// The answers of single digits and letters are ranked when the index is built, apart from the
// general search: each is held against the plain rules, on its first use after a rebuild and in
// either scope, over a market with ties of every ranking key.
TEST_F(StockSearchTest, EveryOneCharacterTextAnswersAsThePlainRules)
{
    centre.records = fixtures::market(1000);
    for (const auto& extra : {
             // One-letter codes and names, a letter only the code or short name holds, letters
             // held by several fields, lower case, indexes.
             instrument(NASDAQ, "Q", "QUANTUM Q", "Q"), instrument(NYSE, "X", "x", "X"),
             instrument(NYSE, "KZ", "ALPHA BETA", "BKZ"), instrument(NASDAQ, "ZZZB", "zeta zulu", "Z"),
             instrument(BATS, "VIX", "VOLATILITY", "V", 4), instrument(HKEX, "HSI", "HANG SENG", "HSI", 4),
             // Codes of one digit, with letters, ending and starting with the same digit, and
             // equal keys on both sides of Hong Kong's times ten.
             instrument(SZSE, "7", "\xe4\xb8\x83", "Q"), instrument(SSE, "6A0001", "\xe4\xb9\x9d", "J"),
             instrument(SSE, "700007", "\xe5\x85\xab", "B"), instrument(HKEX, "00017", "\xe5\x8d\x81", "SQ"),
             instrument(SZSE, "000170", "\xe5\x8d\x81", "SQ"), instrument(HKEX, "80000", "\xe5\x85\xad", "LJ", 4)}) {
        centre.records.push_back(extra);
    }
    fixtures::sortLikeCentre(centre.records);
    QStringList texts;
    for (char c = '0'; c <= '9'; ++c) texts << QString(QChar(c));
    for (char c = 'A'; c <= 'Z'; ++c) texts << QString(QChar(c)) << QString(QChar(c - 'A' + 'a'));
    for (int scope : {0, 1}) {
        cache->Initialize();
        for (const QString& text : texts)
            EXPECT_EQ(search(text, scope), plainSearch(text, scope)) << text.toStdString() << " scope " << scope;
    }
}
