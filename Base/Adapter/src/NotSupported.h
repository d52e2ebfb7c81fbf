#pragma once

#include <QV/Base/Adapter/TradeRecords.h>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

// The answer of a synchronous operation that the adapter does not offer.
inline RspInfo notSupported()
{
    RspInfo info{};
    info.m_errorID = -1;
    std::strcpy(info.m_errorMsg, "not support");
    return info;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
