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
