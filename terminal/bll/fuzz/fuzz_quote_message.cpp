// One server message: the first byte picks the message type (low five bits) and whether the
// rest is deflated before it is handed over (top bit), so the list decoders, which inflate
// first, are reached too. The rest is the inner message as the decoder meets it after the
// envelope. Run with -dict=terminal/bll/fuzz/quote.dict for the server's number texts.
#include <SarvikBLL/communication/request_handler.h>

#include <SarvikCore/ZLibCompressor.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static NetApi::NetClient::request_handler handler;
    if (size == 0) return 0;
    std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 0x80) {
        std::string packed;
        if (ZLibCompressor::CompressBuf(content, packed) != 0) return 0;
        content.swap(packed);
    }
    handler.request_parse(data[0] % 32, content);
    return 0;
}
