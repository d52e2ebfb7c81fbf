#include <QV/AdapterDll/Common/RecordTypeName.h>

#include <QV/Base/Adapter/MDRecords.h>

namespace QV {
namespace Base {
namespace Adapter {

const char* recordTypeName(int type)
{
    // The adapter library's table holds the same codes and names.
    const char* name = toName(static_cast<MsgType>(type));
    return name ? name : "";
}

} // namespace Adapter
} // namespace Base
} // namespace QV
