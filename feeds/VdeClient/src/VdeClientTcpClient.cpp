#include "VdeClientTcpClient.h"

#include "VdeFrame.h"

#include <QV/feeds/VdeClient/VdeClient.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/MDParser/MDParser.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace QV {
namespace Feeds {

using Base::Adapter::L2Index;
using Base::Adapter::L2Tick;
using Base::Adapter::L2Trade;
using Base::Adapter::RawMD;

namespace {
constexpr std::int32_t kSubTickSource = 1101;
constexpr std::size_t kSubHeader = 8;

// The gates the current thread is raising through, so that a close from inside a raise
// does not wait for itself.
thread_local std::vector<const void*> t_raising;
} // namespace

VdeClientTcpClient::VdeClientTcpClient(VdeClient* owner, const boost::shared_ptr<Base::Rpc::RpcEngine>& engine,
                                       const std::string& address, bool parseEnabled)
    : TcpClient(engine->netIO(), address), m_owner(owner), m_parseEnabled(parseEnabled)
{
    if (!m_parseEnabled) return;
    m_parser = new Base::MDParser::MDParser;
    // The parser's other signals stay unconnected: its L1Tick, L2Order, ForQuote and status
    // records go nowhere.
    m_parser->sigL2Index.connect([this](L2Index* r) { toOwner([r](VdeClient& o) { o.sigL2Index(r); }); });
    m_parser->sigL2Tick.connect([this](L2Tick* r) { toOwner([r](VdeClient& o) { o.sigL2Tick(r); }); });
    m_parser->sigL2Trade.connect([this](L2Trade* r) { toOwner([r](VdeClient& o) { o.sigL2Trade(r); }); });
    if (m_parser->initVDE("template.xml") != 0)
        QV_LOG_WARN("", "VDEClient: template.xml not loaded, blocks are raised without decoding");
}

VdeClientTcpClient::~VdeClientTcpClient()
{
    shutdown();
}

bool VdeClientTcpClient::setSubString(const std::string& text)
{
    QV_LOG_INFO("", "VDEClient::setSubString  prepare subinfo:substring is %s", text.c_str());
    if (text.size() > kMaxSubString) {
        QV_LOG_ERROR("", "VDEClient::setSubString: %zu bytes of subscription text, at most %zu", text.size(),
                     kMaxSubString);
        m_subPackage.clear();
        return false;
    }
    const std::int32_t length = static_cast<std::int32_t>(text.size() + kSubHeader + 1);
    m_subPackage.assign(static_cast<std::size_t>(length), '\0');
    std::memcpy(m_subPackage.data(), &kSubTickSource, 4);
    std::memcpy(m_subPackage.data() + 4, &length, 4);
    std::memcpy(m_subPackage.data() + kSubHeader, text.data(), text.size());
    return true;
}

template <class F>
void VdeClientTcpClient::toOwner(F&& f)
{
    // Counted in before the gate is looked at, so that a close either sees this raise or is
    // seen by it; no lock for every block.
    m_raising.fetch_add(1);
    if (!m_gateOpen.load() || !m_owner) {
        leaveGate();
        return;
    }
    t_raising.push_back(this);
    try {
        f(*m_owner);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "VDEClient: a slot raised: %s", e.what());
    } catch (...) {
        QV_LOG_ERROR("", "VDEClient: a slot raised an unknown exception");
    }
    t_raising.pop_back();
    leaveGate();
}

void VdeClientTcpClient::leaveGate()
{
    if (m_raising.fetch_sub(1) == 1 && !m_gateOpen.load()) {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_gateIdle.notify_all();
    }
}

void VdeClientTcpClient::closeGate()
{
    const int mine = static_cast<int>(std::count(t_raising.begin(), t_raising.end(), this));
    m_gateOpen = false;
    std::unique_lock<std::mutex> lock(m_gateMutex);
    m_gateIdle.wait(lock, [&] { return m_raising.load() <= mine; });
}

void VdeClientTcpClient::shutdown()
{
    closeGate();
    Base::MDParser::MDParser* parser;
    {
        std::lock_guard<std::mutex> lock(m_parserMutex);
        parser = m_parser;
        m_parser = nullptr;
    }
    // Drains the queued packets and joins the workers; their records find the gate closed.
    delete parser;
}

void VdeClientTcpClient::onConnected(boost::shared_ptr<Base::Rpc::NetConnection>)
{
    QV_LOG_INFO("", "VDEClient::onConnected");
    m_sequence.resync();
    toOwner([](VdeClient& o) { o.sigConnectionState(true); });
    std::int32_t length = 0;
    if (m_subPackage.size() >= kSubHeader) std::memcpy(&length, m_subPackage.data() + 4, 4);
    // Sent on every connection: the server forgets a subscription with its link.
    if (length > static_cast<std::int32_t>(kSubHeader + 1) &&
        sendPackage(m_subPackage.data(), static_cast<int>(m_subPackage.size())) != 0)
        QV_LOG_WARN("", "VDEClient::onConnected: subscription not sent");
}

void VdeClientTcpClient::onDisconnected(const boost::system::error_code& ec,
                                        boost::shared_ptr<Base::Rpc::NetConnection> connection)
{
    QV_LOG_WARN("", "VDEClient::onDisconnected");
    toOwner([](VdeClient& o) { o.sigConnectionState(false); });
    TcpClient::onDisconnected(ec, connection);
}

void VdeClientTcpClient::onPackage(const void* body, unsigned int len, boost::shared_ptr<Base::Rpc::NetConnection>)
{
    VdeFrame::Info info;
    const VdeFrame::Check check = VdeFrame::check(body, len, info);
    if (check != VdeFrame::Check::Ok) {
        QV_LOG_WARN("", "VDEClient::onPackage: package of %u bytes dropped: %s (type %d)", len,
                    VdeFrame::toText(check), info.type);
        return;
    }
    if (info.packet) {
        const VdeSequence::Result r = m_sequence.check(info.category, info.seq);
        switch (r.verdict) {
        case VdeSequence::Verdict::Gap:
            QV_LOG_WARN("", "VDEClient::onPackage: gap in category %d, expected number:%lld, real number:%d",
                        info.category, static_cast<long long>(r.expected), info.seq);
            break;
        case VdeSequence::Verdict::Repeat:
            QV_LOG_WARN("", "VDEClient::onPackage: repeated packet in category %d dropped, expected number:%lld, "
                            "real number:%d",
                        info.category, static_cast<long long>(r.expected), info.seq);
            return;
        case VdeSequence::Verdict::Restart:
            QV_LOG_INFO("", "VDEClient::onPackage: category %d counts anew from %d", info.category, info.seq);
            break;
        default:
            break;
        }
    }
    // The block is raised in place: receivers copy what they keep, so nothing is allocated
    // (or left to release) per block.
    RawMD* block = static_cast<RawMD*>(const_cast<void*>(body));
    toOwner([block](VdeClient& o) { o.sigRawMD(block); });
    if (!m_parseEnabled) return;
    std::lock_guard<std::mutex> lock(m_parserMutex);
    if (m_parser) m_parser->parsePackage(body, info.length);
}

} // namespace Feeds
} // namespace QV
