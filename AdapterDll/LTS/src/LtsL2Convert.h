#pragma once

#include <QV/Base/Adapter/MDRecords.h>
#include <QV/sdk/lts/SecurityFtdcL2MDUserApiStruct.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The level-2 kit's four records into the framework's records, in one place. Each
// conversion fills a zeroed target (type and length already set) and returns false when the
// record is dropped: an exchange text other than "SSE" and "SZE", or an exchange outside
// the adapter's quoteExchanges. Kit texts are read within their arrays; doubles holding the
// invalid marker become 0; values too large for their integer field saturate (one log line
// for the first of them and every 10,000th after). One converter per adapter; the four
// kinds may convert at the same time on different threads.
class LtsL2Convert {
public:
    // The local date yyyymmdd and time HHMMSSmmm of the conversion.
    using LocalClock = std::function<void(int32_t& date, int32_t& time)>;

    LtsL2Convert(std::string adapterID, const std::string& source, std::set<Exchange> quoteExchanges);

    // Before the first conversion (tests): the clock that stamps adapterDate and adapterTime.
    void setLocalClock(LocalClock clock) { m_clock = std::move(clock); }

    bool OriginInfoToL2Tick(const _LTS_::CSecurityFtdcL2MarketDataField& d, L2Tick& t);
    bool OriginInfoToL2Index(const _LTS_::CSecurityFtdcL2IndexField& d, L2Index& t);
    bool OriginInfoToL2Order(const _LTS_::CSecurityFtdcL2OrderField& d, L2Order& t);
    bool OriginInfoToL2Trade(const _LTS_::CSecurityFtdcL2TradeField& d, L2Trade& t);

    uint64_t saturated() const { return m_saturated.load(); }

    // "SSE" -> 5, "SZE" -> 6, any other text 0 (exact, case-sensitive).
    static Exchange exchangeFromText(const char* text, std::size_t size);
    // "HH:MM:SS" -> HHMMSS x 1000: the colons dropped, the digits read up to the first other
    // character (at most six). No range check: 09:61:00 gives 96100000.
    static int32_t timeFromText(const char* text, std::size_t size);
    // "yyyymmdd" -> its number (at most eight digits, up to the first other character).
    static int32_t dayFromText(const char* text, std::size_t size);
    // The local wall clock as adapterDate and adapterTime, cached per second and thread.
    static void localNow(int32_t& date, int32_t& time);

private:
    bool common(const char* exchangeText, std::size_t exchangeSize, BaseMD& t);
    void stamp(const char* time, std::size_t size, BaseMD& t);
    static int64_t toInt64(double v, bool& cut);
    static int32_t toInt32(double v, bool& cut);
    void noteSaturated(const char* kind, const BaseMD& t);

    std::string m_adapterID;
    char m_source[8];
    std::set<Exchange> m_quoteExchanges;
    LocalClock m_clock;
    std::atomic<uint64_t> m_saturated{0};
};

} // namespace Adapter
} // namespace Base
} // namespace QV
