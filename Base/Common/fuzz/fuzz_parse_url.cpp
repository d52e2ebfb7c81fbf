// Address texts of the configuration: scheme://host:port[/path[?k=v<sep>k=v]].
#include <QV/Base/Common/Utils.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    using QV::Base::Common::Utils;
    const char separator = static_cast<char>(data[0]); // the caller chooses it
    const std::string url(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string scheme, host, path;
    int port = 0;
    std::map<std::string, std::string> query;
    if (Utils::parseUrl(url, scheme, host, port, separator) && (port < 0 || port > 65535)) __builtin_trap();
    if (Utils::parseUrl(url, scheme, host, port, path, query, separator) && (port < 0 || port > 65535))
        __builtin_trap();
    return 0;
}
