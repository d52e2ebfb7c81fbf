#include "MDClient.h"

#include "AdapterMD_Quote.h"

#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/MDParser/MDParser.h>
#include <QV/Base/Rpc/NetConnection.h>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

std::size_t recordSize(int kind)
{
    switch (kind) {
    case 1000: return sizeof(InstrumentStatus);
    case 1001: return sizeof(L1Tick);
    case 1002: return sizeof(ForQuote);
    case 1003: return sizeof(L2Index);
    case 1004: return sizeof(L2Tick);
    case 1005: return sizeof(L2Order);
    case 1006: return sizeof(L2Trade);
    default: return 0;
    }
}

namespace {
const int kWriterKinds[4] = {1001, 1004, 1005, 1006};
}

MDClient::MDClient(boost::asio::io_context& netIO, const std::string& address)
    : TcpClient(netIO, address), m_parser(new MDParser::MDParser)
{
}

MDClient::~MDClient()
{
    for (auto& w : m_writers)
        if (w) w->stop();
}

uint64_t MDClient::recordsLost() const
{
    uint64_t n = 0;
    for (const auto& w : m_writers)
        if (w) n += w->lost();
    return n;
}

void MDClient::setAdapter(AdapterMD_Quote* adapter)
{
    m_adapter = adapter;
    const AdapterParams& p = adapter->getParams();
    m_parse = p.m_parseSource;
    m_parseBatch = p.m_parseBatch;
    if (p.m_parseSource && p.m_subFlowType.find("RAW") != std::string::npos) {
        if (p.m_subSource.empty() || p.m_subSource.find("VDESH") != std::string::npos) m_parser->initVDE("template.xml");
        if (p.m_subSource.empty() || p.m_subSource.find("OMD") != std::string::npos)
            m_parser->initOMD(p.m_reserved.c_str(), "indexTable.dat");
        // Records the parser makes are raised as they are, not recorded.
        m_parser->sigL1Tick.connect([adapter](L1Tick* r) { adapter->sigL1Tick(r); });
        m_parser->sigForQuote.connect([adapter](ForQuote* r) { adapter->sigForQuote(r); });
        m_parser->sigL2Index.connect([adapter](L2Index* r) { adapter->sigL2Index(r); });
        m_parser->sigL2Tick.connect([adapter](L2Tick* r) { adapter->sigL2Tick(r); });
        m_parser->sigL2Order.connect([adapter](L2Order* r) { adapter->sigL2Order(r); });
        m_parser->sigL2Trade.connect([adapter](L2Trade* r) { adapter->sigL2Trade(r); });
    }
    if (p.m_recordFile.empty()) return; // no setting, no recording
    m_recording = true;
    int32_t day = 0, time = 0;
    QV::AdapterDll::RecorderClock::localDateTime(0, day, time);
    for (int k = 0; k < 4; ++k) {
        m_writers[k].reset(new CsvRecordWriter(kWriterKinds[k]));
        m_writers[k]->setDay(day);
        m_writers[k]->setSource(p.m_type.empty() ? p.m_name : p.m_type);
        m_writers[k]->setPath(p.m_recordFile);
        m_writers[k]->setDeferred(p.m_confirm);
        if (!m_writers[k]->start())
            QV_LOG_ERROR("", "AdapterID: %s, the %d records are not recorded (see above)", p.m_name.c_str(),
                         kWriterKinds[k]);
    }
}

void MDClient::setSubString(const std::string& text)
{
    QV_LOG_INFO("", "MDClient::setSubItem  prepare subinfo:substring is %s", text.c_str());
    const int32_t length = static_cast<int32_t>(text.size() + 9);
    m_subMessage.assign(static_cast<std::size_t>(length), 0);
    const int32_t type = 1101;
    std::memcpy(m_subMessage.data(), &type, 4);
    std::memcpy(m_subMessage.data() + 4, &length, 4);
    std::memcpy(m_subMessage.data() + 8, text.data(), text.size());
}

void MDClient::onConnected(boost::shared_ptr<Rpc::NetConnection> connection)
{
    TcpClient::onConnected(connection);
    if (!m_adapter) return;
    m_adapter->sigConnected("tcp://" + connection->localAddress(), "tcp://" + connection->peerAddress());
    QV_LOG_INFO("", "AdapterID: %s,  MDClient::onConnected ", m_adapter->getParams().m_name.c_str());
    connection->sendPackage(m_subMessage.data(), static_cast<int>(m_subMessage.size()), Common::COMPRESS_NONE);
}

void MDClient::onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<Rpc::NetConnection> connection)
{
    if (m_adapter) {
        const std::string local = connection ? connection->localAddress() : std::string();
        const std::string peer = connection ? connection->peerAddress() : std::string();
        m_adapter->sigDisconnected("tcp://" + local, "tcp://" + peer, 1);
        QV_LOG_INFO("", "AdapterID: %s, MDClient::onDisconnected: %d-%s", m_adapter->getParams().m_name.c_str(),
                    ec.value(), ec.message().c_str());
    }
    TcpClient::onDisconnected(ec, connection);
}

CsvRecordWriter* MDClient::writerOf(int kind)
{
    switch (kind) {
    case 1001:
    case 1003: return m_writers[0].get();
    case 1004: return m_writers[1].get();
    case 1005: return m_writers[2].get();
    case 1006: return m_writers[3].get();
    default: return nullptr;
    }
}

void MDClient::record(int kind, const char* rec, std::size_t length)
{
    if (!m_recording) return;
    if (CsvRecordWriter* w = writerOf(kind)) w->post(rec, length);
}

void MDClient::raise(int kind, const char* r, std::size_t length)
{
    if (length < recordSize(kind)) return;
    switch (kind) {
    case 1000: m_adapter->sigInstrumentStatus(reinterpret_cast<const InstrumentStatus*>(r)); break;
    case 1001: m_adapter->sigL1Tick(reinterpret_cast<const L1Tick*>(r)); break;
    case 1002: m_adapter->sigForQuote(reinterpret_cast<const ForQuote*>(r)); break;
    case 1003: m_adapter->sigL2Index(reinterpret_cast<const L2Index*>(r)); break;
    case 1004: m_adapter->sigL2Tick(reinterpret_cast<const L2Tick*>(r)); break;
    case 1005: m_adapter->sigL2Order(reinterpret_cast<const L2Order*>(r)); break;
    case 1006: m_adapter->sigL2Trade(reinterpret_cast<const L2Trade*>(r)); break;
    default: break;
    }
}

void MDClient::onPackage(const void* body, unsigned int len, boost::shared_ptr<Rpc::NetConnection>)
{
    if (!m_adapter || len < 8) return;
    const char* b = static_cast<const char*>(body);
    int32_t type, declared;
    std::memcpy(&type, b, 4);
    std::memcpy(&declared, b + 4, 4);
    switch (type) {
    case 1000:
    case 1001:
    case 1002:
    case 1003:
    case 1004:
    case 1005:
    case 1006:
        if (len < recordSize(type)) {
            QV_LOG_WARN("", "AdapterID: %s, record %d of %u bytes dropped (too short)", m_adapter->getParams().m_name.c_str(),
                        type, len);
            return;
        }
        // Recorded first: a receiver that stops the adapter on a record finds its line queued.
        if (type != 1000 && type != 1002) record(type, b, len);
        raise(type, b, len);
        break;
    case 1101:
        QV_LOG_INFO("", "%s", len > 16 && b[16] != 0 ? "sub success" : "sub fail");
        break;
    case 1102: {
        // Receivers read the batch by its own length: it must lie in what arrived.
        if (len < 16 || declared < 16 || static_cast<unsigned>(declared) > len) return;
        if (m_parseBatch) {
            int32_t kind;
            std::memcpy(&kind, b + 8, 4);
            walkBatch(b, len, [this, kind](const char* item, std::size_t itemLength) { raise(kind, item, itemLength); });
        }
        m_adapter->sigBatchMsg(reinterpret_cast<const BatchMsg*>(b));
        break;
    }
    case 2001:
    case 2008:
        // Only a block whose own length is what arrived goes on: receivers read m_length bytes.
        if (len < sizeof(RawMD) || declared != static_cast<int32_t>(len)) {
            QV_LOG_WARN("", "AdapterID: %s, raw block %d declares %d bytes, %u arrived: dropped",
                        m_adapter->getParams().m_name.c_str(), type, declared, len);
            return;
        }
        if (m_parse) m_parser->parsePackage(b, len);
        m_adapter->sigRawMD(reinterpret_cast<const RawMD*>(b));
        break;
    default:
        break;
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
