#include "VozudDeflate.h"

#include <zlib.h>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

struct VozudDeflate::Streams {
    z_stream def{};
    z_stream inf{};
    bool defReady = false;
    bool infReady = false;
};

VozudDeflate::VozudDeflate() : m_streams(new Streams)
{
    // Window bits -15: raw DEFLATE both ways, as the server frames it.
    m_streams->defReady = deflateInit2(&m_streams->def, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8,
                                       Z_DEFAULT_STRATEGY) == Z_OK;
    m_streams->infReady = inflateInit2(&m_streams->inf, -15) == Z_OK;
}

VozudDeflate::~VozudDeflate()
{
    if (m_streams->defReady) deflateEnd(&m_streams->def);
    if (m_streams->infReady) inflateEnd(&m_streams->inf);
}

bool VozudDeflate::deflate(const char* text, std::size_t length, std::string& out)
{
    z_stream& z = m_streams->def;
    if (!m_streams->defReady || length > 0x7fffffffu) return false;
    deflateReset(&z);
    out.resize(deflateBound(&z, static_cast<uLong>(length)));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text));
    z.avail_in = static_cast<uInt>(length);
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = ::deflate(&z, Z_FINISH);
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    out.resize(out.size() - z.avail_out);
    return true;
}

VozudDeflate::Inflated VozudDeflate::inflate(const void* body, std::size_t length, std::string& out, std::size_t cap)
{
    z_stream& z = m_streams->inf;
    out.clear();
    if (!m_streams->infReady || length > 0x7fffffffu) return Inflated::Failed;
    inflateReset(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<void*>(body));
    z.avail_in = static_cast<uInt>(length);
    // Start from a few times the body and grow as the data really inflates, up to the cap.
    std::size_t size = std::min<std::size_t>(cap + 1, std::max<std::size_t>(256, length * 4));
    out.resize(size);
    std::size_t produced = 0;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(&out[produced]);
        z.avail_out = static_cast<uInt>(out.size() - produced);
        const uInt before = z.avail_out;
        const int rc = ::inflate(&z, Z_NO_FLUSH);
        produced += before - z.avail_out;
        if (produced > cap) {
            out.resize(cap);
            return Inflated::TooLarge;
        }
        if (rc == Z_STREAM_END) {
            out.resize(produced);
            return Inflated::Ok;
        }
        if (rc == Z_BUF_ERROR || (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)) {
            // Input used up before the stream's end: a cut body.
            out.resize(produced);
            return Inflated::Cut;
        }
        if (rc != Z_OK) {
            out.resize(produced);
            return Inflated::Failed;
        }
        if (z.avail_out == 0) {
            if (out.size() > cap) { // already one byte past the cap and still going
                out.resize(cap);
                return Inflated::TooLarge;
            }
            out.resize(std::min(cap + 1, out.size() * 2));
        }
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
