// "BottomConfig.xml" from the configuration server.
#include <SarvikLoglinDilog/ServerLineFiles.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IndexInfo info;
    ServerLineFiles::readBottomConfig(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)), info);
    return 0;
}
