// One server message: the first byte is the message type, the rest its inner message (lists
// are inflated first), as the decoder meets it after the envelope.
#include <SarvikBLL/communication/request_handler.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static NetApi::NetClient::request_handler handler;
    if (size == 0) return 0;
    std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
    handler.request_parse(data[0] % 32, content);
    return 0;
}
