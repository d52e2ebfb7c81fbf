#include <QV/feeds/VdeClient/VdeClient.h>

#include "VdeClientTcpClient.h"

#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/AddressList.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

#include <exception>
#include <vector>

namespace QV {
namespace Feeds {

namespace {
constexpr int kNetThreads = 2;
constexpr int kAppThreads = 2;
} // namespace

VdeClient::VdeClient()
{
    Base::Common::commonLibInit(nullptr);
    m_engine = boost::make_shared<Base::Rpc::RpcEngine>();
    m_engine->init(kNetThreads, kAppThreads);
}

VdeClient::~VdeClient()
{
    // The connection goes first, on the running engine: its sockets close on their strands
    // and its parser drains while the signals it raises exist. Only then the engine stops;
    // connections it destroyed with their handlers still queued would outlive its services.
    if (m_client) {
        m_client->stop();
        m_client->shutdown();
        m_client.reset();
    }
    m_engine->uninit();
    Base::Common::commonLibUninit();
}

void VdeClient::init(const std::string& address, bool parse, const std::string& subString)
{
    if (m_started) return;
    m_address = address;
    m_parseEnabled = parse;
    m_subString = subString;
}

int VdeClient::start()
{
    if (m_started) return 0;
    std::vector<std::string> hosts;
    std::vector<int> ports;
    Base::Rpc::AddressList::parse(m_address, hosts, ports);
    if (hosts.empty()) {
        QV_LOG_ERROR("", "VDEClient::start: no usable address in \"%s\"", m_address.c_str());
        return -1;
    }
    if (m_engine->threadCount() < kNetThreads + kAppThreads) {
        QV_LOG_ERROR("", "VDEClient::start: the engine's threads did not start");
        return -1;
    }
    try {
        auto client = boost::make_shared<VdeClientTcpClient>(this, m_engine, m_address, m_parseEnabled);
        if (!client->setSubString(m_subString)) {
            client->shutdown();
            return -1;
        }
        client->setReconnectDelay(m_reconnectDelay);
        m_client = client;
        m_started = true;
        m_client->start();
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "VDEClient::start failed: %s", e.what());
        m_client.reset();
        m_started = false;
        return -1;
    }
    return 0;
}

void VdeClient::join()
{
    if (!m_started) return;
    m_engine->join();
}

void VdeClient::stop()
{
    if (!m_started) return;
    // Both calls wait unless they run on a network thread: the socket is closed and no
    // callback reaches this object once they return; then the parser is drained and freed.
    auto client = m_client;
    client->stop();
    client->shutdown();
    m_client.reset();
    m_started = false;
    sigConnectionState(false);
}

} // namespace Feeds
} // namespace QV
