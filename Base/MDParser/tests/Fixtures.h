#pragma once

// Small generators of exchange input for the parser tests and benchmarks: raw blocks,
// Shanghai text files, DBF tables, Shenzhen binary messages, OMD-C messages, and a
// collector that copies every record the parser raises.

#include <QV/Base/MDParser/MDParser.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace mdtest {

using namespace QV::Base::Adapter;

// A RawMD block: 16-byte header then the payload.
inline std::vector<char> rawBlock(MsgType type, const std::string& payload, const char* source = "TEST")
{
    std::vector<char> block(16 + payload.size());
    std::int32_t t = static_cast<std::int32_t>(type);
    std::int32_t length = static_cast<std::int32_t>(block.size());
    std::memcpy(block.data(), &t, 4);
    std::memcpy(block.data() + 4, &length, 4);
    std::strncpy(block.data() + 8, source, 8);
    std::memcpy(block.data() + 16, payload.data(), payload.size());
    return block;
}

inline void feed(QV::Base::MDParser::MDParser& parser, const std::vector<char>& block)
{
    parser.parsePackage(block.data(), static_cast<unsigned>(block.size()));
}

// Writes text right-aligned into a column of `width` bytes at `offset`.
inline void putRight(std::string& line, std::size_t offset, std::size_t width, const std::string& text)
{
    std::string cell = text.size() >= width ? text.substr(0, width) : std::string(width - text.size(), ' ') + text;
    line.replace(offset, width, cell);
}

inline void putLeft(std::string& line, std::size_t offset, const std::string& text)
{
    line.replace(offset, text.size(), text);
}

// ---- Shanghai MKTDT00 / MKTDT03 -------------------------------------------------------

// Lines use "|" separators between columns, as the exchange's files do.
inline std::string mktdtLine(const char* kind, const std::string& code, std::size_t width)
{
    std::string line(width, ' ');
    putLeft(line, 0, kind);
    line[5] = '|';
    putLeft(line, 6, code);
    line[width - 1] = '\n';
    return line;
}

struct IndexLine {
    std::string code;
    std::string volume = "0", turnover = "0", preClose = "0", open = "0", high = "0", low = "0", last = "0", close = "0";
    std::string text() const
    {
        std::string l = mktdtLine("MD001", code, 150);
        putRight(l, 22, 16, volume);
        putRight(l, 39, 16, turnover);
        putRight(l, 56, 11, preClose);
        putRight(l, 68, 11, open);
        putRight(l, 80, 11, high);
        putRight(l, 92, 11, low);
        putRight(l, 104, 11, last);
        putRight(l, 116, 11, close);
        for (std::size_t sep : {21, 38, 55, 67, 79, 91, 103, 115, 127}) l[sep] = '|';
        return l;
    }
};

struct StockLine {
    std::string kind = "MD002";
    std::string code;
    std::string volume = "0", turnover = "0", preClose = "0", open = "0", high = "0", low = "0", last = "0", close = "0";
    std::string bidPrice[5] = {"0", "0", "0", "0", "0"}, bidVolume[5] = {"0", "0", "0", "0", "0"};
    std::string askPrice[5] = {"0", "0", "0", "0", "0"}, askVolume[5] = {"0", "0", "0", "0", "0"};
    std::string preIopv = "0", iopv = "0";
    std::string phase = "T111    ";
    std::string text() const
    {
        const bool fund = kind == "MD004";
        std::string l = mktdtLine(kind.c_str(), code, fund ? 424 : 400);
        putRight(l, 22, 16, volume);
        putRight(l, 39, 16, turnover);
        putRight(l, 56, 11, preClose);
        putRight(l, 68, 11, open);
        putRight(l, 80, 11, high);
        putRight(l, 92, 11, low);
        putRight(l, 104, 11, last);
        putRight(l, 116, 11, close);
        for (int k = 0; k < 5; ++k) {
            putRight(l, 128 + 50 * k, 11, bidPrice[k]);
            putRight(l, 140 + 50 * k, 12, bidVolume[k]);
            putRight(l, 153 + 50 * k, 11, askPrice[k]);
            putRight(l, 165 + 50 * k, 12, askVolume[k]);
            for (std::size_t sep : {127, 139, 152, 164}) l[sep + 50 * k] = '|';
        }
        if (fund) {
            putRight(l, 378, 11, preIopv);
            putRight(l, 390, 11, iopv);
            putLeft(l, 402, phase);
        } else {
            putLeft(l, 378, phase);
        }
        return l;
    }
};

// Header line of 82 bytes: date at 49, time "HH:MM:SS.sss" at 58.
inline std::string mktdt00(const std::string& date, const std::string& time, const std::string& lines)
{
    std::string header(82, ' ');
    putLeft(header, 0, "HEADER|MTP1.00");
    putLeft(header, 49, date);
    putLeft(header, 58, time);
    header[81] = '\n';
    return header + lines;
}

struct OptionLine {
    std::string code;
    std::string openInterest = "0", volume = "0", turnover = "0", preClose = "0", open = "0", high = "0", low = "0",
                last = "0", settlement = "0";
    std::string bidPrice[5] = {"0", "0", "0", "0", "0"}, bidVolume[5] = {"0", "0", "0", "0", "0"};
    std::string askPrice[5] = {"0", "0", "0", "0", "0"}, askVolume[5] = {"0", "0", "0", "0", "0"};
    std::string text() const
    {
        std::string l(440, ' ');
        putLeft(l, 0, "MD301");
        l[5] = '|';
        putLeft(l, 6, code);
        putRight(l, 15, 12, openInterest);
        putRight(l, 28, 16, volume);
        putRight(l, 45, 16, turnover);
        putRight(l, 62, 11, preClose);
        putRight(l, 74, 11, open);
        putRight(l, 111, 11, high);
        putRight(l, 123, 11, low);
        putRight(l, 135, 11, last);
        for (int k = 0; k < 5; ++k) {
            putRight(l, 147 + 50 * k, 11, bidPrice[k]);
            putRight(l, 159 + 50 * k, 12, bidVolume[k]);
            putRight(l, 172 + 50 * k, 11, askPrice[k]);
            putRight(l, 184 + 50 * k, 12, askVolume[k]);
        }
        putRight(l, 397, 11, settlement);
        l[439] = '\n';
        return l;
    }
};

inline std::string mktdt03(const std::string& time, const std::string& lines)
{
    std::string header(91, ' ');
    putLeft(header, 0, "HEADER|MTP1.00");
    putLeft(header, 67, time);
    header[90] = '\n';
    return header + lines;
}

// ---- DBF tables -----------------------------------------------------------------------

// A SHOW2003 record of 265 bytes; `cells` maps offsets to (width, text).
struct Cell {
    std::size_t offset, width;
    std::string text;
};

inline std::string dbfRecord(std::size_t size, const std::string& code, const std::vector<Cell>& cells)
{
    std::string r(size, ' ');
    putLeft(r, 1, code);
    for (const Cell& c : cells) putRight(r, c.offset, c.width, c.text);
    return r;
}

inline std::string show2003Header(const std::string& hhmmss, const std::string& date)
{
    std::string r(265, ' ');
    putLeft(r, 1, "000000");
    putLeft(r, 7, hhmmss);
    putLeft(r, 43, date);
    return r;
}

inline std::string sjshqHeader(const std::string& date, const std::string& factor, const std::string& time)
{
    std::string r(352, ' ');
    putLeft(r, 1, "000000");
    putLeft(r, 7, date);
    putRight(r, 15, 9, factor);
    putRight(r, 71, 9, time);
    return r;
}

// ---- Shenzhen binary ------------------------------------------------------------------

inline void putBE(std::string& s, std::size_t offset, std::uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) s[offset + static_cast<std::size_t>(i)] = static_cast<char>(v & 0xff);
}

// Frames a body as a whole message: type, body length, body, checksum.
inline std::string szMessage(std::uint32_t type, const std::string& body, bool goodChecksum = true)
{
    std::string m(8 + body.size() + 4, '\0');
    putBE(m, 0, type, 4);
    putBE(m, 4, body.size(), 4);
    m.replace(8, body.size(), body);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 8 + body.size(); ++i) sum += static_cast<unsigned char>(m[i]);
    putBE(m, 8 + body.size(), (sum & 0xff) + (goodChecksum ? 0 : 1), 4);
    return m;
}

inline void putText(std::string& s, std::size_t offset, std::size_t width, const std::string& text)
{
    std::string cell = text + std::string(width > text.size() ? width - text.size() : 0, ' ');
    s.replace(offset, width, cell.substr(0, width));
}

// Order 300192: the body is 51 bytes (offsets 8 to 58 of the message).
inline std::string szOrder(const std::string& code, std::int64_t price, std::int64_t qty, char side, char kind,
                           std::int64_t stamp, std::uint16_t channel = 2011, std::int64_t seq = 77)
{
    std::string m(59, '\0');
    putBE(m, 8, channel, 2);
    putBE(m, 10, static_cast<std::uint64_t>(seq), 8);
    putText(m, 21, 8, code);
    putText(m, 29, 4, "102");
    putBE(m, 33, static_cast<std::uint64_t>(price), 8);
    putBE(m, 41, static_cast<std::uint64_t>(qty), 8);
    m[49] = side;
    putBE(m, 50, static_cast<std::uint64_t>(stamp), 8);
    m[58] = kind;
    return szMessage(300192, m.substr(8));
}

inline std::string szTrade(const std::string& code, std::int64_t price, std::int64_t qty, char exec, std::int64_t stamp)
{
    std::string m(74, '\0');
    putBE(m, 8, 2011, 2);
    putBE(m, 10, 1001, 8);
    putBE(m, 21, 501, 8);
    putBE(m, 29, 502, 8);
    putText(m, 37, 8, code);
    putBE(m, 49, static_cast<std::uint64_t>(price), 8);
    putBE(m, 57, static_cast<std::uint64_t>(qty), 8);
    m[65] = exec;
    putBE(m, 66, static_cast<std::uint64_t>(stamp), 8);
    return szMessage(300191, m.substr(8));
}

struct SzEntry {
    std::string type;
    std::int64_t price = 0, qty = 0;
    std::uint16_t level = 0;
    std::int64_t orders = 0;
    std::vector<std::int64_t> queue;
};

inline std::string szSnapshotHead(const std::string& code, const std::string& phase, std::int64_t stamp,
                                  std::int64_t trades, std::int64_t volume, std::int64_t turnover, std::uint32_t entries)
{
    std::string m(77, '\0');
    putBE(m, 8, static_cast<std::uint64_t>(stamp), 8);
    putBE(m, 16, 1, 2);
    putText(m, 21, 8, code);
    putText(m, 33, 8, phase);
    putBE(m, 49, static_cast<std::uint64_t>(trades), 8);
    putBE(m, 57, static_cast<std::uint64_t>(volume), 8);
    putBE(m, 65, static_cast<std::uint64_t>(turnover), 8);
    putBE(m, 73, entries, 4);
    return m;
}

inline std::string szStock(const std::string& code, const std::string& phase, const std::vector<SzEntry>& entries,
                           std::int64_t stamp = 20240105093015250LL)
{
    std::string m = szSnapshotHead(code, phase, stamp, 42, 1234500, 987654321, static_cast<std::uint32_t>(entries.size()));
    for (const SzEntry& e : entries) {
        std::string x(32 + 8 * e.queue.size(), '\0');
        putText(x, 0, 2, e.type);
        putBE(x, 2, static_cast<std::uint64_t>(e.price), 8);
        putBE(x, 10, static_cast<std::uint64_t>(e.qty), 8);
        putBE(x, 18, e.level, 2);
        putBE(x, 20, static_cast<std::uint64_t>(e.orders), 8);
        putBE(x, 28, e.queue.size(), 4);
        for (std::size_t i = 0; i < e.queue.size(); ++i) putBE(x, 32 + 8 * i, static_cast<std::uint64_t>(e.queue[i]), 8);
        m += x;
    }
    return szMessage(300111, m.substr(8));
}

inline std::string szIndex(const std::string& code, const std::vector<std::pair<std::string, std::int64_t>>& entries)
{
    std::string m = szSnapshotHead(code, "T0", 20240105093015250LL, 0, 50000, 1230000, static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) {
        std::string x(10, '\0');
        putText(x, 0, 2, e.first);
        putBE(x, 2, static_cast<std::uint64_t>(e.second), 8);
        m += x;
    }
    return szMessage(309011, m.substr(8));
}

// ---- OMD ------------------------------------------------------------------------------

template <typename T>
void putLE(std::string& s, std::size_t offset, T v)
{
    std::memcpy(&s[offset], &v, sizeof v);
}

// Nanoseconds since 1970 of a Hong Kong (UTC+8) time on 2024-01-05.
inline std::uint64_t hkTime(int hh, int mm, int ss, int ms = 0)
{
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = hh;
    t.tm_min = mm;
    t.tm_sec = ss;
    std::int64_t utc = static_cast<std::int64_t>(timegm(&t)) - 8 * 3600;
    return static_cast<std::uint64_t>(utc) * 1000000000ULL + static_cast<std::uint64_t>(ms) * 1000000ULL;
}

// An OMD-C message of `size` bytes with its size and type filled in.
inline std::string omdMessage(std::uint16_t type, std::size_t size)
{
    std::string m(size, '\0');
    putLE<std::uint16_t>(m, 0, static_cast<std::uint16_t>(size));
    putLE<std::uint16_t>(m, 2, type);
    return m;
}

// A type-2008 block: channel, sequence, line flag and send time, then the message.
inline std::vector<char> omdBlock(const std::string& message, std::uint64_t sendTime, std::uint16_t channel = 10,
                                  std::uint32_t seq = 0, std::uint8_t lineFlag = 1)
{
    std::string head(17, '\0');
    putLE<std::uint16_t>(head, 0, channel);
    putLE<std::uint32_t>(head, 2, seq);
    head[8] = static_cast<char>(lineFlag);
    putLE<std::uint64_t>(head, 9, sendTime);
    return rawBlock(MsgType::RawOMD, head + message);
}

// Enumerations of packed records, compared as numbers.
template <typename E>
int num(E e)
{
    return static_cast<int>(e);
}

// ---- Collector ------------------------------------------------------------------------

// Copies every raised record; safe for records raised from the VDE workers.
struct Collector {
    std::mutex mutex;
    std::vector<L1Tick> l1;
    std::vector<std::vector<char>> l2; // whole L2Tick blocks, order detail included
    std::vector<L2Index> indexes;
    std::vector<L2Order> orders;
    std::vector<L2Trade> trades;
    std::vector<InstrumentStatus> statuses;
    std::vector<const L1Tick*> l1Pointers;

    void attach(QV::Base::MDParser::MDParser& p)
    {
        p.sigL1Tick.connect([this](L1Tick* t) {
            std::lock_guard<std::mutex> l(mutex);
            l1.push_back(*t);
            l1Pointers.push_back(t);
        });
        p.sigL2Tick.connect([this](L2Tick* t) {
            std::lock_guard<std::mutex> l(mutex);
            const char* b = reinterpret_cast<const char*>(t);
            l2.emplace_back(b, b + t->m_length);
        });
        p.sigL2Index.connect([this](L2Index* i) {
            std::lock_guard<std::mutex> l(mutex);
            indexes.push_back(*i);
        });
        p.sigL2Order.connect([this](L2Order* o) {
            std::lock_guard<std::mutex> l(mutex);
            orders.push_back(*o);
        });
        p.sigL2Trade.connect([this](L2Trade* t) {
            std::lock_guard<std::mutex> l(mutex);
            trades.push_back(*t);
        });
        p.sigInstrumentStatus.connect([this](InstrumentStatus* s) {
            std::lock_guard<std::mutex> l(mutex);
            statuses.push_back(*s);
        });
    }

    const L2Tick& l2At(std::size_t i) const { return *reinterpret_cast<const L2Tick*>(l2.at(i).data()); }
    std::size_t total() const { return l1.size() + l2.size() + indexes.size() + orders.size() + trades.size() + statuses.size(); }
    void clear()
    {
        l1.clear();
        l2.clear();
        indexes.clear();
        orders.clear();
        trades.clear();
        statuses.clear();
        l1Pointers.clear();
    }
};

} // namespace mdtest
