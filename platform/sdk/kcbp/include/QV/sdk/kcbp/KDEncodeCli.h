#pragma once

// The KCBP kit's password encoder. Mode 6 is the one the sessions use; the result is a
// NUL-terminated text in pDestData (at most nDestDataBufLen - 1 characters). Returns the
// length of the text, or -1 when an argument is unfit (the buffer then holds "").

#define KDENCODE_API extern "C" __attribute__((visibility("default")))

#define KDCOMPLEX_ENCODE 6

KDENCODE_API int KDEncode(int nEncode_Level, unsigned char* pSrcData, int nSrcDataLen, unsigned char* pDestData,
                          int nDestDataBufLen, void* pKey, int nKeyLen);
