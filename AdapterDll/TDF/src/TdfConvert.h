#pragma once

#include <QV/Base/Adapter/MDRecords.h>
#include <QV/sdk/tdf/TDFAPI.h>

#include <cstdint>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The TDF kit's items as framework records, and recorded tick lines back into ticks. Every
// conversion zeroes its record first; kit texts are read within their arrays.
class TdfConvert {
public:
    // Where a replay stands: the time of the last accepted line and the pause before the next.
    struct ReplayState {
        int32_t previousTime = 0; // HHMMSSmmm
        int32_t pauseMs = 0;
    };

    // "SH" -> SSE, "SZ" -> SZSE, anything else (logged) -> NA; the text after the first '.'.
    static Exchange exchangeFromWindCode(const char* windCode, std::size_t size);
    // The market suffix of a kit code: the text after the first '.', empty without one.
    static std::string marketOf(const char* windCode, std::size_t size);

    // False (record untouched) when the status or the previous close is 0.
    static bool marketDataToL2Tick(L2Tick& r, const std::string& source, const TDF_MARKET_DATA& item);
    static void indexDataToL2Index(L2Index& r, const std::string& source, const TDF_INDEX_DATA& item);
    static void transactionToL2Trade(L2Trade& r, const std::string& source, const TDF_TRANSACTION& item);
    static void orderToL2Order(L2Order& r, const std::string& source, const TDF_ORDER& item);

    // A line of the raw tick file into a tick; false for the head line and lines of another
    // shape. Updates the replay state: pause = the gap to the previous line in milliseconds of
    // the day, divided by speed, bounded to 1..2000.
    static bool parseTickLine(const std::string& line, L2Tick& r, ReplayState& state, double speed);
    // The field from `pos` to the next ',' (or the end); `pos` moves past the comma.
    static bool nextCsvField(const std::string& line, std::size_t& pos, std::string& field);
    // "yyyy-mm-dd HH:MM:SS.ffffff" -> HHMMSSmmm.
    static int32_t parseLineTime(const std::string& text);
    // HHMMSSmmm -> milliseconds since midnight.
    static int64_t millisecondsOfDay(int32_t hhmmssmmm);
};

} // namespace Adapter
} // namespace Base
} // namespace QV
