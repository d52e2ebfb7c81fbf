// Feeds arbitrary bytes as a ".qvdat" file to the buffer codec and to the file reader; both
// must agree and neither may read past the data or crash.
#include <QV/Base/Common/RawDataFormat.h>

#include "../src/RawDataFileReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

using QV::Base::Common::RawDataFileReader;
using QV::Base::Common::RawDataFormat;
using QV::Base::Common::RawDataRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy so that the address sanitizer sees any over-read.
    std::unique_ptr<char[]> buffer(new char[size == 0 ? 1 : size]);
    if (size > 0) std::memcpy(buffer.get(), data, size);

    // The fast reading of a record time must agree with the general text parser.
    if (size >= RawDataFormat::TIME_TEXT_SIZE) {
        int64_t fast = -1;
        const RawDataFormat::Status status = RawDataFormat::decodeTime(buffer.get(), fast);
        const char* t = buffer.get();
        const std::string text = std::string(t, 4) + "-" + std::string(t + 4, 2) + "-" + std::string(t + 6, 2) + " " +
                                 std::string(t + 9, 2) + ":" + std::string(t + 11, 2) + ":" + std::string(t + 13, 9);
        int64_t slow = -1;
        const QV::Base::Common::UTC::ParseResult parsed = QV::Base::Common::UTC::parseText(text, slow);
        if (parsed == QV::Base::Common::UTC::PARSE_BEFORE_EPOCH) {
            if (status != RawDataFormat::RECORD_BAD_TIME) std::abort();
        } else if (status != RawDataFormat::RECORD_OK || fast != slow) {
            std::abort();
        }
    }

    std::string viaCodec;
    RawDataFormat::Status codecEnd = RawDataFormat::RECORD_END;
    size_t offset = 0;
    for (;;) {
        RawDataRecord r;
        size_t used = 0;
        codecEnd = RawDataFormat::decode(buffer.get() + offset, size - offset, r, used);
        if (codecEnd != RawDataFormat::RECORD_OK) break;
        if (used != r.size + RawDataFormat::RECORD_OVERHEAD || used > size - offset) std::abort();
        viaCodec.append(r.data, r.size);
        offset += used;
    }

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    RawDataFileReader reader;
    reader.attach(in, size);
    std::string viaReader;
    RawDataFormat::Status readerEnd = RawDataFormat::RECORD_END;
    RawDataRecord r;
    while ((readerEnd = reader.next(r)) == RawDataFormat::RECORD_OK) viaReader.append(r.data, r.size);

    if (viaCodec != viaReader || codecEnd != readerEnd) std::abort();
    return 0;
}
