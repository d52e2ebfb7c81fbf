#include "HubSession.h"

#include "HubProtocol.h"

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Common/Log.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <cstdlib>
#include <map>

namespace QV {
namespace Feeds {
namespace L1 {

HubSession::HubSession(HubOwner& owner, RawRecordConverter::Flavour flavour) : m_owner(owner), m_flavour(flavour)
{
    QV::Base::Common::commonLibInit(nullptr);
    m_engine = boost::make_shared<QV::Base::Rpc::RpcEngine>();
}

HubSession::~HubSession()
{
    shutdown();
    QV::Base::Common::commonLibUninit();
}

void HubSession::setFront(const char* address)
{
    m_front = address ? address : "";
}

bool HubSession::start()
{
    if (m_started.load()) return true;
    if (m_shutDown.load()) return false;
    std::vector<std::string> pieces;
    QV::Base::Adapter::splitString(m_front, ":", pieces);
    if (pieces.size() != 3 || pieces[1].size() < 2) return false;
    const std::string host = pieces[1].substr(2);
    const int port = std::atoi(pieces[2].c_str());
    m_engine->init(2, 2);
    m_client = boost::make_shared<StockL1Client>(m_engine->netIO(), m_engine->appIO(), host, port, m_flavour);
    m_client->setOwner(&m_owner);
    if (m_reconnectDelay.count() >= 0) m_client->setReconnectDelay(m_reconnectDelay);
    m_started = true;
    m_client->start();
    return true;
}

int HubSession::subscribe(char* codes[], int count, const char* kitExchangeText)
{
    if (!m_started.load() || !codes || count < 1) return -1;
    const std::string exchange = hubExchange(kitExchangeText);
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!codes[i]) return -1;
        list.emplace_back(codes[i]);
    }
    const std::vector<char> message = subscribeMessage(list, exchange.c_str());
    if (message.empty()) return -1;
    std::lock_guard<std::mutex> lock(m_subscriptionMutex);
    if (!m_client || m_client->sendPackage(message.data(), static_cast<int>(message.size())) != 0) return -1;
    for (auto& code : list) {
        auto key = std::make_pair(exchange, std::move(code));
        if (m_subscribed.insert(key).second) m_subscriptions.push_back(std::move(key));
    }
    return 0;
}

void HubSession::resend(const std::function<bool(const void*, int)>& send)
{
    std::lock_guard<std::mutex> lock(m_subscriptionMutex);
    // One message per exchange text and batch, in the order of the first subscriptions.
    std::map<std::string, std::vector<std::string>> byExchange;
    std::vector<std::string> order;
    for (const auto& s : m_subscriptions) {
        auto& codes = byExchange[s.first];
        if (codes.empty()) order.push_back(s.first);
        codes.push_back(s.second);
    }
    for (const auto& exchange : order) {
        const auto& codes = byExchange[exchange];
        for (std::size_t at = 0; at < codes.size(); at += kResubscribeBatch) {
            const std::vector<std::string> batch(codes.begin() + static_cast<std::ptrdiff_t>(at),
                                                 codes.begin() + static_cast<std::ptrdiff_t>(std::min(codes.size(), at + kResubscribeBatch)));
            const std::vector<char> message = subscribeMessage(batch, exchange.c_str());
            if (!message.empty()) send(message.data(), static_cast<int>(message.size()));
        }
    }
}

bool HubSession::post(std::function<void()> task)
{
    if (!m_started.load() || m_shutDown.load()) return false;
    boost::asio::post(m_engine->appIO(), std::move(task));
    return true;
}

void HubSession::shutdown()
{
    if (m_shutDown.exchange(true)) return;
    if (m_client) m_client->stop();
    m_engine->uninit();
    m_client.reset();
    m_started = false;
}

int HubSession::join()
{
    m_engine->join();
    return 0;
}

} // namespace L1
} // namespace Feeds
} // namespace QV
