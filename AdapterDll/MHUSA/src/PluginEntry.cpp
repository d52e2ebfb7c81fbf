// The plug-in's factory and its one export: the host looks "createQuoteAdapter" up by name.
#include "AdapterMHUSA_Quote.h"
#include "AdapterUSIndex_Quote.h"

#include <QV/Base/Common/LogMacros.h>

namespace QV {
namespace Base {
namespace Adapter {

boost::shared_ptr<QuoteAdapter> QuoteAdapter::createQuoteAdapter(const AdapterParams& params)
{
    if (params.m_source == "MHUSA") return boost::shared_ptr<QuoteAdapter>(new AdapterMHUSA_Quote(params));
    if (params.m_source == "USINDEX") return boost::shared_ptr<QuoteAdapter>(new AdapterUSIndex_Quote(params));
    QV_LOG_ERROR("", "AdapterID: %s, source \"%s\" names no adapter of this plug-in (MHUSA, USINDEX)", params.m_adapterID.c_str(),
                 params.m_source.c_str());
    return boost::shared_ptr<QuoteAdapter>();
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createQuoteAdapter, &QV::Base::Adapter::QuoteAdapter::createQuoteAdapter)
