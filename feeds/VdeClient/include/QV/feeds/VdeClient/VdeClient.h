#pragma once

#include <QV/feeds/VdeClient/Export.h>

#include <QV/Base/Adapter/MDRecords.h>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <chrono>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
} // namespace Rpc
} // namespace Base

namespace Feeds {

class VdeClientTcpClient;

// Client of a feed server that relays the Shanghai level-2 (VDE) feed as raw blocks in
// framework packages. It keeps one connection (reconnecting by itself), sends its
// subscription text on every connection, raises every received block on sigRawMD and,
// when asked to, decodes the blocks with a parser of its own ("template.xml" in the
// working directory) and raises the index, snapshot and trade records.
//
// Threads: the constructor, init, start, join, stop and the destructor belong to the
// owner's control thread. sigConnectionState and sigRawMD are raised on a network thread,
// sigL2Index, sigL2Tick and sigL2Trade on the parser's workers, possibly at the same time.
// Records live only for the slot call. stop may also run from a slot of
// sigConnectionState or sigRawMD (never from a slot of the record signals); the destructor
// never runs from a slot.
class QV_VDECLIENT_API VdeClient {
public:
    using L2Index = QV::Base::Adapter::L2Index;
    using L2Tick = QV::Base::Adapter::L2Tick;
    using L2Order = QV::Base::Adapter::L2Order;
    using L2Trade = QV::Base::Adapter::L2Trade;
    using RawMD = QV::Base::Adapter::RawMD;

    VdeClient();
    ~VdeClient();
    VdeClient(const VdeClient&) = delete;
    VdeClient& operator=(const VdeClient&) = delete;

    // True after each connection, false after each loss and on stop.
    boost::signals2::signal<void(bool)> sigConnectionState;
    boost::signals2::signal<void(L2Index*)> sigL2Index;
    boost::signals2::signal<void(L2Tick*)> sigL2Tick;
    boost::signals2::signal<void(L2Order*)> sigL2Order; // never raised
    boost::signals2::signal<void(L2Trade*)> sigL2Trade;
    // Every accepted block, the received bytes themselves (m_length of them).
    boost::signals2::signal<void(RawMD*)> sigRawMD;

    // Address ("tcp://host:port;..."), decode or not, subscription text. Ignored while
    // started; the last call before start wins.
    void init(const std::string& address, bool parse, const std::string& subString);
    // Connects in the background. 0 when started (or already running); -1 when the address
    // has no usable entry, the subscription text is too long for a package or the
    // connection cannot be built.
    int start();
    // While started: waits for the engine's threads to end. Otherwise returns at once.
    void join();
    // Closes the connection and releases it and its parser (draining the parser's workers
    // first); raises sigConnectionState(false). Nothing when not started.
    void stop();

    // Set before start: the wait between a loss and the next attempt (5 s by default).
    void setReconnectDelay(std::chrono::milliseconds delay) { m_reconnectDelay = delay; }
    bool isStarted() const { return m_started; }

private:
    boost::shared_ptr<Base::Rpc::RpcEngine> m_engine;
    bool m_started = false;
    boost::shared_ptr<VdeClientTcpClient> m_client;
    std::string m_address;
    bool m_parseEnabled = false;
    std::string m_subString;
    std::chrono::milliseconds m_reconnectDelay{5000};
};

} // namespace Feeds
} // namespace QV
