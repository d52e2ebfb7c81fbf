#include <QV/Base/Adapter/MktInfoAdapter.h>

namespace QV {
namespace Base {
namespace Adapter {

MktInfoAdapter::MktInfoAdapter(const AdapterParams& params) : Adapter(params), m_curTradingDay(0) {}

MktInfoAdapter::~MktInfoAdapter() = default;

} // namespace Adapter
} // namespace Base
} // namespace QV
