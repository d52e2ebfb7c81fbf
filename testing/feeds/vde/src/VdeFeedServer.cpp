#include <QV/Testing/VdeFeedServer.h>

#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/TcpServer.h>
#include <QV/Testing/WaitUntil.h>

#include <boost/make_shared.hpp>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace QV {
namespace Testing {

using Base::Rpc::NetConnection;

namespace {

void putLE32(std::string& s, std::size_t offset, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) s[offset + static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t getLE32(const void* p)
{
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

struct VdeFeedServer::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    fast::Templates templates;
    bool loaded = false;
    std::map<std::int32_t, std::unique_ptr<fast::Encoder>> encoders;
    std::map<std::int32_t, std::int32_t> lastSeq;
    std::map<std::int32_t, std::string> lastBlock;
    std::vector<std::string> subscriptions;
    std::vector<std::string> received;
    int accepted = 0;

    fast::Encoder& encoder(std::int32_t category)
    {
        auto& e = encoders[category];
        if (!e) e.reset(new fast::Encoder(templates));
        return *e;
    }
    std::int32_t nextSeq(std::int32_t category) { return ++lastSeq[category]; }
};

class VdeFeedServer::Server : public Base::Rpc::TcpServer {
public:
    Server(boost::asio::io_context& io, std::shared_ptr<State> state, int port)
        : TcpServer(io, "127.0.0.1", port), m_state(std::move(state))
    {
    }

    void onConnected(boost::shared_ptr<NetConnection> connection) override
    {
        TcpServer::onConnected(connection);
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->accepted;
        m_state->changed.notify_all();
    }

    void onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection>) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->received.emplace_back(static_cast<const char*>(body), len);
        // The subscription record: type, length (text + 9), the text and its NUL.
        if (len >= 9 && getLE32(body) == kSubTickSource) {
            const std::int32_t length = getLE32(static_cast<const char*>(body) + 4);
            if (length >= 9 && static_cast<unsigned>(length) <= len)
                m_state->subscriptions.emplace_back(static_cast<const char*>(body) + 8,
                                                    static_cast<std::size_t>(length - 9));
        }
        m_state->changed.notify_all();
    }

private:
    std::shared_ptr<State> m_state;
};

VdeFeedServer::VdeFeedServer(const std::string& templateXml, int port) : m_state(std::make_shared<State>())
{
    const std::string text = templateXml.empty() ? testTemplateText() : templateXml;
    m_state->loaded = !text.empty() && m_state->templates.load(text, nullptr);
    m_engine = boost::make_shared<Base::Rpc::RpcEngine>();
    m_engine->init(1, 0);
    m_server = boost::make_shared<Server>(m_engine->netIO(), m_state, port);
    m_server->start();
}

VdeFeedServer::~VdeFeedServer()
{
    m_server->stop();
    m_engine->uninit();
    m_server.reset();
}

bool VdeFeedServer::ok() const
{
    return m_state->loaded && port() > 0;
}

int VdeFeedServer::port() const
{
    return m_server->listenPort(0);
}

std::string VdeFeedServer::address() const
{
    return "tcp://127.0.0.1:" + std::to_string(port());
}

std::string VdeFeedServer::testTemplateText()
{
    std::ifstream in(QV_VDE_TEST_TEMPLATE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string VdeFeedServer::rawBlock(std::int32_t type, const std::string& payload, const char* source)
{
    std::string block(16, '\0');
    putLE32(block, 0, type);
    putLE32(block, 4, static_cast<std::int32_t>(16 + payload.size()));
    std::strncpy(&block[8], source, 8);
    return block + payload;
}

std::string VdeFeedServer::packet(std::int32_t category, std::int32_t seq, const std::string& body,
                                  std::int32_t packetLength, std::int32_t bodyLength)
{
    std::string p(20, '\0');
    putLE32(p, 4, packetLength >= 0 ? packetLength : static_cast<std::int32_t>(20 + body.size()));
    putLE32(p, 8, seq);
    putLE32(p, 12, category);
    putLE32(p, 16, bodyLength >= 0 ? bodyLength : static_cast<std::int32_t>(body.size()));
    return p + body;
}

std::string VdeFeedServer::sendPacket(std::int32_t category, const Messages& messages)
{
    std::string block;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        std::vector<std::uint8_t> body;
        fast::Encoder& encoder = m_state->encoder(category);
        for (const auto& m : messages) {
            if (!encoder.encode(m.first, m.second, body)) return std::string();
        }
        const std::int32_t seq = m_state->nextSeq(category);
        block = rawBlock(kRawVdeSh, packet(category, seq, std::string(body.begin(), body.end())));
        m_state->lastBlock[category] = block;
    }
    return sendBlock(block) ? block : std::string();
}

void VdeFeedServer::skipSequence(std::int32_t category, std::int32_t count)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->lastSeq[category] += count;
}

bool VdeFeedServer::repeatLast(std::int32_t category)
{
    std::string block;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        auto it = m_state->lastBlock.find(category);
        if (it == m_state->lastBlock.end()) return false;
        block = it->second;
    }
    return sendBlock(block);
}

bool VdeFeedServer::sendCut(const std::string& block, std::size_t keep)
{
    return sendBlock(block.substr(0, keep));
}

bool VdeFeedServer::sendOverlong(std::int32_t category, std::int32_t packetLength)
{
    if (packetLength < 20) return false;
    std::int32_t seq;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        seq = m_state->nextSeq(category);
    }
    const std::string body(static_cast<std::size_t>(packetLength - 20), '\x80');
    return sendBlock(rawBlock(kRawVdeSh, packet(category, seq, body)));
}

bool VdeFeedServer::sendBlock(const std::string& block)
{
    if (block.empty()) return false;
    std::string copy = block;
    m_server->sendPackageToAllClients(&copy[0], static_cast<int>(copy.size()), 0, 0, Base::Common::COMPRESS_NONE);
    return true;
}

void VdeFeedServer::resetEncoders()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    for (auto& e : m_state->encoders) e.second->reset();
}

void VdeFeedServer::dropClients()
{
    m_server->removeAllConnections();
}

std::vector<std::string> VdeFeedServer::subscriptions() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->subscriptions;
}

std::vector<std::string> VdeFeedServer::received() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->received;
}

int VdeFeedServer::acceptedConnections() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->accepted;
}

int VdeFeedServer::openConnections() const
{
    return static_cast<int>(m_server->getAllConnections().size());
}

bool VdeFeedServer::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const
{
    return waitUntil(m_state->mutex, m_state->changed, condition, timeout);
}

} // namespace Testing
} // namespace QV
