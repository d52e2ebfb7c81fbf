#include "TestSupport.h"

#include <testing/TestCertificates.h>
#include <testing/WebServer.h>

#include <QFileInfo>

using qvtesting::WebRequest;
using qvtesting::WebResponse;
using qvtesting::WebServer;

namespace {

const char kContentType[] = "application/json;charset=UTF-8";

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestProcess();
        WebBasisSettings::setLimits(WebBasisSettings::Limits());
        WebBasisSettings::setExtraCaFile(qvtesting::testCertificates().caFile);
        WebServer::Options options;
        options.tls = true;
        options.trickleInterval = std::chrono::milliseconds(300);
        server_ = std::make_unique<WebServer>(options);
        ASSERT_TRUE(server_->start());
    }

    QString url(const std::string& target) const { return QString::fromStdString(server_->url(target)); }
    QString path(const std::string& name) const { return QString::fromStdString(temp_.file(name)); }

    // Nothing but the target itself may remain in the folder.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp_.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    LogCapture log_;
    TempFolder temp_;
    std::unique_ptr<WebServer> server_;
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
    server_->serve("/files/instruments.dat", binaryPayload());
    server_->handle("/old", [this](const WebRequest&) {
        return WebResponse::redirect(server_->url("/files/instruments.dat"));
    });
    writeFile(temp_.file("instruments.dat"), "previous");

    bool ok = false;
    WebBasisAPI::downFiledat(url("/old"), path("instruments.dat"), ok, QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(readFile(temp_.file("instruments.dat")), binaryPayload());
    EXPECT_EQ(leftovers(), std::vector<std::string>{"instruments.dat"});
    EXPECT_TRUE(log_.contains("fopen: " + temp_.file("instruments.dat") + " "));
    EXPECT_TRUE(log_.contains("downFile " + temp_.file("instruments.dat") + " succes"));
}

TEST_F(DownloadTest, FailedDatDownloadKeepsTheOldFile)
{
    server_->handle("/missing", [](const WebRequest&) { return WebResponse::html404(); });
    server_->handle("/slow", [](const WebRequest&) { return WebResponse::trickle(std::string(100, 'p')); });
    server_->handle("/drop", [](const WebRequest&) { return WebResponse::drop(); });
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
        WebBasisSettings::Limits limits;
        limits.downloadTotalTimeoutMs = c.totalTimeoutMs;
        WebBasisSettings::setLimits(limits);
        writeFile(temp_.file("index.dat"), "good old content");
        bool ok = true;
        WebBasisAPI::downFiledat(url(c.target), path("index.dat"), ok, QString());
        EXPECT_FALSE(ok) << c.target;
        EXPECT_EQ(readFile(temp_.file("index.dat")), "good old content") << c.target;
        EXPECT_EQ(leftovers(), std::vector<std::string>{"index.dat"}) << c.target;
        EXPECT_TRUE(log_.contains("downFile " + temp_.file("index.dat") + " " + c.record)) << log_.text();
    }
}

TEST_F(DownloadTest, DatDownloadFromAnUnreachableHostCreatesNoFile)
{
    const QString target = url("/x");
    server_->stop();
    bool ok = true;
    WebBasisAPI::downFiledat(target, path("new.dat"), ok, QString());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(log_.contains("downFile " + temp_.file("new.dat") + " error:" + std::to_string(CURLE_COULDNT_CONNECT)));
}

TEST_F(DownloadTest, DatDownloadIntoAMissingFolderTransfersNothing)
{
    server_->serve("/f", "data");
    bool ok = true;
    WebBasisAPI::downFiledat(url("/f"), path("no/such/folder/f.dat"), ok, QString());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(server_->received().empty());
    EXPECT_TRUE(log_.contains("INFO root [WebBasisAPI.cpp") || log_.contains("INFO  [WebBasisAPI.cpp"));
    EXPECT_TRUE(log_.contains("openfile error: " + temp_.file("no/such/folder/f.dat") + " "));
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
    EXPECT_TRUE(log_.contains("error:" + std::to_string(CURLE_PEER_FAILED_VERIFICATION)));
}

TEST_F(DownloadTest, QtDownloadWritesTheBodyOnSuccess)
{
    server_->serve("/config/skin.json", "{\"skin\":\"dark\"}");
    bool ok = false;
    WebBasisAPI::downFile(url("/config/skin.json"), path("skin.json"), ok, kContentType);
    EXPECT_TRUE(ok);
    EXPECT_EQ(readFile(temp_.file("skin.json")), "{\"skin\":\"dark\"}");
    ASSERT_EQ(server_->received().size(), 1u);
    EXPECT_EQ(server_->received()[0].method, "GET");
    EXPECT_EQ(server_->received()[0].header("content-type"), kContentType);
}

TEST_F(DownloadTest, QtDownloadOfAMissingPageLeavesFlagAndFile)
{
    server_->handle("/gone.png", [](const WebRequest&) { return WebResponse::html404(); });
    writeFile(temp_.file("logo.png"), "old picture");
    bool ok = false;
    WebBasisAPI::downFile(url("/gone.png"), path("logo.png"), ok, kContentType);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(temp_.file("logo.png")), "old picture");
    EXPECT_TRUE(log_.contains("downFile " + temp_.file("logo.png") + " error:203")) << log_.text(); // ContentNotFoundError
}

TEST_F(DownloadTest, QtDownloadIntoAMissingFolderWritesNothingAndLogsNothing)
{
    server_->serve("/a.json", "{}");
    bool ok = false;
    WebBasisAPI::downFile(url("/a.json"), path("missing/a.json"), ok, kContentType);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(QFileInfo::exists(path("missing/a.json")));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(log_.text().find("downFile"), std::string::npos);
}

TEST_F(DownloadTest, QtDownloadRefusesACertificateForAnotherHost)
{
    WebServer::Options options;
    options.tls = true;
    options.wrongHostCertificate = true;
    WebServer wrong(options);
    ASSERT_TRUE(wrong.start());
    wrong.serve("/f", "data");
    bool ok = false;
    WebBasisAPI::downFile(QString::fromStdString(wrong.url("/f")), path("f.json"), ok, kContentType);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(log_.contains("downFile " + temp_.file("f.json") + " error:6")) << log_.text(); // SslHandshakeFailedError
}

TEST_F(DownloadTest, QtDownloadFromAClosedPortLeavesFlagAndFile)
{
    const QString target = url("/config.json");
    server_->stop();
    writeFile(temp_.file("config.json"), "kept");
    bool ok = false;
    WebBasisAPI::downFile(target, path("config.json"), ok, kContentType);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(temp_.file("config.json")), "kept");
    EXPECT_EQ(leftovers(), std::vector<std::string>{"config.json"});
    EXPECT_TRUE(log_.contains("downFile " + temp_.file("config.json") + " error:1\n")) << log_.text(); // ConnectionRefusedError
}
