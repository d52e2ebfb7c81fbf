#pragma once

#include <SarvikBLL/Export.h>

#include <cstdint>

struct KLineSendData;

// The flat form of a K-line request, copied as one block to the K-line worker's threads:
// no pointers, no Qt objects. Texts are UTF-8, cut to fit and always zero-terminated.
struct SARVIKBLL_API CKLineSendData {
    char code[32] = {};
    char webType[8] = {};
    std::int32_t exchange = 0;
    std::int32_t type = 0;
    std::int32_t stockRight = 0;
    char startTime[20] = {};  // "yyyy/MM/dd HH:mm"
    std::int32_t count = 0;
    std::uint8_t latest = 0;
    std::uint8_t stockChanged = 0;  // 1: a change of stock or period; 0: a dynamic load

    static CKLineSendData fromRequest(const KLineSendData& request, bool stockChanged);
    KLineSendData toRequest() const;
};

static_assert(sizeof(CKLineSendData) == 80, "the flat K-line request is an 80-byte block");
