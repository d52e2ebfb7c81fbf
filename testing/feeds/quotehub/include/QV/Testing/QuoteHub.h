#pragma once

#include <QV/Base/Adapter/MDRecords.h>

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

// A loopback quote hub on 127.0.0.1 (an ephemeral port unless one is named). Both hub
// forms in one: it answers a feed subscription (1101) with its result byte, an instrument
// query (2801) with its instrument list (2901, 296-byte records), records a level-1
// subscription (2802), and sends to every client whatever a test asks: single market
// records, batches (1102), raw blocks, cut or overlong bodies. The records it makes carry
// a running number per kind (L1Tick and L2Index volume, L2Tick trade volume, L2Order order
// index, L2Trade trade index, InstrumentStatus update time) so that a receiver can check
// order and loss. It can push at a set rate and drop its clients. Any thread.
class QuoteHub {
public:
    using InstrumentInfo = Base::Adapter::InstrumentInfo;

    explicit QuoteHub(int port = 0);
    ~QuoteHub();
    QuoteHub(const QuoteHub&) = delete;
    QuoteHub& operator=(const QuoteHub&) = delete;

    int port() const;
    std::string address() const; // "tcp://127.0.0.1:<port>"

    // A few hundred codes on SSE, SZSE and HKEX with reference prices.
    const std::vector<InstrumentInfo>& instruments() const;
    // Answer instrument queries (default) or stay silent.
    void setAnswerQuery(bool answer);
    // The result byte of the subscription answer (1 by default; 0 refuses).
    void setSubscriptionResult(char result);

    // --- Building blocks -------------------------------------------------------------
    // A record of a kind (1000 to 1006) for an instrument, numbered `seq`.
    static std::string record(int kind, const InstrumentInfo& instrument, std::int64_t seq);
    // A batch of records of one kind.
    static std::string batch(int kind, const std::vector<std::string>& records);
    // The answer to an instrument query.
    static std::string instrumentAnswer(const std::vector<InstrumentInfo>& list);
    // A raw block: type, whole length, 8-byte source, payload.
    static std::string rawBlock(int type, const std::string& payload);

    // --- Sending to every client; false without one ----------------------------------
    bool sendBody(const std::string& body);
    // `count` records of `kind` now, cycling over the instruments of an exchange list
    // (all when empty); the number of the last one.
    std::int64_t push(int kind, int count);
    // `count` records of `kind` in batches of `perBatch`.
    std::int64_t pushBatches(int kind, int count, int perBatch);
    // Records of a kind at a rate on a thread of the hub's own (0 stops).
    void setPushRate(int kind, int perSecond);
    void dropClients();

    // --- What the clients sent ----------------------------------------------------------
    std::vector<std::string> subscriptions() const;   // 1101 texts
    std::vector<std::string> l1Subscriptions() const; // 2802 texts
    int instrumentQueries() const;
    // The type of the first message of each connection, in order.
    std::vector<std::int32_t> firstMessages() const;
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
