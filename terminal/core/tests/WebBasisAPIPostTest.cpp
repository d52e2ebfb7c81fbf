#include "TestSupport.h"

#include <testing/TestCertificates.h>
#include <testing/WebServer.h>
#include <QV/Testing/RefusingPort.h>

#include <curl/curl.h>

#include <random>
#include <thread>

using qvtesting::WebRequest;
using qvtesting::WebResponse;
using qvtesting::WebServer;

namespace {

const char kJson[] = "{\"header\":{\"ua\":{\"os\":3}},\"body\":{\"stock\":\"600000\"}}";

class WebPostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestProcess();
        WebBasisSettings::setLimits(WebBasisSettings::Limits());
        WebBasisSettings::setExtraCaFile(qvtesting::testCertificates().caFile);
    }

    static WebServer::Options tls()
    {
        WebServer::Options o;
        o.tls = true;
        return o;
    }

    // Every test gets its own server, so connections of one test never serve another.
    std::unique_ptr<WebServer> startServer(WebServer::Options options)
    {
        auto server = std::make_unique<WebServer>(options);
        EXPECT_TRUE(server->start());
        return server;
    }

    LogCapture m_log;
};

} // namespace

TEST_F(WebPostTest, PostsCompressedJsonAndReturnsTheInflatedAnswer)
{
    auto server = startServer(tls());
    server->handle("/quote/line", [](const WebRequest& r) {
        return WebResponse::json("{\"echo\":" + r.body + "}");
    });

    QByteArray body(kJson);
    QByteArray answer("old");
    int status = 99;
    Web::httpsPost(server->hostPort(), "/quote/line", body, answer, status);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(answer.toStdString(), std::string("{\"echo\":") + kJson + "}");
    EXPECT_EQ(body, QByteArray(kJson)) << "the body is not changed";
    const auto received = server->received();
    ASSERT_EQ(received.size(), 1u);
    const WebRequest& r = received[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/quote/line");
    EXPECT_TRUE(r.inflated);
    EXPECT_EQ(r.body, kJson);
    EXPECT_EQ(r.header("host"), "localhost");
    EXPECT_EQ(r.header("content-type"), "application/x-gzip");
    EXPECT_EQ(r.header("content-length"), std::to_string(r.rawBody.size()));
    EXPECT_EQ(r.header("connection"), "keep-alive");
    EXPECT_EQ(r.header("accept-encoding"), "gzip, deflate");
    EXPECT_EQ(r.header("accept"), "*/*");
    EXPECT_EQ(r.header("expect"), "");
    EXPECT_EQ(r.header("transfer-encoding"), "");

    EXPECT_TRUE(m_log.contains("WebBasisAPI::httpsPostData start.... host=" + server->hostPort() + ",target=/quote/line"));
    EXPECT_TRUE(m_log.contains("WebBasisAPI::httpsPostData end. host=" + server->hostPort()));
    EXPECT_TRUE(m_log.contains("WebBasisAPI::commonPostData start... host=https://" + server->hostPort()));
    EXPECT_TRUE(m_log.contains("WebBasisAPI::commonPostData response(requestId="));
    EXPECT_TRUE(m_log.contains("INFO  [WebBasisAPI.cpp") || m_log.contains("INFO root [WebBasisAPI.cpp"))
        << "root logger and source file name: " << m_log.text();
}

TEST_F(WebPostTest, KeepsOneConnectionPerThreadHostAndPort)
{
    auto server = startServer(tls());
    auto other = startServer(tls());
    server->handle("/p", [](const WebRequest&) { return WebResponse::json("{}"); });
    other->handle("/p", [](const WebRequest&) { return WebResponse::json("{}"); });

    auto post = [](const WebServer& s) {
        QByteArray body(kJson);
        QByteArray answer;
        int status = -9;
        Web::httpsPost(s.url(), "/p", body, answer, status, false);
        return status;
    };
    for (int i = 0; i < 10; ++i) ASSERT_EQ(post(*server), 0);
    EXPECT_EQ(server->acceptedConnections(), 1);

    ASSERT_EQ(post(*other), 0); // another port of the same host
    EXPECT_EQ(other->acceptedConnections(), 1);

    std::thread second([&] {
        EXPECT_EQ(post(*server), 0);
        EXPECT_EQ(post(*server), 0);
    });
    second.join();
    EXPECT_EQ(server->acceptedConnections(), 2);
    ASSERT_EQ(post(*server), 0);
    EXPECT_EQ(server->acceptedConnections(), 2);

    // The ended thread's connection was released with it: the server sees it close, while
    // this thread's stays open.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server->openConnections() > 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(server->openConnections(), 1);
}

TEST_F(WebPostTest, SchemeComesFromTheHostOrTheForm)
{
    auto plain = startServer(WebServer::Options());
    auto secure = startServer(tls());
    for (WebServer* s : {plain.get(), secure.get()}) {
        s->handle("/x", [](const WebRequest&) { return WebResponse::json("ok"); });
    }
    const struct {
        const char* name;
        bool https;
        std::string host;
        WebServer* server;
    } cases[] = {
        {"bare host, http form", false, plain->hostPort(), plain.get()},
        {"bare host, https form", true, secure->hostPort(), secure.get()},
        {"http kept by the https form", true, "http://" + plain->hostPort(), plain.get()},
        {"https kept by the http form", false, "https://" + secure->hostPort(), secure.get()},
    };
    for (const auto& c : cases) {
        QByteArray body(kJson);
        QByteArray answer;
        int status = -9;
        if (c.https) Web::httpsPost(c.host, "/x", body, answer, status);
        else Web::httpPost(c.host, "/x", body, answer, status);
        EXPECT_EQ(status, 0) << c.name;
        EXPECT_EQ(answer, QByteArray("ok")) << c.name;
    }
    EXPECT_EQ(plain->received().size(), 2u);
    EXPECT_EQ(secure->received().size(), 2u);
}

TEST_F(WebPostTest, SplitsHostIntoPrefixPortAndName)
{
    const struct {
        std::string host;
        std::vector<std::string> parts;
    } cases[] = {
        {"h", {"", "443", "h"}},
        {"h:8443", {"", "8443", "h"}},
        {"h:8443/api", {"/api", "8443", "h"}},
        {"h/api/v1/", {"/api/v1/", "443", "h"}},
        {"h/a:b", {"/a:b", "443", "h"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> parts{"kept"};
        Web::parseHost(c.host, parts, "443");
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(parts, expected) << c.host;
    }
}

TEST_F(WebPostTest, PathPrefixIsPrependedWithoutNormalising)
{
    auto server = startServer(tls());
    server->handle("/api/login", [](const WebRequest&) { return WebResponse::json("{\"a\":1}"); });
    server->handle("/api//login", [](const WebRequest&) { return WebResponse::json("{\"b\":2}"); });

    QByteArray body(kJson);
    QByteArray answer;
    int status = -9;
    Web::httpsPost("https://" + server->hostPort() + "/api", "/login", body, answer, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answer, QByteArray("{\"a\":1}"));
    const std::string text = m_log.text();
    EXPECT_NE(text.find(",target=/api/login): " + std::string(kJson)), std::string::npos) << text;
    EXPECT_NE(text.find("response(requestId="), std::string::npos);
    EXPECT_NE(text.find(",target=/login): {\"a\":1}"), std::string::npos) << text;

    Web::httpsPost("https://" + server->hostPort() + "/api/", "/login", body, answer, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answer, QByteArray("{\"b\":2}"));
    EXPECT_EQ(server->received().back().target, "/api//login");
}

TEST_F(WebPostTest, RequestIdsAreConsecutiveOutputsOfTheSeededEngine)
{
    auto server = startServer(tls());
    server->handle("/id", [](const WebRequest&) { return WebResponse::json("{}"); });
    for (int i = 0; i < 2; ++i) {
        QByteArray body(kJson);
        QByteArray answer;
        int status = -9;
        Web::httpsPost(server->hostPort(), "/id", body, answer, status, false);
    }
    std::vector<long long> ids;
    const std::string text = m_log.text();
    const std::string marker = "request(requestId=";
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        ids.push_back(std::stoll(text.substr(at + marker.size())));
    }
    ASSERT_EQ(ids.size(), 2u);
    std::mt19937 engine; // 5489
    std::vector<long long> outputs;
    for (int i = 0; i < 1000; ++i) outputs.push_back(static_cast<int>(engine()));
    auto first = std::find(outputs.begin(), outputs.end(), ids[0]);
    ASSERT_NE(first, outputs.end()) << ids[0];
    EXPECT_EQ(*(first + 1), ids[1]); // matched as signed values: an id printed unsigned would not be found
}

TEST_F(WebPostTest, SecretsNeverReachTheLog)
{
    auto server = startServer(tls());
    server->handle("/auth", [](const WebRequest&) {
        // The device report answers with the web login's key code in its header.
        return WebResponse::json("{\"header\":{\"key_code\":\"KEY-66\"},\"session_id\":\"SESS-77\",\"token\":\"TKN-88\","
                                 "\"name\":\"visible\"}");
    });
    // Every request header carries the key code.
    QByteArray body("{\"header\":{\"key_code\":\"KEY-55\",\"user_name\":\"u1\"},"
                    "\"login\":{\"password\":\"TRADE-PW\",\"account\":\"1001\"},\"user_password\":\"USER-PW\","
                    "\"phone_verify_code\":\"123987\",\"verify_code\":86753091,\"new_password\":\"NEW-PW\"}");
    QByteArray answer;
    int status = -9;
    Web::httpsPost(server->hostPort(), "/auth", body, answer, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(server->received().at(0).body, body.toStdString()) << "the peer gets the real values";

    // Numbers long enough that no port, time or thread number in the log holds them by chance.
    const std::string text = m_log.text();
    for (const char* secret : {"TRADE-PW", "USER-PW", "123987", "86753091", "NEW-PW", "SESS-77", "TKN-88", "KEY-55", "KEY-66"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    EXPECT_NE(text.find("\"account\":\"1001\""), std::string::npos);
    EXPECT_NE(text.find("\"password\":\"***\""), std::string::npos);
    EXPECT_NE(text.find("\"name\":\"visible\""), std::string::npos);
    EXPECT_NE(text.find("\"user_name\":\"u1\""), std::string::npos);
}

namespace {

struct FailureCase {
    const char* name;
    std::function<WebResponse()> answer; // null: no server behind the port
    int code;                            // libcurl or zlib code in the error record
    const char* record;
    bool tls = true;
    bool wrongHost = false;
    bool trustTestAuthority = true;
    long totalTimeoutMs = 15000; // only the stall cases wait for it
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c)
{
    return os << c.name;
}

const char kTransfer[] = "WebBasisAPI::httpPostData error, http response code=";
const char kInflate[] = "WebBasisAPI::httpsPostData DecompressBuf error, ret=";

class WebPostFailureTest : public WebPostTest, public ::testing::WithParamInterface<FailureCase> {};

} // namespace

TEST_P(WebPostFailureTest, EndsWithStatusMinusOneAndAnswerUnchanged)
{
    const FailureCase& c = GetParam();
    WebBasisSettings::Limits fast;
    fast.postTotalTimeoutMs = c.totalTimeoutMs;
    fast.lowSpeedLimit = 1000;
    fast.lowSpeedTimeS = 1;
    WebBasisSettings::setLimits(fast);
    if (!c.trustTestAuthority) WebBasisSettings::setExtraCaFile(qvtesting::testCertificates().otherCaFile);

    WebServer::Options options = tls();
    options.tls = c.tls;
    options.wrongHostCertificate = c.wrongHost;
    options.trickleInterval = std::chrono::milliseconds(400);
    auto server = startServer(options);
    std::string host = server->hostPort();
    const QV::Testing::RefusingPort refusing; // nothing listens there for the whole test
    ASSERT_NE(refusing.port(), 0);
    if (c.answer) {
        server->handle("/f", [answer = c.answer](const WebRequest&) { return answer(); });
    } else {
        host = "127.0.0.1:" + std::to_string(refusing.port());
    }

    QByteArray body(kJson);
    QByteArray answer("unchanged");
    int status = 0;
    Web::httpsPost((c.tls ? "https://" : "http://") + host, "/f", body, answer, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(answer, QByteArray("unchanged"));
    // Why it failed, for the caller to say: the transfer's own code, else -1.
    EXPECT_EQ(WebBasisAPI::lastPostError(), c.record == std::string(kTransfer) ? c.code : -1);
    EXPECT_TRUE(m_log.contains(c.record + std::to_string(c.code))) << m_log.text();
    if (c.record == std::string(kTransfer)) {
        EXPECT_TRUE(m_log.contains("HttpConnection::httpPost error! code=" + std::to_string(c.code)));
    }
    if (!c.answer) return;

    // Only that connection is dropped: the next post opens a new one and succeeds.
    WebBasisSettings::setExtraCaFile(qvtesting::testCertificates().caFile);
    WebBasisSettings::setLimits(WebBasisSettings::Limits()); // taken up by the new connection
    server->handle("/f", [](const WebRequest&) { return WebResponse::json("{\"ok\":1}"); });
    const int before = server->acceptedConnections();
    const bool transferFailed = c.record == std::string(kTransfer);
    if (c.wrongHost || !c.trustTestAuthority) return; // that server can never be trusted
    Web::httpsPost((c.tls ? "https://" : "http://") + host, "/f", body, answer, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answer, QByteArray("{\"ok\":1}"));
    EXPECT_EQ(server->acceptedConnections(), transferFailed ? before + 1 : before);
    EXPECT_EQ(WebBasisAPI::lastPostError(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, WebPostFailureTest,
    ::testing::Values(
        FailureCase{"Html404", [] { return WebResponse::html404(); }, -3, kInflate},
        FailureCase{"Html500", [] { auto r = WebResponse::html404(); r.status = 500; return r; }, -3, kInflate},
        FailureCase{"EmptyAnswer", [] { return WebResponse::empty(); }, -4, kInflate},
        FailureCase{"TruncatedZlib", [] { return WebResponse::truncatedZlib(std::string(4000, 'q') + "{}"); }, -5,
                    kInflate},
        FailureCase{"Redirect", [] { return WebResponse::redirect("/elsewhere"); }, -4, kInflate},
        FailureCase{"Dropped", [] { return WebResponse::drop(); }, CURLE_GOT_NOTHING, kTransfer},
        FailureCase{"Stalled", [] { return WebResponse::stall(); }, CURLE_OPERATION_TIMEDOUT, kTransfer, true, false,
                    true, 700},
        // The total limit is far away: the low-speed limit ends it.
        FailureCase{"Trickle", [] { return WebResponse::trickle(std::string(64, 'z')); }, CURLE_OPERATION_TIMEDOUT,
                    kTransfer, true, false, true, 20000},
        FailureCase{"PlainHttpStalled", [] { return WebResponse::stall(); }, CURLE_OPERATION_TIMEDOUT, kTransfer,
                    false, false, true, 700},
        FailureCase{"WrongHostCertificate", [] { return WebResponse::json("{}"); }, CURLE_PEER_FAILED_VERIFICATION,
                    kTransfer, true, true},
        FailureCase{"UntrustedAuthority", [] { return WebResponse::json("{}"); }, CURLE_PEER_FAILED_VERIFICATION,
                    kTransfer, true, false, false},
        FailureCase{"ConnectionRefused", nullptr, CURLE_COULDNT_CONNECT, kTransfer}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(WebPostTest, HostWithoutSchemeIsRefusedByTheCommonForm)
{
    QByteArray body(kJson);
    QByteArray answer("unchanged");
    int status = 0;
    Web::commonPost("localhost:1", "/x", body, answer, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(answer, QByteArray("unchanged"));
    EXPECT_TRUE(m_log.contains("WebBasisAPI::httpPostData exception, msg=")) << m_log.text();
}

TEST_F(WebPostTest, PlainFormReturnsTheBodyUpToItsFirstZeroWhateverTheStatus)
{
    auto server = startServer(WebServer::Options());
    server->handle("/area", [](const WebRequest&) {
        return WebResponse::raw(std::string("area-list\0hidden", 16), 500);
    });
    QByteArray answer("old");
    Web::plainPost(server->hostPort(), "/area", answer);
    EXPECT_EQ(answer, QByteArray("area-list"));

    const auto received = server->received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].header("host"), server->hostPort());
    EXPECT_EQ(received[0].header("content-type"), "text/plain;charset=UTF-8");
    EXPECT_EQ(received[0].header("user-agent"), "Boost.Beast/167");
    EXPECT_EQ(received[0].header("content-length"), "0");

    answer = "old";
    Web::plainPost("no-such-host.invalid", "/area", answer);
    EXPECT_EQ(answer, QByteArray("old"));
    EXPECT_TRUE(m_log.contains("WebBasisAPI::httpPostData exception, msg="));
}
