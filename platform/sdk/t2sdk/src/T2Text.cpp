#include "T2Text.h"

#include <iconv.h>

namespace t2_standin {

namespace {
std::string convert(const char* to, const char* from, const std::string& in)
{
    bool ascii = true;
    for (unsigned char c : in)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return in;
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return std::string();
    std::string out(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = &out[0];
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1) {
            if (dstLeft == 0) break;
            ++src; // not convertible: skip the byte
            --srcLeft;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}
} // namespace

std::string gbkToUtf8(const std::string& gbk) { return convert("UTF-8", "GBK", gbk); }
std::string utf8ToGbk(const std::string& utf8) { return convert("GBK", "UTF-8", utf8); }

} // namespace t2_standin
