#pragma once

// The server's instrument and index-member files: a 16-byte header (compressed length C,
// inflated length U, record count N, record size S; little-endian int32) and a zlib body of N
// records of S bytes. The header is believed only as far as the bytes justify: the file must
// be exactly C + 16 long, N x S must equal U (in 64 bits), U is capped, and inflating stops at
// U. Reentrant: any thread.

#include <SarvikBLL/Export.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct InstrumentFileHeader {
    std::int32_t compressedSize = 0;
    std::int32_t uncompressedSize = 0;
    std::int32_t recordCount = 0;
    std::int32_t recordSize = 0;
};

// One record of an index-member file (kinds 38 to 40).
struct IndexMemberRecord {
    std::string indexCode;
    std::int32_t exchange = 0;
    std::string memberCode;
    std::string memberName;
};

class SARVIKBLL_API InstrumentFile {
public:
    InstrumentFile() = delete;

    static constexpr std::size_t kHeaderSize = 16;
    static constexpr int kInstrumentRecordSize = 893;
    static constexpr int kIndexMemberRecordSize = 132;
    // No server file comes near this; a header claiming more is not believed.
    static constexpr std::int64_t kMaxInflatedBytes = 256LL * 1024 * 1024;
    // The most one compressed byte can stand for in a zlib stream.
    static constexpr std::size_t kMaxDeflateRatio = 1032;

    enum Result {
        Ok = 0,
        Rejected,       // length, header or record size wrong: nothing said to the user
        InflateFailed,  // the body is not a zlib stream
        LengthMismatch, // the body inflates to other than N x S bytes
    };

    // Checks the file's bytes and inflates the body into `body` (N x S bytes on Ok).
    static Result decode(const char* data, std::size_t size, int minRecordSize, InstrumentFileHeader& header,
                         std::string& body);
    // Inflates a zlib stream that must come to exactly `expected` bytes.
    static Result inflateExactly(const char* data, std::size_t size, std::size_t expected, std::string& out);

    // The first 893 bytes of record i of an inflated body.
    static void instrumentRecord(const std::string& body, const InstrumentFileHeader& header, int i,
                                 Market::QuoteDef::QuoteInstrumentInfo& record);
    // In the English interface the name field takes the English name, cut to 63 bytes.
    static void useEnglishName(Market::QuoteDef::QuoteInstrumentInfo& record);
    // Every record of an inflated index-member body.
    static std::vector<IndexMemberRecord> indexMembers(const std::string& body, const InstrumentFileHeader& header);

    // Reads a whole file of at most maxBytes; false when it cannot be read or is larger.
    static bool readWholeFile(const QString& path, std::string& bytes, std::int64_t maxBytes);
    // The file name of a kind: "instf%d.dat" / "instf%d.md5".
    static QString dataFileName(int kind);
    static QString digestFileName(int kind);
};
