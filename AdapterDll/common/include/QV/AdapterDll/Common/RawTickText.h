#pragma once

#include <QV/Base/Adapter/MDRecords.h>

#include <cstddef>
#include <string>

namespace QV {
namespace AdapterDll {

// The heads and line layouts of the raw tick text files: comma-separated, prices in fixed
// notation with six decimals, six common columns first (exchange_time, adapter_time,
// hub_time, source, exchange, code). The line functions append one line with its line end.
class RawTickText {
public:
    // How the exchange column names an exchange number.
    enum class ExchangeColumn {
        ShanghaiShenzhen, // "SESH" for 5, "SESZ" for 6, empty otherwise
        ShortName,        // "NA" .. "INDEX" for 0 .. 13, empty otherwise
    };

    static const char* tickHead();
    static const char* indexHead();
    static const char* queueHead();
    static const char* orderHead();
    static const char* tradeHead();

    static std::string exchangeText(int exchange, ExchangeColumn column);

    // `now` is the writer's Beijing time text (26 characters): its date starts the
    // exchange_time column and it fills adapter_time and hub_time.
    static void tickLine(std::string& out, const Base::Adapter::L2Tick& r, const std::string& now, ExchangeColumn c);
    // The order queue entries follow the record; `length` is how many bytes of it are
    // present, so a count larger than the bytes carry prints only the entries present.
    static void queueLine(std::string& out, const Base::Adapter::L2Tick& r, std::size_t length, const std::string& now,
                          ExchangeColumn c);
    static void indexLine(std::string& out, const Base::Adapter::L2Index& r, const std::string& now, ExchangeColumn c);
    static void orderLine(std::string& out, const Base::Adapter::L2Order& r, const std::string& now, ExchangeColumn c);
    static void tradeLine(std::string& out, const Base::Adapter::L2Trade& r, const std::string& now, ExchangeColumn c);

    // Helpers the other line writers share.
    static void appendPrice(std::string& out, double value);      // "%.6f"
    static void appendPriceOrEmpty(std::string& out, double value); // empty for 0
    static void appendInt(std::string& out, long long value);
    // A fixed-size text field up to its first NUL.
    static void appendField(std::string& out, const char* field, std::size_t size);
    static void commonColumns(std::string& out, const Base::Adapter::BaseMD& r, const std::string& now,
                              ExchangeColumn c);
};

} // namespace AdapterDll
} // namespace QV
