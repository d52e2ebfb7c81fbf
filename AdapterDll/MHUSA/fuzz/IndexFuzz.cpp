// Any bytes as the US index source's stream: framing, snapshots and time texts.
#include "USIndexText.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    USIndexText::Framer framer;
    framer.append(data, size / 2);
    framer.append(data + size / 2, size - size / 2);
    uint16_t type = 0;
    std::string body;
    while (framer.pop(type, body)) {
        for (const std::string& item : USIndexText::split(body, '|')) {
            QV::Base::Adapter::L2Index index;
            USIndexText::parseToL2Index(item, "FUZZ", 20240101, index);
        }
    }
    int32_t date = 0, time = 0;
    USIndexText::timeConvert(std::string(reinterpret_cast<const char*>(data), size), 20240101, date, time);
    return 0;
}
