// libKDEncodeCli.so: the stand-in password encoder. Mode 6 mixes every byte of the text
// with the key and writes it as two hex digits, so a text of up to 31 bytes fits the
// 64-byte buffer the sessions give. Only the loopback server undoes it.
#include <QV/sdk/kcbp/KDEncodeCli.h>

#include <cstddef>

KDENCODE_API int KDEncode(int nEncode_Level, unsigned char* pSrcData, int nSrcDataLen, unsigned char* pDestData,
                          int nDestDataBufLen, void* pKey, int nKeyLen)
{
    if (!pDestData || nDestDataBufLen <= 0) return -1;
    pDestData[0] = '\0';
    if (nEncode_Level != KDCOMPLEX_ENCODE || !pSrcData || nSrcDataLen < 0 || nKeyLen < 0 || (nKeyLen > 0 && !pKey))
        return -1;
    if (nSrcDataLen * 2 + 1 > nDestDataBufLen) return -1;
    static const char digits[] = "0123456789ABCDEF";
    const auto* key = static_cast<const unsigned char*>(pKey);
    for (int i = 0; i < nSrcDataLen; ++i) {
        unsigned char k = nKeyLen > 0 ? key[i % nKeyLen] : 0;
        unsigned char c = static_cast<unsigned char>(pSrcData[i] ^ k ^ static_cast<unsigned char>(0x5A + 7 * i));
        pDestData[2 * i] = static_cast<unsigned char>(digits[c >> 4]);
        pDestData[2 * i + 1] = static_cast<unsigned char>(digits[c & 15]);
    }
    pDestData[2 * nSrcDataLen] = '\0';
    return nSrcDataLen * 2;
}
