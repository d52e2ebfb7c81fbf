#pragma once

#include <QV/Base/Adapter/MDRecords.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The US stock feed's messages as framework records: code-list messages make each code's
// state record (and raise InstrumentStatus outside 04:00-16:00 local time), quotes become
// L1Tick records built on the state, trades become L2Trade records and feed the state's
// running traded quantity and value. The running markers of the state stay in the state:
// a raised L1Tick carries none of them but the previous-close marker. The local clock is
// injected. One thread at a time (the connection's).
class MHUSAConverter {
public:
    // Local date yyyymmdd and time HHMMSSmmm.
    using Clock = std::function<void(int32_t& date, int32_t& time)>;

    explicit MHUSAConverter(std::string source, Clock clock = Clock());

    // The value of a quoted key ("key":"value"); empty when the key is missing or the value
    // has no closing quote.
    static std::string extractField(const std::string& body, const char* key);
    // The exchange of a code's market identifiers; false when the code is not used.
    static bool exchangeOf(const std::string& foreignMarket, const std::string& market, int32_t& exchange);
    // Today's local date, or yesterday's before 12:00; false for no calendar date.
    bool isCurrentSession(int year, int month, int day) const;

    // True when `status` is to be raised. `lineToRecord` is set when the code-list line is
    // new and should be recorded.
    bool handleCodeList(const std::string& body, InstrumentStatus& status, bool& lineToRecord);
    bool parseToL1Tick(const std::string& body, L1Tick& tick);
    bool parseToL2Trade(const std::string& body, L2Trade& trade);

    // Previous closes from the end-of-day file, by code.
    void setEodCloses(const std::map<std::string, double>& closes);
    // The exchange of an announced code; false when the code list did not announce it.
    bool exchangeOfCode(const std::string& code, int32_t& exchange) const;
    std::size_t codeCount() const;

    // The local date and time of the converter's clock.
    void now(int32_t& date, int32_t& time) const;

private:
    std::string m_source;
    Clock m_clock;
    mutable std::mutex m_mutex; // codeMap: read by the end-of-day reading on another thread
    std::map<std::string, std::shared_ptr<L1Tick>> m_codeMap;
    std::map<std::string, int> m_codeListSeen;
    std::map<std::string, double> m_eodCloseMap;
    // The exchange of every code with a state record, for readers on other threads.
    std::map<std::string, int32_t> m_exchanges;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
