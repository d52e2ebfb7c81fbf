// The plug-in's factories and their exports: the host looks "createQuoteAdapter" and
// "createMktInfoAdapter" up by name, and the "type" setting chooses the adapter.
#include "AdapterLTSL1_MktInfo.h"
#include "AdapterLTSL1_Quote.h"
#include "AdapterLTSL2_Quote.h"

#include <QV/Base/Common/LogMacros.h>

#include <exception>

namespace QV {
namespace Base {
namespace Adapter {

boost::shared_ptr<QuoteAdapter> QuoteAdapter::createQuoteAdapter(const AdapterParams& params)
{
    if (params.m_type == "LTSL1") return boost::shared_ptr<QuoteAdapter>(new AdapterLTSL1_Quote(params));
    if (params.m_type == "LTSL2") {
        try {
            return boost::shared_ptr<QuoteAdapter>(new AdapterLTSL2_Quote(params));
        } catch (const std::exception& e) {
            // Its worker threads could not be started.
            QV_LOG_ERROR("", "AdapterID: %s, cannot create the level-2 quote adapter: %s", params.m_adapterID.c_str(),
                         e.what());
            return boost::shared_ptr<QuoteAdapter>();
        }
    }
    QV_LOG_ERROR("", "AdapterID: %s, no LTS quote adapter of type \"%s\"", params.m_adapterID.c_str(), params.m_type.c_str());
    return boost::shared_ptr<QuoteAdapter>();
}

boost::shared_ptr<MktInfoAdapter> MktInfoAdapter::createMktInfoAdapter(const AdapterParams& params)
{
    if (params.m_type == "LTSL1") return boost::shared_ptr<MktInfoAdapter>(new AdapterLTSL1_MktInfo(params));
    QV_LOG_ERROR("", "AdapterID: %s, no LTS market-info adapter of type \"%s\"", params.m_adapterID.c_str(),
                 params.m_type.c_str());
    return boost::shared_ptr<MktInfoAdapter>();
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createQuoteAdapter, &QV::Base::Adapter::QuoteAdapter::createQuoteAdapter)
QV_ADAPTER_PLUGIN_ENTRY(createMktInfoAdapter, &QV::Base::Adapter::MktInfoAdapter::createMktInfoAdapter)
