#include "AdapterOMD_Quote.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/MDParser/MDParser.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/feeds/OmdClient/OmdClient.h>

#include <boost/make_shared.hpp>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
QV::AdapterDll::RawTickRecorder::Options recorderOptions(const AdapterParams& params)
{
    QV::AdapterDll::RawTickRecorder::Options o;
    o.feedWord = "LTSLV2";
    o.orderQueueFile = false;
    o.exchangeColumn = QV::AdapterDll::RawTickText::ExchangeColumn::ShortName;
    o.adapterID = params.m_adapterID;
    return o;
}

std::vector<std::string> addressItems(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ';') {
            const auto b = item.find_first_not_of(' ');
            const auto e = item.find_last_not_of(' ');
            if (b != std::string::npos) items.push_back(item.substr(b, e - b + 1));
            item.clear();
        } else {
            item += text[i];
        }
    }
    return items;
}
} // namespace

AdapterOMD_Quote::AdapterOMD_Quote(const AdapterParams& params)
    : QuoteAdapter(params), m_engine(boost::make_shared<Rpc::RpcEngine>()), m_recorder(recorderOptions(params))
{
    m_engine->init(2, 2);
    const std::vector<std::string> addrs = addressItems(m_params.m_quoteAddrs);
    if (addrs.size() != 2) {
        QV_LOG_INFO("", "quoteAddrs error,%s", m_params.m_quoteAddrs.c_str());
        return;
    }
    m_parser.reset(new MDParser::MDParser);
    m_parser->initOMD(m_params.m_reserved.c_str(), "./indexTable.dat");
    m_client.reset(new Feeds::OmdClient(m_engine, addrs[0], addrs[1], m_params.m_subSource));
    m_client->sigRawMD.connect([this](RawMD* m) { onMessage(m); });
    m_parser->sigL2Index.connect([this](L2Index* r) {
        if (admit(*r)) {
            m_recorder.writeIndex(*r);
            sigL2Index(r);
        }
    });
    m_parser->sigL2Tick.connect([this](L2Tick* r) {
        if (admit(*r)) {
            m_recorder.writeTick(*r, sizeof *r);
            sigL2Tick(r);
        }
    });
    m_parser->sigL2Order.connect([this](L2Order* r) {
        if (admit(*r)) {
            m_recorder.writeOrder(*r);
            sigL2Order(r);
        }
    });
    m_parser->sigL2Trade.connect([this](L2Trade* r) {
        if (admit(*r)) {
            m_recorder.writeTrade(*r);
            sigL2Trade(r);
        }
    });
    m_parser->sigInstrumentStatus.connect([this](InstrumentStatus* r) {
        if (admit(*r)) sigInstrumentStatus(r); // never recorded
    });
}

AdapterOMD_Quote::~AdapterOMD_Quote()
{
    if (m_client) m_client->stop();
    m_engine->uninit();
    m_client.reset();
    m_parser.reset();
    m_recorder.close();
}

void AdapterOMD_Quote::setReconnectDelay(std::chrono::milliseconds delay)
{
    if (m_client) m_client->setReconnectDelay(delay);
}

bool AdapterOMD_Quote::inTradingWindow(int32_t updateTime)
{
    const uint32_t t = static_cast<uint32_t>(updateTime);
    return (t >= 90000000u && t <= 123000000u) || (t >= 130000000u && t <= 161000000u);
}

template <class Record>
bool AdapterOMD_Quote::admit(Record& record)
{
    if (!inTradingWindow(record.m_updateTime)) return false;
    setSource(record.m_source, m_params.m_source);
    return true;
}

int AdapterOMD_Quote::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_client) {
        QV_LOG_ERROR("", "AdapterID: %s, no feed client (see quoteAddrs); not started", m_params.m_adapterID.c_str());
        return -1;
    }
    // The files of the day, opened anew at every start: a stop wrote and closed them.
    if (!m_recorder.isOpen()) m_recorder.open(m_params.m_recordFile);
    const int result = m_client->start();
    m_status = result == 0 ? 2 : 0;
    return result;
}

int AdapterOMD_Quote::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_client) return -1;
    const int result = m_client->stop();
    // Everything queued for the files is written before they close.
    m_recorder.close();
    m_status = 3;
    return result;
}

int AdapterOMD_Quote::subscribeMD(const InstrumentKey&)
{
    if (!m_client) return -1;
    return m_client->subscribeMD(m_params.m_subSource);
}

int AdapterOMD_Quote::unsubscribeMD(const InstrumentKey&)
{
    if (!m_client) return -1;
    return m_client->unsubscribeMD(m_params.m_subSource);
}

int AdapterOMD_Quote::subscribeIndex(const InstrumentKey&) { return 0; }
int AdapterOMD_Quote::unsubscribeIndex(const InstrumentKey&) { return 0; }

void AdapterOMD_Quote::onMessage(RawMD* message)
{
    if (!message || message->m_length < static_cast<int32_t>(sizeof(RawMD))) return;
    setSource(message->m_source, m_params.m_source);
    sigRawMD(message);
    std::lock_guard<std::mutex> lock(m_parseMutex);
    m_parser->parsePackage(message, static_cast<unsigned int>(message->m_length));
}

} // namespace Adapter
} // namespace Base
} // namespace QV
