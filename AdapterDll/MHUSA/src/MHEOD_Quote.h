#pragma once

#include "MHUSAConverter.h"

#include <QV/Base/Adapter/MDRecords.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The end-of-day closes of the US stock adapter: "afterTrading.csv" of the previous local
// day under the record root. At start it gives the previous closes; every day at the
// configured time of day it reads the file again and raises one end-of-day L1Tick per line
// whose code the feed announced. The local clock is injected.
// Owner's thread for set-up; the reading runs on the io_context the timer is on.
class MHEOD_Quote {
public:
    MHEOD_Quote(boost::asio::io_context& io, std::string source, MHUSAConverter::Clock clock = MHUSAConverter::Clock());
    virtual ~MHEOD_Quote();

    boost::signals2::signal<void(const L1Tick*)> sigL1Tick;

    void setReserved(const std::string& timeOfDay) { m_reserved = timeOfDay; }
    void setRecordFile(const std::string& root) { m_recordFile = root; }
    // The codes the feed announced, for their exchange (may be null).
    void setConverter(const MHUSAConverter* converter) { m_converter = converter; }

    // Loads the previous closes from the file.
    void setPriceClosingPrice();
    const std::map<std::string, double>& previousCloses() const { return m_closes; }
    // Arms the daily reading; false when `reserved` is no HH:MM:SS time.
    bool start();
    void stop();
    // The reading: one tick per line of an announced code.
    void handleFile();

    // The wait from a local time of day to the reading: today's time before 12:00,
    // tomorrow's from 12:00 (negative: at once). Milliseconds.
    static long long delayUntil(int32_t localTime, int secondsOfDay);
    // "HH:MM:SS" as seconds of the day; -1 when malformed.
    static int secondsOf(const std::string& text);
    static void parseSymbol(std::string& symbol);
    // A line as a tick (false for an empty or head line).
    bool parseLineToTick(const std::string& line, L1Tick& tick, std::string& original) const;
    void parseToPreClosingPrice(const std::string& line);
    // recordFile/<previous local day>/afterTrading.csv
    std::string path() const;

private:
    void arm(long long delayMs);

    boost::asio::steady_timer m_timer;
    std::string m_source;
    MHUSAConverter::Clock m_clock;
    std::string m_recordFile;
    std::string m_reserved;
    const MHUSAConverter* m_converter = nullptr;
    std::map<std::string, double> m_closes;
    bool m_armed = false;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
