#include "TestSupport.h"

#include <testing/TestCertificates.h>
#include <testing/WebServer.h>
#include <QV/Testing/RefusingPort.h>

#include <QFileInfo>

using qvtesting::WebRequest;
using qvtesting::WebResponse;
using qvtesting::WebServer;

namespace {

const char kContentType[] = "application/json;charset=UTF-8";

// The default connect limit (5 s) covers the TLS handshake, which a loaded machine running
// sanitized tests in parallel can exceed; no case here is about that limit.
WebBasisSettings::Limits generousLimits()
{
    WebBasisSettings::Limits limits;
    limits.downloadConnectTimeoutMs = 60000;
    return limits;
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestProcess();
        WebBasisSettings::setLimits(generousLimits());
        WebBasisSettings::setExtraCaFile(qvtesting::testCertificates().caFile);
        WebServer::Options options;
        options.tls = true;
        options.trickleInterval = std::chrono::milliseconds(300);
        m_server = std::make_unique<WebServer>(options);
        ASSERT_TRUE(m_server->start());
    }

    QString url(const std::string& target) const { return QString::fromStdString(m_server->url(target)); }
    // A port that stays refused for the whole test (a stopped server's port could be taken by
    // another test's listener meanwhile).
    static QString refusedUrl(const QV::Testing::RefusingPort& port, const char* target)
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port.port()).arg(QLatin1String(target));
    }
    QString path(const std::string& name) const { return QString::fromStdString(m_temp.file(name)); }

    // Nothing but the target itself may remain in the folder.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_temp.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    LogCapture m_log;
    TempFolder m_temp;
    std::unique_ptr<WebServer> m_server;
};

std::string binaryPayload()
{
    std::string s;
    for (int i = 0; i < 70000; ++i) s.push_back(static_cast<char>(i * 7 % 256));
    return s;
}

} // namespace

TEST_F(DownloadTest, DatDownloadFollowsARedirectAndReplacesTheFile)
{
    m_server->serve("/files/instruments.dat", binaryPayload());
    m_server->handle("/old", [this](const WebRequest&) {
        return WebResponse::redirect(m_server->url("/files/instruments.dat"));
    });
    writeFile(m_temp.file("instruments.dat"), "previous");

    bool ok = false;
    WebBasisAPI::downFiledat(url("/old"), path("instruments.dat"), ok, QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(readFile(m_temp.file("instruments.dat")), binaryPayload());
    EXPECT_EQ(leftovers(), std::vector<std::string>{"instruments.dat"});
    EXPECT_TRUE(m_log.contains("fopen: " + m_temp.file("instruments.dat") + " "));
    EXPECT_TRUE(m_log.contains("downFile " + m_temp.file("instruments.dat") + " succes"));
}

TEST_F(DownloadTest, DatDownloadRefusesARedirectFromHttpsToHttp)
{
    WebServer plain;
    ASSERT_TRUE(plain.start());
    plain.serve("/f.dat", "downgraded");
    m_server->handle("/old", [&plain](const WebRequest&) { return WebResponse::redirect(plain.url("/f.dat")); });
    writeFile(m_temp.file("f.dat"), "previous");

    bool ok = true;
    WebBasisAPI::downFiledat(url("/old"), path("f.dat"), ok, QString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(m_temp.file("f.dat")), "previous");
    EXPECT_TRUE(plain.received().empty());
    EXPECT_TRUE(m_log.contains("downFile " + m_temp.file("f.dat") + " error:" + std::to_string(CURLE_UNSUPPORTED_PROTOCOL)))
        << m_log.text();
}

TEST_F(DownloadTest, FailedDatDownloadKeepsTheOldFile)
{
    m_server->handle("/missing", [](const WebRequest&) { return WebResponse::html404(); });
    m_server->handle("/slow", [](const WebRequest&) { return WebResponse::trickle(std::string(100, 'p')); });
    m_server->handle("/drop", [](const WebRequest&) { return WebResponse::drop(); });
    const struct {
        const char* target;
        std::string record;
        long totalTimeoutMs;
    } cases[] = {
        {"/missing", "http status:404", 60000},
        {"/slow", "error:" + std::to_string(CURLE_OPERATION_TIMEDOUT), 1000},
        {"/drop", "error:" + std::to_string(CURLE_GOT_NOTHING), 60000},
    };
    for (const auto& c : cases) {
        WebBasisSettings::Limits limits = generousLimits();
        limits.downloadTotalTimeoutMs = c.totalTimeoutMs;
        WebBasisSettings::setLimits(limits);
        writeFile(m_temp.file("index.dat"), "good old content");
        bool ok = true;
        WebBasisAPI::downFiledat(url(c.target), path("index.dat"), ok, QString());
        EXPECT_FALSE(ok) << c.target;
        EXPECT_EQ(readFile(m_temp.file("index.dat")), "good old content") << c.target;
        EXPECT_EQ(leftovers(), std::vector<std::string>{"index.dat"}) << c.target;
        EXPECT_TRUE(m_log.contains("downFile " + m_temp.file("index.dat") + " " + c.record)) << m_log.text();
    }
}

TEST_F(DownloadTest, DatDownloadFromAnUnreachableHostCreatesNoFile)
{
    const QV::Testing::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    const QString target = refusedUrl(refusing, "/x");
    bool ok = true;
    WebBasisAPI::downFiledat(target, path("new.dat"), ok, QString());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(m_log.contains("downFile " + m_temp.file("new.dat") + " error:" + std::to_string(CURLE_COULDNT_CONNECT)));
}

TEST_F(DownloadTest, DatDownloadIntoAMissingFolderTransfersNothing)
{
    m_server->serve("/f", "data");
    bool ok = true;
    WebBasisAPI::downFiledat(url("/f"), path("no/such/folder/f.dat"), ok, QString());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(m_server->received().empty());
    EXPECT_TRUE(m_log.contains("INFO root [WebBasisAPI.cpp") || m_log.contains("INFO  [WebBasisAPI.cpp"));
    EXPECT_TRUE(m_log.contains("openfile error: " + m_temp.file("no/such/folder/f.dat") + " "));
}

TEST_F(DownloadTest, DatDownloadRefusesACertificateForAnotherHost)
{
    WebServer::Options options;
    options.tls = true;
    options.wrongHostCertificate = true;
    WebServer wrong(options);
    ASSERT_TRUE(wrong.start());
    wrong.serve("/f", "data");
    bool ok = true;
    WebBasisAPI::downFiledat(QString::fromStdString(wrong.url("/f")), path("f.dat"), ok, QString());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(m_log.contains("error:" + std::to_string(CURLE_PEER_FAILED_VERIFICATION)));
}

TEST_F(DownloadTest, QtDownloadWritesTheBodyOnSuccess)
{
    m_server->serve("/config/skin.json", "{\"skin\":\"dark\"}");
    bool ok = false;
    WebBasisAPI::downFile(url("/config/skin.json"), path("skin.json"), ok, kContentType);
    EXPECT_TRUE(ok);
    EXPECT_EQ(readFile(m_temp.file("skin.json")), "{\"skin\":\"dark\"}");
    ASSERT_EQ(m_server->received().size(), 1u);
    EXPECT_EQ(m_server->received()[0].method, "GET");
    EXPECT_EQ(m_server->received()[0].header("content-type"), kContentType);
}

TEST_F(DownloadTest, QtDownloadOfAMissingPageLeavesFlagAndFile)
{
    m_server->handle("/gone.png", [](const WebRequest&) { return WebResponse::html404(); });
    writeFile(m_temp.file("logo.png"), "old picture");
    bool ok = false;
    WebBasisAPI::downFile(url("/gone.png"), path("logo.png"), ok, kContentType);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(m_temp.file("logo.png")), "old picture");
    EXPECT_TRUE(m_log.contains("downFile " + m_temp.file("logo.png") + " error:203")) << m_log.text(); // ContentNotFoundError
}

TEST_F(DownloadTest, QtDownloadIntoAMissingFolderWritesNothingAndLogsNothing)
{
    m_server->serve("/a.json", "{}");
    bool ok = false;
    WebBasisAPI::downFile(url("/a.json"), path("missing/a.json"), ok, kContentType);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(QFileInfo::exists(path("missing/a.json")));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(m_log.text().find("downFile"), std::string::npos);
}

TEST_F(DownloadTest, QtDownloadRefusesACertificateForAnotherHost)
{
    // The second certificate's common name is the host, but its alternative names are not.
    for (const bool commonNameOnly : {false, true}) {
        SCOPED_TRACE(commonNameOnly ? "common name only" : "another host");
        WebServer::Options options;
        options.tls = true;
        options.wrongHostCertificate = !commonNameOnly;
        options.commonNameOnlyCertificate = commonNameOnly;
        WebServer wrong(options);
        ASSERT_TRUE(wrong.start());
        wrong.serve("/f", "data");
        bool ok = false;
        WebBasisAPI::downFile(QString::fromStdString(wrong.url("/f")), path("f.json"), ok, kContentType);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(leftovers().empty());
        EXPECT_TRUE(m_log.contains("downFile " + m_temp.file("f.json") + " error:6")) << m_log.text(); // SslHandshakeFailedError
    }
}

TEST_F(DownloadTest, QtDownloadFromAClosedPortLeavesFlagAndFile)
{
    const QV::Testing::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    const QString target = refusedUrl(refusing, "/config.json");
    writeFile(m_temp.file("config.json"), "kept");
    bool ok = false;
    WebBasisAPI::downFile(target, path("config.json"), ok, kContentType);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(m_temp.file("config.json")), "kept");
    EXPECT_EQ(leftovers(), std::vector<std::string>{"config.json"});
    EXPECT_TRUE(m_log.contains("downFile " + m_temp.file("config.json") + " error:1\n")) << m_log.text(); // ConnectionRefusedError
}

TEST_F(DownloadTest, QtDownloadOfATricklingPageEndsAtTheTotalLimit)
{
    m_server->handle("/slow.xml", [](const WebRequest&) { return WebResponse::trickle(std::string(100, 'p')); });
    WebBasisSettings::Limits limits = generousLimits();
    limits.downloadTotalTimeoutMs = 1000;
    WebBasisSettings::setLimits(limits);
    writeFile(m_temp.file("station.xml"), "kept");
    bool ok = false;
    WebBasisAPI::downFile(url("/slow.xml"), path("station.xml"), ok, kContentType);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(m_temp.file("station.xml")), "kept");
    EXPECT_EQ(leftovers(), std::vector<std::string>{"station.xml"});
    EXPECT_TRUE(m_log.contains("downFile " + m_temp.file("station.xml") + " error:5")) << m_log.text(); // OperationCanceledError
}
