#include "APEXQKitRow.h"

#include <QV/sdk/fixapi/FixApi.h>

namespace QV {
namespace Base {
namespace Adapter {

std::string APEXQKitRow::text(long tag) const
{
    char buffer[256] = {0};
    Fix_GetItem(m_handle, tag, buffer, sizeof buffer, m_row);
    return buffer;
}

long APEXQKitRow::number(long tag) const { return Fix_GetLong(m_handle, tag, m_row); }

double APEXQKitRow::real(long tag) const { return Fix_GetDouble(m_handle, tag, m_row); }

} // namespace Adapter
} // namespace Base
} // namespace QV
