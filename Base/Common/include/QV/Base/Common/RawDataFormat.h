#pragma once

#include <QV/Base/Common/Export.h>
#include <QV/Base/Common/UTC.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace QV {
namespace Base {
namespace Common {

// One record of a ".qvdat" raw data file, viewed in place in the caller's buffer.
struct RawDataRecord {
    const char* timeText = nullptr; // 22 characters: "yyyymmdd,hhmmss.uuuuuu", Beijing time
    char* data = nullptr;           // `size` message bytes, followed by the record's line feed
    uint32_t size = 0;
    // The time text's clock reading in microseconds, read as UTC by UTC's text reader (so 8
    // hours ahead of the true instant); only differences between records mean anything.
    // 0 when unreadable.
    int64_t time = 0;
};

// The raw data file format, without any I/O. A file is a plain run of records:
//   offset 0  time text (22): yyyymmdd "," hhmmss "." uuuuuu
//          22 ","   23 N (uint32, little-endian)   27 ","   28 message (N)   28+N line feed
// Records are delimited by the length field only; messages may hold commas and line feeds.
// Any thread.
class QV_COMMON_API RawDataFormat {
public:
    RawDataFormat() = delete;

    static constexpr size_t TIME_TEXT_SIZE = 22;
    static constexpr size_t HEAD_SIZE = 28;
    static constexpr size_t RECORD_OVERHEAD = 29;

    enum Status {
        RECORD_OK = 0,
        RECORD_END = 1,           // 29 bytes or fewer left: a torn tail, ignored without a warning
        RECORD_INVALID_HEAD = -1, // N not positive, or a separator missing
        RECORD_TRUNCATED = -2,    // the length field runs past the end of the data
        RECORD_BAD_TIME = -3,     // a time before 1970: damaged, the recorder never writes one
        RECORD_READ_ERROR = -4,   // the source failed while reading (file reader only)
    };

    // "yyyymmdd,hhmmss.uuuuuu" of `time` in Beijing time.
    static std::string timeText(const UTC& time);
    // Appends one whole record to `out` (one reservation for the record).
    static void appendRecord(std::string& out, const UTC& time, const void* data, uint32_t size);

    // Checks a 28-byte record head: N > 0 as a signed 32-bit value and the separators at
    // offsets 8 and 22. `size` gets N when the head is valid.
    static Status decodeHead(const char* head, size_t length, uint32_t& size);
    // The record time of a head's time text (22 characters). RECORD_OK with the time, or
    // RECORD_OK with 0 when unreadable, or RECORD_BAD_TIME for a time before 1970.
    static Status decodeTime(const char* timeText, int64_t& microseconds);
    // Decodes the record at the start of `buffer`; `consumed` gets its whole length
    // (N + 29). Never reads beyond `length`.
    static Status decode(char* buffer, size_t length, RawDataRecord& record, size_t& consumed);

    // Splits "folder/name" into "folder/" and "name.qvdat"; no separator: "./".
    static void splitPath(const std::string& path, std::string& folder, std::string& baseName);
    // "<date>.<baseName>" for index 0, "<date>.<baseName>.<index>" after that.
    static std::string fileName(const std::string& date, const std::string& baseName, int index);
};

} // namespace Common
} // namespace Base
} // namespace QV
