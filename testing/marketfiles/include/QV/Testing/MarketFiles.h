#pragma once

#include <QV/Testing/Universe.h>
#include <QV/Testing/WebServer.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QV {
namespace Testing {

// The server's instrument files for one list of instruments: "instf%d.dat" of kinds 32
// (SSE), 33 (SZSE), 34 (HKEX), 36 (NASDAQ) and 37 (NYSE) with the 16-byte header, zlib body
// and 893-byte records; the index-member files of kinds 38 to 40 (132-byte records); the
// block file of kind 7 (zlib JSON); the calendar text of kind 6; and the ".md5" digests. An
// instrument of the shared Universe carries its whole record (names, flags, state, warrant
// fields) and such a list takes its member files and block tree from the Universe too; a
// bare instrument gets a placeholder record ("N<code>", "EN <code>"). It
// serves them through a WebServer under a base path, whole or broken in one of the ways a
// real server gets them wrong. Not thread-safe; build before serving.
class MarketFiles {
public:
    struct Instrument {
        Instrument() = default;
        Instrument(std::string exchange_, std::string code_, double preClose_, int type_ = 1,
                   std::string underlying_ = std::string())
            : exchange(std::move(exchange_))
            , code(std::move(code_))
            , preClose(preClose_)
            , type(type_)
            , underlying(std::move(underlying_))
        {
        }

        std::string exchange; // "SESH", "SESZ", "HKEX", "NASDAQ", "NYSE" (the quote server's words)
        std::string code;
        double preClose = 0.0;
        // Security-type word of the record (offset 168): 1 a stock, 4 an index; the derivative
        // categories are 0xF0000/0xF0001, 0x100000/0x100001, 0x40000/0x40001, 0x80000/0x80001.
        int type = 1;
        // The underlying's code (offset 40). A Hong Kong record that names one is a related
        // instrument and carries the related-row values (see instrumentRecord).
        std::string underlying;
        // The Universe's instrument, whose record this one is (null: a placeholder record).
        const Universe::Instrument* detail = nullptr;
    };

    enum class Fault {
        None,
        WrongDigest,     // a digest of other bytes
        ShortDigest,     // 31 digits
        LowerCaseDigest, // the right digest in lower case (a correct file)
        EmptyDigest,
        MissingDigest,   // 404 for the digest
        ShortBody,       // the data file cut short, digest of the whole
        CountMismatch,   // header N x S disagrees with U; digest matches the served bytes
        ErrorPage,       // 404 HTML page for the data file
        BadJson,         // kind 7 only: a body that is not JSON; digest matches
    };

    explicit MarketFiles(std::vector<Instrument> instruments, int tradingDay = 20240528);

    // Instruments from any list with exchange, code and preClose members (the quote server's):
    // the Universe's record of each it knows, a placeholder record of the others.
    template <typename List>
    static std::vector<Instrument> from(const List& list)
    {
        std::vector<Instrument> out;
        for (const auto& i : list) out.push_back(known(i.exchange, i.code, i.preClose));
        return out;
    }
    static Instrument known(const std::string& exchange, const std::string& code, double preClose);
    // Every instrument of the Universe that the files list, in its order.
    static std::vector<Instrument> fromUniverse();

    // Derivatives of one Hong Kong underlying, as the HKEX file lists them after the stocks:
    // codes from firstCode on (five digits), two of each of the first two categories (calls and
    // puts, bulls and bears), one of each other category, and one of a type word no category
    // takes (0x40002).
    static std::vector<Instrument> derivativesOf(const std::string& underlying, int firstCode);

    static int exchangeNumber(const std::string& word);
    // The file kind that lists an exchange's instruments (0 for none).
    static int kindOfExchange(int exchange);

    // Bytes of a file kind (instrument kinds take an optional record size).
    std::string instrumentFile(int kind, int recordSize = 893) const;
    std::string indexMemberFile(int kind, int recordSize = 132) const;
    std::string blockFile() const;
    std::string calendarText() const;
    std::string fileOf(int kind) const;
    // The records of one instrument kind, without header (for benchmarks and decoders).
    std::vector<std::string> instrumentRecords(int kind) const;

    // 893-byte placeholder record of an instrument; names are "N<code>" and "EN <code>".
    static std::string instrumentRecord(int exchange, const std::string& code, double preClose,
                                        const std::string& rule = std::string());
    // A related instrument's record also carries the values of its related row, made from the
    // number n of its code: int32 180 listing date 20240102, 184 maturity 20261231, 288
    // conversion ratio 10, 308 last trading date 20261230, 761 issuer number n % 100; double
    // 220 strike 100.25 + n % 50, 280 call price 90 + n % 7, 292 implied volatility 0.375, 386
    // spot at issue 0.5; int64 300 outstanding quantity 123456789; and at 765 the issuer's
    // name "Issuer <code> Securities (Asia) Limited" (a text of up to 128 bytes). The warrant
    // page reads maturity, ratio and strike at 184, 288 and 220.
    // An instrument of the Universe gets its own record instead: names (UTF-8) at 72 and 441,
    // search letters at 417, type at 168, lot size 204, tick 208, currency 268, flags (one
    // byte, 1 for yes) 312 Stock Connect, 313 derivatives, 406 margin, 407 short selling,
    // state 314, previous close 330 (and 322 when the type has bit 0x10000), tick class 408 (1,
    // spread table A, for Hong Kong), decimals 412;
    // a derivative also its underlying 40, listing date 180, maturity 184, strike 220, call
    // price 280, conversion ratio 288, implied volatility 292, outstanding quantity 300, last
    // trading day 308, spot at issue 386, issuer number 761 and issuer 765.
    static std::string instrumentRecord(const Instrument& instrument);
    static std::string detailedRecord(const Universe::Instrument& instrument);
    static std::string withHeader(const std::string& plain, int count, int recordSize);
    static std::string deflate(const std::string& plain);
    static std::string md5Hex(const std::string& bytes);

    // Serves kind's "instf%d.dat" and "instf%d.md5" under base ("/files/"), as told.
    void serve(WebServer& server, const std::string& base, int kind, Fault fault = Fault::None) const;
    void serveAll(WebServer& server, const std::string& base, const std::vector<int>& kinds) const;
    // Serves given bytes as a kind's data file with their true digest.
    static void serveBytes(WebServer& server, const std::string& base, int kind, const std::string& bytes);

    const std::vector<Instrument>& instruments() const { return m_instruments; }
    int tradingDay() const { return m_day; }
    // The trading day (yyyymmdd) the calendar's sessions lie on; a server whose day follows its
    // clock moves it at midnight.
    void setTradingDay(int day) { m_day = day; }
    // The calendar gives every market one session over the whole trading day.
    void setOpenAllDay(bool open) { m_openAllDay = open; }
    // The US trading day (yyyymmdd, the date in New York) of the calendar open all day: the
    // quote server stamps US minutes with New York's date and time. 0: the trading day.
    void setUsTradingDay(int day) { m_usDay = day; }
    int usTradingDay() const { return m_usDay; }
    // Which version of the Universe's block tree the block file holds (1 by default; 2 has
    // fewer markets and blocks). Lists without Universe instruments keep their small tree.
    void setBlockVersion(int version) { m_blockVersion = version; }
    int blockVersion() const { return m_blockVersion; }

private:
    bool detailed() const;
    std::string universeBlockFile() const;

    std::vector<Instrument> m_instruments;
    int m_day;
    int m_usDay = 0;
    bool m_openAllDay = false;
    int m_blockVersion = 1;
};

} // namespace Testing
} // namespace QV
