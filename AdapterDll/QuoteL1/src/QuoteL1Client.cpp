#include "QuoteL1Client.h"

#include "AdapterL1_Quote.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/MDParser/MDParser.h>
#include <QV/Base/Rpc/NetConnection.h>

#include <boost/make_shared.hpp>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
constexpr std::size_t kInfoSize = 296;

bool noReferencePrices(Exchange ex)
{
    const int n = static_cast<int>(ex);
    return n == 13 || (n >= 16 && n <= 21);
}
} // namespace

QuoteL1Client::QuoteL1Client(AdapterL1_Quote* adapter, boost::asio::io_context& netIO, boost::asio::io_context& appIO,
                             const std::string& address, bool direct)
    : TcpClient(netIO, address), m_adapter(adapter), m_parser(new MDParser::MDParser),
      m_appStrand(boost::make_shared<boost::asio::io_context::strand>(appIO)), m_direct(direct)
{
    m_parser->sigL1Tick.connect([this](L1Tick* r) { onL1Tick(*r); });
    m_parser->sigL2Tick.connect([this](L2Tick* r) { onL2Tick(*r); });
    m_parser->sigL2Index.connect([this](L2Index* r) { plain(*r); });
    m_parser->sigL2Order.connect([this](L2Order* r) { plain(*r); });
    m_parser->sigL2Trade.connect([this](L2Trade* r) { plain(*r); });
    m_parser->sigInstrumentStatus.connect([this](InstrumentStatus* r) { plain(*r); });
}

QuoteL1Client::~QuoteL1Client() = default;

void QuoteL1Client::setSubString(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strSubString = text;
}

std::size_t QuoteL1Client::instrumentCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_insInfos.size();
}

std::string QuoteL1Client::subscribeMessage(const std::string& text)
{
    std::string m(text.size() + 9, '\0');
    const int32_t head[2] = {2802, static_cast<int32_t>(m.size())};
    std::memcpy(&m[0], head, sizeof head);
    std::memcpy(&m[8], text.data(), text.size());
    return m;
}

void QuoteL1Client::sendSubcribe()
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        text = m_strSubString;
    }
    const std::string m = subscribeMessage(text);
    sendPackage(m.data(), static_cast<int>(m.size()));
    QV_LOG_INFO("", "send ReqSubMarketData msg with: %s", text.c_str());
}

void QuoteL1Client::onConnected(boost::shared_ptr<Rpc::NetConnection> connection)
{
    if (m_retired) return;
    m_adapter->sigConnected("tcp://" + connection->localAddress(), "tcp://" + connection->peerAddress());
    QV_LOG_INFO("", "AdapterID: %s,  QuoteL1Client::onConnected ", m_adapter->getParams().m_name.c_str());
    if (m_direct) {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            text = m_strSubString;
        }
        const std::string m = subscribeMessage(text);
        connection->sendPackage(m.data(), static_cast<int>(m.size()), Common::COMPRESS_NONE);
        QV_LOG_INFO("", "send ReqSubMarketData msg with: %s", text.c_str());
        return;
    }
    const int32_t query[2] = {2801, 8};
    connection->sendPackage(query, sizeof query, Common::COMPRESS_NONE);
    std::lock_guard<std::mutex> lock(m_mutex);
    QV_LOG_INFO("", "m_strSubString is %s", m_strSubString.c_str());
}

void QuoteL1Client::onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<Rpc::NetConnection> connection)
{
    if (!m_retired) {
        m_adapter->sigDisconnected("tcp://" + (connection ? connection->localAddress() : std::string()),
                                   "tcp://" + (connection ? connection->peerAddress() : std::string()), 1);
        QV_LOG_INFO("", "AdapterID: %s, QuoteL1Client::onDisconnected: %d-%s", m_adapter->getParams().m_name.c_str(),
                    ec.value(), ec.message().c_str());
    }
    TcpClient::onDisconnected(ec, connection);
}

void QuoteL1Client::onRsqQryInstrument(const char* body, std::size_t length)
{
    if (length < 8) return;
    const std::size_t count = (length - 8) / kInfoSize;
    const std::size_t rest = (length - 8) % kInfoSize;
    QV_LOG_INFO("", "QuoteL1Client::onRsqQryInstrument cnt:%d", static_cast<int>(count));
    if (rest != 0) QV_LOG_WARN("", "onRsqQryInstrument, has a remainder, pkg_len=%d", static_cast<int>(length));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = 0; i < count; ++i) {
            InstrumentInfo info;
            std::memcpy(&info, body + 8 + i * kInfoSize, kInfoSize);
            info.m_instrumentKey.m_instrumentID[sizeof info.m_instrumentKey.m_instrumentID - 1] = 0;
            m_insInfos[info.m_instrumentKey] = info;
        }
    }
    sendSubcribe();
}

void QuoteL1Client::onL1Tick(L1Tick& tick)
{
    if (!noReferencePrices(tick.m_instrumentKey.m_exchangeID)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_insInfos.find(tick.m_instrumentKey);
        if (it != m_insInfos.end()) {
            tick.m_preSettlementPrice = it->second.m_preSettlement;
            tick.m_preClosePrice = it->second.m_preClose;
            tick.m_upperLimitPrice = it->second.m_upStopPrice;
            tick.m_lowerLimitPrice = it->second.m_downStopPrice;
        } else {
            QV_LOG_WARN("", "onL1Tick, key %s cannot find in m_insInfos len %d", tick.m_instrumentKey.toString().c_str(),
                        static_cast<int>(m_insInfos.size()));
        }
    }
    plain(tick);
}

void QuoteL1Client::onL2Tick(L2Tick& tick)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_insInfos.find(tick.m_instrumentKey);
        if (it != m_insInfos.end()) {
            tick.m_preClosePrice = it->second.m_preClose;
        } else {
            QV_LOG_WARN("", "onL2Tick, key %s cannot find in m_insInfos len %d", tick.m_instrumentKey.toString().c_str(),
                        static_cast<int>(m_insInfos.size()));
        }
    }
    plain(tick);
}

template <class Record>
void QuoteL1Client::plain(Record& record)
{
    if (m_retired) return;
    setSource(record.m_source, m_adapter->getParams().m_source);
    if constexpr (std::is_same<Record, L1Tick>::value) m_adapter->sigL1Tick(&record);
    else if constexpr (std::is_same<Record, L2Tick>::value) m_adapter->sigL2Tick(&record);
    else if constexpr (std::is_same<Record, L2Index>::value) m_adapter->sigL2Index(&record);
    else if constexpr (std::is_same<Record, L2Order>::value) m_adapter->sigL2Order(&record);
    else if constexpr (std::is_same<Record, L2Trade>::value) m_adapter->sigL2Trade(&record);
    else m_adapter->sigInstrumentStatus(&record);
}

void QuoteL1Client::onPackage(const void* body, unsigned int len, boost::shared_ptr<Rpc::NetConnection>)
{
    if (m_retired || len < 8) return;
    const char* b = static_cast<const char*>(body);
    int32_t type, declared;
    std::memcpy(&type, b, 4);
    std::memcpy(&declared, b + 4, 4);
    // A record is completed in a copy of its real size: nothing is written into the body.
    auto copyOf = [&](std::size_t fixed) -> char* {
        if (len < fixed) {
            QV_LOG_WARN("", "AdapterID: %s, record %d of %u bytes dropped (too short)",
                        m_adapter->getParams().m_name.c_str(), type, len);
            return nullptr;
        }
        m_copy.assign(b, b + len);
        return m_copy.data();
    };
    switch (type) {
    case 1001:
        if (char* r = copyOf(sizeof(L1Tick))) onL1Tick(*reinterpret_cast<L1Tick*>(r));
        break;
    case 1003:
        if (char* r = copyOf(sizeof(L2Index))) plain(*reinterpret_cast<L2Index*>(r));
        break;
    case 1004:
        if (char* r = copyOf(sizeof(L2Tick))) onL2Tick(*reinterpret_cast<L2Tick*>(r));
        break;
    case 1005:
        if (char* r = copyOf(sizeof(L2Order))) plain(*reinterpret_cast<L2Order*>(r));
        break;
    case 1006:
        if (char* r = copyOf(sizeof(L2Trade))) plain(*reinterpret_cast<L2Trade*>(r));
        break;
    case 2000:
    case 2003:
    case 2004:
    case 2006:
    case 2007: {
        // The parser reads the block by its own length: only whole blocks go to it.
        if (len < 16 || declared != static_cast<int32_t>(len)) {
            QV_LOG_WARN("", "m_id=%d,m_len=%d: declares another length than the %u bytes that arrived; dropped", type,
                        declared, len);
            return;
        }
        auto copy = std::make_shared<std::vector<char>>(b, b + len);
        auto self = boost::static_pointer_cast<QuoteL1Client>(shared_from_this());
        m_appStrand->post([self, copy] {
            if (!self->m_retired) self->m_parser->parsePackage(copy->data(), static_cast<unsigned>(copy->size()));
        });
        break;
    }
    case 2901:
        onRsqQryInstrument(b, len);
        break;
    default:
        break;
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
