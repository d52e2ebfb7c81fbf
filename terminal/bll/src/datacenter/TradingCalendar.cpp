#include <SarvikBLL/datacenter/TradingCalendar.h>

#include <SarvikBLL/datacenter/ExchangeName.h>

#include <QV/Base/Common/LogMacros.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

const char* const kCalendarLogger = "";
constexpr int kMaxMinutes = 1440;

std::string trimmed(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool validDay(int day)
{
    const int year = day / 10000;
    const int month = day / 100 % 100;
    const int dom = day % 100;
    return year >= 1 && month >= 1 && month <= 12 && dom >= 1 && dom <= 31;
}

// "yyyyMMdd HH:mm" -> date and HHMMSSmmm time.
bool readStamp(const std::string& field, std::int32_t& date, std::int32_t& time)
{
    int d = 0, h = 0, m = 0;
    if (std::sscanf(field.c_str(), "%8d %2d:%2d", &d, &h, &m) != 3) return false;
    if (!validDay(d) || h < 0 || h > 24 || m < 0 || m > 60) return false;
    date = d;
    time = h * 10000000 + m * 100000;
    return true;
}

std::vector<std::string> split(const std::string& text, const char* separators, bool keepEmpty)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || std::strchr(separators, text[i])) {
            if (keepEmpty || i > start) out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// One line; empty text in `why` when it is good.
bool parseLine(const std::string& line, TradingSession& s, const char*& why)
{
    std::vector<std::string> fields = split(line, ",", true);
    for (auto& f : fields) f = trimmed(f);
    if (fields.size() < 5 || (fields.size() - 5) % 3 != 0) {
        why = "field count";
        return false;
    }
    s.exchange = Market::Quote::nameToExchange(fields[0].c_str());
    s.rule = fields[1];
    s.code = fields[2];
    s.note = fields[3];
    s.tradingDay = std::atoi(fields[4].c_str());
    if (!validDay(s.tradingDay)) {
        why = "trading day";
        return false;
    }
    for (std::size_t i = 5; i + 2 < fields.size(); i += 3) {
        TradingPeriod p;
        if (!readStamp(fields[i], p.startDate, p.startTime) || !readStamp(fields[i + 1], p.endDate, p.endTime)) {
            why = "period start or end";
            return false;
        }
        p.kind = std::atoi(fields[i + 2].c_str());
        s.allPeriods.push_back(p);
        if (p.kind > 0) s.periods.push_back(p);
    }
    const std::size_t n = s.periods.size();
    for (std::size_t i = 0; i < n; ++i) {
        TradingPeriod& p = s.periods[i];
        p.isFirst = i == 0;
        p.isLast = i + 1 == n;
        p.isMiddle = !p.isFirst && !p.isLast;
        if (i + 1 < n) {
            p.nextDate = s.periods[i + 1].startDate;
            p.nextTime = s.periods[i + 1].startTime;
        }
        if (i > 0) {
            p.prevDate = s.periods[i - 1].endDate;
            p.prevTime = s.periods[i - 1].endTime;
        }
    }
    return true;
}

} // namespace

TradingSessionEx::TradingSessionEx(const TradingSession& s) : TradingSession(s)
{
    TradingTimePoint point;
    for (int i = 0; i < kMaxMinutes; ++i) {
        try {
            if (TsCalc::calcDateTimeByIndex(*this, i, true, point) != 0) break;
        } catch (const std::logic_error&) {
            break; // a line the parser accepted never gets here
        }
        minuteStarts.push_back(point);
    }
}

int parseTradingCalendar(const std::string& text, std::vector<TradingSession>& out)
{
    int result = 0;
    int lineNo = 0;
    for (const std::string& line : split(text, "\r\n", false)) {
        ++lineNo;
        TradingSession s;
        const char* why = nullptr;
        bool good = parseLine(line, s, why);
        if (good) {
            // Every minute of the line, start and end, must be one the calculator can place.
            try {
                const int total = s.totalEleCnt();
                TradingTimePoint point;
                for (int i = 0; i < total; ++i) {
                    TsCalc::calcDateTimeByIndex(s, i, false, point);
                    TsCalc::calcDateTimeByIndex(s, i, true, point);
                }
            } catch (const std::logic_error& e) {
                good = false;
                QV_LOG_ERROR(kCalendarLogger, "trading calendar line %d skipped: %s", lineNo, e.what());
            }
        } else {
            QV_LOG_ERROR(kCalendarLogger, "trading calendar line %d skipped: %s", lineNo, why);
        }
        if (!good) {
            result = -1;
            continue;
        }
        out.push_back(std::move(s));
    }
    return result;
}

const TradingSessionEx* findTradeTimeLine(const TradingCalendarList& calendar, int exchange, const std::string& rule,
                                          const std::string& code)
{
    const TradingSessionEx* exchangeMatch = nullptr;
    const TradingSessionEx* instrumentMatch = nullptr;
    const TradingSessionEx* ruleMatch = nullptr;
    for (const auto& line : calendar) {
        if (exchangeMatch && instrumentMatch && ruleMatch) break;
        if (!line || line->exchange != exchange) continue;
        if (line->rule != rule) {
            if (line->rule.empty()) exchangeMatch = line.get();
        } else if (line->code == code) {
            instrumentMatch = line.get();
        } else if (line->code.empty()) {
            ruleMatch = line.get();
        }
    }
    if (instrumentMatch) return instrumentMatch;
    if (ruleMatch) return ruleMatch;
    return exchangeMatch;
}

int getTradeTimeList(const TradingCalendarList& calendar, int exchange, const std::string& rule,
                     const std::string& code, std::vector<TradingTimePoint>& out)
{
    const TradingSessionEx* line = findTradeTimeLine(calendar, exchange, rule, code);
    if (!line) return -1;
    out = line->minuteStarts;
    return 0;
}
