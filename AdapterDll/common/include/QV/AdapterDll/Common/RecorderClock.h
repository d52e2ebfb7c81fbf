#pragma once

#include <cstdint>
#include <string>

namespace QV {
namespace AdapterDll {

// Time and naming helpers shared by the recorders.
class RecorderClock {
public:
    // The machine's host name from gethostname ("unknown" when it fails).
    static std::string hostName();
    // Beijing date yyyymmdd of a UTC time in microseconds since 1970.
    static std::string beijingDay(int64_t utcMicroseconds);
    // "yyyy-mm-dd HH:MM:SS.ffffff" in Beijing time.
    static std::string beijingText(int64_t utcMicroseconds);
    // Now, microseconds since 1970 (wall clock; only for texts and day stamps).
    static int64_t nowMicroseconds();
    // The local date yyyymmdd and time HHMMSSmmm of a UTC time (0: now), by the process's
    // time zone.
    static void localDateTime(int64_t utcMicroseconds, int32_t& date, int32_t& time);
    // Appends "HH:MM:SS.mmm000" for a time of day HHMMSSmmm.
    static void appendClock(std::string& out, int32_t hhmmssmmm);
};

} // namespace AdapterDll
} // namespace QV
