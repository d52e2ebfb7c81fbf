#include <SarvikBLL/datacenter/InstrumentFile.h>

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

std::int32_t readLe32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(u[0]) | static_cast<std::uint32_t>(u[1]) << 8 |
                                     static_cast<std::uint32_t>(u[2]) << 16 | static_cast<std::uint32_t>(u[3]) << 24);
}

std::string fieldText(const char* p, std::size_t room)
{
    return std::string(p, strnlen(p, room));
}

} // namespace

InstrumentFile::Result InstrumentFile::inflateExactly(const char* data, std::size_t size, std::size_t expected,
                                                     std::string& out)
{
    // Deflate expands at most about 1032 to 1: a larger claim is not believed, and nothing
    // that size is allocated for it.
    if (expected / kMaxDeflateRatio > size + 1) return LengthMismatch;
    out.assign(expected, '\0');
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) return InflateFailed;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(expected);
    int rc = inflate(&zs, Z_FINISH);
    Result result = Ok;
    if (rc == Z_STREAM_END) {
        if (zs.total_out != expected) result = LengthMismatch;
    } else if ((rc == Z_OK || rc == Z_BUF_ERROR) && zs.avail_out == 0) {
        // Full before the stream ended: one byte more tells a longer body from a finished one.
        unsigned char probe[1];
        zs.next_out = probe;
        zs.avail_out = sizeof probe;
        rc = inflate(&zs, Z_FINISH);
        if (rc == Z_STREAM_END && zs.total_out == expected)
            result = Ok;
        else if (zs.total_out > expected)
            result = LengthMismatch;
        else
            result = InflateFailed;
    } else {
        result = InflateFailed;
    }
    inflateEnd(&zs);
    if (result != Ok) out.clear();
    return result;
}

InstrumentFile::Result InstrumentFile::decode(const char* data, std::size_t size, int minRecordSize,
                                              InstrumentFileHeader& header, std::string& body)
{
    body.clear();
    if (size < kHeaderSize) return Rejected;
    header.compressedSize = readLe32(data);
    header.uncompressedSize = readLe32(data + 4);
    header.recordCount = readLe32(data + 8);
    header.recordSize = readLe32(data + 12);
    const std::int64_t c = header.compressedSize;
    const std::int64_t u = header.uncompressedSize;
    const std::int64_t n = header.recordCount;
    const std::int64_t s = header.recordSize;
    if (c < 0 || static_cast<std::uint64_t>(c) + kHeaderSize != size) return Rejected;
    if (n < 0 || s < minRecordSize || u < 0 || n * s != u || u > kMaxInflatedBytes) return Rejected;
    if (c == 0) return InflateFailed;
    if (static_cast<std::uint64_t>(u) / kMaxDeflateRatio > static_cast<std::uint64_t>(c) + 1) return Rejected;
    return inflateExactly(data + kHeaderSize, static_cast<std::size_t>(c), static_cast<std::size_t>(u), body);
}

void InstrumentFile::instrumentRecord(const std::string& body, const InstrumentFileHeader& header, int i,
                                      Market::QuoteDef::QuoteInstrumentInfo& record)
{
    const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(header.recordSize);
    std::memcpy(record.data(), body.data() + at, Market::QuoteDef::QuoteInstrumentInfo::size);
}

void InstrumentFile::useEnglishName(Market::QuoteDef::QuoteInstrumentInfo& record)
{
    constexpr std::size_t englishAt = 441;
    constexpr std::size_t englishRoom = 320;
    constexpr std::size_t nameRoom = 64;
    const std::string english = record.getText(englishAt, englishRoom);
    record.setText(Market::QuoteDef::QuoteInstrumentInfo::NameAt, nameRoom, english);
}

std::vector<IndexMemberRecord> InstrumentFile::indexMembers(const std::string& body, const InstrumentFileHeader& header)
{
    std::vector<IndexMemberRecord> out;
    out.reserve(static_cast<std::size_t>(header.recordCount));
    for (std::int32_t i = 0; i < header.recordCount; ++i) {
        const char* r = body.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(header.recordSize);
        IndexMemberRecord m;
        m.indexCode = fieldText(r, 32);
        m.exchange = readLe32(r + 32);
        m.memberCode = fieldText(r + 36, 32);
        m.memberName = fieldText(r + 68, 64);
        out.push_back(std::move(m));
    }
    return out;
}

bool InstrumentFile::readWholeFile(const QString& path, std::string& bytes, std::int64_t maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    if (size < 0 || size > maxBytes) return false;
    bytes.resize(static_cast<std::size_t>(size));
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(&bytes[static_cast<std::size_t>(got)], size - got);
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

QString InstrumentFile::dataFileName(int kind)
{
    return QString::asprintf("instf%d.dat", kind);
}

QString InstrumentFile::digestFileName(int kind)
{
    return QString::asprintf("instf%d.md5", kind);
}
