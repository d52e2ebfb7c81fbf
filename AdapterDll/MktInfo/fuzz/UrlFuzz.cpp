// Any text as a table address.
#include "HttpClient.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string host, port, path;
    QV::Base::Adapter::HttpClient::parse_url(std::string(reinterpret_cast<const char*>(data), size), host, port, path);
    return 0;
}
