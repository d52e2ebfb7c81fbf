#pragma once

#include "VdeSequence.h"

#include <QV/Base/Rpc/TcpClient.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace MDParser {
class MDParser;
} // namespace MDParser
namespace Rpc {
class RpcEngine;
} // namespace Rpc
} // namespace Base

namespace Feeds {

class VdeClient;

// The connection of a VdeClient: sends the subscription on every connection, checks each
// received block and its packet's sequence number, raises the block on the owner and
// hands it to its own parser when decoding is on.
//
// Callbacks run on the engine's network threads, the parser's records on its workers.
// Every raise to the owner goes through a gate that shutdown() closes: once shutdown has
// returned, nothing reaches the owner and the parser is gone (its workers drained and
// joined).
class VdeClientTcpClient : public Base::Rpc::TcpClient {
public:
    // Largest subscription text: the record must fit one framework package.
    static constexpr std::size_t kMaxSubString = 1u << 20;

    VdeClientTcpClient(VdeClient* owner, const boost::shared_ptr<Base::Rpc::RpcEngine>& engine,
                       const std::string& address, bool parseEnabled);
    ~VdeClientTcpClient() override;

    // Before start. False when the text is too long (nothing is kept then).
    bool setSubString(const std::string& text);
    // The owner's thread (or a network thread inside a raise of the connection state or a
    // block), after TcpClient::stop.
    void shutdown();

protected:
    void onConnected(boost::shared_ptr<Base::Rpc::NetConnection> connection) override;
    void onDisconnected(const boost::system::error_code& ec,
                        boost::shared_ptr<Base::Rpc::NetConnection> connection) override;
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<Base::Rpc::NetConnection> connection) override;

private:
    // Runs f(owner) unless the gate is closed; counts the raise so that close() can wait.
    template <class F>
    void toOwner(F&& f);
    void closeGate();

    VdeClient* m_owner;
    std::vector<char> m_subPackage;
    bool m_parseEnabled;
    // Taken out under m_parserMutex, so a block being parsed finishes before the parser goes.
    Base::MDParser::MDParser* m_parser = nullptr;
    std::mutex m_parserMutex;

    void leaveGate();

    // Raises count themselves in m_raising; the close waits on m_gateIdle until only its
    // own thread's raises are left.
    std::mutex m_gateMutex;
    std::condition_variable m_gateIdle;
    std::atomic<bool> m_gateOpen{true};
    std::atomic<int> m_raising{0};

    VdeSequence m_sequence;
};

} // namespace Feeds
} // namespace QV
