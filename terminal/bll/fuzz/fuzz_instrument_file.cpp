// One instrument or index-member file. The first byte picks the record kind (bit 0: index
// members) and whether the rest is taken as the whole file or as a body that gets a header of
// the fuzzer's own and is deflated first (bit 1), so the record walk is reached too.
#include <SarvikBLL/datacenter/InstrumentFile.h>

#include <SarvikCore/ZLibCompressor.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5) return 0;
    const bool members = data[0] & 1;
    const int minSize = members ? InstrumentFile::kIndexMemberRecordSize : InstrumentFile::kInstrumentRecordSize;
    std::string file;
    if (data[0] & 2) {
        // Header fields from the input; the record size fixed so the body can be whole.
        std::string plain(reinterpret_cast<const char*>(data) + 5, size - 5);
        const std::int32_t recordSize = minSize + (data[1] & 7);
        plain.resize((plain.size() / recordSize + 1) * recordSize, '\0');
        std::string body;
        if (ZLibCompressor::CompressBuf(plain, body) != 0) return 0;
        std::int32_t header[4] = {static_cast<std::int32_t>(body.size()), static_cast<std::int32_t>(plain.size()),
                                  static_cast<std::int32_t>(plain.size() / recordSize), recordSize};
        if (data[2] & 1) header[2] += data[3]; // a count that disagrees
        file.assign(reinterpret_cast<const char*>(header), sizeof header);
        file += body;
    } else {
        file.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    }
    InstrumentFileHeader header;
    std::string body;
    if (InstrumentFile::decode(file.data(), file.size(), minSize, header, body) != InstrumentFile::Ok) return 0;
    if (members) {
        for (const IndexMemberRecord& m : InstrumentFile::indexMembers(body, header))
            if (m.indexCode.size() > 32 || m.memberName.size() > 64) __builtin_trap();
        return 0;
    }
    for (std::int32_t i = 0; i < header.recordCount; ++i) {
        Market::QuoteDef::QuoteInstrumentInfo record;
        InstrumentFile::instrumentRecord(body, header, i, record);
        InstrumentFile::useEnglishName(record);
        if (record.name().size() > 63 || record.code().size() > 32) __builtin_trap();
    }
    return 0;
}
