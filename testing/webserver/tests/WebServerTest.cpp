#include <QV/Testing/TestCertificates.h>
#include <QV/Testing/ProcessCounts.h>
#include <QV/Testing/WebServer.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <stdexcept>
#include <string>

namespace {

using QV::Testing::WebRequest;
using QV::Testing::WebResponse;
using QV::Testing::WebServer;

struct HttpAnswer {
    int status = 0; // 0: the connection closed without an answer
    std::string body;
};

// One request on a fresh connection with "Connection: close", read to the end.
HttpAnswer request(uint16_t port, const std::string& method, const std::string& target, const std::string& body = {})
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    HttpAnswer out;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return out;
    }
    const std::string text = method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n"
        + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    std::string in;
    char chunk[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 3000) <= 0) break;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        in.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    const size_t end = in.find("\r\n\r\n");
    if (in.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) return out;
    out.status = std::stoi(in.substr(9, 3));
    out.body = in.substr(end + 4);
    return out;
}

std::string deflated(const std::string& text)
{
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
        static_cast<uLong>(text.size()));
    out.resize(size);
    return out;
}

std::string inflated(const std::string& bytes)
{
    std::string out(1 << 16, '\0');
    uLongf size = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uLong>(bytes.size())) != Z_OK) {
        return "<not zlib>";
    }
    out.resize(size);
    return out;
}

TEST(WebServerTest, AnswersByPathAndRecordsEachRequest)
{
    WebServer server;
    ASSERT_TRUE(server.start());
    server.serve("/files/a.txt", "plain bytes");
    server.handle("/api/echo", [](const WebRequest& r) { return WebResponse::json("{\"got\":" + r.body + "}"); });
    server.handle("/api/broken", [](const WebRequest&) -> WebResponse { throw std::runtime_error("boom"); });

    struct Case {
        std::string method, target, body;
        int status;
        std::string answer; // after inflating a deflated answer
        bool deflatedAnswer;
    };
    const Case cases[] = {
        {"GET", "/files/a.txt", "", 200, "plain bytes", false},
        {"POST", "/api/echo?x=1", deflated("{\"n\":1}"), 200, "{\"got\":{\"n\":1}}", true},
        {"POST", "/api/echo", "not zlib", 200, "{\"got\":not zlib}", true},
        {"GET", "/nowhere", "", 404, "no handler for /nowhere", false},
        {"GET", "/api/broken", "", 500, "handler failed: boom", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const HttpAnswer a = request(server.port(), c.method, c.target, c.body);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(c.deflatedAnswer ? inflated(a.body) : a.body, c.answer);
    }

    const auto got = server.received();
    ASSERT_EQ(got.size(), std::size(cases));
    EXPECT_TRUE(got[1].inflated);
    EXPECT_EQ(got[1].body, "{\"n\":1}");
    EXPECT_EQ(got[1].rawBody, deflated("{\"n\":1}"));
    EXPECT_FALSE(got[2].inflated);
    EXPECT_EQ(got[2].header("connection"), "close");
    EXPECT_EQ(got[4].connection, 5);
    EXPECT_EQ(server.acceptedConnections(), 5);
}

TEST(WebServerTest, MisbehavingAnswersReachTheClient)
{
    WebServer::Options options;
    options.trickleInterval = std::chrono::milliseconds(1);
    WebServer server(options);
    server.handle("/drop", [](const WebRequest&) { return WebResponse::drop(); });
    server.handle("/trickle", [](const WebRequest&) { return WebResponse::trickle("slowly"); });
    server.handle("/cut", [](const WebRequest&) { return WebResponse::truncatedZlib("{\"long\":\"enough text\"}"); });

    EXPECT_EQ(request(server.port(), "GET", "/drop").status, 0);
    EXPECT_EQ(request(server.port(), "GET", "/trickle").body, "slowly");
    const HttpAnswer cut = request(server.port(), "GET", "/cut");
    EXPECT_EQ(cut.status, 200);
    EXPECT_EQ(inflated(cut.body), "<not zlib>");
    EXPECT_EQ(cut.body.size(), deflated("{\"long\":\"enough text\"}").size() / 2);
}

// A terminal a test starts holds none of the server's sockets, listening or accepted.
TEST(WebServerTest, ItsSocketsStayOutOfProgramsTheTestStarts)
{
    WebServer server;
    ASSERT_TRUE(server.start());
    server.serve("/x", "x");
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server.port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const std::string text = "GET /x HTTP/1.1\r\nHost: localhost\r\n\r\n";
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    // The answer read, the connection stays open on both sides.
    std::string in;
    char chunk[512];
    while (in.find("\r\n\r\nx") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        in.append(chunk, static_cast<size_t>(n));
    }
    ASSERT_NE(in.find("\r\n\r\nx"), std::string::npos) << in;
    EXPECT_EQ(QV::Testing::inheritableSockets(), 0);
    ::close(fd);
}

TEST(WebServerTest, StopClosesTheListener)
{
    WebServer server;
    ASSERT_TRUE(server.start());
    const uint16_t port = server.port();
    server.serve("/x", "x");
    EXPECT_EQ(request(port, "GET", "/x").status, 200);
    server.stop();
    EXPECT_EQ(server.port(), 0);
    EXPECT_EQ(request(port, "GET", "/x").status, 0);
}

// A server whose port is taken does not start, and a handler given to it is dropped rather
// than stored in a state it never made.
TEST(WebServerTest, AServerThatCannotStartTakesHandlersWithoutFailing)
{
    WebServer first;
    ASSERT_TRUE(first.start());
    WebServer::Options o;
    o.port = first.port();
    WebServer second(o);
    second.serve("/x", "x");
    EXPECT_EQ(second.port(), 0);
    EXPECT_FALSE(second.start());
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A state folder named after the process made its certificates elsewhere (another server of
// the process came first) keeps the authority those servers use, so a client trusting the
// folder's authority trusts them.
TEST(TestCertificatesTest, AFolderNamedAfterTheyWereMadeKeepsTheSameAuthority)
{
    const QV::Testing::TestCertificates& made = QV::Testing::testCertificates();
    char pattern[] = "/tmp/qv-kept-authority-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = std::string(pattern) + "/authority";
    EXPECT_TRUE(QV::Testing::keepTestCertificatesIn(folder));
    EXPECT_EQ(fileText(folder + "/ca.pem"), fileText(made.caFile));
    EXPECT_FALSE(fileText(folder + "/ca.key").empty());
    EXPECT_EQ(QV::Testing::testCertificates().caFile, made.caFile);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}

} // namespace
