#pragma once

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
} // namespace Rpc
} // namespace Base

namespace Testing {

// An OMD feed server on 127.0.0.1 and an ephemeral port, for the OMD feed client. It records
// the subscriptions it receives and sends framework packages to its latest client: raw OMD
// blocks (kind 2008) numbered per channel, whose OMD messages the market-data parser reads,
// ready-made records, and whatever faulty body a test asks for (a cut or overlong block, a
// skipped or repeated sequence number). It can drop its clients and stream at a set rate.
// Any thread.
class OmdFeedServer {
public:
    // A port of 0 takes an ephemeral one (tests); the example programs name theirs.
    explicit OmdFeedServer(int port = 0);
    ~OmdFeedServer();
    OmdFeedServer(const OmdFeedServer&) = delete;
    OmdFeedServer& operator=(const OmdFeedServer&) = delete;

    int port() const;
    // "tcp://127.0.0.1:<port>"
    std::string address() const;

    // --- Bodies -----------------------------------------------------------------------
    // A Trade Ticker message (type 52) of the OMD feed.
    static std::string tradeTicker(std::uint32_t code, std::uint32_t tickerId, std::int32_t price,
                                   std::uint64_t quantity, std::int16_t tradeType = 0);
    // A raw OMD block: the 16-byte header (kind 2008, its length), the channel, sequence
    // number, line flag (non-zero: realtime) and send time (ns since 1970), then the message.
    static std::string block(std::uint16_t channel, std::uint32_t seqNum, std::uint8_t lineFlag,
                             const std::string& omdMessage, std::uint64_t sendTime = 0);
    // Reads the fields back from a block; false when it is too short.
    static bool readBlock(const void* data, std::size_t length, std::uint16_t& channel, std::uint32_t& seqNum,
                          std::uint8_t& lineFlag);

    // --- Sending to the latest client; false without one or when its queue is full ------
    bool sendBody(const std::string& body);
    bool sendBlock(std::uint16_t channel, std::uint32_t seqNum, std::uint8_t lineFlag,
                   const std::string& omdMessage);
    // The channel's next realtime number (1 first), with the faults armed below applied.
    bool publish(std::uint16_t channel, const std::string& omdMessage);
    // The next publish on the channel leaves out `count` numbers.
    void skipNext(std::uint16_t channel, std::uint32_t count);
    // The next publish on the channel sends the last number again (the one after goes on).
    void repeatNext(std::uint16_t channel);
    // A block whose length field claims `missing` bytes more than the package carries.
    bool sendCutBlock(std::uint16_t channel, std::uint32_t seqNum, std::uint32_t missing = 16);
    // A block whose length field claims far more than any package may carry.
    bool sendOverlongBlock(std::uint16_t channel, std::uint32_t seqNum);

    // Streams `count` Trade Tickers round-robin over channels 1..channels on a thread of its
    // own, `perSecond` messages per second (0: as fast as the connection takes them),
    // waiting for a client first. The ticker id of each message is its index from 0.
    void stream(int channels, std::uint64_t count, std::uint64_t perSecond = 0);
    // Waits for the stream to end; true when everything was sent.
    bool waitStream(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // Closes every client connection.
    void dropClients();

    // --- What the clients sent ---------------------------------------------------------
    // Texts of the subscription records (kind 2802) in arrival order.
    std::vector<std::string> subscriptions() const;
    // Bodies received that were not well-formed subscriptions.
    int badRecords() const;
    int acceptedConnections() const;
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
