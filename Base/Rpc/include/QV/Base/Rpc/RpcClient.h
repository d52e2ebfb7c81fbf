#pragma once

#include <QV/Base/Common/Compressor.h>
#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/RpcProcessor.h>
#include <QV/Base/Rpc/RpcTypes.h>
#include <QV/Base/Rpc/TcpClient.h>

#include <boost/asio/io_context_strand.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {

class Result;
class RpcConnection;
class RpcEngine;

// The client end of the RPC protocol: a reconnecting framed TCP client whose connections
// are RPC connections, and a command table the server may call. Always owned by a
// boost::shared_ptr; the engine must outlive it. call and post from any thread except the
// client's strand (call would wait for itself there); setPushFunc before start.
// A server silent for more than 60 s (no whole package, heartbeats count; twice the
// connection's 30 s time-out interval) is dropped a millisecond or two after that limit
// and the client reconnects (see TcpClient).
class QV_RPC_API RpcClient : public RpcProcessor, public TcpClient {
public:
    RpcClient(boost::shared_ptr<RpcEngine> engine, const std::string& host, unsigned int port);
    RpcClient(boost::shared_ptr<RpcEngine> engine, const std::string& addressText);
    ~RpcClient() override;

    // Connections made from now on get a copy.
    void setPushFunc(const PushFunc& push);
    boost::shared_ptr<boost::asio::io_context::strand> getStrand() const { return m_strand; }
    // The connection of the latest attempt, connected or not; empty before the first.
    boost::shared_ptr<RpcConnection> getConnection();

    // Time-out of the answers of call and post (60 s by default); set before start.
    void setAnswerTimeout(std::chrono::milliseconds timeout) { m_answerTimeoutMs = timeout.count(); }

    // Blocks until the answer; raises the error document as BSONObj (errno 3 at once
    // without a connection, errno 1 after the time-out, the network error when the
    // connection fails, the server's document for a status other than 0). On the client's
    // strand (a callback, push function or client command) it raises errno 1 at once.
    BSONObj call(const std::string& cmd, const BSONObj& params,
                 Common::COMPRESS_TYPE compress = static_cast<Common::COMPRESS_TYPE>(0));
    // Returns the sequence number (0 without a connection). The callback runs exactly once on
    // the client's strand: with the response, errno 3, the network error, or errno 1 when
    // the time-out passes first.
    std::int64_t post(const std::string& cmd, const BSONObj& params, const AsynCallback& callback,
                      Common::COMPRESS_TYPE compress = static_cast<Common::COMPRESS_TYPE>(0));
    // Clears the push function, then stops the TCP client; waiting requests are answered
    // with the network error at once.
    void stop();

protected:
    boost::shared_ptr<RpcClient> self();
    void request(const std::string& cmd, const BSONObj& params, boost::shared_ptr<Result> answer,
                 std::int64_t* seqOut, Common::COMPRESS_TYPE compress);
    boost::shared_ptr<NetConnection> createConnection() override;
    // Serves requests of the current connection only, on its network strand.
    void onCMD(const std::string& cmd, const BSONObj& params, std::int64_t seq,
               boost::shared_ptr<NetConnection> conn) override;

private:
    boost::weak_ptr<RpcEngine> m_engine;
    boost::shared_ptr<boost::asio::io_context::strand> m_strand;
    std::mutex m_pushMutex;
    PushFunc m_push;
    std::atomic<long long> m_answerTimeoutMs{60000};
};

} // namespace Rpc
} // namespace Base
} // namespace QV
