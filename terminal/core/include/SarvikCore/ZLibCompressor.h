#pragma once

#include <SarvikCore/Export.h>

#include <string>

// Whole-buffer zlib (RFC 1950) compression of web-service bodies. Results are zlib's codes:
// 0 success, -2 stream, -3 data, -4 memory (also: inflated size above the cap), -5 buffer
// (input ends before the stream does). Raw-buffer outputs come from malloc and belong to the
// caller, who frees a non-null buffer in every case. Any thread.
class SARVIKCORE_API ZLibCompressor {
public:
    // Inflating stops with -4 beyond this many bytes, so a hostile peer cannot exhaust memory.
    static constexpr long kMaxInflatedBytes = 64L * 1024 * 1024;

    ZLibCompressor();
    ~ZLibCompressor();
    ZLibCompressor& operator=(const ZLibCompressor&);

    static int CompressBuf(unsigned char* in, unsigned char** out, long inLength, long* outLength);
    static int DecompressBuf(unsigned char* in, unsigned char** out, long inLength, long* outLength);
    // On 0 `out` receives the result; otherwise it keeps its content. `in` is not changed.
    static int CompressBuf(std::string& in, std::string& out);
    static int DecompressBuf(std::string& in, std::string& out);
};
