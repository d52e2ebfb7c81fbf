#include <QV/Base/Adapter/Adapter.h>

namespace QV {
namespace Base {
namespace Adapter {

Adapter::Adapter(const AdapterParams& params) : m_params(params), m_status(Initial) {}

std::string Adapter::startError() const
{
    std::lock_guard<std::mutex> lock(m_startErrorMutex);
    return m_startError;
}

void Adapter::setStartError(const std::string& reason)
{
    std::lock_guard<std::mutex> lock(m_startErrorMutex);
    m_startError = reason;
}

Adapter::~Adapter()
{
    sigConnected.disconnect_all_slots();
    sigDisconnected.disconnect_all_slots();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
