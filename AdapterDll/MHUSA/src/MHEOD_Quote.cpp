#include "MHEOD_Quote.h"

#include <QV/Base/Common/LogMacros.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> out;
    std::string cell;
    std::stringstream s(line);
    while (std::getline(s, cell, ',')) out.push_back(cell);
    return out;
}

const std::string& column(const std::vector<std::string>& cells, std::size_t i)
{
    static const std::string empty;
    return i < cells.size() ? cells[i] : empty;
}

int dayBefore(int date)
{
    std::tm tm{};
    tm.tm_year = date / 10000 - 1900;
    tm.tm_mon = date / 100 % 100 - 1;
    tm.tm_mday = date % 100 - 1;
    tm.tm_hour = 12;
    const std::time_t t = timegm(&tm);
    std::tm out{};
    gmtime_r(&t, &out);
    return (out.tm_year + 1900) * 10000 + (out.tm_mon + 1) * 100 + out.tm_mday;
}
} // namespace

MHEOD_Quote::MHEOD_Quote(boost::asio::io_context& io, std::string source, MHUSAConverter::Clock clock)
    : m_timer(io), m_source(std::move(source)), m_clock(std::move(clock))
{
}

MHEOD_Quote::~MHEOD_Quote() { stop(); }

std::string MHEOD_Quote::path() const
{
    int32_t date = 0, time = 0;
    if (m_clock) {
        m_clock(date, time);
    } else {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    }
    return m_recordFile + "/" + std::to_string(dayBefore(date)) + "/afterTrading.csv";
}

void MHEOD_Quote::parseSymbol(std::string& s)
{
    static const std::pair<const char*, const char*> rules[] = {
        {"p", "-"},   {"/WS", "+"}, {"/WD", "$"}, {"/CL", "*"}, {"w", "#"}, {"/EC", "!"},
        {"/PP", "@"}, {"/CV", "%"}, {"/r", "^"},  {"/U", "="},  {"/TEST", "~"}};
    for (const auto& r : rules) {
        const std::size_t at = s.find(r.first);
        if (at != std::string::npos) s.replace(at, std::strlen(r.first), r.second);
    }
    const std::size_t slash = s.find('/');
    if (slash != std::string::npos) {
        if (slash > 0 && s[slash - 1] == '+') s.erase(slash, 1);
        else s[slash] = '.';
    }
    QV_LOG_INFO("", "parsed symbol: %s", s.c_str());
}

void MHEOD_Quote::parseToPreClosingPrice(const std::string& line)
{
    if (line.empty()) return;
    const auto cells = split(line);
    if (cells.empty() || cells[0] == "SYMBOL") return;
    std::string symbol = cells[0];
    parseSymbol(symbol);
    const std::string& close = column(cells, 10);
    if (close.empty()) {
        QV_LOG_WARN("", "code %s,preclose is empty", symbol.c_str());
        return;
    }
    m_closes[symbol] = std::atof(close.c_str());
    QV_LOG_INFO("", "code %s,preclose is %f", symbol.c_str(), m_closes[symbol]);
}

void MHEOD_Quote::setPriceClosingPrice()
{
    const std::string file = path();
    QV_LOG_INFO("", "trying to read file %s", file.c_str());
    std::ifstream in(file);
    if (!in) {
        QV_LOG_INFO("", "file error");
        return;
    }
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        parseToPreClosingPrice(line);
    }
}

bool MHEOD_Quote::parseLineToTick(const std::string& line, L1Tick& t, std::string& original) const
{
    if (line.empty()) return false;
    const auto cells = split(line);
    if (cells.empty() || cells[0] == "SYMBOL") return false;
    original = cells[0];
    std::string symbol = original;
    parseSymbol(symbol);
    std::memset(&t, 0, sizeof t);
    t.m_type = MsgType::L1Tick;
    t.m_length = sizeof t;
    std::strncpy(t.m_instrumentKey.m_instrumentID, symbol.c_str(), sizeof t.m_instrumentKey.m_instrumentID - 1);
    setSource(t.m_source, m_source);
    t.m_openPrice = std::atof(column(cells, 4).c_str());
    t.m_highestPrice = std::atof(column(cells, 6).c_str());
    t.m_lowestPrice = std::atof(column(cells, 7).c_str());
    t.m_volume = std::atoll(column(cells, 8).c_str());
    t.m_turnover = std::atof(column(cells, 9).c_str());
    t.m_closePrice = std::atof(column(cells, 10).c_str());
    t.m_lastPrice = std::atof(column(cells, 13).c_str());
    t.m_preClosePrice = std::atof(column(cells, 22).c_str());
    const std::string& stamp = column(cells, 20);
    const std::size_t blank = stamp.find(' ');
    if (blank != std::string::npos && stamp.find(' ', blank + 1) == std::string::npos && blank >= 10) {
        const int y = std::atoi(stamp.substr(0, 4).c_str());
        const int m = std::atoi(stamp.substr(5, 2).c_str());
        const int d = std::atoi(stamp.substr(8, 2).c_str());
        if (m >= 1 && m <= 12 && d >= 1 && d <= 31) t.m_tradingDay = dayBefore(y * 10000 + m * 100 + d);
    }
    t.m_updateTime = 160000000;
    t.m_tradingPhase = '-';
    return true;
}

void MHEOD_Quote::handleFile()
{
    QV_LOG_INFO("", "timer trigeed");
    const std::string file = path();
    QV_LOG_INFO("", "trying to read file %s", file.c_str());
    std::ifstream in(file);
    if (!in) {
        QV_LOG_INFO("", "file error");
        return;
    }
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        L1Tick t;
        std::string original;
        if (!parseLineToTick(line, t, original) || !m_converter) continue;
        int32_t exchange = 0;
        if (!m_converter->exchangeOfCode(t.m_instrumentKey.m_instrumentID, exchange)) {
            QV_LOG_WARN("", "can not find code %s for exchangeID,original code: %s ", t.m_instrumentKey.m_instrumentID,
                        original.c_str());
            continue;
        }
        t.m_instrumentKey.m_exchangeID = static_cast<Exchange>(exchange);
        sigL1Tick(&t);
        QV_LOG_INFO("", "onL1Tick,symbol:%s,exchange:%d,open:%f,high:%f,low:%f,close:%f,last_price:%f,preclose:%f,volume:%lld,turnover:%f",
                    t.m_instrumentKey.m_instrumentID, exchange, double(t.m_openPrice), double(t.m_highestPrice),
                    double(t.m_lowestPrice), double(t.m_closePrice), double(t.m_lastPrice), double(t.m_preClosePrice),
                    static_cast<long long>(t.m_volume), double(t.m_turnover));
    }
}

int MHEOD_Quote::secondsOf(const std::string& text)
{
    int h = -1, m = -1, s = -1;
    if (std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return -1;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
    return h * 3600 + m * 60 + s;
}

long long MHEOD_Quote::delayUntil(int32_t localTime, int secondsOfDay)
{
    const long long nowMs = (localTime / 10000000) * 3600000LL + (localTime / 100000 % 100) * 60000LL +
                            (localTime % 100000);
    long long target = secondsOfDay * 1000LL;
    if (localTime >= 120000000) target += 86400000LL;
    return target - nowMs;
}

void MHEOD_Quote::arm(long long delayMs)
{
    m_timer.expires_after(std::chrono::milliseconds(delayMs > 0 ? delayMs : 0));
    m_timer.async_wait([this](const boost::system::error_code& ec) {
        if (ec) return;
        try {
            handleFile();
        } catch (const std::exception& e) {
            QV_LOG_ERROR("", "end-of-day reading failed: %s", e.what());
        }
        // The reading is due again every day, not only once per start.
        arm(24 * 3600 * 1000LL);
    });
}

bool MHEOD_Quote::start()
{
    const int seconds = secondsOf(m_reserved);
    if (seconds < 0) {
        QV_LOG_ERROR("", "reserved \"%s\" is no HH:MM:SS time: the end-of-day file is not read", m_reserved.c_str());
        return false;
    }
    int32_t date = 0, time = 0;
    if (m_clock) {
        m_clock(date, time);
    } else {
        const auto now = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(now);
        std::tm tm{};
        localtime_r(&t, &tm);
        time = tm.tm_hour * 10000000 + tm.tm_min * 100000 + tm.tm_sec * 1000;
    }
    QV_LOG_INFO("", "start wait");
    arm(delayUntil(time, seconds));
    m_armed = true;
    return true;
}

void MHEOD_Quote::stop()
{
    if (!m_armed) return;
    m_armed = false;
    m_timer.cancel();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
