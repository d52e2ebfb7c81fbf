#include "USIndexText.h"

#include <QV/Base/Common/LogMacros.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace {
long long dayNumber(int y, int m, int d)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = 12;
    return static_cast<long long>(timegm(&tm)) / 86400;
}

bool validDate(int y, int m, int d)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

int monthOf(const std::string& token)
{
    static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (strncasecmp(token.c_str(), names[i], 3) == 0 && token.size() == 3) return i + 1;
    for (char c : token)
        if (c < '0' || c > '9') return 0;
    return token.empty() || token.size() > 2 ? 0 : std::atoi(token.c_str());
}
} // namespace

void USIndexText::Framer::append(const void* data, std::size_t length)
{
    if (!data || length == 0) return;
    if (m_read > 0 && m_read * 2 >= m_buffer.size()) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_read));
        m_read = 0;
    }
    const char* p = static_cast<const char*>(data);
    m_buffer.insert(m_buffer.end(), p, p + length);
}

bool USIndexText::Framer::pop(uint16_t& type, std::string& body)
{
    const std::size_t have = m_buffer.size() - m_read;
    if (have < 7) return false;
    const unsigned char* h = reinterpret_cast<const unsigned char*>(m_buffer.data() + m_read);
    type = static_cast<uint16_t>(h[3] | (h[4] << 8));
    const std::size_t n = static_cast<std::size_t>(h[5] | (h[6] << 8));
    if (have < n + 10) return false;
    body.assign(m_buffer.data() + m_read + 7, n);
    m_read += n + 10;
    if (m_read == m_buffer.size()) clear();
    return true;
}

void USIndexText::Framer::clear()
{
    m_buffer.clear();
    m_read = 0;
}

std::string USIndexText::frame(uint16_t type, const std::string& body)
{
    std::string f(7, '\0');
    f[3] = static_cast<char>(type & 0xff);
    f[4] = static_cast<char>(type >> 8);
    f[5] = static_cast<char>(body.size() & 0xff);
    f[6] = static_cast<char>((body.size() >> 8) & 0xff);
    return f + body + std::string(3, '\0');
}

std::vector<std::string> USIndexText::split(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = text.find(separator, at);
        out.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return out;
}

bool USIndexText::timeConvert(const std::string& text, int today, int32_t& date, int32_t& time)
{
    std::vector<std::string> tokens;
    for (const std::string& t : split(text, ' '))
        if (!t.empty()) tokens.push_back(t);
    if (tokens.size() != 5) {
        QV_LOG_WARN("", "parse index time fail");
        return false;
    }
    const int month = monthOf(tokens[0]);
    const int day = std::atoi(tokens[1].c_str());
    const int y = today / 10000;
    const long long now = dayNumber(y, today / 100 % 100, today % 100);
    int best = 0;
    long long bestDistance = 0;
    for (int candidate = y - 1; candidate <= y + 1; ++candidate) {
        if (!validDate(candidate, month, day)) continue;
        const long long distance = std::llabs(dayNumber(candidate, month, day) - now);
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // The date stands on its own tokens: a clock that cannot be read leaves the time as it was.
    date = best ? best * 10000 + month * 100 + day : 0;
    const auto clock = split(tokens[2], ':');
    if (clock.size() < 2 || clock.size() > 3) {
        QV_LOG_WARN("", "parse index time fail");
        return false;
    }
    int hour = std::atoi(clock[0].c_str());
    const int minute = std::atoi(clock[1].c_str());
    // "AM" hours are taken as they are, so a source writing the 24-hour clock (13:30 AM)
    // still gives its time; a "PM" hour past 12 is on no clock.
    const bool pm = tokens[3] == "PM";
    if (hour < 0 || hour > (pm ? 12 : 23) || minute < 0 || minute > 59) {
        QV_LOG_WARN("", "parse index time fail");
        return false;
    }
    if (pm && hour != 12) hour += 12;
    else if (tokens[3] == "AM" && hour == 12) hour = 0;
    time = hour * 10000000 + minute * 100000;
    return true;
}

bool USIndexText::parseToL2Index(const std::string& item, const std::string& source, int today,
                                 QV::Base::Adapter::L2Index& r)
{
    using namespace QV::Base::Adapter;
    const auto f = split(item, ';');
    if (f.size() != 10) {
        QV_LOG_WARN("", "wrong number of items of IndexSource,number is %d", static_cast<int>(f.size()));
        return false;
    }
    std::memset(&r, 0, sizeof r);
    r.m_type = MsgType::L2Index;
    r.m_length = sizeof r;
    setSource(r.m_source, source.substr(0, 7));
    r.m_instrumentKey.m_exchangeID = Exchange::INDEX;
    std::strncpy(r.m_instrumentKey.m_instrumentID, f[0].c_str(), sizeof r.m_instrumentKey.m_instrumentID - 1);
    r.m_lastPrice = std::atof(f[1].c_str());
    r.m_preClosePrice = std::atof(f[4].c_str());
    r.m_openPrice = std::atof(f[5].c_str());
    int32_t date = 0, time = 0;
    timeConvert(f[6], today, date, time);
    r.m_tradingDay = date;
    r.m_updateTime = time;
    r.m_highestPrice = std::atof(f[7].c_str());
    r.m_lowestPrice = std::atof(f[8].c_str());
    r.m_volume = std::atoll(f[9].c_str());
    return true;
}
