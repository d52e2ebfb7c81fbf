#include "MHUSAConverter.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/Utils.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
void zero(BaseMD& r, std::size_t size, MsgType type)
{
    std::memset(&r, 0, size);
    r.m_type = type;
    r.m_length = static_cast<int32_t>(size);
}

void copyCode(InstrumentKey& key, const std::string& code)
{
    const std::size_t n = code.size() < sizeof key.m_instrumentID - 1 ? code.size() : sizeof key.m_instrumentID - 1;
    std::memcpy(key.m_instrumentID, code.data(), n);
    key.m_instrumentID[n] = 0;
}

bool validDate(int y, int m, int d)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

int previousDay(int date)
{
    std::tm tm{};
    tm.tm_year = date / 10000 - 1900;
    tm.tm_mon = date / 100 % 100 - 1;
    tm.tm_mday = date % 100 - 1; // normalised by timegm
    tm.tm_hour = 12;
    const std::time_t t = timegm(&tm);
    std::tm out{};
    gmtime_r(&t, &out);
    return (out.tm_year + 1900) * 10000 + (out.tm_mon + 1) * 100 + out.tm_mday;
}

double number(const std::string& text) { return std::atof(text.c_str()); }
} // namespace

MHUSAConverter::MHUSAConverter(std::string source, Clock clock) : m_source(std::move(source)), m_clock(std::move(clock)) {}

void MHUSAConverter::now(int32_t& date, int32_t& time) const
{
    if (m_clock) {
        m_clock(date, time);
        return;
    }
    const auto t = std::chrono::system_clock::now();
    const std::time_t s = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&s, &tm);
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000);
    date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    time = tm.tm_hour * 10000000 + tm.tm_min * 100000 + tm.tm_sec * 1000 + ms;
}

std::string MHUSAConverter::extractField(const std::string& body, const char* key)
{
    // The quoted key is built on the stack and looked for with memmem: a message is searched
    // for about ten keys, and string::find stops at every quote of the body.
    char quoted[64];
    const std::size_t keyLength = std::strlen(key);
    if (keyLength + 2 > sizeof quoted) return std::string();
    quoted[0] = '"';
    std::memcpy(quoted + 1, key, keyLength);
    quoted[keyLength + 1] = '"';
    const std::size_t quotedLength = keyLength + 2;
    const void* found = ::memmem(body.data(), body.size(), quoted, quotedLength);
    if (!found) return std::string();
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - body.data());
    const std::size_t start = at + quotedLength + 2; // past ':' and the opening quote
    if (start > body.size()) return std::string();
    const std::size_t end = body.find('"', start);
    if (end == std::string::npos) return std::string(); // no closing quote: reading stops at the end
    return body.substr(start, end - start);
}

bool MHUSAConverter::exchangeOf(const std::string& foreign, const std::string& market, int32_t& exchange)
{
    if (foreign == "XNYS" || foreign == "ARCX" || foreign == "XASE") exchange = 10;
    else if (foreign == "BATS") exchange = 11;
    else if (!foreign.empty()) exchange = 0;
    else if (market == "XNAS") exchange = 9;
    else return false;
    return true;
}

bool MHUSAConverter::isCurrentSession(int year, int month, int day) const
{
    if (!validDate(year, month, day)) return false;
    int32_t today = 0, time = 0;
    now(today, time);
    const int date = year * 10000 + month * 100 + day;
    return date == today || (time < 120000000 && date == previousDay(today));
}

void MHUSAConverter::setEodCloses(const std::map<std::string, double>& closes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_eodCloseMap = closes;
}

bool MHUSAConverter::exchangeOfCode(const std::string& code, int32_t& exchange) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_exchanges.find(code);
    if (it == m_exchanges.end()) return false;
    exchange = it->second;
    return true;
}

std::size_t MHUSAConverter::codeCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_codeMap.size();
}

bool MHUSAConverter::handleCodeList(const std::string& body, InstrumentStatus& status, bool& lineToRecord)
{
    lineToRecord = false;
    const std::string symbol = extractField(body, "symbol");
    const std::string foreign = extractField(body, "foreignmarketid");
    const std::string market = extractField(body, "market");
    const std::string secStatus = extractField(body, "securitystatus");
    const std::string type = extractField(body, "securitytype");
    QV_LOG_INFO("", "code list received code:%s,market:%s,status:%s,type:%s,city:%s", symbol.c_str(), market.c_str(),
                secStatus.c_str(), type.c_str(), foreign.c_str());
    int32_t exchange = 0;
    const bool used = exchangeOf(foreign, market, exchange);
    if (type != "NONE" && secStatus == "1") {
        if (!used) {
            QV_LOG_INFO("", "receive code:%s,foreignmarketid is empty while market is FINN", symbol.c_str());
            return false;
        }
        auto state = std::make_shared<L1Tick>();
        zero(*state, sizeof(L1Tick), MsgType::L1Tick);
        state->m_instrumentKey.m_exchangeID = static_cast<Exchange>(exchange);
        copyCode(state->m_instrumentKey, symbol);
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto eod = m_eodCloseMap.find(symbol);
        if (eod != m_eodCloseMap.end()) state->m_preClosePrice = eod->second;
        else QV_LOG_INFO("", "cannot find code %s in EOD file,set preclose fail", symbol.c_str());
        m_codeMap[symbol] = state;
        m_exchanges[symbol] = exchange;
    }
    const std::string key = symbol + market + secStatus;
    if (m_codeListSeen.count(key)) return false;
    bool raise = false;
    int32_t date = 0, time = 0;
    now(date, time);
    if (time < 40000000 || time >= 160000000) {
        if (!used) {
            QV_LOG_INFO("", "InstrumentStatus:receive code:%s,foreignmarketid is empty while market is FINN", symbol.c_str());
            return false;
        }
        zero(status, sizeof status, MsgType::InstrumentStatus);
        setSource(status.m_source, m_source);
        status.m_instrumentKey.m_exchangeID = static_cast<Exchange>(exchange);
        copyCode(status.m_instrumentKey, symbol);
        status.m_adapterDate = date;
        status.m_adapterTime = time;
        const int s = std::atoi(secStatus.c_str());
        status.m_status = static_cast<TradingStatus>(s == 1 ? 2 : s == 3 ? 3 : 0);
        QV_LOG_INFO("", "code:%s status changed to %d", symbol.c_str(), static_cast<int>(status.m_status));
        raise = true;
    }
    QV_LOG_INFO("", "code list set inserted code: %s,market:%s,status:%s,type:%s,city:%s", symbol.c_str(), market.c_str(),
                secStatus.c_str(), type.c_str(), foreign.c_str());
    m_codeListSeen[key] = static_cast<int>(body.size());
    lineToRecord = true;
    return raise;
}

bool MHUSAConverter::parseToL1Tick(const std::string& body, L1Tick& t)
{
    const std::string session = extractField(body, "tradingsessionid");
    if (session == "0") return false;
    const std::string symbol = extractField(body, "symbol");
    std::shared_ptr<L1Tick> state;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_codeMap.find(symbol);
        if (it != m_codeMap.end()) state = it->second;
    }
    if (!state) {
        QV_LOG_INFO("", " code %s not found in codeList", symbol.c_str());
        return false;
    }
    L1Tick& s = *state;
    const bool fMarket = extractField(body, "market").compare(0, 1, "F") == 0;
    if (fMarket) t = s;
    else zero(t, sizeof t, MsgType::L1Tick);
    t.m_instrumentKey.m_exchangeID = s.m_instrumentKey.m_exchangeID;
    copyCode(t.m_instrumentKey, symbol);
    t.m_type = MsgType::L1Tick;
    t.m_length = sizeof(L1Tick);
    setSource(t.m_source, m_source);
    const std::string currentDay = extractField(body, "currentday");
    if (currentDay == "0") return false;
    t.m_tradingDay = s.m_tradingDay = std::atoi(currentDay.c_str());
    const std::string update = extractField(body, "updatetime");
    if (update != "0") {
        const int32_t time = update.size() >= 17 ? std::atoi(update.substr(8, 9).c_str()) : 0;
        const int day = t.m_tradingDay;
        if (!isCurrentSession(day / 10000, day / 100 % 100, day % 100)) return false;
        const double last = number(extractField(body, "lastprice"));
        if (Common::Utils::equals(last, 0)) return false;
        if (time == s.m_updateTime && !fMarket) {
            QV_LOG_INFO("", "code:%s,time:%s same time,xnas returned", symbol.c_str(), update.c_str());
            return false;
        }
        t.m_lastPrice = last;
        s.m_updateTime = t.m_updateTime = time;
    }
    now(t.m_adapterDate, t.m_adapterTime);
    if (!fMarket) {
        t.m_volume = s.m_volume = std::atoll(extractField(body, "totalvol").c_str());
        t.m_bidPrice[0] = s.m_bidPrice[0] = number(extractField(body, "bidprice"));
        t.m_bidVolume[0] = s.m_bidVolume[0] = std::atoll(extractField(body, "bidqty").c_str());
        t.m_askPrice[0] = s.m_askPrice[0] = number(extractField(body, "askprice"));
        t.m_askVolume[0] = s.m_askVolume[0] = std::atoll(extractField(body, "askqty").c_str());
    }
    if (s.m_preClosePrice != 0 && s.m_preSettlementPrice == 0) {
        t.m_preClosePrice = s.m_preClosePrice;
    } else {
        if (s.m_preClosePrice == 0) QV_LOG_INFO("", "preclose is 0 for code %s in map", symbol.c_str());
        const double p = number(extractField(body, "preclose"));
        if (p == 0) {
            QV_LOG_INFO("", "preclose received is 0 for code %s", symbol.c_str());
            return false;
        }
        if (!fMarket) {
            t.m_preSettlementPrice = s.m_preSettlementPrice = 1.0;
            t.m_preClosePrice = s.m_preClosePrice = p;
            t.m_volume = s.m_volume = std::atoll(extractField(body, "totalvol").c_str());
        } else if (s.m_preClosePrice == 0) {
            t.m_preSettlementPrice = s.m_preSettlementPrice = 1.0;
            t.m_preClosePrice = s.m_preClosePrice = p;
        }
    }
    t.m_turnover = static_cast<double>(s.m_volume) * s.m_lowerLimitPrice;
    t.m_tradingPhase = static_cast<char>('0' + std::atoi(session.c_str()));
    const bool newPhase = t.m_tradingPhase != s.m_tradingPhase;
    const bool resetLow = s.m_lowestPrice == 0 || newPhase;
    auto highLow = [&](const char* highKey, const char* lowKey) {
        const double h = number(extractField(body, highKey));
        const double l = number(extractField(body, lowKey));
        // Packed fields are read into values first: no reference may bind to them.
        const double stateHigh = s.m_highestPrice;
        const double stateLow = s.m_lowestPrice;
        t.m_highestPrice = newPhase ? h : std::max(h, stateHigh);
        t.m_lowestPrice = resetLow ? l : std::min(l, stateLow);
        if (!fMarket) {
            s.m_highestPrice = t.m_highestPrice;
            s.m_lowestPrice = t.m_lowestPrice;
        }
    };
    if (session == "1") {
        const double close = number(extractField(body, "close"));
        const double open = number(extractField(body, "open"));
        if (!fMarket) {
            if (s.m_askVolume[1] == 1 && s.m_openPrice != 0) {
                t.m_openPrice = s.m_openPrice;
            } else {
                t.m_openPrice = s.m_openPrice = open;
                s.m_askVolume[1] = 1;
            }
            t.m_closePrice = s.m_closePrice = close;
        } else {
            if (s.m_openPrice == 0) {
                t.m_openPrice = s.m_openPrice = open;
                t.m_askVolume[1] = s.m_askVolume[1] = 2;
            }
            if (s.m_closePrice == 0 && close != 0) t.m_closePrice = s.m_closePrice = close;
        }
        highLow("high", "low");
    } else if (session == "-1" || session == "-2") {
        const double close = number(extractField(body, "sessionclose"));
        const double open = number(extractField(body, "sessionopen"));
        if (!fMarket) {
            t.m_closePrice = s.m_closePrice = close;
            t.m_openPrice = s.m_openPrice = open;
        } else {
            if (s.m_openPrice == 0 && open != 0) t.m_openPrice = s.m_openPrice = open;
            if (s.m_closePrice == 0 && close != 0) t.m_closePrice = s.m_closePrice = close;
        }
        highLow("sessionhigh", "sessionlow");
    }
    if (fMarket) s = t;
    // The state's running markers and trade sums stay in the state.
    t.m_askVolume[1] = 0;
    t.m_openInterest = 0;
    t.m_upperLimitPrice = 0;
    t.m_lowerLimitPrice = 0;
    return true;
}

bool MHUSAConverter::parseToL2Trade(const std::string& body, L2Trade& r)
{
    zero(r, sizeof r, MsgType::L2Trade);
    setSource(r.m_source, m_source);
    const std::string symbol = extractField(body, "symbol");
    copyCode(r.m_instrumentKey, symbol);
    std::shared_ptr<L1Tick> state;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_codeMap.find(symbol);
        if (it == m_codeMap.end()) return false;
        state = it->second;
    }
    r.m_instrumentKey.m_exchangeID = state->m_instrumentKey.m_exchangeID;
    const std::string when = extractField(body, "lasttradetime");
    if (when != "0") {
        r.m_tradingDay = std::atoi(when.substr(0, 8).c_str());
        r.m_updateTime = when.size() > 8 ? std::atoi(when.substr(8, 9).c_str()) : 0;
        const int day = r.m_tradingDay;
        if (!isCurrentSession(day / 10000, day / 100 % 100, day % 100)) return false;
    }
    now(r.m_adapterDate, r.m_adapterTime);
    r.m_tradeGroupID = 0;
    r.m_tradeIndex = std::atoi(extractField(body, "dailynumberoftrades").c_str());
    r.m_tradePrice = number(extractField(body, "lasttradeprice"));
    r.m_tradeVolume = std::atoll(extractField(body, "lasttradeqty").c_str());
    r.m_functionCode[0] = static_cast<char>('0' + std::atoi(extractField(body, "sessionid").c_str()));
    r.m_tradeBSFlag[0] = 'N';
    L1Tick& s = *state;
    s.m_upperLimitPrice += static_cast<double>(r.m_tradeVolume) * r.m_tradePrice;
    s.m_openInterest += r.m_tradeVolume;
    s.m_lowerLimitPrice = s.m_openInterest > 0 ? s.m_upperLimitPrice / static_cast<double>(s.m_openInterest) : 0;
    return true;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
