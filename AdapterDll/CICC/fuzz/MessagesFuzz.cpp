// The gateway's business messages: fuzz bytes read with the data dictionary, then handled.
#include "AdapterCICC.h"

#include <cstdint>
#include <string>

using namespace QV::Base::Adapter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static AdapterCICC* adapter = [] {
        AdapterParams p;
        p.m_tradeAddrs = std::string("address=tcp://127.0.0.1:1;senderCompID=S;targetCompID=T;account=A1;specPath=") +
                         QV_CICC_SPEC;
        return new AdapterCICC(p);
    }();
    // Queries 0 to 9 stay open, so the answers reach their readers.
    for (int id = 0; id < 10; ++id) adapter->expectQuery(id, id % 2 == 1);
    adapter->handleMessageText(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
