// The example configuration in the host program against the loopback Vozud server.
#include <QV/Testing/HostProcess.h>
#include <QV/Testing/VozudServer.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef QV_HOST_PROGRAM

TEST(VozudHostExample, LogsInAndTradesFromTheHostsConsole)
{
    QV::Testing::VozudServerSettings settings;
    settings.autoFill = true;
    QV::Testing::VozudServer server(settings);
    ASSERT_TRUE(server.start());
    char pattern[] = "/tmp/qv_vozud_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_VOZUD_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    for (std::string::size_type at; (at = xml.find("127.0.0.1:23000")) != std::string::npos;)
        xml.replace(at, 15, "127.0.0.1:" + std::to_string(server.port()));
    std::ofstream(folder + "/qvhost.xml") << xml;

    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_VOZUD_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("vozud started")) << host.output();
        ASSERT_TRUE(server.waitFor("os_order", 2));
        EXPECT_TRUE(host.send("buy vozud HKEX.00700 400 368.2"));
        // The server fills in two halves.
        EXPECT_TRUE(host.waitFor("trade T500002 of order V100001")) << host.output();
        EXPECT_TRUE(host.send("positions vozud"));
        EXPECT_TRUE(host.waitFor("position HKEX.00700")) << host.output();
        EXPECT_TRUE(host.send("funds vozud"));
        EXPECT_TRUE(host.waitFor("USD")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("vz-Secret-77"));
    }
    EXPECT_EQ("C1001", server.received("order_action:Add").at(0).field("client_acc_code"));
    std::ifstream log(folder + "/qvhost.log");
    std::stringstream logText;
    logText << log.rdbuf();
    EXPECT_NE(std::string::npos, logText.str().find("--Vozud--will send")); // the sends are logged...
    EXPECT_EQ(std::string::npos, logText.str().find("vz-Secret-77"));      // ...without the password
    std::system(("rm -rf " + folder).c_str());
}

// The example's back office: its schema in a SQLite file of the run folder, reached through
// the example's data source with the driver this machine has.
TEST(VozudHostExample, UploadsAClientAndReadsItsStateFromTheConsole)
{
    char pattern[] = "/tmp/qv_vozud_settle_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    auto copy = [&](const std::string& name) {
        std::ifstream in(QV_VOZUD_EXAMPLE_DIR "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // Only the settlement adapter: the trade adapter's server is not part of this test.
    std::string xml = copy("qvhost.xml");
    const std::string trade = "<item key=\"trade\" value=\"vozud\"/>";
    xml.replace(xml.find(trade), trade.size(), "<item key=\"trade\" value=\"\"/>");
    std::ofstream(folder + "/qvhost.xml") << xml;
    std::ofstream(folder + "/odbc.ini") << copy("odbc.ini");
    std::ofstream(folder + "/odbcinst.ini") << "[SQLite3]\nDriver=" QV_SQLITE_ODBC_DRIVER "\n";
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open((folder + "/backoffice.db").c_str(), &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, copy("schema-sqlite.sql").c_str(), nullptr, nullptr, nullptr));
    const std::string sysIni = getenv("ODBCSYSINI") ? getenv("ODBCSYSINI") : "";
    const std::string ini = getenv("ODBCINI") ? getenv("ODBCINI") : "";
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
    {
        QV::Testing::HostProcess host;
        const bool started = host.start(QV_HOST_PROGRAM, folder, QV_VOZUD_PLUGIN_DIR);
        setenv("ODBCSYSINI", sysIni.c_str(), 1);
        setenv("ODBCINI", ini.c_str(), 1);
        ASSERT_TRUE(started);
        ASSERT_TRUE(host.waitFor("vozudbo started (settlement")) << host.output();
        EXPECT_TRUE(host.send("client vozudbo U-100 CL-100 AC-100 Chan Tai Man"));
        EXPECT_TRUE(host.waitFor("client U-100: done: reqCreateClinet success")) << host.output();
        EXPECT_TRUE(host.send("clientstate vozudbo U-100"));
        EXPECT_TRUE(host.waitFor("clientstate U-100: processed N, status 123")) << host.output();
        // The back office takes the upload.
        sqlite3_exec(db, "UPDATE UPLOAD_CLIENT SET PROCESSED = 'Y'; UPDATE UPLOAD_CLIENT_ACC SET PROCESSED = 'Y', "
                         "STATUS = 'A', ERROR_MSG = 'opened'", nullptr, nullptr, nullptr);
        EXPECT_TRUE(host.send("clientstate vozudbo U-100"));
        EXPECT_TRUE(host.waitFor("clientstate U-100: processed Y, status A, message \"opened\"")) << host.output();
        EXPECT_TRUE(host.send("clientupdate vozudbo U-100 phone=91234567"));
        EXPECT_TRUE(host.waitFor("clientupdate U-100: done: upload ")) << host.output();
        EXPECT_TRUE(host.send("clientupdate vozudbo U-100 fax=1"));
        EXPECT_TRUE(host.waitFor("is none of name=, email=, phone=")) << host.output();
        EXPECT_TRUE(host.send("client vozudbo U-101 CL-100 AC-101 Someone Else"));
        EXPECT_TRUE(host.waitFor("client U-101: refused (-1): this account already exist")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
        EXPECT_EQ(std::string::npos, host.output().find("bo-secret"));
    }
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT NAME, PHONE FROM UPDATE_CLIENT", -1, &st, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(st));
    EXPECT_STREQ("Chan Tai Man", reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    EXPECT_STREQ("91234567", reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::ifstream log(folder + "/qvhost.log");
    std::stringstream logText;
    logText << log.rdbuf();
    EXPECT_EQ(std::string::npos, logText.str().find("bo-secret"));
    EXPECT_EQ(std::string::npos, logText.str().find("91234567"));
    std::system(("rm -rf " + folder).c_str());
}

#endif
