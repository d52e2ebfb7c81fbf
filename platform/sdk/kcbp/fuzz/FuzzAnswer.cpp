// The stand-in's decoder of answers from the wire.
#include "KcbpWire.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    kcbp_standin::Answer answer;
    std::string error;
    kcbp_standin::decodeAnswer(data, size, answer, error);
    return 0;
}
