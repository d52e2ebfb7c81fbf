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

RawDataFormat::Status RawDataFormat::decodeTime(const char* t, int64_t& microseconds)
{
    // "yyyymmdd,hhmmss.uuuuuu" -> "yyyy-mm-dd hh:mm:ss.uuuuuu", the form UTC reads.
    char text[27];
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
