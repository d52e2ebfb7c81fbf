#include <QV/Base/Rpc/RpcServer.h>

#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/NetPackageHeader.h>
#include <QV/Base/Rpc/NetSocket.h>
#include <QV/Base/Rpc/RpcConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/RpcMessage.h>

#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <exception>

namespace QV {
namespace Base {
namespace Rpc {

namespace {
void sendBody(const BSONObj& body, std::uint8_t type, std::int64_t seq, const boost::shared_ptr<NetConnection>& conn,
              Common::COMPRESS_TYPE compress)
{
    NetPackageHeader header(type, static_cast<std::uint32_t>(seq),
                            static_cast<std::uint8_t>(static_cast<int>(compress) & 7));
    conn->sendPackage(header, body.objdata(), body.objsize());
}
} // namespace

RpcServer::RpcServer(boost::asio::io_context& ioService, const std::string& host, int port, const CmdTable& table)
    : TcpServer(ioService, host, port)
{
    setCmdTable(table);
}

RpcServer::RpcServer(boost::asio::io_context& ioService, const std::string& addressText, const CmdTable& table)
    : TcpServer(ioService, addressText)
{
    setCmdTable(table);
}

RpcServer::~RpcServer() = default;

void RpcServer::setEngine(boost::shared_ptr<RpcEngine> engine)
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    m_engine = engine;
}

boost::shared_ptr<NetConnection> RpcServer::createConnection()
{
    boost::shared_ptr<NetConnection::Strand> netStrand = boost::make_shared<NetConnection::Strand>(m_ioService);
    boost::shared_ptr<NetSocket> socket = NetSocket::createNormalSocket(netStrand);
    boost::shared_ptr<NetConnection::Strand> appStrand;
    boost::shared_ptr<RpcEngine> engine;
    {
        std::lock_guard<std::mutex> lock(m_engineMutex);
        engine = m_engine.lock();
    }
    if (engine) appStrand = engine->createAppStrand();
    boost::shared_ptr<RpcConnection> conn =
        boost::make_shared<RpcConnection>(netStrand, socket, appStrand, connectionSettings());
    boost::shared_ptr<RpcServer> self = boost::static_pointer_cast<RpcServer>(shared_from_this());
    conn->setProcessor(boost::shared_ptr<RpcProcessor>(self));
    return conn;
}

void RpcServer::onCMD(const std::string& cmd, const BSONObj& params, std::int64_t seq,
                      boost::shared_ptr<NetConnection> conn)
{
    boost::shared_ptr<RpcConnection> rpc = boost::dynamic_pointer_cast<RpcConnection>(conn);
    boost::shared_ptr<NetConnection::Strand> appStrand = rpc ? rpc->getAppStrand() : nullptr;
    if (!appStrand) {
        doCMD(cmd, params, seq, conn);
        return;
    }
    // The parameters point into the receive buffer, which the next read reuses.
    boost::shared_ptr<RpcServer> self = boost::static_pointer_cast<RpcServer>(shared_from_this());
    boost::asio::post(*appStrand, [self, cmd, owned = params.getOwned(), seq, conn = std::move(conn)] {
        self->doCMD(cmd, owned, seq, conn);
    });
}

void RpcServer::doCMD(const std::string& cmd, const BSONObj& params, std::int64_t seq,
                      const boost::shared_ptr<NetConnection>& conn)
{
    try {
        RpcProcessor::onCMD(cmd, params, seq, conn);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("QV", "RpcServer: command %s raised: %s", cmd.c_str(), e.what());
    } catch (...) {
        QV_LOG_ERROR("QV", "RpcServer: command %s raised an unknown exception", cmd.c_str());
    }
}

void RpcServer::sendResponse(const BSONObj& params, std::int64_t seq, const boost::shared_ptr<NetConnection>& conn,
                             AnswerStatus status, Common::COMPRESS_TYPE compress)
{
    BSONObj body = RpcMessage::encodeStatusFirst(status, params);
    if (!conn) return;
    sendBody(body, NetPackageHeader::RESPONSE, seq, conn, compress);
}

void RpcServer::sendPushData(const BSONObj& params, const std::string& cmd,
                             const boost::shared_ptr<NetConnection>& conn, Common::COMPRESS_TYPE compress)
{
    BSONObj body = RpcMessage::encodePush(cmd, params);
    if (!conn) return;
    sendBody(body, NetPackageHeader::PUSH, 0, conn, compress);
}

} // namespace Rpc
} // namespace Base
} // namespace QV
