// The received quote-server byte stream: frames cut as the bytes arrive in pieces, each whole
// frame decoded into records.
#include "communication/FrameCutter.h"

#include <SarvikBLL/communication/request_handler.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static NetApi::NetClient::request_handler handler;
    NetApi::NetClient::FrameCutter cutter;
    // The first byte picks the piece size, so splits fall everywhere.
    const std::size_t step = size ? (data[0] % 64) + 1 : 1;
    for (std::size_t at = 1; at < size; at += step) {
        cutter.append(data + at, at + step <= size ? step : size - at);
        const char* frame = nullptr;
        std::size_t len = 0;
        NetApi::NetClient::FrameCutter::Result r;
        while ((r = cutter.next(frame, len)) == NetApi::NetClient::FrameCutter::Result::Frame) {
            // Every frame handed out is exactly its prefix and the body the prefix declares.
            std::uint32_t body = 0;
            const int head = NetApi::NetClient::readFramePrefix(reinterpret_cast<const unsigned char*>(frame), len, body);
            if (head <= 0 || body == 0 || static_cast<std::size_t>(head) + body != len) __builtin_trap();
            handler.handle_request(frame, static_cast<int>(len));
        }
        if (r == NetApi::NetClient::FrameCutter::Result::Broken) break;
    }
    return 0;
}
