// The settings text and the gateway's business messages read into records, without a link.
#include "CICCTestSupport.h"

#include "CICCCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace cicc_test;

TEST(CICCConfig, ReadsThePairsInAnyOrder)
{
    const CICCConfig a = CICCConfig::read(
        "address=tcp://10.1.2.3:9880;senderCompID=S1;targetCompID=T1;account=A1;logDir=/var/x;specPath=/d.xml");
    const CICCConfig b = CICCConfig::read(
        ";;specPath=/d.xml;logDir=/var/x;;account=A1;targetCompID=T1;senderCompID=S1;address=tcp:///10.1.2.3:9880;");
    EXPECT_EQ(a.settingsText(), b.settingsText());
    EXPECT_EQ("10.1.2.3", a.host);
    EXPECT_EQ(9880, a.port);
    const std::string text = a.settingsText();
    EXPECT_NE(std::string::npos, text.find("FileLogPath = /var/x/cicc_log\n"));
    EXPECT_NE(std::string::npos, text.find("FileStorePath = /var/x/cicc_store\n"));
    EXPECT_NE(std::string::npos, text.find("SenderCompID = S1\nSocketConnectHost = 10.1.2.3\nSocketConnectPort = 9880\n"));
    std::string why;
    EXPECT_TRUE(a.check(why));
    CICCConfig broken = a;
    broken.account = "A1\nResetOnLogon = N";
    EXPECT_FALSE(broken.check(why));
    EXPECT_FALSE(CICCConfig::read("address=tcp://host:99999;senderCompID=S;targetCompID=T").check(why));
}

TEST(CICCCodes, OrderStatusesAndExchanges)
{
    const std::pair<const char*, int> statuses[] = {{"0", 2}, {"1", 4}, {"2", 6}, {"3", 7}, {"4", 7},
                                                     {"8", 8}, {"6", 0}, {"A", 0}, {"E", 0}};
    for (const auto& s : statuses) {
        OrderStatus st;
        ASSERT_TRUE(CICCCodes::statusOf(s.first, st)) << s.first;
        EXPECT_EQ(s.second, static_cast<int>(st)) << s.first;
    }
    OrderStatus st;
    for (const char* bad : {"C", "Z", ""}) EXPECT_FALSE(CICCCodes::statusOf(bad, st)) << bad;
    const std::pair<int, const char*> tags[] = {{5, "XSSC"}, {6, "XSEC"}, {7, ""}, {0, ""}};
    for (const auto& t : tags) {
        std::string tag;
        ASSERT_TRUE(CICCCodes::exchangeTag(t.first, tag));
        EXPECT_EQ(t.second, tag);
    }
    std::string tag;
    EXPECT_FALSE(CICCCodes::exchangeTag(8, tag));
    const std::pair<const char*, int> positions[] = {{"XSHG", 5}, {"XSSC", 5}, {"XSHE", 6}, {"XSEC", 6},
                                                      {"XHKG", 7}, {"XNYS", 0}};
    for (const auto& p : positions) {
        int ex = -1;
        CICCCodes::exchangeOfPosition(p.first, ex);
        EXPECT_EQ(p.second, ex) << p.first;
    }
    int ex = -1;
    EXPECT_FALSE(CICCCodes::exchangeOfReport("XSHG", ex));
    EXPECT_EQ(0, ex);
}

class CICCMessages : public ::testing::Test {
protected:
    CICCMessages() : adapter(paramsFor(9999, dir.path()), fastTiming()) { rec.connect(adapter); }
    bool feed(const std::string& type, const std::vector<std::pair<int, std::string>>& fields)
    {
        return adapter.handleMessageText(fixText(type, fields));
    }
    static std::vector<std::pair<int, std::string>> er(const std::string& execType, const std::string& ordStatus,
                                                       const std::string& execID = "E1")
    {
        return {{37, "O1"}, {11, "C1"}, {17, execID}, {20, "0"}, {150, execType}, {39, ordStatus}, {55, "600000"},
                {207, "XSSC"}, {54, "1"}, {38, "300"}, {40, "2"}, {32, "100"}, {31, "10.5"}, {151, "0"},
                {14, "300"}, {6, "10.5"}, {60, "20240102-01:30:45"}};
    }
    TempDir dir;
    AdapterCICC adapter;
    Recorder rec;
};

TEST_F(CICCMessages, ExecutionReports)
{
    ASSERT_TRUE(feed("8", er("2", "2")));
    EXPECT_EQ((std::vector<std::string>{"trade C1 id=E1 qty=100 dated", "order C1 sys=O1 status=6 traded=300 remain=0"}),
              rec.lines());
    rec.clear();
    ASSERT_TRUE(feed("8", er("A", "A", "E2")));
    EXPECT_EQ((std::vector<std::string>{"order C1 sys=O1 status=0 traded=300 remain=0"}), rec.lines());
    rec.clear();
    // Unknown OrdStatus and OrdType: dropped.
    ASSERT_TRUE(feed("8", er("0", "C", "E3")));
    auto odd = er("0", "0", "E4");
    odd[10].second = "9"; // OrdType
    ASSERT_TRUE(feed("8", odd));
    EXPECT_TRUE(rec.lines().empty());
    // A 32-character ExecID: the order report comes, the fill cannot be named.
    ASSERT_TRUE(feed("8", er("1", "1", std::string(32, 'x'))));
    EXPECT_EQ((std::vector<std::string>{"order C1 sys=O1 status=4 traded=300 remain=0"}), rec.lines());
    rec.clear();
    // The same fill again: its order report, no second fill.
    ASSERT_TRUE(feed("8", er("1", "1", "E9")));
    ASSERT_TRUE(feed("8", er("1", "1", "E9")));
    EXPECT_EQ(1u, rec.with("trade").size());
    EXPECT_EQ(2u, rec.with("order").size());
    // Not FIX: refused before any handler.
    EXPECT_FALSE(adapter.handleMessageText("8=FIX.4.2\x01" "9=5\x01" "35=8\x01" "10=000\x01"));
}

TEST_F(CICCMessages, CancelRejects)
{
    ASSERT_TRUE(feed("9", {{37, "O1"}, {11, "K1"}, {41, "C1"}, {39, "0"}, {434, "2"}}));
    EXPECT_TRUE(rec.lines().empty());
    ASSERT_TRUE(feed("9", {{37, "O1"}, {11, "K1"}, {41, "C1"}, {39, "0"}, {434, "1"}, {58, "too late"}}));
    EXPECT_EQ((std::vector<std::string>{"cancel C1 -1 too late"}), rec.lines());
}

TEST_F(CICCMessages, FundsAndPositionAnswers)
{
    adapter.expectQuery(7, false);
    ASSERT_TRUE(feed("UBR", {{8088, "7"}, {912, "N"}, {15, "CNY"}, {8084, "125000.5"}}));
    ASSERT_TRUE(feed("UBR", {{8088, "7"}, {912, "Y"}, {15, "EUR"}, {8084, "0"}}));
    EXPECT_EQ((std::vector<std::string>{"funds req=7 0 ccy=1 avail=125000 rights=125000",
                                        "funds req=7 0 ccy=0 avail=0 rights=0.5 last"}),
              rec.lines());
    EXPECT_EQ(0u, adapter.openQueries());
    rec.clear();

    adapter.expectQuery(8, true);
    ASSERT_TRUE(feed("UPR", {{8088, "8"}, {912, "N"}, {55, "00700"}, {207, "XHKG"}, {704, "100"}, {705, "50"}}));
    ASSERT_TRUE(feed("UPR", {{8088, "8"}, {912, "N"}, {55, "00005"}, {207, "XHKG"}, {704, "0"}, {705, "50"}}));
    ASSERT_TRUE(feed("UPR", {{8088, "8"}, {912, "N"}, {55, "000001"}, {207, "XSHE"}, {704, "10"}, {151, "5"}}));
    ASSERT_TRUE(feed("UPR", {{8088, "8"}, {912, "Y"}, {704, "0"}, {705, "0"}}));
    EXPECT_EQ((std::vector<std::string>{"position req=8 0 00005 ex=7 dir=2 pos=50",
                                        "position req=8 0 000001 ex=6 dir=1 pos=10", "position req=8 0 null last"}),
              rec.lines());
    rec.clear();

    // A page whose 912 is neither Y nor N ends its query with one failure.
    adapter.expectQuery(9, true);
    ASSERT_TRUE(feed("UPR", {{8088, "9"}, {912, "X"}, {704, "1"}}));
    ASSERT_TRUE(feed("UPR", {{8088, "9"}, {912, "Y"}, {704, "0"}}));
    EXPECT_EQ(1u, rec.lines().size());
    EXPECT_NE(std::string::npos, rec.lines()[0].find("position req=9 -1 null last"));
}

} // namespace
