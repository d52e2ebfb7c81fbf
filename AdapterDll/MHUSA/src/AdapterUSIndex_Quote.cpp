#include "AdapterUSIndex_Quote.h"

#include "USIndexServer.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/Utils.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

using namespace QV::Base;

AdapterUSIndex_Quote::AdapterUSIndex_Quote(const QV::Base::Adapter::AdapterParams& params) : QuoteAdapter(params) {}

AdapterUSIndex_Quote::~AdapterUSIndex_Quote() { stop(); }

int AdapterUSIndex_Quote::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_status != 0) return 0;
    const std::string first = USIndexText::split(m_params.m_quoteAddrs, ';').front();
    std::string scheme, host;
    int port = -1;
    if (!Common::Utils::parseUrl(first, scheme, host, port, ',')) {
        QV_LOG_ERROR("", "AdapterID: %s, quoteAddrs \"%s\" is no listen address", m_params.m_adapterID.c_str(),
                     m_params.m_quoteAddrs.c_str());
        return 0;
    }
    std::set<std::string> allowed;
    for (std::string item : USIndexText::split(m_params.m_allowedPeers, ';')) {
        Common::Utils::trim(item);
        if (!item.empty()) allowed.insert(item);
    }
    m_status = 1;
    m_engine = boost::make_shared<Rpc::RpcEngine>();
    m_engine->init(2, 0);
    m_server = boost::make_shared<USIndexServer>(m_engine->netIO(), host, port, m_params.m_source, allowed);
    m_server->setRecordFile(m_params.m_recordFile);
    m_server->sigL2Index.connect([this](const QV::Base::Adapter::L2Index* r) { sigL2Index(r); });
    m_server->startConnect();
    m_status = 2;
    return 0;
}

int AdapterUSIndex_Quote::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_server) return 0;
    m_status = 3;
    m_server->stop();
    m_engine->uninit();
    m_server->closeIndexFile();
    m_server.reset();
    m_engine.reset();
    m_status = 0;
    return 0;
}
