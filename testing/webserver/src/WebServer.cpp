#include <QV/Testing/WebServer.h>

#include <QV/Testing/TestCertificates.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <zlib.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

namespace QV {
namespace Testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kMaxRequestBody = 64u << 20;

std::string deflateText(const std::string& in)
{
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
                  static_cast<uLong>(in.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return std::string();
    }
    out.resize(size);
    return out;
}

// True and the inflated bytes when the input is one complete zlib stream and nothing else.
bool inflateText(const std::string& in, std::string& out)
{
    if (in.size() < 6) return false;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    std::string result;
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        result.append(chunk, sizeof chunk - zs.avail_out);
        if (result.size() > kMaxRequestBody) rc = Z_MEM_ERROR;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
    }
    const bool ok = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    if (ok) out.swap(result);
    return ok;
}

} // namespace

std::string WebRequest::header(const std::string& lowerName) const
{
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

WebResponse WebResponse::json(std::string text)
{
    WebResponse r;
    r.body = std::move(text);
    return r;
}

WebResponse WebResponse::raw(std::string bytes, int status)
{
    WebResponse r;
    r.status = status;
    r.body = std::move(bytes);
    r.compress = false;
    return r;
}

WebResponse WebResponse::html404()
{
    WebResponse r = raw("<html><head><title>404 Not Found</title></head><body>Not Found</body></html>", 404);
    r.contentType = "text/html";
    return r;
}

WebResponse WebResponse::empty()
{
    return raw(std::string());
}

WebResponse WebResponse::truncatedZlib(std::string text)
{
    WebResponse r = json(std::move(text));
    r.truncateTo = deflateText(r.body).size() / 2;
    return r;
}

WebResponse WebResponse::stall()
{
    WebResponse r;
    r.kind = Kind::Stall;
    return r;
}

WebResponse WebResponse::trickle(std::string bytes)
{
    WebResponse r = raw(std::move(bytes));
    r.kind = Kind::Trickle;
    return r;
}

WebResponse WebResponse::drop()
{
    WebResponse r;
    r.kind = Kind::Drop;
    return r;
}

WebResponse WebResponse::redirect(std::string location, int status)
{
    WebResponse r = raw(std::string(), status);
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

struct WebServer::State {
    Options options;
    net::io_context ioc;
    net::ssl::context tls{net::ssl::context::tls_server};
    tcp::acceptor acceptor{ioc};
    std::thread thread;
    std::atomic<int> accepted{0};
    std::atomic<int> open{0};
    std::atomic<std::uint16_t> port{0};

    mutable std::mutex mutex;
    std::map<std::string, WebHandler> handlers;
    std::vector<WebRequest> received;

    WebResponse dispatch(const WebRequest& request)
    {
        WebHandler handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (options.keepRequests) received.push_back(request);
            std::string path = request.target.substr(0, request.target.find('?'));
            auto it = handlers.find(path);
            if (it != handlers.end()) handler = it->second;
        }
        if (!handler) return WebResponse::raw("no handler for " + request.target, 404);
        try {
            return handler(request);
        } catch (const std::exception& e) {
            return WebResponse::raw(std::string("handler failed: ") + e.what(), 500);
        }
    }
};

namespace {

template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    template <class... Args>
    Session(WebServer::State* state, int number, Args&&... args)
        : m_state(state), m_number(number), m_stream(std::forward<Args>(args)...), m_timer(m_state->ioc)
    {
        ++m_state->open;
    }
    ~Session() { --m_state->open; }

    void start()
    {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            read();
        } else {
            auto self = this->shared_from_this();
            m_stream.async_handshake(net::ssl::stream_base::server, [self](beast::error_code ec) {
                if (ec) return self->close();
                self->read();
            });
        }
    }

private:
    void read()
    {
        m_parser.emplace();
        m_parser->body_limit(kMaxRequestBody);
        auto self = this->shared_from_this();
        http::async_read(m_stream, m_buffer, *m_parser, [self](beast::error_code ec, std::size_t) {
            if (ec) return self->close();
            self->answer(self->m_parser->release());
        });
    }

    void answer(http::request<http::string_body> req)
    {
        WebRequest in;
        in.method = std::string(req.method_string());
        in.target = std::string(req.target());
        for (const auto& field : req) {
            std::string name(field.name_string());
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            in.headers[name] = std::string(field.value());
        }
        in.rawBody = req.body();
        in.inflated = inflateText(in.rawBody, in.body);
        if (!in.inflated) in.body = in.rawBody;
        in.connection = m_number;
        m_keepAlive = req.keep_alive();

        WebResponse out = m_state->dispatch(in);
        if (out.holdFor.count() > 0) {
            m_held = std::move(out);
            m_heldVersion = req.version();
            m_heldUntil = std::chrono::steady_clock::now() + m_held.holdFor;
            return waitHeld();
        }
        send(std::move(out), req.version());
    }

    // Looks at a held answer every few milliseconds until its time is up or it is released.
    void waitHeld()
    {
        const bool due = std::chrono::steady_clock::now() >= m_heldUntil || (m_held.released && m_held.released());
        if (due) {
            WebResponse out = std::move(m_held);
            m_held = WebResponse();
            out.holdFor = std::chrono::milliseconds(0);
            return send(std::move(out), m_heldVersion);
        }
        auto self = this->shared_from_this();
        m_timer.expires_after(std::chrono::milliseconds(5));
        m_timer.async_wait([self](beast::error_code ec) {
            if (ec) return self->close();
            self->waitHeld();
        });
    }

    void send(WebResponse out, unsigned version)
    {
        std::string body = out.compress ? deflateText(out.body) : out.body;
        if (out.truncateTo < body.size()) body.resize(out.truncateTo);

        switch (out.kind) {
        case WebResponse::Kind::Stall: {
            auto self = this->shared_from_this();
            m_timer.expires_after(std::chrono::minutes(5));
            m_timer.async_wait([self](beast::error_code) { self->close(); });
            return;
        }
        case WebResponse::Kind::Drop:
            return close();
        case WebResponse::Kind::Trickle:
            m_trickle = std::move(body);
            m_sent = 0;
            m_header = "HTTP/1.1 200 OK\r\nContent-Type: " + out.contentType +
                      "\r\nContent-Length: " + std::to_string(m_trickle.size()) + "\r\n\r\n";
            return writeRaw(m_header);
        case WebResponse::Kind::Normal:
            break;
        }

        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(out.status),
                                                                        version);
        res->set(http::field::content_type, out.contentType);
        for (const auto& h : out.headers) res->set(h.first, h.second);
        res->body() = std::move(body);
        res->keep_alive(m_keepAlive);
        res->prepare_payload();
        auto self = this->shared_from_this();
        http::async_write(m_stream, *res, [self, res](beast::error_code ec, std::size_t) {
            if (ec || !self->m_keepAlive) return self->close();
            self->read();
        });
    }

    void writeRaw(const std::string& bytes)
    {
        auto self = this->shared_from_this();
        net::async_write(m_stream, net::buffer(bytes), [self](beast::error_code ec, std::size_t) {
            if (ec) return self->close();
            self->trickleNext();
        });
    }

    void trickleNext()
    {
        if (m_sent >= m_trickle.size()) {
            if (!m_keepAlive) return close();
            return read();
        }
        auto self = this->shared_from_this();
        m_timer.expires_after(m_state->options.trickleInterval);
        m_timer.async_wait([self](beast::error_code ec) {
            if (ec) return self->close();
            self->m_header.assign(1, self->m_trickle[self->m_sent++]);
            self->writeRaw(self->m_header);
        });
    }

    void close()
    {
        beast::error_code ec;
        auto& socket = beast::get_lowest_layer(m_stream).socket();
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
    }

    WebServer::State* m_state; // outlives every session: the sessions die with its io_context
    int m_number;
    Stream m_stream;
    net::steady_timer m_timer;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    bool m_keepAlive = true;
    std::string m_header;
    std::string m_trickle;
    std::size_t m_sent = 0;
    WebResponse m_held;
    unsigned m_heldVersion = 11;
    std::chrono::steady_clock::time_point m_heldUntil;
};

void accept(WebServer::State* state)
{
    state->acceptor.async_accept([state](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            if (ec == net::error::operation_aborted || !state->acceptor.is_open()) return;
            return accept(state);
        }
        const int number = ++state->accepted;
        ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
        socket.set_option(tcp::no_delay(true), ec);
        if (state->options.tls) {
            std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(state, number, std::move(socket),
                                                                            state->tls)
                ->start();
        } else {
            std::make_shared<Session<beast::tcp_stream>>(state, number, std::move(socket))->start();
        }
        accept(state);
    });
}

} // namespace

WebServer::WebServer() : WebServer(Options()) {}

WebServer::WebServer(Options options) : m_options(options) {}

WebServer::~WebServer()
{
    stop();
}

bool WebServer::start()
{
    if (m_state) return true;
    auto state = std::make_unique<State>();
    state->options = m_options;
    try {
        if (m_options.tls) {
            const TestCertificates& certs = testCertificates();
            const bool wrong = m_options.wrongHostCertificate;
            const bool nameOnly = m_options.commonNameOnlyCertificate;
            state->tls.use_certificate_chain_file(wrong ? certs.wrongHostCertFile
                                                  : nameOnly ? certs.commonNameOnlyCertFile : certs.serverCertFile);
            state->tls.use_private_key_file(wrong ? certs.wrongHostKeyFile
                                            : nameOnly ? certs.commonNameOnlyKeyFile : certs.serverKeyFile,
                                            net::ssl::context::pem);
        }
        tcp::endpoint where(net::ip::make_address("127.0.0.1"), m_options.port);
        state->acceptor.open(where.protocol());
        // Programs a test starts (the terminal) must not inherit the server's sockets.
        ::fcntl(state->acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
        state->acceptor.set_option(net::socket_base::reuse_address(true));
        state->acceptor.bind(where);
        state->acceptor.listen();
        state->port = state->acceptor.local_endpoint().port();
    } catch (const std::exception& e) {
        std::cerr << "WebServer: " << e.what() << std::endl;
        return false;
    }
    State* raw = state.get();
    accept(raw);
    state->thread = std::thread([raw] {
        for (;;) {
            try {
                raw->ioc.run();
                return;
            } catch (const std::exception& e) {
                std::cerr << "WebServer: " << e.what() << std::endl;
            }
        }
    });
    m_state = std::move(state);
    return true;
}

void WebServer::stop()
{
    if (!m_state) return;
    m_state->ioc.stop();
    if (m_state->thread.joinable()) m_state->thread.join();
    // The pending handlers own the sessions: destroying the io_context with the state closes
    // every socket.
    m_state.reset();
}

std::uint16_t WebServer::port() const
{
    return m_state ? m_state->port.load() : 0;
}

std::string WebServer::hostPort() const
{
    return "localhost:" + std::to_string(port());
}

std::string WebServer::url(const std::string& target) const
{
    return (m_options.tls ? "https://" : "http://") + hostPort() + target;
}

std::string WebServer::caFile() const
{
    return m_options.tls ? testCertificates().caFile : std::string();
}

void WebServer::handle(const std::string& path, WebHandler handler)
{
    // A server that could not start (its certificates, its port) serves nothing: the caller's
    // own start already said so.
    if (!m_state && !start()) return;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->handlers[path] = std::move(handler);
}

void WebServer::serve(const std::string& path, std::string bytes)
{
    handle(path, [bytes = std::move(bytes)](const WebRequest&) { return WebResponse::raw(bytes); });
}

std::vector<WebRequest> WebServer::received() const
{
    if (!m_state) return {};
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->received;
}

int WebServer::acceptedConnections() const
{
    return m_state ? m_state->accepted.load() : 0;
}

int WebServer::openConnections() const
{
    return m_state ? m_state->open.load() : 0;
}

} // namespace Testing
} // namespace QV
