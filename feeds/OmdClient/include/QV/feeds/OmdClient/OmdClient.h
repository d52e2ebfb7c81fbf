#pragma once

#include <QV/feeds/OmdClient/Export.h>

#include <QV/Base/Adapter/MDRecords.h>

#include <boost/asio/io_context_strand.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
} // namespace Rpc
} // namespace Base

namespace Feeds {

class OmdClientTcpClient;
struct Packet;
struct PacketView;
struct Message;

// Client of a feed server that relays the HKEX OMD feed in framework packages. It keeps one
// connection to the feed address, asks for the channels of its list on every connection,
// raises ready-made records (kinds 1003 to 1006) as they come and checks the sequence of the
// raw OMD blocks (kind 2008) per channel and line before it raises them on sigRawMD. It does
// not decode OMD messages.
//
// Threads: the constructor, start, stop, subscribeMD, unsubscribeMD and the destructor on
// the owner's thread. Packages are routed on the engine's network threads and handled on its
// application threads, one strand per channel: the signals are raised there, in arrival order
// per channel and in parallel across channels. Slots must not destroy the client.
// Owners stop the client before destroying it; a client destroyed while it runs stops its
// connection itself, drops what is still queued and returns once the slot calls already
// under way have returned.
class QV_OMDCLIENT_API OmdClient {
public:
    using L1Tick = Base::Adapter::L1Tick;
    using ForQuote = Base::Adapter::ForQuote;
    using L2Index = Base::Adapter::L2Index;
    using L2Tick = Base::Adapter::L2Tick;
    using L2Order = Base::Adapter::L2Order;
    using L2Trade = Base::Adapter::L2Trade;
    using RawMD = Base::Adapter::RawMD;
    using BatchMsg = Base::Adapter::BatchMsg;
    using Strand = boost::asio::io_context::strand;

    // feedAddr and rtsAddr: "scheme://host:port"; channelList: decimal channel numbers
    // separated by ";". A feed address that is not in that form leaves the client without a
    // connection (logged); start, stop and subscribeMD then return -1.
    OmdClient(boost::shared_ptr<Base::Rpc::RpcEngine> engine, const std::string& feedAddr, const std::string& rtsAddr,
              const std::string& channelList);
    ~OmdClient();
    OmdClient(const OmdClient&) = delete;
    OmdClient& operator=(const OmdClient&) = delete;

    // Records raised in place: the pointer is valid only during the call.
    boost::signals2::signal<void(L1Tick*)> sigL1Tick;
    boost::signals2::signal<void(ForQuote*)> sigForQuote;
    boost::signals2::signal<void(L2Index*)> sigL2Index;
    boost::signals2::signal<void(L2Tick*)> sigL2Tick;
    boost::signals2::signal<void(L2Order*)> sigL2Order;
    boost::signals2::signal<void(L2Trade*)> sigL2Trade;
    // A copy of every accepted OMD block; the client frees it when the slots return, so
    // slots copy what they keep.
    boost::signals2::signal<void(RawMD*)> sigRawMD;
    boost::signals2::signal<void(BatchMsg*)> sigBatchMsg;

    // Owner's thread. Connects asynchronously and keeps reconnecting until stop; 0, or -1
    // without a feed connection.
    int start();
    // Owner's thread. Sends a subscription with the text now: 0 when it was queued on the
    // connection (the text is then sent again after every reconnection), -1 when there is
    // no connection or it refused.
    int subscribeMD(const std::string& text);
    // Owner's thread. The feed has no unsubscription: the text is only no longer sent again
    // after a reconnection; 0.
    int unsubscribeMD(const std::string& text);
    // Owner's thread. Closes the connection and ends the reconnecting; 0, or -1 without a
    // feed connection.
    int stop();

    // Before start: the wait between a lost connection and the next attempt (default 5 s).
    void setReconnectDelay(std::chrono::milliseconds delay);

private:
    struct Life;
    struct Route;
    struct Inlet;

    // On a connection's strand: queues the package for its routing key's strand.
    int onPakcet(Inlet& inlet, const char* body, unsigned length, unsigned connection,
                 const boost::shared_ptr<Strand>& strand);
    // On the connection's strand after a read: hands what it queued to the routes' strands.
    void handOver(Inlet& inlet);
    boost::shared_ptr<Strand> getStrandPtr(unsigned key);
    std::shared_ptr<Route> getRoute(unsigned key);
    // On the route's strand: handles what is queued, then yields the thread to other channels.
    void drain(const std::shared_ptr<Route>& route);
    void postDrain(const std::shared_ptr<Route>& route);
    void onConnected();
    int parserPkg(PacketView& packet);
    // Decides whether a block is delivered; the caller holds m_seqMutex.
    void checkSequence(PacketView& packet);
    int processMessage(const PacketView& packet);
    int onMessage(const PacketView& packet);
    // Resets every known channel; the caller holds m_seqMutex.
    int init();
    // Enters the OMD items of a batch under their sequence number; no caller yet.
    int parserBatchPkg(BatchMsg* batch, std::map<unsigned, Message*>& messages);
    // The retransmission side is not built: both do nothing.
    int reqRebuildBySeqNum();
    int reqRebuildByData();

    void connectSlots(const boost::shared_ptr<OmdClientTcpClient>& client, bool connected);
    int sendSubscription(const std::string& text);

    boost::shared_ptr<Base::Rpc::RpcEngine> m_engine;
    boost::shared_ptr<OmdClientTcpClient> m_rtsClient;
    boost::shared_ptr<OmdClientTcpClient> m_feedClient;
    // Expected sequence numbers and re-synchronisation marks per channel, under m_seqMutex:
    // the channels' strands test and update them from several threads.
    std::unordered_map<std::uint16_t, std::uint32_t> m_realtimeSeqNum;
    std::unordered_map<std::uint16_t, std::uint32_t> m_refreshSeqNum;
    std::unordered_map<std::uint16_t, bool> m_realtimeResync;
    std::unordered_map<std::uint16_t, bool> m_refreshResync;
    // Old blocks in a row on one line, each one above the one before: a peer that started
    // over rather than repeats.
    struct OldRun {
        std::uint32_t last = 0;
        std::uint32_t length = 0;
    };
    // Per channel, under m_seqMutex: the connection its last block came on, and the runs.
    struct ChannelWatch {
        unsigned connection = 0;
        OldRun realtime;
        OldRun refresh;
    };
    std::unordered_map<std::uint16_t, ChannelWatch> m_channelWatch;
    std::mutex m_seqMutex;
    // One strand per routing key, created on first use and kept while the client lives; each
    // with the queue of packages received for it (m_strandMutex guards both maps).
    std::mutex m_strandMutex;
    std::unordered_map<unsigned, boost::shared_ptr<Strand>> m_strands;
    std::unordered_map<unsigned, std::shared_ptr<Route>> m_routes;
    std::vector<std::shared_ptr<Route>> m_routeList; // by Route::id
    std::string m_channelList;
    // Texts of subscribeMD that were sent, sent again after every reconnection.
    std::mutex m_subscriptionMutex;
    std::vector<std::string> m_subscriptions;
    // Shared with the queued handlers and the connections' slots, so that none of them runs
    // against a destroyed client.
    std::shared_ptr<Life> m_life;
};

} // namespace Feeds
} // namespace QV
