// The quote-server line list's addresses (from a downloaded list and the settings).
#include <SarvikBLL/communication/client.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    boost::asio::ip::tcp::endpoint endpoint;
    NetApi::NetClient::client::parseAddress(std::string(reinterpret_cast<const char*>(data), size), endpoint);
    return 0;
}
