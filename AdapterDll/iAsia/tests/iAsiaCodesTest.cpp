// The protocol's code tables, the line splitter and the line readers.
#include "iAsiaCodes.h"
#include "iAsiaLineSplitter.h"
#include "iAsiaReaders.h"

#include <QV/Base/Adapter/TextField.h>

#include <gtest/gtest.h>

using namespace QV::Base::Adapter;

namespace {

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> f;
    iAsiaLineSplitter::splitFields(line, f);
    return f;
}

std::vector<std::string> row(std::size_t n, std::initializer_list<std::pair<int, const char*>> set)
{
    std::vector<std::string> f(n, " ");
    for (const auto& s : set) f[static_cast<std::size_t>(s.first)] = s.second;
    return f;
}

TEST(iAsiaCodes, ReadsInstrumentTexts)
{
    const struct {
        const char* text;
        int exchange;
        const char* code;
    } cases[] = {
        {"HK;H;00700", 7, "00700"},     {"CN;MAMK;600000", 5, "600000"}, {"CN;MAMK;700", 6, "000700"},
        {"CN;MAMK;6001", 6, "006001"},  {"CN;SHAN;900901", 5, "900901"}, {"CN;SHEN;200011", 6, "200011"},
        {"SG;SGX;D05", 8, "D05"},       {"US;N;AAPL", 0, "AAPL"},        {"JP;T;7203", 0, ""},
        {"HK;00700", 0, ""},            {" HK ; H ; 00005 ", 7, "00005"},
    };
    for (const auto& c : cases) {
        const InstrumentKey k = iAsiaCodes::toAdapterInstrumentKey(c.text);
        EXPECT_EQ(c.exchange, static_cast<int>(k.m_exchangeID)) << c.text;
        EXPECT_EQ(c.code, textOf(k.m_instrumentID)) << c.text;
    }
}

TEST(iAsiaCodes, WritesInstrumentTexts)
{
    const struct {
        int exchange;
        const char* code;
        const char* text;
    } cases[] = {
        {5, "600000", "CN;MAMK;600000"}, {5, "900901", "CN;SHAN;900901"}, {6, "000700", "CN;MAMK;700"},
        {6, "200011", "CN;SHEN;200011"}, {6, "000000", "CN;MAMK;"},       {7, "00700", "HK;H;00700"},
        {8, "D05", "SG;SGX;D05"},        {0, "AAPL", "HK;H;AAPL"},
    };
    for (const auto& c : cases) {
        InstrumentKey k{};
        k.m_exchangeID = static_cast<Exchange>(c.exchange);
        setText(k.m_instrumentID, c.code);
        EXPECT_EQ(c.text, iAsiaCodes::instrumentText(k)) << c.code;
    }
}

TEST(iAsiaCodes, LoginCodesAndStatusTexts)
{
    const std::pair<const char*, const char*> codes[] = {
        {"S", "Account Suspended"},          {"N", "Invalid Password"},     {"F", "Account Not Found"},
        {"E", "Error Connecting to Server"}, {"I", "Invalid Login Status"}, {"C", "No channel permission"},
        {"X", ""},                           {"s", ""},
    };
    for (const auto& c : codes) EXPECT_EQ(c.second, iAsiaCodes::loginErrorText(c.first)) << c.first;
    const std::pair<const char*, int> states[] = {
        {"Waiting", 2}, {"In Market", 2}, {"0", 2},         {"Cancel", 7},           {"Reject", 7},
        {"Reject New", 7}, {"Market Close Cancel", 7}, {"Partially Filled", 4}, {"Filled", 6}, {"filled", 0},
    };
    for (const auto& s : states) EXPECT_EQ(s.second, static_cast<int>(iAsiaCodes::statusFromText(s.first))) << s.first;
}

TEST(iAsiaCodes, PasswordFieldKeyStaysInsideTheTable)
{
    const std::string table = iAsiaCodes::kDefaultTable;
    ASSERT_TRUE(iAsiaCodes::validTable(table));
    EXPECT_EQ(7, iAsiaCodes::passwordKey("7"));
    EXPECT_EQ(1, iAsiaCodes::passwordKey("65"));
    EXPECT_EQ(63, iAsiaCodes::passwordKey("-1"));
    EXPECT_EQ(0, iAsiaCodes::passwordKey("abc"));
    EXPECT_EQ(0, iAsiaCodes::passwordKey("99999999999999999999999"));
    // "0" is position 0 of the base alphabet, "_" position 63.
    EXPECT_EQ(std::string(1, table[7]), iAsiaCodes::scramblePassword("0", 7, table));
    EXPECT_EQ(std::string(1, table[6]), iAsiaCodes::scramblePassword("_", 7, table));
    EXPECT_EQ(std::string(1, table[63]), iAsiaCodes::scramblePassword("0", -1, table));
    // Characters outside the base alphabet become blanks; the length is kept.
    EXPECT_EQ(std::string(1, table[10]) + "  " + table[36], iAsiaCodes::scramblePassword("a!.A", 0, table));
    EXPECT_FALSE(iAsiaCodes::validTable(table.substr(1)));
    EXPECT_FALSE(iAsiaCodes::validTable(table.substr(1) + table[1])); // a character twice
    EXPECT_FALSE(iAsiaCodes::validTable(std::string(63, 'a') + "\t"));
}

TEST(iAsiaLineSplitter, HandsOnWholeLinesWhateverTheReads)
{
    const std::string stream = "a\tb\r\n\r\nc\t\t\td\r\nlast\r\n";
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        iAsiaLineSplitter s;
        std::vector<std::string> got;
        std::string line;
        s.append(stream.data(), cut);
        while (s.next(line) == iAsiaLineSplitter::Next::Line) got.push_back(line);
        s.append(stream.data() + cut, stream.size() - cut);
        while (s.next(line) == iAsiaLineSplitter::Next::Line) got.push_back(line);
        ASSERT_EQ((std::vector<std::string>{"a\tb", "", "c\t\t\td", "last"}), got) << "cut at " << cut;
    }
    EXPECT_EQ((std::vector<std::string>{"c", " ", " ", "d"}), fields("c\t\t\td"));
    EXPECT_EQ((std::vector<std::string>{"x", "y z"}), fields("  x \t y z "));
    EXPECT_TRUE(fields("").empty());
}

TEST(iAsiaLineSplitter, RefusesALineThatNeverEnds)
{
    iAsiaLineSplitter s;
    const std::string chunk(4096, 'x');
    std::string line;
    iAsiaLineSplitter::Next next = iAsiaLineSplitter::Next::NeedMore;
    for (int i = 0; i < 20 && next == iAsiaLineSplitter::Next::NeedMore; ++i) {
        s.append(chunk.data(), chunk.size());
        next = s.next(line);
    }
    EXPECT_EQ(iAsiaLineSplitter::Next::TooLong, next);
    // A long stream of short lines keeps the buffer small.
    iAsiaLineSplitter t;
    for (int i = 0; i < 100000; ++i) {
        t.append("abc\tdef\r\n", 9);
        ASSERT_EQ(iAsiaLineSplitter::Next::Line, t.next(line));
    }
    EXPECT_LT(t.buffered(), 16u);
}

TEST(iAsiaReaders, OrderRowsTakeTheirStatusAndVolumes)
{
    const struct {
        const char* status;
        const char* filled;
        int expect;
        int remain;
    } cases[] = {{"Cancel", "200", 10, 300}, {"Cancel", "0", 7, 500}, {"Filled", "500", 6, 0},
                 {"Waiting", "0", 2, 500},   {"Odd", "0", 0, 500}};
    for (const auto& c : cases) {
        auto f = row(28, {{3, "C1001"}, {4, "S1"}, {6, "20240102093015"}, {7, "HK;H;00700"}, {8, "Sell"},
                          {9, "368.2"}, {10, "500"}, {11, c.filled}, {13, c.status}, {21, "R9"}});
        OrderQryRsp r;
        ASSERT_TRUE(iAsiaReaders::orderFrom_iAsia(f, r));
        EXPECT_EQ(c.expect, static_cast<int>(r.m_orderRtn.m_status)) << c.status << c.filled;
        EXPECT_EQ(c.remain, r.m_orderRtn.m_remainVolume);
        EXPECT_EQ(20240102, r.m_orderRtn.m_orderInsert.m_tradingDay);
        EXPECT_EQ(93015, r.m_orderRtn.m_updateTime);
        EXPECT_EQ(Direction::Sell, r.m_orderRtn.m_orderInsert.m_direction);
        EXPECT_EQ("R9", textOf(r.m_orderRtn.m_orderInsert.m_orderLocalRef));
    }
    OrderQryRsp shortRow;
    EXPECT_FALSE(iAsiaReaders::orderFrom_iAsia(row(27, {}), shortRow));
    EXPECT_EQ(0, shortRow.m_orderRtn.m_orderInsert.m_volume);
}

TEST(iAsiaReaders, TradeRowsOnlyForFills)
{
    TradeQryRsp t;
    EXPECT_FALSE(iAsiaReaders::tradeFrom_iAsia(row(16, {{13, "Waiting"}}), t));
    EXPECT_FALSE(iAsiaReaders::tradeFrom_iAsia(row(15, {{13, "Filled"}}), t));
    ASSERT_TRUE(iAsiaReaders::tradeFrom_iAsia(
        row(16, {{3, "S1"}, {4, "T1"}, {5, "C1001"}, {6, "2024010209301"}, {11, "300"}, {13, "Filled"}}), t));
    EXPECT_EQ("T1", textOf(t.m_tradeRtn.m_tradeID));
    EXPECT_EQ(300, t.m_tradeRtn.m_tradeVolume);
    EXPECT_EQ(0, t.m_tradeRtn.m_tradeDay); // a 13-character time is no time
}

TEST(iAsiaReaders, FundsFromCurrenciesAndMoney)
{
    iAsiaReaders::Rates rates;
    std::vector<AccountQryRsp> out;
    const auto f = fields("7\t5\tNewCurr\tC1001\t100~0~80~0~0~20~0~0~0~1~HKD\t1~2~3~4~5~6~7~8~9~10\t"
                          "5~0~4~0~0~1~0~0~0~7.8~USD");
    ASSERT_TRUE(iAsiaReaders::newCurrFrom_iAsia(f, out, rates));
    ASSERT_EQ(2u, out.size()); // the ten-piece entry is skipped
    EXPECT_EQ(Currency::HKD, out[0].m_accountInfo.m_currency);
    EXPECT_DOUBLE_EQ(100, out[0].m_accountInfo.m_balance);
    EXPECT_DOUBLE_EQ(7.8, rates.rate);
    EXPECT_DOUBLE_EQ(1 / 7.8, out[1].m_accountInfo.m_exchangeRate);

    rates.stockValue = -50;
    AccountQryRsp money;
    auto m = row(22, {{3, "C1001"}, {5, "1000"}, {6, "20"}, {13, "30"}, {15, "USD"}, {16, "130"}});
    ASSERT_TRUE(iAsiaReaders::moneyFrom_iAsia(m, money, rates));
    EXPECT_DOUBLE_EQ(100, money.m_accountInfo.m_available);
    EXPECT_DOUBLE_EQ(120, money.m_accountInfo.m_balance);
    EXPECT_DOUBLE_EQ(0, money.m_accountInfo.m_totalMV); // a negative market value counts as none
    EXPECT_DOUBLE_EQ(120, money.m_accountInfo.m_dynamicRights);
    EXPECT_FALSE(iAsiaReaders::moneyFrom_iAsia(row(21, {}), money, rates));
}

TEST(iAsiaReaders, PositionRowsSumTheirValue)
{
    iAsiaReaders::Rates rates;
    rates.rate = 2;
    PositionQryRsp p;
    ASSERT_TRUE(iAsiaReaders::positionFrom_iAsia(
        row(20, {{4, "C1001"}, {5, "HK;H;00700"}, {6, "1000"}, {8, "200"}, {9, "100"}, {10, "350.5"}, {11, "10"},
                 {12, "300"}, {13, "17"}, {15, "HKD"}}),
        p, rates));
    const PositionStatics& s = p.m_positionStatics;
    EXPECT_EQ(1200, s.m_position);
    EXPECT_EQ(700, s.m_oldPosition);
    EXPECT_EQ(600, s.m_canCloseVol);
    EXPECT_EQ(Currency::HKD, s.m_currency);
    EXPECT_DOUBLE_EQ(24000, rates.stockValue);
    EXPECT_FALSE(iAsiaReaders::positionFrom_iAsia(row(19, {}), p, rates));
    // Quantities whose sum leaves int's range stay at its edge instead of wrapping.
    ASSERT_TRUE(iAsiaReaders::positionFrom_iAsia(row(20, {{6, "2024010209"}, {8, "2024010209"}, {12, "-2024010209"}}),
                                                 p, rates));
    EXPECT_EQ(2147483647, p.m_positionStatics.m_position);
    EXPECT_EQ(2147483647, p.m_positionStatics.m_oldPosition);
}

} // namespace
