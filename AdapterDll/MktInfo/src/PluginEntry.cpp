// The plug-in's factory and its one export: the host looks "createMktInfoAdapter" up by name.
#include "AdapterBasicData_MktInfo.h"

namespace QV {
namespace Base {
namespace Adapter {

boost::shared_ptr<MktInfoAdapter> MktInfoAdapter::createMktInfoAdapter(const AdapterParams& params)
{
    return boost::shared_ptr<MktInfoAdapter>(new AdapterBasicData_MktInfo(params));
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createMktInfoAdapter, &QV::Base::Adapter::MktInfoAdapter::createMktInfoAdapter)
