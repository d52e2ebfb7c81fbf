#include "window/FrameMessage.h"

#include <SarvikBLL/Utility.h>

namespace FrameMessage {

bool read(const QVariant& message, int& value)
{
    if (message.userType() == qMetaTypeId<RwhfInfoData>()) {
        value = int(message.value<RwhfInfoData>());
        return true;
    }
    bool ok = false;
    const int converted = message.toInt(&ok);
    if (!ok) return false;
    value = converted;
    return true;
}

QVariant make(int value)
{
    return QVariant::fromValue(static_cast<RwhfInfoData>(value));
}

} // namespace FrameMessage
