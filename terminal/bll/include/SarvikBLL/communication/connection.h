#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/communication/handler_pool.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstddef>
#include <memory>

namespace NetApi {
namespace NetClient {

// Intervals and limits of a quote-server link; tests shorten them.
struct LinkTimings {
    // A heartbeat frame goes out this long after the connect, then at this interval.
    std::chrono::milliseconds heartbeat{10000};
    // No byte from the server for this many heartbeat intervals ends the link. Time in which
    // reading is paused for the decoder does not count: the server's bytes wait unread then.
    int silentHeartbeats = 3;
    // An authentication still unanswered (accepted or refused) this long after it went out
    // ends the link: heartbeats alone would keep a link up on which no quote ever comes.
    std::chrono::milliseconds authAnswer{30000};
    // Reading pauses while the decoder holds more frames or bytes than these.
    std::size_t maxBacklogFrames = 20000;
    std::size_t maxBacklogBytes = 64u * 1024 * 1024;
    // After a read that brought whole frames the next read waits this long: under a stream of
    // pushes the bytes of several pushes are then taken and handed to the decoder at once,
    // instead of a wake-up of two threads for each push. 0 reads again at once.
    std::chrono::milliseconds readGather{25};
};

// One TCP connection to the quote server. All socket work runs on the owning client's I/O
// thread; the operations below post to it, so a close racing a read or a write never touches
// a closed socket. Frames are cut as bytes arrive and queued for the decoder in order; reading
// pauses while the decoder is behind, so no byte is ever dropped.
class SARVIKBLL_API connection : public std::enable_shared_from_this<connection> {
public:
    connection(boost::asio::io_context& io, const LinkTimings& timings);
    virtual ~connection();
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    // Raised on the I/O thread: once when the connect succeeds; once when it fails or the
    // connected link ends.
    boost::signals2::signal<void()> sigConnected;
    boost::signals2::signal<void()> sigDisconnected;

    // Any thread. Connects to the endpoint.
    void start(const boost::asio::ip::tcp::endpoint& endpoint);
    virtual bool isConnected();
    // Any thread. Queues one whole frame; 1 when queued, 0 when not connected or when the
    // queue is over its cap.
    int send(const char* data, int len);
    // Any thread. The authentication has gone out: without its answer within the timings'
    // authAnswer the link ends and is reported like a lost one.
    void awaitAuthentication();
    // Any thread. Ends the link with this error and reports it.
    virtual void disConnected(const boost::system::error_code& ec);
    // Any thread. Ends the link without a report (the owner is going away).
    void close();

    request_handler* getRequestHandler() { return &m_pool.handler(); }

    // The heartbeat frame: ResMsgStock {infoType "1", content TPHeartInfo {"1"}} behind its length.
    static const char kHeartbeatFrame[10];
    static constexpr std::size_t kMaxQueuedBytes = 64u * 1024 * 1024;

private:
    struct Impl;
    // The I/O thread's steps.
    void readNext();
    void onRead(const boost::system::error_code& ec, std::size_t n);
    void startWrite();
    void armHeartbeat();
    void onAuthAnswered();
    void endLink(const boost::system::error_code& ec, bool report);

    handler_pool m_pool;
    std::unique_ptr<Impl> m_impl;
};

} // namespace NetClient
} // namespace NetApi
