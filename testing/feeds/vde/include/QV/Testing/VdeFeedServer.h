#pragma once

#include <fast/Encoder.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
} // namespace Rpc
} // namespace Base

namespace Testing {

// A VDE feed server on 127.0.0.1 and an ephemeral port. It encodes FAST messages with the
// test encoder into level-2 packets (20-byte header: length, sequence number, category,
// body length), numbers them per category from 1, wraps each in a type-2001 raw block and
// sends it as one framework package to every client. It records the subscription texts
// it receives, and a test can make it drop the link, skip or repeat a sequence number and
// send cut or overlong blocks. Any thread.
class VdeFeedServer {
public:
    using Messages = std::vector<std::pair<std::uint32_t, fast::Message>>;

    static constexpr std::int32_t kRawVdeSh = 2001;
    static constexpr std::int32_t kSubTickSource = 1101;

    // The text of a FAST template file; empty: the test template of the level-2 parser.
    // A port of 0 takes an ephemeral one (tests); the example programs name theirs.
    explicit VdeFeedServer(const std::string& templateXml = std::string(), int port = 0);
    ~VdeFeedServer();
    VdeFeedServer(const VdeFeedServer&) = delete;
    VdeFeedServer& operator=(const VdeFeedServer&) = delete;

    // The templates loaded and the port bound.
    bool ok() const;
    int port() const;
    // "tcp://127.0.0.1:<port>"
    std::string address() const;
    // The test template's text (what the default constructor encodes with).
    static std::string testTemplateText();

    // Encodes the messages with the category's encoder into the category's next packet and
    // sends it; the block sent, or empty when a message could not be encoded.
    std::string sendPacket(std::int32_t category, const Messages& messages);
    // The next packet of the category is numbered `count` higher than it should be.
    void skipSequence(std::int32_t category, std::int32_t count = 1);
    // Sends the category's last block again (same number, same bytes); false without one.
    bool repeatLast(std::int32_t category);
    // Sends only the first `keep` bytes of a block (its length field claims more).
    bool sendCut(const std::string& block, std::size_t keep);
    // A type-2001 block whose packet declares and carries `packetLength` bytes (the body is
    // filler), numbered as the category's next packet.
    bool sendOverlong(std::int32_t category, std::int32_t packetLength);
    // Any bytes as one package body.
    bool sendBlock(const std::string& block);
    // Forgets the encoders' previous values (a new stream for a client that starts over).
    void resetEncoders();
    // Closes every client connection.
    void dropClients();

    // A raw block: type, whole length, 8-byte source, payload.
    static std::string rawBlock(std::int32_t type, const std::string& payload, const char* source = "VDESH001");
    // A level-2 packet around a FAST body; negative lengths are taken from the body.
    static std::string packet(std::int32_t category, std::int32_t seq, const std::string& body,
                              std::int32_t packetLength = -1, std::int32_t bodyLength = -1);

    // Subscription texts received, in arrival order (the text without its NUL).
    std::vector<std::string> subscriptions() const;
    // Every package body received.
    std::vector<std::string> received() const;
    int acceptedConnections() const;
    int openConnections() const;
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

private:
    class Server;
    struct State;

    std::shared_ptr<State> m_state;
    boost::shared_ptr<Base::Rpc::RpcEngine> m_engine;
    boost::shared_ptr<Server> m_server;
};

} // namespace Testing
} // namespace QV
