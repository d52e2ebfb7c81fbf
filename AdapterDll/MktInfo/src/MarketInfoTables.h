#pragma once

#include "ApiResult.h"

#include <QV/Base/Adapter/MDRecords.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// The two tables of the market-info server and the names they use.
class MarketInfoTables {
public:
    // The instrument type number of a type name; 0 for null, "NA" and unknown names.
    static int instrumentTypeFromName(const char* name);
    // The day of the row whose "exchange" is "INVALID".
    static ApiResult parseTradingDate(const std::string& text, int32_t& day);
    // One record per data row; a table with a bad row yields none.
    static ApiResult parseInstrumentInfo(const std::string& text, std::vector<std::shared_ptr<InstrumentInfo>>& list);
};

} // namespace Adapter
} // namespace Base
} // namespace QV
