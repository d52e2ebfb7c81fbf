#pragma once

#include <QV/Base/Adapter/MDRecords.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The US index source's frames and texts. A frame: 3 bytes not read, uint16 LE type,
// uint16 LE body length n, the n-byte body, 3 bytes not read (n + 10 bytes in all). A body:
// snapshots separated by "|", each of 10 fields separated by ";".
class USIndexText {
public:
    // Cuts one connection's byte stream into frames; a frame may arrive in any pieces.
    class Framer {
    public:
        void append(const void* data, std::size_t length);
        bool pop(uint16_t& type, std::string& body);
        void clear();

    private:
        std::vector<char> m_buffer;
        std::size_t m_read = 0;
    };

    static std::string frame(uint16_t type, const std::string& body);
    // "09 10 04:00:00 PM EST": the month and day with the year nearest to today's Beijing
    // date `today` (yyyymmdd; 0 when they form no calendar date), the time on the 24-hour
    // clock (12 AM is 0, 12 PM is 12; an "AM" hour past 12 is taken as it is).
    // False with date and time unchanged for a text that is not five tokens; false with only
    // the date set for a clock that cannot be read.
    static bool timeConvert(const std::string& text, int today, int32_t& date, int32_t& time);
    // One snapshot as an index record (exchange INDEX); false for a wrong field count.
    static bool parseToL2Index(const std::string& item, const std::string& source, int today,
                               QV::Base::Adapter::L2Index& index);
    static std::vector<std::string> split(const std::string& text, char separator);
};
