// The plug-in's factory and its one export: the host looks "createQuoteAdapter" up by name.
#include "Impl.h"

namespace QV {
namespace Base {
namespace Adapter {

boost::shared_ptr<QuoteAdapter> QuoteAdapter::createQuoteAdapter(const AdapterParams& params)
{
    return boost::shared_ptr<QuoteAdapter>(new Impl(params));
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createQuoteAdapter, &QV::Base::Adapter::QuoteAdapter::createQuoteAdapter)
