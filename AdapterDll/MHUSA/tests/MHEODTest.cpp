// The end-of-day close source: symbols, lines, the reading time and the daily reading.
#include "MHEOD_Quote.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;

namespace {
const char* kHead = "SYMBOL,a,b,c,OPEN,e,HIGH,LOW,VOL,TURNOVER,CLOSE,l,m,LAST,o,p,q,r,s,t,DATETIME,v,PRECLOSE";
std::string line(const std::string& symbol, double close, const std::string& stamp = "2019-09-11 05:00:00")
{
    return symbol + ",,,,10.1,,10.9,9.9,12345678901,1.5e9," + std::to_string(close) + ",,,10.4,,,,,,," + stamp + ",,9.8";
}
} // namespace

TEST(MHEOD, SymbolsAndTimes)
{
    const std::pair<const char*, const char*> symbols[] = {
        {"BRKpB", "BRK-B"}, {"ABC/WS", "ABC+"}, {"ABC/WS/A", "ABC+A"}, {"ABC/A", "ABC.A"}, {"AAPL", "AAPL"}};
    for (const auto& c : symbols) {
        std::string s = c.first;
        MHEOD_Quote::parseSymbol(s);
        EXPECT_EQ(c.second, s) << c.first;
    }
    EXPECT_EQ(6 * 3600, MHEOD_Quote::secondsOf("06:00:00"));
    EXPECT_EQ(-1, MHEOD_Quote::secondsOf("6 o'clock"));
    EXPECT_EQ(-1, MHEOD_Quote::secondsOf("25:00:00"));
    // 06:00 from 10:00 is past (at once); from 13:00 it is tomorrow's 06:00, 17 h later.
    EXPECT_LT(MHEOD_Quote::delayUntil(100000000, 6 * 3600), 0);
    EXPECT_EQ(17 * 3600 * 1000LL, MHEOD_Quote::delayUntil(130000000, 6 * 3600));
}

TEST(MHEOD, LinesClosesAndTheDailyReading)
{
    char pattern[] = "/tmp/qv_eod_XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    std::filesystem::create_directories(root + "/20240101");
    std::ofstream(root + "/20240101/afterTrading.csv") << kHead << "\r\n" << line("BRKpB", 350.25) << "\r\n"
                                                       << line("NOPE", 1) << "\r\n" << line("AAPL", 190) << "\n";
    boost::asio::io_context io;
    int32_t date = 20240102, time = 100000000;
    MHUSAConverter conv("MHUSA", [&](int32_t& d, int32_t& t) {
        d = date;
        t = time;
    });
    MHEOD_Quote eod(io, "MHUSA", [&](int32_t& d, int32_t& t) {
        d = date;
        t = time;
    });
    eod.setRecordFile(root);
    eod.setReserved("06:00:00");
    eod.setPriceClosingPrice();
    ASSERT_EQ(3u, eod.previousCloses().size());
    EXPECT_DOUBLE_EQ(350.25, eod.previousCloses().at("BRK-B"));

    L1Tick tick;
    std::string original;
    ASSERT_TRUE(eod.parseLineToTick(line("AAPL", 190), tick, original));
    const int32_t day = tick.m_tradingDay;
    const int64_t volume = tick.m_volume;
    EXPECT_EQ(20190910, day);
    EXPECT_EQ(12345678901LL, volume); // 64-bit volumes
    EXPECT_FALSE(eod.parseLineToTick(kHead, tick, original));
    ASSERT_TRUE(eod.parseLineToTick(line("X", 1, "2019-09-11"), tick, original));
    EXPECT_EQ(0, static_cast<int32_t>(tick.m_tradingDay));

    InstrumentStatus status;
    bool fresh;
    conv.handleCodeList("{\"symbol\":\"BRK-B\",\"foreignmarketid\":\"XNYS\",\"market\":\"XNYS\",\"securitystatus\":\"1\"}",
                        status, fresh);
    conv.handleCodeList("{\"symbol\":\"AAPL\",\"foreignmarketid\":\"\",\"market\":\"XNAS\",\"securitystatus\":\"1\"}",
                        status, fresh);
    eod.setConverter(&conv);
    std::vector<std::string> raised;
    eod.sigL1Tick.connect([&](const L1Tick* t) {
        raised.push_back(std::string(t->m_instrumentKey.m_instrumentID) + "@" +
                         std::to_string(static_cast<int>(t->m_instrumentKey.m_exchangeID)));
    });
    ASSERT_TRUE(eod.start());
    // The time is past: the reading is due at once; then it is armed for the next day.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (raised.size() < 2 && std::chrono::steady_clock::now() < end) io.run_one_for(std::chrono::milliseconds(100));
    EXPECT_EQ((std::vector<std::string>{"BRK-B@10", "AAPL@9"}), raised);
    eod.stop();
    std::filesystem::remove_all(root);
}
