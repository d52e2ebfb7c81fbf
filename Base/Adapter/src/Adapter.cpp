#include <QV/Base/Adapter/Adapter.h>

namespace QV {
namespace Base {
namespace Adapter {

Adapter::Adapter(const AdapterParams& params) : m_params(params), m_status(Initial) {}

Adapter::~Adapter()
{
    sigConnected.disconnect_all_slots();
    sigDisconnected.disconnect_all_slots();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
