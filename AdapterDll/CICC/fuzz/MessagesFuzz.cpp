// The gateway's business messages: fuzz bytes as the body of a FIX 4.2 message (its length
// and checksum made right, as the session would have checked them), read with the data
// dictionary, then handled.
#include "AdapterCICC.h"

#include <cstdint>
#include <cstdio>
#include <string>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static AdapterCICC* adapter = [] {
        AdapterParams p;
        p.m_tradeAddrs = std::string("address=tcp://127.0.0.1:1;senderCompID=S;targetCompID=T;account=A1;specPath=") +
                         QV_CICC_DICTIONARY;
        return new AdapterCICC(p);
    }();
    // Queries 0 to 9 stay open, so the answers reach their readers.
    for (int id = 0; id < 10; ++id) adapter->expectQuery(id, id % 2 == 1);
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string text = "8=FIX.4.2\x01" + std::string("9=") + std::to_string(body.size()) + "\x01" + body;
    unsigned sum = 0;
    for (unsigned char c : text) sum += c;
    char tail[16];
    std::snprintf(tail, sizeof tail, "10=%03u\x01", sum % 256);
    adapter->handleMessageText(text + tail);
    return 0;
}
