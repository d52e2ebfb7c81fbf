#pragma once

#include <QV/Base/Adapter/MDRecords.h>

#include <cstdint>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// Heads and lines of the market-data CSV files (one file per record kind and day).
class CsvRecordText {
public:
    // The head of a writer kind (1001, 1004, 1005, 1006); "UNKNOWN_CSV_HEAD" otherwise.
    static const char* head(int kind);
    // One line for a record of type 1001, 1003, 1004, 1005 or 1006, with its line end;
    // `saveDateTime` is the Beijing time yyyymmddhhmmssmmm of the writing. False (nothing
    // appended) for another type.
    static bool line(std::string& out, const BaseMD& record, int64_t saveDateTime);
    // The pattern with "YYYYMMDD", then "YYYY", then "MMDD" replaced from the day.
    static std::string directory(const std::string& pattern, int day);
    // day_kind_source@host.csv
    static std::string fileName(int day, int kind, const std::string& source, const std::string& host);
};

} // namespace Adapter
} // namespace Base
} // namespace QV
