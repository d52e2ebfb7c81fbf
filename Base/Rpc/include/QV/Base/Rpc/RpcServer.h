#pragma once

#include <QV/Base/Common/Compressor.h>
#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/RpcProcessor.h>
#include <QV/Base/Rpc/RpcTypes.h>
#include <QV/Base/Rpc/TcpServer.h>

#include <boost/asio/io_context.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {

class NetConnection;
class RpcEngine;

// The serving end of the RPC protocol: a framed TCP server whose connections are RPC
// connections and whose command table answers their requests. With an engine set, each
// connection accepted afterwards runs its commands on an application strand of its own;
// without one, on the network thread that received them. Always owned by a
// boost::shared_ptr; setEngine and the table before start.
class QV_RPC_API RpcServer : public TcpServer, public RpcProcessor, private boost::noncopyable {
public:
    RpcServer(boost::asio::io_context& ioService, const std::string& host, int port, const CmdTable& table);
    RpcServer(boost::asio::io_context& ioService, const std::string& addressText, const CmdTable& table);
    ~RpcServer() override;

    // Any thread; keeps a weak reference.
    void setEngine(boost::shared_ptr<RpcEngine> engine);

    boost::shared_ptr<NetConnection> createConnection() override;
    // On the connection's network strand: posts the command to the connection's application
    // strand (parameters copied out of the receive buffer), or runs it at once without one.
    void onCMD(const std::string& cmd, const BSONObj& params, std::int64_t seq,
               boost::shared_ptr<NetConnection> conn) override;

    // Any thread. One response {"status", "params"} for seq (its low 32 bits as the package
    // id); a subscription's client takes every ANSWER_OK and stops at ANSWER_ERROR. Nothing
    // for an empty connection; a closed one drops it.
    static void sendResponse(const BSONObj& params, std::int64_t seq, const boost::shared_ptr<NetConnection>& conn,
                             AnswerStatus status, Common::COMPRESS_TYPE compress);
    // Any thread. One push {"cmd", "params"} with id 0.
    static void sendPushData(const BSONObj& params, const std::string& cmd,
                             const boost::shared_ptr<NetConnection>& conn, Common::COMPRESS_TYPE compress);

protected:
    // The table's own lookup and answer, on the calling thread.
    void doCMD(const std::string& cmd, const BSONObj& params, std::int64_t seq,
               const boost::shared_ptr<NetConnection>& conn);

private:
    std::mutex m_engineMutex;
    boost::weak_ptr<RpcEngine> m_engine;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
