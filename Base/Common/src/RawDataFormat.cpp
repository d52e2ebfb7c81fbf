#include <QV/Base/Common/RawDataFormat.h>

#include <cstring>

namespace QV {
namespace Base {
namespace Common {

std::string RawDataFormat::timeText(const UTC& time)
{
    std::string text = time.toBeiJing3();
    if (text.size() > 8) text[8] = ',';
    return text;
}

void RawDataFormat::appendRecord(std::string& out, const UTC& time, const void* data, uint32_t size)
{
    const std::string text = timeText(time);
    out.reserve(out.size() + TIME_TEXT_SIZE + 7 + size);
    out.append(text, 0, TIME_TEXT_SIZE);
    // A time text is always 22 characters for years 1000..9999; keep the layout regardless.
    out.append(TIME_TEXT_SIZE - std::min(text.size(), TIME_TEXT_SIZE), ' ');
    out.push_back(',');
    const char length[4] = {static_cast<char>(size & 0xff), static_cast<char>((size >> 8) & 0xff),
                            static_cast<char>((size >> 16) & 0xff), static_cast<char>((size >> 24) & 0xff)};
    out.append(length, 4);
    out.push_back(',');
    if (size > 0) out.append(static_cast<const char*>(data), size);
    out.push_back('\n');
}

RawDataFormat::Status RawDataFormat::decodeHead(const char* head, size_t length, uint32_t& size)
{
    size = 0;
    if (length < HEAD_SIZE) return RECORD_END;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(head) + 23;
    const uint32_t n = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    // N is read as a signed 32-bit value: zero and "negative" lengths are both invalid.
    if (n == 0 || n > 0x7fffffffu || head[8] != ',' || head[22] != ',') return RECORD_INVALID_HEAD;
    size = n;
    return RECORD_OK;
}

namespace {

bool digits(const char* p, int n, int& value)
{
    value = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}

int64_t daysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

enum FastTime { FAST_OK, FAST_UNREADABLE, FAST_BEFORE_EPOCH, FAST_NOT_CANONICAL };

// The all-digit form the recorder writes, read without the general text parser; it gives
// what that parser gives (years 1400 to 9999, real calendar days, any two-digit hour,
// minute and second).
FastTime fastTime(const char* t, int64_t& microseconds)
{
    int year, month, day, hour, minute, second, fraction;
    if (t[15] != '.' || !digits(t, 4, year) || !digits(t + 4, 2, month) || !digits(t + 6, 2, day) ||
        !digits(t + 9, 2, hour) || !digits(t + 11, 2, minute) || !digits(t + 13, 2, second) ||
        !digits(t + 16, 6, fraction)) {
        return FAST_NOT_CANONICAL;
    }
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1400 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) {
        return FAST_UNREADABLE;
    }
    const int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    if (seconds < 0) return FAST_BEFORE_EPOCH;
    microseconds = seconds * 1000000 + fraction;
    return FAST_OK;
}

} // namespace

RawDataFormat::Status RawDataFormat::decodeTime(const char* t, int64_t& microseconds)
{
    microseconds = 0;
    switch (fastTime(t, microseconds)) {
    case FAST_OK:
        return RECORD_OK;
    case FAST_UNREADABLE:
        return RECORD_OK;
    case FAST_BEFORE_EPOCH:
        return RECORD_BAD_TIME;
    case FAST_NOT_CANONICAL:
        break;
    }
    // "yyyymmdd,hhmmss.uuuuuu" -> "yyyy-mm-dd hh:mm:ss.uuuuuu", the form UTC reads.
    char text[26];
    std::memcpy(text, t, 4);
    text[4] = '-';
    std::memcpy(text + 5, t + 4, 2);
    text[7] = '-';
    std::memcpy(text + 8, t + 6, 2);
    text[10] = ' ';
    std::memcpy(text + 11, t + 9, 2);
    text[13] = ':';
    std::memcpy(text + 14, t + 11, 2);
    text[16] = ':';
    std::memcpy(text + 17, t + 13, 9);
    const UTC::ParseResult r = UTC::parseText(std::string(text, sizeof text), microseconds);
    if (r == UTC::PARSE_BEFORE_EPOCH) return RECORD_BAD_TIME;
    if (r != UTC::PARSE_OK) microseconds = 0;
    return RECORD_OK;
}

RawDataFormat::Status RawDataFormat::decode(char* buffer, size_t length, RawDataRecord& record, size_t& consumed)
{
    consumed = 0;
    record = RawDataRecord();
    if (length <= RECORD_OVERHEAD) return RECORD_END;
    uint32_t n = 0;
    const Status head = decodeHead(buffer, length, n);
    if (head != RECORD_OK) return head;
    if (static_cast<uint64_t>(n) + RECORD_OVERHEAD > length) return RECORD_TRUNCATED;
    int64_t time = 0;
    const Status t = decodeTime(buffer, time);
    if (t != RECORD_OK) return t;
    record.timeText = buffer;
    record.data = buffer + HEAD_SIZE;
    record.size = n;
    record.time = time;
    consumed = static_cast<size_t>(n) + RECORD_OVERHEAD;
    return RECORD_OK;
}

void RawDataFormat::splitPath(const std::string& path, std::string& folder, std::string& baseName)
{
    const std::string::size_type p = path.find_last_of("/\\");
    if (p == std::string::npos) {
        folder = "./";
        baseName = path + ".qvdat";
    } else {
        folder = path.substr(0, p + 1);
        baseName = path.substr(p + 1) + ".qvdat";
    }
}

std::string RawDataFormat::fileName(const std::string& date, const std::string& baseName, int index)
{
    std::string name = date + "." + baseName;
    if (index > 0) name += "." + std::to_string(index);
    return name;
}

} // namespace Common
} // namespace Base
} // namespace QV
