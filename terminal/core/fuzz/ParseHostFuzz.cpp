// Web-service host texts ("host[:port][/prefix]") from the downloaded server lists.
#include <SarvikCore/WebBasisAPI.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ParseHostFuzzTag;
template <>
struct WebBasisAccess<ParseHostFuzzTag> {
    static void parseHost(const std::string& host, std::vector<std::string>& parts)
    {
        WebBasisAPI::parseHost(host, parts, "443");
    }
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> parts;
    WebBasisAccess<ParseHostFuzzTag>::parseHost(std::string(reinterpret_cast<const char*>(data), size), parts);
    return 0;
}
