// The market-info table adapter: table texts, type names, locations, the HTTP(S) fetch
// against the loopback web server, the folder form and the host example.
#include "AdapterBasicData_MktInfo.h"
#include "HttpClient.h"
#include "MarketInfoTables.h"
#include "TableParser.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/HostProcess.h>
#include <QV/Testing/WebServer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace QV::Base::Adapter;
using QV::Testing::WebResponse;
using QV::Testing::WebServer;

namespace {
const std::string kDates = "exchange|yyyymmdd\r\nSSE|20240101\r\nINVALID|20240102\r\n";
const std::string kInstruments =
    "insID|insExchange|insName|insType|multiple|strike|currency|preClose\r\n"
    "600000|SSE|PF Bank|Security|1000.9|1.5|RMB|7.5\r\n"
    "00700|HKEX|Tencent|StockOptionsPut|abc|0|HKD|300\r\n";

AdapterParams params(const std::string& addrs)
{
    AdapterParams p;
    p.m_adapterID = "mi";
    p.m_mktInfoAddrs = addrs;
    return p;
}

InstrumentKey key(Exchange ex, const char* code)
{
    InstrumentKey k{};
    k.m_exchangeID = ex;
    std::strncpy(k.m_instrumentID, code, sizeof k.m_instrumentID - 1);
    return k;
}
} // namespace

TEST(TableParser, RowsFieldsAndFailures)
{
    struct Case {
        std::string text;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"", -1, "all rows in content are empty."},
        {"\r\n\r\n", -1, "all rows in content are empty."},
        {"a|b", -1, "has come to an end."},
        {"a|b\n1|2\n", -1, "has come to an end."}, // LF alone ends no row
        {"a|b\r\n1|2", 0, ""},
        {"a|b\r\n1", -1, "data_row_field_count not equal field_name_count"},
        {"a|b|\r\n1|2", -1, "data_row_field_count not equal field_name_count"}, // three columns
        {"a|b|\r\n1|2|3", 0, ""},
    };
    for (const auto& c : cases) {
        TableParser p;
        const ApiResult r = p.parse(c.text);
        EXPECT_EQ(c.code, r.code) << c.text;
        EXPECT_EQ(c.message, r.message) << c.text;
    }
    TableParser p;
    ASSERT_EQ(0, p.parse(" insID | insName \r\n| 700 ||\tABC |\r\n").code);
    EXPECT_EQ("700", p.getFieldValue<std::string>("insID", ""));
    EXPECT_EQ("\tABC", p.getFieldValue<std::string>("insName", ""));
    EXPECT_EQ(700, p.getFieldValue<int>("insID", 5));
    bool used = false;
    EXPECT_EQ(0, p.getFieldValueEx<int>("missing", 5, used));
    EXPECT_TRUE(used);
    EXPECT_EQ(2.5, p.getFieldValueEx<double>("insName", 2.5, used));
    EXPECT_TRUE(used);
}

TEST(MarketInfoTables, TradingDayRows)
{
    const std::pair<std::string, int> cases[] = {
        {kDates, 20240102},
        {"exchange|yyyymmdd\r\nSSE|20240101\r\nINVALID|\r\n", -1},
        {"exchange|yyyymmdd\r\nSSE|20240101\r\n", -1},
    };
    for (const auto& c : cases) {
        int32_t day = 0;
        const ApiResult r = MarketInfoTables::parseTradingDate(c.first, day);
        if (c.second < 0) {
            EXPECT_EQ("content error. can not find date field.", r.message);
        } else {
            EXPECT_EQ(0, r.code);
            EXPECT_EQ(c.second, day);
        }
    }
}

TEST(MarketInfoTables, InstrumentRowsAndTypeNames)
{
    std::vector<std::shared_ptr<InstrumentInfo>> list;
    ASSERT_EQ(0, MarketInfoTables::parseInstrumentInfo(kInstruments, list).code);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(Exchange::SSE, list[0]->m_instrumentKey.m_exchangeID);
    EXPECT_EQ(1000, list[0]->m_multiple);
    EXPECT_EQ(1.5, list[0]->m_strike);
    EXPECT_EQ(1, list[0]->m_currency);
    EXPECT_EQ(0, list[1]->m_multiple); // "abc"
    EXPECT_EQ(0xA0001, list[1]->m_insType);
    EXPECT_EQ(2, list[1]->m_currency);

    const std::string longName(40, 'N');
    ASSERT_EQ(0, MarketInfoTables::parseInstrumentInfo("insID|insName\r\nX|" + longName + "\r\n", list).code);
    EXPECT_EQ(std::string(31, 'N'), list[0]->m_insName);
    EXPECT_EQ(-1, MarketInfoTables::parseInstrumentInfo(kInstruments + "bad|row\r\n", list).code);
    EXPECT_TRUE(list.empty()); // one bad row: no records at all

    const std::pair<const char*, int> types[] = {{"Security", 1}, {"BullBearPut", 524289}, {"FutureOptionsPut", 0xB0000},
                                                 {"IndexFutures", 0x10004}, {"NA", 0}, {"security", 0}, {nullptr, 0}};
    for (const auto& t : types) EXPECT_EQ(t.second, MarketInfoTables::instrumentTypeFromName(t.first)) << (t.first ? t.first : "null");
}

TEST(HttpClient, ParseUrl)
{
    struct Case {
        const char* url;
        bool ok;
        const char *host, *port, *path;
    };
    const Case cases[] = {{"http://h/x", true, "h", "80", "/x"},        {"http://h:8080", true, "h", "8080", "/"},
                          {"http://h/a:b", true, "h", "80", "/a:b"},    {"https://h:443/x", true, "h", "443", "/x"},
                          {"https://h/x", true, "h", "443", "/x"},      {"HTTP://h/x", false, "", "", ""},
                          {"ftp://h/x", false, "", "", ""}};
    for (const auto& c : cases) {
        std::string host, port, path;
        EXPECT_EQ(c.ok, HttpClient::parse_url(c.url, host, port, path)) << c.url;
        if (!c.ok) continue;
        EXPECT_EQ(c.host, host);
        EXPECT_EQ(c.port, port);
        EXPECT_EQ(c.path, path);
    }
}

TEST(BasicDataApi, LocationsAndKinds)
{
    BasicDataApi api;
    EXPECT_EQ(-1, api.init("ftp://h"));
    EXPECT_EQ(-1, api.init("HTTP://h"));
    ASSERT_EQ(0, api.init("http://h:1//"));
    EXPECT_EQ("http://h:1/data/TradingDate", api.tradingDateLocation());
    EXPECT_EQ("http://h:1/data/InstrumentInfo?date=20240102", api.instrumentInfoLocation(20240102));
    ASSERT_EQ(0, api.init("files://tables"));
    EXPECT_EQ("tables/20240102/InstrumentInfo.txt", api.instrumentInfoLocation(20240102));
}

TEST(AdapterBasicDataMktInfo, ReadsBothTablesOverHttpAndStartsAfreshEachTime)
{
    WebServer server;
    server.serve("/data/TradingDate", kDates);
    server.serve("/data/InstrumentInfo", kInstruments);
    ASSERT_TRUE(server.start());
    QV::Base::Common::XmlConfig config;
    ASSERT_EQ(0, config.loadText("<configure><adapters><item key=\"staticMD\" value=\"mi\"/><item key=\"pluginDir\" value=\"" +
                                 std::string(QV_PLUGIN_DIR) + "\"/><mi><item key=\"dll\" value=\"QV_Adapter_MktInfo.dll\"/>"
                                 "<item key=\"mktInfoAddrs\" value=\"" + server.url("/") +
                                 "/\"/></mi></adapters></configure>"));
    AdapterFactory factory;
    factory.loadConfig(config);
    auto adapter = factory.createMktInfoAdapter("mi");
    ASSERT_TRUE(adapter);
    ASSERT_EQ(0, adapter->start());
    EXPECT_TRUE(adapter->isOnline());
    EXPECT_EQ(0, adapter->start()); // online: nothing is read again
    EXPECT_EQ(20240102, adapter->getCurTradingDay());
    ASSERT_EQ(2u, adapter->getInstrumentStaticInfo().size());
    EXPECT_EQ(7.5, adapter->getInstrumentStaticInfo().at(key(Exchange::SSE, "600000")).m_preClose);
    const auto requests = server.received();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("/data/InstrumentInfo?date=20240102", requests[1].target);

    server.serve("/data/InstrumentInfo", "insID|insExchange\r\n600001|SSE\r\n");
    adapter->stop();
    ASSERT_EQ(0, adapter->start());
    ASSERT_EQ(1u, adapter->getInstrumentStaticInfo().size()); // the earlier map is gone
    adapter->stop();
}

TEST(AdapterBasicDataMktInfo, HttpFailuresKeepTheAdapterStopped)
{
    WebServer server;
    server.serve("/data/TradingDate", kDates);
    server.handle("/data/InstrumentInfo", [](const QV::Testing::WebRequest&) { return WebResponse::html404(); });
    ASSERT_TRUE(server.start());
    AdapterBasicData_MktInfo adapter(params(server.url()));
    EXPECT_EQ(2, adapter.start());
    EXPECT_FALSE(adapter.isOnline());
    EXPECT_EQ(20240102, adapter.getCurTradingDay());

    // A server that never answers: the deadline ends the wait.
    server.handle("/data/TradingDate", [](const QV::Testing::WebRequest&) { return WebResponse::stall(); });
    HttpClient::Options fast;
    fast.totalTimeout = std::chrono::milliseconds(300);
    adapter.setHttpOptions(fast);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(2, adapter.start());
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));

    // A body beyond the cap is refused.
    server.serve("/data/TradingDate", kDates + std::string(4096, 'x'));
    fast.maxBody = 1024;
    std::string text;
    EXPECT_EQ(2, HttpClient::httpGetUrl(server.url("/data/TradingDate"), text, fast));
    EXPECT_EQ(1, HttpClient::httpGetUrl("ftp://x", text, fast));
    EXPECT_EQ("parse_url function fail.", text);
    server.stop();
}

TEST(AdapterBasicDataMktInfo, HttpsIsVerified)
{
    WebServer::Options tls;
    tls.tls = true;
    WebServer server(tls);
    server.serve("/data/TradingDate", kDates);
    server.serve("/data/InstrumentInfo", kInstruments);
    ASSERT_TRUE(server.start());
    AdapterParams p = params(server.url());
    {
        AdapterBasicData_MktInfo untrusted(p);
        EXPECT_EQ(2, untrusted.start()); // the test authority is not trusted without the setting
    }
    p.m_caFile = server.caFile();
    AdapterBasicData_MktInfo trusted(p);
    EXPECT_EQ(0, trusted.start());
    EXPECT_EQ(2u, trusted.getInstrumentStaticInfo().size());

    WebServer::Options other = tls;
    other.wrongHostCertificate = true;
    WebServer impostor(other);
    impostor.serve("/data/TradingDate", kDates);
    ASSERT_TRUE(impostor.start());
    AdapterParams q = params(impostor.url());
    q.m_caFile = impostor.caFile();
    AdapterBasicData_MktInfo wrongHost(q);
    EXPECT_EQ(2, wrongHost.start());
}

TEST(AdapterBasicDataMktInfo, FolderFormEmptyAndUnknownAddresses)
{
    char pattern[] = "/tmp/qv_mktinfo_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::filesystem::create_directories(folder + "/20240102");
    std::ofstream(folder + "/TradingDate.txt", std::ios::binary) << kDates;
    std::ofstream(folder + "/20240102/InstrumentInfo.txt", std::ios::binary) << kInstruments;
    AdapterBasicData_MktInfo files(params("files://" + folder));
    EXPECT_EQ(0, files.start());
    EXPECT_EQ(2u, files.getInstrumentStaticInfo().size());

    AdapterBasicData_MktInfo empty(params(""));
    EXPECT_EQ(0, empty.start());
    EXPECT_TRUE(empty.isOnline());
    EXPECT_EQ(0, empty.getCurTradingDay());

    AdapterBasicData_MktInfo unknown(params("ftp://h"));
    EXPECT_EQ(-1, unknown.start());
    AdapterBasicData_MktInfo missing(params("files://" + folder + "/nothing"));
    EXPECT_EQ(-1, missing.start());
    std::filesystem::remove_all(folder);
}

#ifdef QV_HOST_PROGRAM
TEST(AdapterBasicDataMktInfoHostExample, ShowsTheDayAndTheInstruments)
{
    char pattern[] = "/tmp/qv_mktinfo_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::filesystem::copy(QV_EXAMPLE_DIR, folder, std::filesystem::copy_options::recursive);
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_PLUGIN_DIR));
        EXPECT_TRUE(host.waitFor("[mktinfo] trading day 20240102, 3 instruments")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
    }
    std::filesystem::remove_all(folder);
}
#endif
