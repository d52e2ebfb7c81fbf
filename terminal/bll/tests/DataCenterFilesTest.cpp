#include "DataCenterFixture.h"

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/datacenter/BlockFile.h>
#include <SarvikBLL/datacenter/InstrumentFile.h>

#include <SharedGlobals/LTranslater.h>

#include <QV/Testing/Universe.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <iterator>
#include <thread>

using QV::Testing::MarketFiles;
using QV::Testing::Universe;

namespace {

void put32(std::string& s, std::size_t at, std::int32_t v)
{
    std::memcpy(&s[at], &v, 4);
}

std::string records(int n, int size)
{
    std::string plain;
    for (int i = 0; i < n; ++i) {
        std::string r = MarketFiles::instrumentRecord(7, "0000" + std::to_string(i), 1.0 + i);
        r.resize(static_cast<std::size_t>(size), 'z');
        plain += r;
    }
    return plain;
}

} // namespace

TEST(InstrumentFileTest, HeaderIsBelievedOnlyAsFarAsTheBytesGo)
{
    const std::string good = MarketFiles::withHeader(records(3, 1000), 3, 1000);
    std::string longer = good + "x";
    std::string countOff = good;
    put32(countOff, 8, 4);
    std::string hugeU = good;
    put32(hugeU, 4, 0x7fffffff);
    put32(hugeU, 8, 0x7fffffff / 1000);
    std::string beyondRatio = good; // more than a body this short can inflate to
    put32(beyondRatio, 4, 200000000);
    put32(beyondRatio, 8, 200000);
    std::string overflow = good; // N x S wraps in 32 bits to U
    put32(overflow, 8, 0x40000001);
    put32(overflow, 12, 1000);
    std::string shortU = good; // the stream inflates to more than U
    put32(shortU, 4, 2000);
    put32(shortU, 8, 2);
    const struct {
        const char* name;
        std::string bytes;
        int minSize;
        InstrumentFile::Result result;
    } cases[] = {
        {"record size 1000", good, 893, InstrumentFile::Ok},
        {"record size 892", MarketFiles::withHeader(records(2, 892), 2, 892), 893, InstrumentFile::Rejected},
        {"index size 131", MarketFiles::withHeader(std::string(262, 'a'), 2, 131), 132, InstrumentFile::Rejected},
        {"one byte more than C + 16", longer, 893, InstrumentFile::Rejected},
        {"cut short", good.substr(0, good.size() - 5), 893, InstrumentFile::Rejected},
        {"N x S other than U", countOff, 893, InstrumentFile::Rejected},
        {"U above the cap", hugeU, 893, InstrumentFile::Rejected},
        {"N x S wraps in 32 bits", overflow, 893, InstrumentFile::Rejected},
        {"U beyond the deflate ratio", beyondRatio, 893, InstrumentFile::Rejected},
        {"body longer than U", shortU, 893, InstrumentFile::LengthMismatch},
        {"not zlib", std::string(16, '\0').replace(0, 1, "\x04") + "abcd", 893, InstrumentFile::Rejected},
        {"empty", std::string(), 893, InstrumentFile::Rejected},
    };
    for (const auto& c : cases) {
        InstrumentFileHeader h;
        std::string body;
        EXPECT_EQ(InstrumentFile::decode(c.bytes.data(), c.bytes.size(), c.minSize, h, body), c.result) << c.name;
        if (c.result != InstrumentFile::Ok) {
            EXPECT_TRUE(body.empty()) << c.name;
        }
    }
    std::string notZlib(16, '\0');
    put32(notZlib, 0, 4);
    put32(notZlib, 4, 893);
    put32(notZlib, 8, 1);
    put32(notZlib, 12, 893);
    notZlib += "abcd";
    InstrumentFileHeader h;
    std::string body;
    EXPECT_EQ(InstrumentFile::decode(notZlib.data(), notZlib.size(), 893, h, body), InstrumentFile::InflateFailed);

    // Only the first 893 bytes of a longer record are the record; texts stop at their field.
    ASSERT_EQ(InstrumentFile::decode(good.data(), good.size(), 893, h, body), InstrumentFile::Ok);
    Market::QuoteDef::QuoteInstrumentInfo r;
    InstrumentFile::instrumentRecord(body, h, 2, r);
    EXPECT_EQ(r.code(), "00002");
    EXPECT_DOUBLE_EQ(r.preClose(), 3.0);
    std::memset(r.data() + 441, 'E', 320); // no zero in the English name
    InstrumentFile::useEnglishName(r);
    EXPECT_EQ(r.name(), std::string(63, 'E'));
}

TEST(InstrumentFileTest, IndexMembersByKind)
{
    QV::Testing::QuoteServer quotes;
    MarketFiles files(MarketFiles::from(quotes.instruments()));
    const std::string wide = files.indexMemberFile(39, 140);
    InstrumentFileHeader h;
    std::string body;
    ASSERT_EQ(InstrumentFile::decode(wide.data(), wide.size(), 132, h, body), InstrumentFile::Ok);
    const auto members = InstrumentFile::indexMembers(body, h);
    ASSERT_EQ(members.size(), 160u); // HSI 80, HSCEI 50, HSTECH 30
    EXPECT_EQ(members[0].indexCode, "HSI");
    EXPECT_EQ(members[0].exchange, 7);
    EXPECT_EQ(members[0].memberCode, "00001");
    // The text after the member's code is its weight in per cent.
    bool number = false;
    EXPECT_GT(QString::fromStdString(members[0].memberName).toDouble(&number), 0.0) << members[0].memberName;
    EXPECT_TRUE(number) << members[0].memberName;
}

TEST(BlockFileTest, FileChecksAndJson)
{
    std::string json;
    const std::string eight(8, '\0'); // C = 0: passes the size check, fails to inflate
    EXPECT_EQ(BlockFile::decode(eight.data(), eight.size(), json), BlockFile::InflateFailed);
    std::string negative = eight;
    put32(negative, 0, -1);
    EXPECT_EQ(BlockFile::decode(negative.data(), negative.size(), json), BlockFile::BadSize);

    const std::string text = "{\"m_BlockName\":\"root\",\"m_Childs\":[{\"m_BlockName\":\"a\",\"m_BlockName_En\":\"A\","
                             "\"m_Contracts\":[{\"m_exchangeID\":\"7\",\"m_instrumentID\":\"00700\"},"
                             "{\"m_exchangeID\":\"HKEX\",\"m_instrumentID\":\"0123456789012345678901234567890123\"},"
                             "{\"m_exchangeID\":5.5}]}]}";
    const std::string z = MarketFiles::deflate(text);
    std::string file(8, '\0');
    put32(file, 0, static_cast<std::int32_t>(z.size()));
    put32(file, 4, static_cast<std::int32_t>(text.size()));
    file += z;
    ASSERT_EQ(BlockFile::decode(file.data(), file.size(), json), BlockFile::Ok);
    EXPECT_EQ(json, text);
    put32(file, 4, static_cast<std::int32_t>(text.size() + 1));
    EXPECT_EQ(BlockFile::decode(file.data(), file.size(), json), BlockFile::LengthMismatch);

    auto root = BlockFile::parse(text, false);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->m_BlockName, "root");
    ASSERT_EQ(root->m_Childs.size(), 1u);
    const auto child = root->m_Childs.front();
    EXPECT_EQ(child->m_Parent.lock(), root);
    ASSERT_EQ(child->m_Contracts.size(), 3u);
    EXPECT_EQ(child->m_Contracts[0].exchange, 7);
    EXPECT_EQ(child->m_Contracts[1].exchange, 0);
    EXPECT_EQ(std::string(child->m_Contracts[1].code), "0123456789012345678901234567890");
    EXPECT_EQ(child->m_Contracts[2].exchange, 0);
    EXPECT_EQ(BlockFile::parse(text, true)->m_BlockName, ""); // English: only "m_BlockName_En" counts
    EXPECT_FALSE(BlockFile::parse("{\"m_BlockName\": oops", false));
    const auto empty = BlockFile::parse("{}", false);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->m_Childs.empty());
    // A tree without its root frees itself (parent links are weak).
    std::weak_ptr<BlockItem> orphan = child;
    root.reset();
    EXPECT_EQ(orphan.use_count(), 1);
    // Characters GBK lacks and broken UTF-8 leave the text.
    EXPECT_EQ(BlockFile::keepGbkEncodable("a\xe4\xb8\xad\xf0\x9f\x98\x80\xffz"), "a\xe4\xb8\xadz");
}

using DataCenterFilesTest = DataCenterFixture;

TEST_F(DataCenterFilesTest, FirstLoginDownloadsAndLoadsEveryKind)
{
    // Every kind the local backend serves, Singapore's list (15) among them.
    files.serveAll(web, "/files/", {32, 33, 34, 15, 36, 37, 6, 7, 38, 39, 40});
    configure({32, 33, 34, 15, 36, 37, 6, 7});
    std::vector<int> progress;
    connections.emplace_back(centre->sigDownloadProgress.connect([&](int n) { progress.push_back(n); }));
    centre->downFile(true);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (int kind : {32, 33, 34, 15, 36, 37, 6, 7}) EXPECT_EQ(centre->lastFileResults().value(kind), 1) << kind;
    EXPECT_TRUE(sawMessage(0));

    std::vector<Market::QuoteDef::QuoteInstrumentInfo> all;
    centre->getAllInstrument(all);
    EXPECT_EQ(all.size(), quotes.instruments().size());
    const auto hk = centre->getStock(QStringLiteral("00001"), 7);
    ASSERT_TRUE(hk);
    EXPECT_EQ(hk->tradingDate, kDay);
    EXPECT_EQ(hk->tradeStartTime, 93000000);
    EXPECT_EQ(hk->tradeEndTime, 160000000);
    EXPECT_EQ(hk->lastListRequestTime, QDateTime(QDate(2024, 5, 28), QTime(9, 30)));
    EXPECT_EQ(centre->getInstrumentName(key(7, "00001")), QString::fromUtf8("\xe5\x98\x89\xe5\xb3\xb0\xe7\xa7\x91\xe6\x8a\x80\xe6\x8e\xa7\xe8\x82\xa1"));
    EXPECT_EQ(centre->getInstrumentName(key(7, "99999")), QStringLiteral("99999"));
    EXPECT_EQ(centre->getInstrumentName(key(8, "D05")), QString::fromUtf8("狮城银行")); // in Singapore's list
    EXPECT_TRUE(centre->checkAnPanData(QStringLiteral("08888"), 7));
    EXPECT_FALSE(centre->checkAnPanData(QStringLiteral("08888"), 6));

    std::vector<QDateTime> times;
    centre->getInstrumentTime(key(9, "AAPL"), times);
    ASSERT_EQ(times.size(), 390u);
    EXPECT_EQ(times.front(), QDateTime(QDate(2024, 5, 28), QTime(21, 30)));
    EXPECT_EQ(times[150], QDateTime(QDate(2024, 5, 29), QTime(0, 0)));
    int date = 0, start = 0, end = 0;
    EXPECT_TRUE(centre->calcCloseTimeLocked(33, date, start, end, true));
    EXPECT_EQ(end, 150000000);
    EXPECT_FALSE(centre->calcCloseTimeLocked(35, date, start, end, true)); // exchange 0
    EXPECT_FALSE(centre->calcCloseTimeLocked(15, date, start, end, true)); // Singapore: no calendar line

    // Blocks load beside the records and keep only known instruments in leaves.
    StockDataCenterTestPeer::waitWorkers(*centre);
    const auto root = centre->getBlockItemPtr();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->m_Childs.size(), 3u); // the markets
    const auto mainland = root->m_Childs.front();
    ASSERT_EQ(mainland->m_Childs.size(), 4u);
    ASSERT_EQ(mainland->m_Childs.front()->m_Childs.size(), 40u);
    // The software leaf lists 16 stocks, one of them unknown to the files: it is gone.
    EXPECT_EQ((*std::next(mainland->m_Childs.front()->m_Childs.begin(), 20))->m_Contracts.size(), 15u);
    EXPECT_EQ(mainland->m_Childs.back()->m_Contracts.size(), 600u); // the whole A-share market

    int loaded = 0;
    connections.emplace_back(centre->sigIndexMentLoaded.connect([&] { ++loaded; }));
    centre->downIndexMent();
    centre->downIndexMent(); // unchanged files: the same lists, not doubled
    EXPECT_EQ(loaded, 2);
    const IndexMemberMap members = centre->getIndexMembers();
    EXPECT_EQ(members.value(38).value(QStringLiteral("000300")).size(), 300);
    EXPECT_EQ(members.value(39).value(QStringLiteral("HSI")).size(), 80);
    EXPECT_EQ(members.value(40).value(QStringLiteral(".NDX")).size(), 40);
}

TEST_F(DataCenterFilesTest, UnchangedDigestSkipsTheDownloadAndBackupStandsIn)
{
    files.serveAll(web, "/files/", {32, 6});
    configure({32, 6});
    centre->downFile(true);
    ASSERT_EQ(centre->lastFileResults().value(32), 1);
    const auto before = web.received().size();
    centre->downFile(false);
    EXPECT_EQ(centre->lastFileResults().value(32), 0);
    EXPECT_EQ(web.received().size(), before + 2); // the two digests only

    const auto held = centre->getStock(QStringLiteral("600000"), 5);
    ASSERT_TRUE(held);
    Market::QuoteDef::L2TickEx tick;
    tick.last = 12.5;
    held->updateSnapShotL2(&tick);
    const int start = held->tradeStartTime;

    // Primary down: the backup serves a changed file.
    MarketFiles changed({{"SESH", "600000", 1.0}, {"SESH", "601318", 2.0}});
    changed.serveAll(backupWeb, "/backup/", {32, 6});
    configure({32, 6}, false);
    std::vector<int> refreshed;
    connections.emplace_back(centre->sigBasicInfoRefresh.connect([&](int e) { refreshed.push_back(e); }));
    centre->downFile(false);
    EXPECT_EQ(centre->lastFileResults().value(32), 1);
    EXPECT_EQ(refreshed, std::vector<int>{5});
    ASSERT_TRUE(centre->getStock(QStringLiteral("601318"), 5));
    EXPECT_TRUE(centre->getStock(QStringLiteral("600003"), 5)); // a refresh never removes
    // A known instrument gets its new record and keeps its model, live data and trading times.
    EXPECT_EQ(centre->getStock(QStringLiteral("600000"), 5), held);
    EXPECT_EQ(held->getInstrumentInfo().preClose(), 1.0);
    EXPECT_EQ(held->getQuoteSnap()->last, 12.5);
    EXPECT_EQ(held->tradeStartTime, start);
}

TEST_F(DataCenterFilesTest, BrokenFilesLeaveTheGoodDataInUse)
{
    using Fault = MarketFiles::Fault;
    files.serveAll(web, "/files/", {32, 6, 7});
    configure({32, 6, 7});
    centre->downFile(true);
    StockDataCenterTestPeer::waitWorkers(*centre);
    ASSERT_TRUE(centre->getStock(QStringLiteral("600000"), 5));
    const auto goodRoot = centre->getBlockItemPtr();
    ASSERT_TRUE(goodRoot);

    // Each case serves a changed list, broken: the file in use and its models stay.
    MarketFiles changed({{"SESH", "688999", 1.0}});
    const struct {
        Fault fault;
        int result;
    } cases[] = {
        {Fault::WrongDigest, 2},   {Fault::ShortDigest, 2}, {Fault::EmptyDigest, 2}, {Fault::MissingDigest, 2},
        {Fault::ShortBody, 2},     {Fault::ErrorPage, 2},   {Fault::CountMismatch, 1},
    };
    for (const auto& c : cases) {
        changed.serve(web, "/files/", 32, c.fault);
        centre->downFile(false);
        EXPECT_EQ(centre->lastFileResults().value(32), c.result) << static_cast<int>(c.fault);
        EXPECT_TRUE(centre->getStock(QStringLiteral("600000"), 5)) << static_cast<int>(c.fault);
        EXPECT_FALSE(centre->getStock(QStringLiteral("688999"), 5)) << static_cast<int>(c.fault);
        if (c.fault != Fault::CountMismatch) {
            std::string onDisk;
            ASSERT_TRUE(InstrumentFile::readWholeFile(QString::fromStdString(dataPath("instf32.dat")), onDisk, 1 << 26));
            EXPECT_EQ(onDisk, files.instrumentFile(32)) << static_cast<int>(c.fault);
        }
    }
    // A lower-case digest is a good digest.
    changed.serve(web, "/files/", 32, Fault::LowerCaseDigest);
    centre->downFile(false);
    EXPECT_EQ(centre->lastFileResults().value(32), 1);
    EXPECT_TRUE(centre->getStock(QStringLiteral("688999"), 5));

    // A block file that is not JSON keeps the tree in use.
    files.serve(web, "/files/", 7, Fault::BadJson);
    configure({7});
    centre->downFile(false);
    StockDataCenterTestPeer::waitWorkers(*centre);
    EXPECT_EQ(centre->getBlockItemPtr(), goodRoot);
}


TEST_F(DataCenterFilesTest, HongKongFileFilesRelatedInstrumentsUnderTheirUnderlying)
{
    std::vector<MarketFiles::Instrument> list{{"HKEX", "00005", 62.3}, {"HKEX", "00700", 301.2}, {"HKEX", "HSI", 17779.2}};
    for (const auto& d : MarketFiles::derivativesOf("00700", 10001)) list.push_back(d);
    for (const auto& d : MarketFiles::derivativesOf("HSI", 50001)) list.push_back(d);
    MarketFiles hk(list, kDay);
    hk.serveAll(web, "/files/", {34, 6});
    configure({34, 6});
    centre->downFile(true);
    ASSERT_TRUE(centre->getStock(QStringLiteral("10001"), 7)); // a derivative is an instrument of its own too

    StockSearchCache* search = StockSearchCache::getInstance();
    auto related = [search](const char* code, std::array<bool, 4> wanted, bool& notFound) {
        QList<RTdata> rows;
        notFound = false;
        search->getRelated(wanted[0], wanted[1], wanted[2], wanted[3], QString::fromLatin1(code), rows, notFound);
        std::vector<std::pair<int, std::string>> out;
        for (const RTdata& r : rows) out.emplace_back(r.category(), r.texts[1].toStdString());
        return std::make_pair(out, rows);
    };
    using Rows = std::vector<std::pair<int, std::string>>;
    bool notFound = false;
    const auto all = related("00700", {true, true, true, true}, notFound);
    EXPECT_FALSE(notFound);
    // In category order, each category in file order; the type word 0x40002 files nothing.
    EXPECT_EQ(all.first, (Rows{{1, "10001"}, {1, "10002"}, {2, "10003"}, {2, "10004"}, {3, "10005"}, {4, "10006"}}));
    EXPECT_EQ(related("HSI", {false, true, false, true}, notFound).first,
              (Rows{{2, "50003"}, {2, "50004"}, {4, "50006"}}));
    related("00005", {true, true, true, true}, notFound);
    EXPECT_TRUE(notFound); // a stock without derivatives

    // One row in full: each text from its place in the record, the rest "--".
    ASSERT_FALSE(all.second.isEmpty());
    const RTdata& row = all.second.front();
    EXPECT_EQ(row.numbers[4], 7);
    const struct {
        int text;
        const char* value;
    } texts[] = {
        {1, "10001"},     {2, "N10001"},   {3, "1"}, {4, "Issuer 10001 Securities (Asia) Limited"},
        {8, "20261231"},  {9, "0.500%"},   {11, "95.000"},  {13, "10"},
        {17, "1\xe4\xba\xbf"}, {18, "20261230"}, {19, "20240102"}, {20, "0.375"}, {21, "101.250"},
        {0, "--"},        {5, "--"},       {12, "--"},      {26, "--"},
    };
    for (const auto& t : texts) EXPECT_EQ(row.texts[t.text].toStdString(), t.value) << "text " << t.text;
    EXPECT_EQ(row.texts[16], LTranslater::getTranstext(952));
    EXPECT_EQ(centre->getRelatedMap().keys(), (QStringList{QStringLiteral("00700"), QStringLiteral("HSI")}));

    // A warrant has no call price: its 0 reads "--"; a bull contract's call price is a price.
    {
        const Universe::Instrument* warrant = Universe::instance().find("HKEX", "10004");
        const Universe::Instrument* bull = nullptr;
        for (const Universe::Instrument* d : Universe::instance().derivativesOf(warrant->underlying))
            if (!bull && d->kind == Universe::Kind::Bull) bull = d;
        ASSERT_NE(bull, nullptr);
        ASSERT_EQ(warrant->callPrice, 0.0);
        std::vector<MarketFiles::Instrument> two{MarketFiles::known("HKEX", warrant->underlying, 370.0),
                                                 MarketFiles::known("HKEX", warrant->code, warrant->preClose),
                                                 MarketFiles::known("HKEX", bull->code, bull->preClose)};
        MarketFiles(two, kDay).serve(web, "/files/", 34);
        centre->downFile(false);
        const auto rows = related(warrant->underlying.c_str(), {true, true, true, true}, notFound).second;
        ASSERT_EQ(rows.size(), 2);
        for (const RTdata& r : rows) {
            const bool isBull = r.texts[1].toStdString() == bull->code;
            SCOPED_TRACE(r.texts[1].toStdString());
            EXPECT_EQ(r.texts[11].toStdString(), isBull ? QString::number(bull->callPrice, 'f', 3).toStdString() : "--");
            EXPECT_TRUE(r.texts[9].endsWith(QLatin1Char('%'))) << r.texts[9].toStdString();
        }
    }

    // A refresh of the file replaces the map whole; the English interface files English names.
    LTranslater::lg = LTranslater::English;
    std::vector<MarketFiles::Instrument> fewer{{"HKEX", "00700", 301.2}};
    const auto warrants = MarketFiles::derivativesOf("00700", 20001);
    fewer.insert(fewer.end(), warrants.begin(), warrants.begin() + 2);
    MarketFiles(fewer, kDay).serve(web, "/files/", 34);
    centre->downFile(false);
    const auto after = related("00700", {true, true, true, true}, notFound);
    EXPECT_EQ(after.first, (Rows{{1, "20001"}, {1, "20002"}}));
    ASSERT_FALSE(after.second.isEmpty());
    EXPECT_EQ(after.second.front().texts[2], QStringLiteral("EN 20001"));
    related("HSI", {true, true, true, true}, notFound);
    EXPECT_TRUE(notFound);

    // A file that does not load keeps the rows in use.
    MarketFiles(list, kDay).serve(web, "/files/", 34, MarketFiles::Fault::CountMismatch);
    centre->downFile(false);
    EXPECT_EQ(related("00700", {true, true, true, true}, notFound).first, (Rows{{1, "20001"}, {1, "20002"}}));
}
