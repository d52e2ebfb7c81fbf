// Package bodies as a VDE feed server could send them, through the block and packet checks
// and the sequence count. The input is a run of bodies, each behind a 2-byte length.
#include "VdeFrame.h"
#include "VdeSequence.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using QV::Feeds::VdeFrame;
using QV::Feeds::VdeSequence;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VdeSequence sequence;
    std::size_t at = 0;
    while (at + 2 <= size) {
        std::size_t n = static_cast<std::size_t>(data[at]) | static_cast<std::size_t>(data[at + 1]) << 8;
        at += 2;
        if (n > size - at) n = size - at;
        // An exact-size copy, so that a read past the body is caught.
        std::vector<std::uint8_t> body(data + at, data + at + n);
        at += n;
        VdeFrame::Info info;
        if (VdeFrame::check(body.data(), body.size(), info) != VdeFrame::Check::Ok) continue;
        if (info.length < VdeFrame::kRawHeader || info.length > body.size()) std::abort();
        if (info.packet) {
            if (info.packetLength < static_cast<std::int32_t>(VdeFrame::kPacketHeader) ||
                info.packetLength > VdeFrame::kMaxPacket ||
                VdeFrame::kRawHeader + static_cast<std::size_t>(info.packetLength) > info.length)
                std::abort();
            sequence.check(info.category, info.seq);
        }
        if (n == 0 || (at < size && data[at - 1] == 0x5A)) sequence.resync();
    }
    return 0;
}
