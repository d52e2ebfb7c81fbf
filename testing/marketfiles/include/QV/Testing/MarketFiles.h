#pragma once

#include <QV/Testing/WebServer.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QV {
namespace Testing {

// The server's instrument files for one list of instruments: "instf%d.dat" of kinds 32
// (SSE), 33 (SZSE), 34 (HKEX), 36 (NASDAQ) and 37 (NYSE) with the 16-byte header, zlib body
// and 893-byte records; the index-member files of kinds 38 to 40 (132-byte records); the
// block file of kind 7 (zlib JSON); the calendar text of kind 6; and the ".md5" digests. It
// serves them through a WebServer under a base path, whole or broken in one of the ways a
// real server gets them wrong. Not thread-safe; build before serving.
class MarketFiles {
public:
    struct Instrument {
        std::string exchange; // "SESH", "SESZ", "HKEX", "NASDAQ", "NYSE" (the quote server's words)
        std::string code;
        double preClose = 0.0;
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

    // Instruments from any list with exchange, code and preClose members (the quote server's).
    template <typename List>
    static std::vector<Instrument> from(const List& list)
    {
        std::vector<Instrument> out;
        for (const auto& i : list) out.push_back({i.exchange, i.code, i.preClose});
        return out;
    }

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

    // 893-byte record of an instrument; names are "N<code>" and "EN <code>".
    static std::string instrumentRecord(int exchange, const std::string& code, double preClose,
                                        const std::string& rule = std::string());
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
    // The calendar gives every market one session over the whole trading day.
    void setOpenAllDay(bool open) { m_openAllDay = open; }

private:
    std::vector<Instrument> m_instruments;
    int m_day;
    bool m_openAllDay = false;
};

} // namespace Testing
} // namespace QV
