// Market-data CSV lines and files.
#include "RecorderTestSupport.h"

#include <QV/AdapterDll/Common/CsvRecordText.h>
#include <QV/AdapterDll/Common/CsvRecordWriter.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace QV::Base::Adapter;
using namespace RecorderTest;

TEST(CsvRecordText, DirectoryPatterns)
{
    EXPECT_EQ("md/2024/0102", CsvRecordText::directory("md/YYYY/MMDD", 20240102));
    EXPECT_EQ("rec/20240102", CsvRecordText::directory("rec/YYYYMMDD", 20240102));
    EXPECT_EQ("plain", CsvRecordText::directory("plain", 20240102));
    EXPECT_EQ("20240102_L2Order_hub@h.csv", CsvRecordText::fileName(20240102, 1005, "hub", "h"));
}

TEST(CsvRecordText, LinesMatchTheirHeads)
{
    struct Case {
        int kind;
        std::string line;
        bool trailingComma;
    };
    auto l1 = record<L1Tick>(MsgType::L1Tick, 5, "600000");
    l1.m_bidPrice[0] = 10.5;
    l1.m_bidVolume[1] = 700; // bid price 2 is 0
    l1.m_tradingPhase = 'T';
    auto l2 = record<L2Tick>(MsgType::L2Tick, 6, "000001");
    auto o = record<L2Order>(MsgType::L2Order, 5, "600000");
    o.m_functionCode[0] = 'B';
    auto t = record<L2Trade>(MsgType::L2Trade, 5, "600000");
    t.m_tradeBSFlag[0] = 'S';
    std::vector<Case> cases;
    for (const BaseMD* r : std::initializer_list<const BaseMD*>{&l1, &l2, &o, &t}) {
        std::string line;
        ASSERT_TRUE(CsvRecordText::line(line, *r, 20240102101112123LL));
        ASSERT_EQ('\n', line.back());
        line.pop_back();
        cases.push_back({static_cast<int>(r->m_type), line, r == &l2});
    }
    for (const auto& c : cases) {
        const auto head = columns(CsvRecordText::head(c.kind));
        auto cells = columns(c.line);
        EXPECT_EQ(c.trailingComma, c.line.back() == ',') << c.kind;
        // A trailing "," closes the empty last column of the level-2 line.
        EXPECT_EQ(head.size() + (c.trailingComma ? 1 : 0), cells.size()) << c.kind << ": " << c.line;
        EXPECT_EQ("20240102", cells[0]);
        EXPECT_EQ("093000120", cells[1]);
        EXPECT_EQ("000000000", cells[3]);
        EXPECT_EQ("20240102101112123", cells[4]);
    }
    const auto cells = columns(cases[0].line);
    EXPECT_EQ("SSE", cells[6]);
    EXPECT_EQ("10.500000", cells[23]);
    EXPECT_EQ("", cells[25]);
    EXPECT_EQ("700", cells[26]);
    EXPECT_EQ("c_84", cells.back());
    EXPECT_EQ(109u, columns(CsvRecordText::head(1004)).size());
    EXPECT_EQ("UNKNOWN_CSV_HEAD", std::string(CsvRecordText::head(1003)));

    auto index = record<L2Index>(MsgType::L2Index, 5, "000001");
    index.m_tradeCount = 12;
    std::string line;
    ASSERT_TRUE(CsvRecordText::line(line, index, 1));
    line.pop_back();
    const auto ic = columns(line);
    EXPECT_EQ(47u, ic.size());
    EXPECT_EQ("0.0", ic[8]);
    EXPECT_EQ("12", ic[15]);
    EXPECT_EQ("c_0", ic.back());
    auto fq = record<ForQuote>(MsgType::ForQuote, 5, "1");
    EXPECT_FALSE(CsvRecordText::line(line, fq, 1));
}

TEST(CsvRecordWriter, ReopenedFileGetsASeparatorNotASecondHead)
{
    TempDir dir;
    auto l1 = record<L1Tick>(MsgType::L1Tick, 5, "600000");
    auto index = record<L2Index>(MsgType::L2Index, 5, "000001");
    auto l2 = record<L2Tick>(MsgType::L2Tick, 5, "600000");
    std::string path;
    for (int run = 0; run < 2; ++run) {
        CsvRecordWriter w(1001);
        w.setDay(20240102);
        w.setHost("host");
        w.setSource("hub");
        w.setPath(dir.path + "/YYYY/MMDD");
        ASSERT_TRUE(w.start());
        EXPECT_TRUE(w.post(&l1, sizeof l1));
        EXPECT_TRUE(w.post(&index, sizeof index));
        EXPECT_FALSE(w.post(&l2, sizeof l2)); // another kind
        EXPECT_FALSE(w.post(&l1, 20));        // shorter than the record
        path = w.filePath();
    }
    EXPECT_EQ(dir.path + "/2024/0102/20240102_L1Tick_hub@host.csv", path);
    const auto l = lines(path);
    ASSERT_EQ(6u, l.size());
    EXPECT_EQ(CsvRecordText::head(1001), l[0]);
    EXPECT_EQ("", l[3]);
    EXPECT_NE(std::string::npos, l[4].find(",600000,"));
}

TEST(CsvRecordWriter, DeferredFileAppearsWithItsFirstRecord)
{
    TempDir dir;
    CsvRecordWriter w(1006);
    w.setPath(dir.path);
    w.setDeferred(true);
    ASSERT_TRUE(w.start());
    struct stat st {};
    EXPECT_NE(0, ::stat(w.filePath().c_str(), &st));
    auto t = record<L2Trade>(MsgType::L2Trade, 5, "600000");
    ASSERT_TRUE(w.post(&t, sizeof t));
    w.stop();
    EXPECT_EQ(2u, lines(w.filePath()).size());
    EXPECT_EQ(1u, w.written());
}

TEST(CsvRecordWriter, UnusableFolderRefusesAndCounts)
{
    TempDir dir;
    std::ofstream(dir.path + "/file") << "x";
    CsvRecordWriter w(1005);
    w.setPath(dir.path + "/file/below"); // a file where a folder should be
    EXPECT_FALSE(w.start());
    auto o = record<L2Order>(MsgType::L2Order, 5, "600000");
    EXPECT_FALSE(w.post(&o, sizeof o));
    EXPECT_EQ(1u, w.lost());
}
