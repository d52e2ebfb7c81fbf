#include "BaseClientImpl.h"

#include "BaseClient.h"

namespace kelmos {

BaseClientImpl::BaseClientImpl(boost::asio::io_context& io, const std::string& host, unsigned int port,
    std::weak_ptr<BaseClient> owner)
    : QV::Base::Rpc::TcpClient(io, host, static_cast<int>(port)), host(host), port(port), m_owner(std::move(owner))
{
}

void BaseClientImpl::onConnected(boost::shared_ptr<QV::Base::Rpc::NetConnection> connection)
{
    if (auto owner = m_owner.lock()) owner->_onConnected(connection);
}

void BaseClientImpl::onDisconnected(const boost::system::error_code& ec,
    boost::shared_ptr<QV::Base::Rpc::NetConnection> connection)
{
    if (auto owner = m_owner.lock()) owner->_onDisconnected(ec, connection);
    TcpClient::onDisconnected(ec, connection);
}

void BaseClientImpl::onPackage(const void* body, unsigned int len, boost::shared_ptr<QV::Base::Rpc::NetConnection> connection)
{
    if (auto owner = m_owner.lock()) owner->_onPackage(body, len, connection);
}

} // namespace kelmos
